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

// Averages of f x f blocks laid from the top left corner; a block the edge
// cuts is filled out with the edge's pixels. The blocks lie on a grid from the
// corner, so a part of a photo whose corner is on that grid reduces to a part
// of the whole photo's reduction.
cv::Mat reducedByBlocks(const cv::Mat& picture, int f) {
    const int fullX = picture.cols / f * f, fullY = picture.rows / f * f;
    cv::Mat small((picture.rows + f - 1) / f, (picture.cols + f - 1) / f, picture.type());
    const auto reduce = [&](cv::Rect from) {
        if (from.empty()) return;
        const cv::Rect to(from.x / f, from.y / f, (from.width + f - 1) / f, (from.height + f - 1) / f);
        cv::Mat blocks = picture(from);
        if (to.width * f != from.width || to.height * f != from.height)
            cv::copyMakeBorder(blocks, blocks, 0, to.height * f - from.height, 0, to.width * f - from.width,
                               cv::BORDER_REPLICATE | cv::BORDER_ISOLATED);
        cv::Mat into = small(to);
        cv::resize(blocks, into, to.size(), 0, 0, cv::INTER_AREA);
    };
    reduce({0, 0, fullX, fullY});
    reduce({fullX, 0, picture.cols - fullX, fullY});
    reduce({0, fullY, fullX, picture.rows - fullY});
    reduce({fullX, fullY, picture.cols - fullX, picture.rows - fullY});
    return small;
}

// Bilinear enlargement by exactly f into `picture` (the reduction's source),
// in bands of rows, so that no second picture of the full size is held.
void enlargeInto(const cv::Mat& small, int f, cv::Mat& picture) {
    constexpr int kBand = 16;  // rows of the reduced picture per band
    for (int top = 0; top < small.rows; top += kBand) {
        const int first = std::max(top - 1, 0), last = std::min(top + kBand + 1, small.rows);  // a row of context each side
        cv::Mat band;
        cv::resize(small.rowRange(first, last), band, cv::Size(small.cols * f, (last - first) * f), 0, 0, cv::INTER_LINEAR);
        const int from = top * f, to = std::min((top + kBand) * f, picture.rows);
        if (from >= to) break;
        band(cv::Rect(0, from - first * f, picture.cols, to - from)).copyTo(picture.rowRange(from, to));
    }
}

}  // namespace

namespace NeighbourhoodOps {

int reductionOf(double sigma) {
    return sigma <= kDirectSigma ? 1 : int(std::exp2(std::floor(std::log2(sigma / (kDirectSigma / 2.0)))));
}

int reachOf(double sigma) {
    if (!(sigma > 0.0)) return 0;
    const int f = reductionOf(sigma);
    const double reduced = f == 1 ? sigma : std::sqrt(std::max(sigma * sigma - f * f / 4.0, f * f / 4.0)) / f;
    return (int(std::ceil(3.0 * reduced)) + 2) * f;  // the kernel's half width, and a block each way for the resampling
}

cv::Mat gaussian(cv::Mat picture, double sigma) {
    if (!(sigma > 0.0) || picture.empty()) return picture;
    if (sigma <= kDirectSigma) {
        blurDirect(picture, sigma);
        return picture;
    }
    // Area reduction by f, a Gaussian on the reduced copy, bilinear enlargement:
    // the reduction and the enlargement blur by about f / 2 between them.
    const int f = reductionOf(sigma);
    cv::Mat small = reducedByBlocks(picture, f);
    blurDirect(small, std::sqrt(std::max(sigma * sigma - f * f / 4.0, f * f / 4.0)) / f);
    enlargeInto(small, f, picture);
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
