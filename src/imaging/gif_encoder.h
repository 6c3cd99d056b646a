#pragma once

#include <QByteArray>
#include <opencv2/core.hpp>

namespace GifEncoder {

// One GIF frame: the picture quantised to at most 256 colours with dithering
// (transparent pixels keep a transparent palette entry). Empty on failure.
QByteArray encode(const cv::Mat& rgbaPremultiplied);

}  // namespace GifEncoder
