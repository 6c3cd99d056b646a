#pragma once

#include <cstdio>
#include <opencv2/core.hpp>

namespace PngDecoder {

// True when `signature` (the first 8 bytes of a file) is a PNG's.
bool isPng(const unsigned char* signature);

// Decodes any PNG (palette, grey, 16-bit, with or without alpha, interlaced)
// straight into RGBA premultiplied, 8 bits per channel, in one pass. False
// for a damaged file or one whose pixels would take more than `limitBytes`.
bool decode(std::FILE* file, cv::Mat& rgba, size_t limitBytes);

}  // namespace PngDecoder
