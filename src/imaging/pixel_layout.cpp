#include "imaging/pixel_layout.h"

#include <opencv2/imgproc.hpp>

namespace PixelLayout {

bool isOpaque(const cv::Mat& rgba) {
    bool opaque = true;
    for (int y = 0; y < rgba.rows && opaque; ++y) {
        const uchar* p = rgba.ptr(y);
        uchar all = 255;
        for (int x = 0; x < rgba.cols; ++x) all &= p[4 * x + 3];
        opaque = all == 255;
    }
    return opaque;
}

cv::Mat unpremultiplied(const cv::Mat& rgbaPremultiplied) {
    cv::Mat straight;
    cv::cvtColor(rgbaPremultiplied, straight, cv::COLOR_mRGBA2RGBA);
    return straight;
}

void premultiply(cv::Mat& rgba) { cv::cvtColor(rgba, rgba, cv::COLOR_RGBA2mRGBA); }

}  // namespace PixelLayout
