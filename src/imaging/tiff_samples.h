#pragma once

#include <opencv2/core.hpp>
#include <tiffio.h>

// The first picture's samples exactly as stored: one channel per sample,
// 8 or 16 bits unsigned or 32-bit floats, strips or tiles, samples stored
// together or plane by plane. Empty for other sample types and when a strip
// or tile cannot be decoded (libtiff says why through its handlers).
cv::Mat storedTiffSamples(TIFF* tiff);
