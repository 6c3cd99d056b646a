#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <opencv2/core.hpp>

#include "imaging/pixel_limit.h"

// TIFFs decoded with libtiff from the bytes of the file: every layout its
// RGBA interface knows, and by hand what that interface gets wrong: grey
// with alpha or any extra sample (whose transparency it drops at 16 bits
// and whose association it ignores) and floating-point samples (which it
// refuses; 0.0 to 1.0 becomes 0 to 255, as a viewer shows them).
namespace TiffDecoder {

// The first picture as stored (the orientation not applied): RGBA
// premultiplied at 8 bits, or straight at 16 (CV_16UC4) for 16-bit RGB and
// grey; empty when it is damaged or `limit` refuses its size.
cv::Mat decode(const QByteArray& bytes, PixelLimit& limit);

// The stored size of each page, as this decoder reads them; none for bytes
// that are no TIFF.
QList<QSize> pageSizes(const QByteArray& bytes);

}  // namespace TiffDecoder
