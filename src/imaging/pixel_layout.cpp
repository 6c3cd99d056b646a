/*
 * Tests whether every alpha in an RGBA matrix is at its maximum, and converts between straight and
 * premultiplied RGBA with OpenCV's colour conversions.
 */
#include "imaging/pixel_layout.h"

#include <cstdint>
#include <limits>
#include <opencv2/imgproc.hpp>

namespace PixelLayout {

namespace {

template <typename Channel>
bool alphaIsFull(const cv::Mat& rgba) {
    constexpr Channel kFull = std::numeric_limits<Channel>::max();
    for (int y = 0; y < rgba.rows; ++y) {
        const Channel* p = rgba.ptr<Channel>(y);
        Channel all = kFull;
        // ANDing a row's alphas leaves every bit set only when each alpha is full, so a row needs
        // a single comparison.
        for (int x = 0; x < rgba.cols; ++x) all &= p[4 * x + 3];
        if (all != kFull) return false;
    }
    return true;
}

}  // namespace

// Any depth other than CV_16U is read as 8-bit channels.
bool isOpaque(const cv::Mat& rgba) { return rgba.depth() == CV_16U ? alphaIsFull<uint16_t>(rgba) : alphaIsFull<uchar>(rgba); }

cv::Mat unpremultiplied(const cv::Mat& rgbaPremultiplied) {
    cv::Mat straight;
    cv::cvtColor(rgbaPremultiplied, straight, cv::COLOR_mRGBA2RGBA);
    return straight;
}

void premultiply(cv::Mat& rgba) { cv::cvtColor(rgba, rgba, cv::COLOR_RGBA2mRGBA); }

}  // namespace PixelLayout
