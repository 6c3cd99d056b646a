#pragma once

#include <QByteArray>
#include <QSizeF>
#include <opencv2/core.hpp>

namespace PngEncoder {

// Encodes RGBA premultiplied pixels as PNG: RGB when every pixel is opaque,
// straight RGBA otherwise. `compressionLevel` is zlib's 0 to 9; at 0 the rows
// are stored unfiltered, which makes writing and reading bound by memory
// speed. `iccProfile` is embedded when not empty, `dotsPerInch` when not
// empty. Empty result on failure.
QByteArray encode(const cv::Mat& rgbaPremultiplied, int compressionLevel, const QByteArray& iccProfile,
                  const QSizeF& dotsPerInch);

}  // namespace PngEncoder
