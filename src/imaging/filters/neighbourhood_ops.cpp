#include "imaging/filters/neighbourhood_ops.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "imaging/filters/linear_light.h"
#include "imaging/filters/pixel_ops.h"

namespace {

// Up to this sigma the kernel is applied directly (at most 19 taps).
constexpr double kDirectSigma = 3.0;

void blurDirect(cv::Mat& picture, double sigma) {
    const int half = int(std::ceil(3.0 * sigma));
    cv::GaussianBlur(picture, picture, cv::Size(2 * half + 1, 2 * half + 1), sigma, sigma, cv::BORDER_REPLICATE);
}

// Adds `gain * (y - blurred)` to the colour channels, scaled by alpha.
void addDetail(cv::Mat& linear, const cv::Mat& y, const cv::Mat& blurred, float gain) {
    LinearLight::forRowBlocks(linear.rows, [&](int first, int last) {
        for (int r = first; r < last; ++r) {
            float* p = linear.ptr<float>(r);
            const float* l = y.ptr<float>(r);
            const float* s = blurred.ptr<float>(r);
            for (int x = 0; x < linear.cols; ++x, p += 4) {
                const float delta = gain * (l[x] - s[x]) * p[3];
                p[0] += delta;
                p[1] += delta;
                p[2] += delta;
            }
        }
    });
}

}  // namespace

namespace NeighbourhoodOps {

cv::Mat gaussian(cv::Mat picture, double sigma) {
    if (!(sigma > 0.0) || picture.empty()) return picture;
    if (sigma <= kDirectSigma) {
        blurDirect(picture, sigma);
        return picture;
    }
    // Area reduction by f, a Gaussian on the reduced copy, bilinear enlargement:
    // the reduction and the enlargement blur by about f / 2 between them.
    const double f = std::exp2(std::floor(std::log2(sigma / (kDirectSigma / 2.0))));
    const cv::Size reduced(std::max(1, int(std::lround(picture.cols / f))), std::max(1, int(std::lround(picture.rows / f))));
    cv::Mat small;
    cv::resize(picture, small, reduced, 0, 0, cv::INTER_AREA);
    blurDirect(small, std::sqrt(std::max(sigma * sigma - f * f / 4.0, f * f / 4.0)) / f);
    cv::resize(small, picture, picture.size(), 0, 0, cv::INTER_LINEAR);
    return picture;
}

cv::Mat luminanceOf(const cv::Mat& linear) {
    cv::Mat y(linear.size(), CV_32FC1);
    LinearLight::forRowBlocks(linear.rows, [&](int first, int last) {
        for (int r = first; r < last; ++r) {
            const float* p = linear.ptr<float>(r);
            float* out = y.ptr<float>(r);
            for (int x = 0; x < linear.cols; ++x, p += 4) {
                const float a = p[3];
                out[x] = a > 0.0f ? PixelOps::luminance(p[0], p[1], p[2]) / a : 0.0f;
            }
        }
    });
    return y;
}

cv::Mat sharpenLuminance(cv::Mat linear, float sharpness, float radius) {
    if (sharpness == 0.0f) return linear;
    const cv::Mat y = luminanceOf(linear);
    const cv::Mat blurred = gaussian(y.clone(), radius);
    addDetail(linear, y, blurred, sharpness);
    return linear;
}

}  // namespace NeighbourhoodOps
