#pragma once

#include <QByteArray>
#include <QSizeF>
#include <cstdio>
#include <optional>
#include <opencv2/core.hpp>

#include "imaging/pixel_limit.h"

// Direct libjpeg-turbo paths: decoding straight into RGBA rows and encoding
// from them saves the conversion passes of the generic reader and writer,
// and the decoder tells a file cut short from a whole one.
namespace JpegCodec {

enum class Decoded { Ok, NotHandled, Damaged };

// Decodes a YCbCr, RGB or grey JPEG into opaque RGBA (as stored, orientation
// not applied). Other colour spaces (CMYK) give NotHandled; a file that ends
// before its last scan, that libjpeg cannot decode, or whose size `limit`
// refuses, gives Damaged. libjpeg's messages go to the read's collector.
Decoded decode(std::FILE* file, cv::Mat& rgba, PixelLimit& limit);

// Encodes RGBA (alpha ignored) at quality 0.0 to 1.0, with `dotsPerInch` in
// the JFIF header when not empty. Empty on failure.
QByteArray encode(const cv::Mat& rgba, double quality, const QSizeF& dotsPerInch);

}  // namespace JpegCodec
