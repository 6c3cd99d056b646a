#pragma once

#include <opencv2/core.hpp>

// Conversions between the editor's RGBA premultiplied pixels and the layouts
// that encoders take.
namespace PixelLayout {

// Every alpha at its most (255, or 65535 for 16 bits per channel).
bool isOpaque(const cv::Mat& rgba);
// Straight (non-premultiplied) RGBA.
cv::Mat unpremultiplied(const cv::Mat& rgbaPremultiplied);
// Premultiplies straight RGBA in place.
void premultiply(cv::Mat& rgba);

}  // namespace PixelLayout
