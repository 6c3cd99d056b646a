#pragma once

#include <cstdio>
#include <opencv2/core.hpp>

#include "imaging/pixel_limit.h"

namespace PngDecoder {

// True when `signature` (the first 8 bytes of a file) is a PNG's.
bool isPng(const unsigned char* signature);

// Decodes any PNG (palette, grey, 16-bit, with or without alpha, interlaced)
// straight into RGBA in one pass: premultiplied at 8 bits per channel, or
// straight at 16 (CV_16UC4) where the file has 16. False
// for a damaged file (libpng's messages go to the read's collector) or one
// whose size `limit` refuses.
bool decode(std::FILE* file, cv::Mat& rgba, PixelLimit& limit);

}  // namespace PngDecoder
