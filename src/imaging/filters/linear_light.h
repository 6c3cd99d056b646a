#pragma once

#include <functional>
#include <opencv2/core.hpp>

// Conversions between the editor's 8-bit sRGB pixels and the filters'
// working space: linear-light RGBA floats, alpha premultiplied, unclamped.
// Decoding then encoding gives back the same bytes for every opaque pixel.
namespace LinearLight {

void decodeRow(const uchar* rgba8, float* linear, int pixels);
// Values outside [0, 1] are clamped; every byte is rounded correctly.
void encodeRow(const float* linear, uchar* rgba8, int pixels);

cv::Mat decode(const cv::Mat& rgba8);   // CV_8UC4 -> CV_32FC4
cv::Mat encode(const cv::Mat& linear);  // CV_32FC4 -> CV_8UC4

// Runs `rows(first, last)` over blocks of rows in parallel.
void forRowBlocks(int rows, const std::function<void(int, int)>& work);

}  // namespace LinearLight
