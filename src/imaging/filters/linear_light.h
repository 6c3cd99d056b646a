#pragma once

#include <cstdint>
#include <functional>
#include <opencv2/core.hpp>

// Conversions between the editor's 8-bit sRGB pixels and the filters'
// working space: linear-light RGBA floats, alpha premultiplied, unclamped.
// Decoding then encoding gives back the same bytes for every opaque pixel.
namespace LinearLight {

void decodeRow(const uchar* rgba8, float* linear, int pixels);
// The same from straight (not premultiplied) RGBA of 16 bits per channel.
void decodeRow16(const uint16_t* rgba16, float* linear, int pixels);
// Values outside [0, 1] are clamped; every byte is rounded correctly.
void encodeRow(const float* linear, uchar* rgba8, int pixels);

// The sRGB-encoded value (0 to 1) of a linear one, clamped to [0, 1]; NaN gives 0.
// By table, within 1e-6 of the exact curve.
float encodedValue(float linear);
// The inverse: the linear value of an sRGB-encoded one, likewise clamped.
float decodedValue(float encoded);
// As encodeRow, with an ordered dither: each colour of an opaque pixel moves
// by an offset strictly inside half a level before it is rounded, chosen by
// the pixel's place in the photo (`x` of its first pixel, `y` of its row), so
// a crop dithers exactly like the whole. Smooth gradients keep their levels
// in place of bands; a value that is already a byte is written unchanged.
void encodeRowDithered(const float* linear, uchar* rgba8, int pixels, int x, int y);
// Straight (not premultiplied) RGBA of 16 bits per channel, correctly rounded.
void encodeRow16(const float* linear, uint16_t* rgba16, int pixels);

cv::Mat decode(const cv::Mat& rgba8);   // CV_8UC4 -> CV_32FC4
cv::Mat encode(const cv::Mat& linear);  // CV_32FC4 -> CV_8UC4

// Runs `rows(first, last)` over blocks of rows in parallel.
void forRowBlocks(int rows, const std::function<void(int, int)>& work);

}  // namespace LinearLight
