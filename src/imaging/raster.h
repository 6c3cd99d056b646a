#pragma once

#include <opencv2/core.hpp>

// The pixels of an Image as writers and orientation changes take them:
// CV_8UC4, RGBA premultiplied, alpha last. A raster shares its pixels with the
// Image it came from, so nobody writes into one. Empty means no raster.
// A raster made only to be written in 16 bits per channel is CV_16UC4,
// straight (not premultiplied) RGBA: what its file formats store.
using Raster = cv::Mat;
