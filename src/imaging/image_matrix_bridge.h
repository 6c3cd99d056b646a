#pragma once

#include <opencv2/core.hpp>

#include "imaging/image.h"

// Conversions between pictures and OpenCV matrices, and the colour histogram
// picture shown beside the preview.
namespace ImageMatrixBridge {

// CV_8UC4 in the order R, G, B, X at the image's point size (truncated); X
// carries no meaning. Pixels with alpha are taken as drawn over black.
cv::Mat CVMat(const Image& image);
// A picture from a copy of a one-channel (grey) or three-channel (R, G, B)
// 8-bit matrix. Any other layout gives no image.
Image initWithCVMatImage(const cv::Mat& matrix);
inline Image imageWithCVMat(const cv::Mat& matrix) { return initWithCVMatImage(matrix); }

// How the bars are scaled: so that the largest bin reaches the top, or the
// largest of the inner bins, so that a channel piled up at black or white
// does not flatten the rest; an end bin then taller than the canvas is drawn
// to the top and its corner marked. A picture with nothing inside is scaled
// by its largest bin either way.
enum class HistogramScale { LargestBin, InnerBins };

// 256 x 100 picture of the blue, green, red and luminance histograms drawn as
// two-pixel bars over a dark background. An empty image gives the bare background.
Image histogramImage(const Image& image, HistogramScale scale = HistogramScale::LargestBin);

}  // namespace ImageMatrixBridge
