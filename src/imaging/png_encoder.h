#pragma once

#include <QByteArray>
#include <opencv2/core.hpp>

#include "imaging/png_ancillary.h"

namespace PngEncoder {

// Encodes a raster as PNG (8 bits per channel from premultiplied RGBA, 16
// from straight): RGB when every pixel is opaque, straight RGBA otherwise. `compressionLevel` is zlib's 0 to 9; at 0 the rows
// are stored unfiltered, which makes writing and reading bound by memory
// speed. The ancillary information is written as it is given, the profile
// and resolution when not empty. Empty result on failure.
QByteArray encode(const cv::Mat& rgbaPremultiplied, int compressionLevel, const PngAncillary& ancillary);

}  // namespace PngEncoder
