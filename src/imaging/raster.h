#pragma once

#include <opencv2/core.hpp>

// The pixels of an Image as writers and orientation changes take them:
// CV_8UC4, RGBA premultiplied, alpha last. A raster shares its pixels with the
// Image it came from, so nobody writes into one. Empty means no raster.
using Raster = cv::Mat;
