#pragma once

#include <QByteArray>
#include <opencv2/core.hpp>

namespace PngDecoder {

bool isPng(const QByteArray& file);

// Decodes any PNG (palette, grey, 16-bit, with or without alpha, interlaced)
// straight into RGBA premultiplied, 8 bits per channel, in one pass. False
// for a damaged file or one whose pixels would take more than `limitBytes`.
bool decode(const QByteArray& file, cv::Mat& rgba, size_t limitBytes);

}  // namespace PngDecoder
