#pragma once

#include <QByteArray>
#include <QSize>
#include <cstdio>
#include <optional>
#include <opencv2/core.hpp>

#include "imaging/pixel_limit.h"

namespace PngDecoder {

// True when `signature` (the first 8 bytes of a file) is a PNG's.
bool isPng(const unsigned char* signature);

// The size a PNG's header chunk declares; none for other bytes. Read from
// the header alone: a full header read (Qt's) reads every chunk before the
// pixels, and libpng sets aside what an ICC chunk claims (2 GB for 270 bytes).
std::optional<QSize> declaredSize(const QByteArray& bytes);

// True when every chunk the PNG's bytes declare lies within them. libpng
// sets aside what a chunk declares before reading it (2 GB for a 276-byte
// file), so a file whose chunks claim more than it holds goes no further.
bool chunksFit(const QByteArray& bytes);

// Decodes any PNG (palette, grey, 16-bit, with or without alpha, interlaced)
// straight into RGBA premultiplied, 8 bits per channel, in one pass. False
// for a damaged file (libpng's messages go to the read's collector) or one
// whose size `limit` refuses.
bool decode(std::FILE* file, cv::Mat& rgba, PixelLimit& limit);

}  // namespace PngDecoder
