#include "imaging/filters/noise_reduction.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "imaging/filters/linear_light.h"
#include "imaging/filters/neighbourhood_ops.h"
#include "imaging/filters/pixel_ops.h"

namespace {

// A bilateral filter, not the engine's guided filter: its range weight reads
// the noise level directly as "differences below this are noise", and it
// runs on single floats, where the guided filter's double-precision box
// sums would take several times the time budget at 24 MP.
constexpr int kDiameter = 5;
constexpr double kSpatialSigma = 1.0;
constexpr float kRangePerLevel = 2.0f;  // range sigma over the noise level
// A gradient counts as an edge from this many noise levels per pixel, fully
// from twice as many. It is measured on the picture smoothed once more, where
// what is left of the noise slopes far less, so only real edges (and not
// fine texture) are sharpened.
constexpr float kEdgePerLevel = 6.0f;
// Away from edges, chroma moves towards its 3 x 3 mean by this much per unit
// of noise level, at most by kChromaShare: colour noise is as strong as
// luminance noise per channel, but finer colour detail is worth less.
constexpr float kChromaShare = 0.75f, kChromaPerLevel = 25.0f;

// The square root of linear luminance: close to the display encoding (within
// a fifth of its slope from deep shadows to white), so one noise level fits
// shadows and highlights alike.
cv::Mat perceptualLuminance(const cv::Mat& linear) {
    cv::Mat y = cv::max(NeighbourhoodOps::luminanceOf(linear), 0.0f), e;
    cv::sqrt(y, e);
    return e;
}

// How much of an edge each pixel is, 0 to 1, from the gradient of `soft`.
cv::Mat edgeWeight(const cv::Mat& soft, float threshold) {
    cv::Mat dx, dy, magnitude;
    cv::Sobel(soft, dx, CV_32F, 1, 0, 3, 1.0 / 8, 0, cv::BORDER_REPLICATE);
    cv::Sobel(soft, dy, CV_32F, 0, 1, 3, 1.0 / 8, 0, cv::BORDER_REPLICATE);
    cv::magnitude(dx, dy, magnitude);
    magnitude.forEach<float>([threshold](float& m, const int*) { m = PixelOps::smoothstep(threshold, 2.0f * threshold, m); });
    return magnitude;
}

struct Planes {
    cv::Mat before, smooth, soft, edges, neighbours;  // neighbours: 3 x 3 mean of the picture, or none
};

// Luminance becomes `smooth` (sharpened at edges), chroma moves towards its
// neighbours' by `chroma` away from edges.
void recombine(cv::Mat& linear, const Planes& planes, float sharpness, float chroma) {
    LinearLight::forRowBlocks(linear.rows, [&](int first, int last) {
        for (int r = first; r < last; ++r) {
            float* p = linear.ptr<float>(r);
            const float *e = planes.before.ptr<float>(r), *s = planes.smooth.ptr<float>(r), *b = planes.soft.ptr<float>(r),
                        *w = planes.edges.ptr<float>(r);
            const float* n = planes.neighbours.empty() ? nullptr : planes.neighbours.ptr<float>(r);
            for (int x = 0; x < linear.cols; ++x, p += 4) {
                const float sharp = std::max(0.0f, s[x] + sharpness * w[x] * (s[x] - b[x]));
                const float a = p[3], delta = (sharp * sharp - e[x] * e[x]) * a;
                float shift[3] = {0, 0, 0};
                if (n) {
                    const float* q = n + 4 * x;
                    const float k = chroma * (1.0f - w[x]), y = PixelOps::luminance(p[0], p[1], p[2]),
                                ny = PixelOps::luminance(q[0], q[1], q[2]);
                    for (int c = 0; c < 3; ++c) shift[c] = k * ((q[c] - ny) - (p[c] - y));
                }
                for (int c = 0; c < 3; ++c) p[c] += delta + shift[c];
            }
        }
    });
}

}  // namespace

namespace NoiseReduction {

cv::Mat reduceNoise(cv::Mat linear, float noiseLevel, float sharpness) {
    if (noiseLevel == 0.0f && sharpness == 0.0f) return linear;
    const float level = std::max(noiseLevel, 0.0f);
    Planes planes;
    planes.before = perceptualLuminance(linear);
    if (level > 0.0f)
        cv::bilateralFilter(planes.before, planes.smooth, kDiameter, kRangePerLevel * level, kSpatialSigma,
                            cv::BORDER_REPLICATE);
    else
        planes.smooth = planes.before.clone();
    planes.soft = NeighbourhoodOps::gaussian(planes.smooth.clone(), 1.0);
    planes.edges = edgeWeight(planes.soft, kEdgePerLevel * level);
    if (level > 0.0f) cv::blur(linear, planes.neighbours, cv::Size(3, 3), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    recombine(linear, planes, sharpness, std::min(kChromaShare, kChromaPerLevel * level));
    return linear;
}

}  // namespace NoiseReduction
