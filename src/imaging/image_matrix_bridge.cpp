/*
 * Converts pictures to OpenCV matrices and back, and draws the histogram picture from them. CVMat
 * brings the image's pixels to its point size. histogramImage takes that matrix, counts 256 bins
 * for each colour plane and for its grey version, scales every histogram by one shared factor to
 * the canvas height, and draws the bars one bin at a time. It then hands the canvas to
 * initWithCVMatImage, which turns the three-channel matrix into an RGBA picture.
 */
#include "imaging/image_matrix_bridge.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int kCanvasWidth = 256;
constexpr int kCanvasHeight = 100;
constexpr int kBins = 256;

constexpr int kClipMark = 6;  // the side of the triangle marking a clipped end

// The largest count within `bins` over all the histograms, or 0 when every count there is 0.
double largestBin(std::span<const cv::Mat> histograms, cv::Range bins) {
    double largest = 0;
    for (const cv::Mat& h : histograms) {
        double most = 0;
        cv::minMaxLoc(h.rowRange(bins), nullptr, &most);
        largest = std::max(largest, most);
    }
    return largest;
}

// One bin per 8-bit value over [0, 256), counted as floats.
cv::Mat histogramOf(const cv::Mat& plane) {
    cv::Mat histogram;
    const int channels[] = {0};
    const int sizes[] = {kBins};
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    cv::calcHist(&plane, 1, channels, cv::Mat(), histogram, 1, sizes, ranges);
    return histogram;
}

}  // namespace

namespace ImageMatrixBridge {

cv::Mat CVMat(const Image& image) {
    const cv::Size size(int(image.size().width()), int(image.size().height()));
    if (size.width <= 0 || size.height <= 0) return {};
    // At the same size the pixels are copied, not resampled.
    if (size == image.pixels().size()) return image.pixels().clone();
    cv::Mat resampled;
    // Area averaging only when neither side grows; growing in either direction takes cubic
    // interpolation.
    const bool shrinks = size.width <= image.pixels().cols && size.height <= image.pixels().rows;
    cv::resize(image.pixels(), resampled, size, 0, 0, shrinks ? cv::INTER_AREA : cv::INTER_CUBIC);
    return resampled;
}

Image initWithCVMatImage(const cv::Mat& matrix) {
    if (matrix.empty() || matrix.depth() != CV_8U) return {};
    cv::Mat rgba;
    if (matrix.channels() == 1)
        cv::cvtColor(matrix, rgba, cv::COLOR_GRAY2RGBA);
    else if (matrix.channels() == 3)
        cv::cvtColor(matrix, rgba, cv::COLOR_RGB2RGBA);
    else
        return {};
    return Image(rgba);
}

Image histogramImage(const Image& image, HistogramScale scaling) {
    const cv::Mat m = CVMat(image);
    cv::Mat canvas(kCanvasHeight, kCanvasWidth, CV_8UC3, cv::Scalar(40, 35, 32));
    if (m.empty()) return imageWithCVMat(canvas);
    cv::Mat grey;
    cv::cvtColor(m, grey, cv::COLOR_RGBA2GRAY);
    cv::Mat planes[4];
    cv::split(m, planes);
    // Drawing order within a bin: blue, green, red, then luminance on top.
    const cv::Mat histograms[] = {histogramOf(planes[2]), histogramOf(planes[1]), histogramOf(planes[0]), histogramOf(grey)};
    const cv::Scalar colours[] = {{0, 0, 230}, {0, 230, 0}, {230, 0, 0}, {150, 150, 150}};
    const double inner = scaling == HistogramScale::InnerBins ? largestBin(histograms, cv::Range(1, kBins - 1)) : 0;
    // One factor for all four histograms keeps them comparable: a largest bin of 500 gives 100 /
    // 500 = 0.2 pixels per count. An inner maximum of 0 falls back to the largest bin over all
    // 256.
    const float scale = float(kCanvasHeight) / float(inner > 0 ? inner : largestBin(histograms, cv::Range(0, kBins)));
    const float binWidth = float(kCanvasWidth) / float(kBins);
    bool clipped[2] = {false, false};
    for (int b = 0; b < kBins; ++b) {
        // With 256 bins on 256 pixels binWidth is 1, so x0 = b and x1 = b + 1; the filled
        // rectangle includes both edges, giving the two-pixel bars.
        const int x0 = int(float(b) * binWidth), x1 = int(float(b + 1) * binWidth);
        for (int k = 0; k < 4; ++k) {
            const int v = int(std::nearbyint(histograms[k].at<float>(b) * scale));  // ties to even
            // Index 0 records the left end, 1 the right end.
            if (v > kCanvasHeight) clipped[b == 0 ? 0 : 1] = true;  // only end bins can exceed
            cv::rectangle(canvas, cv::Point(x0, kCanvasHeight), cv::Point(x1, kCanvasHeight - std::min(v, kCanvasHeight)),
                          colours[k], cv::FILLED);
        }
    }
    const cv::Scalar mark(235, 235, 235);
    // A light triangle in the top-left corner marks a clipped black end.
    if (clipped[0]) cv::fillConvexPoly(canvas, std::vector<cv::Point>{{0, 0}, {kClipMark, 0}, {0, kClipMark}}, mark);
    const int right = kCanvasWidth - 1;
    if (clipped[1])
        cv::fillConvexPoly(canvas, std::vector<cv::Point>{{right, 0}, {right - kClipMark, 0}, {right, kClipMark}}, mark);
    return imageWithCVMat(canvas);
}

}  // namespace ImageMatrixBridge
