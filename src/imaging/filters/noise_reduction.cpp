#include "imaging/filters/noise_reduction.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "imaging/filters/linear_light.h"
#include "imaging/filters/neighbourhood_ops.h"
#include "imaging/filters/pixel_ops.h"

namespace {

// A bilateral filter, not the engine's guided filter: its range weight reads
// the noise level directly as "differences below this are noise", and on a
// 24 MP plane it takes about a quarter of a second where the guided filter's
// double-precision box sums take two, far beyond the time a slider may cost.
constexpr int kDiameter = 5;
constexpr double kSpatialSigma = 1.0;
constexpr double kSoftSigma = 1.0;  // the smoothing before the edge test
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
// Below this linear luminance (about level 1 of 255) a ratio of luminances means nothing.
constexpr float kScalesFrom = 3e-4f;

// What the steps read of the picture: the square root of linear luminance,
// close to the display encoding (within a fifth of its slope from deep
// shadows to white), so one noise level fits shadows and highlights alike;
// and the red and blue chroma (channel minus luminance, without alpha).
struct Planes {
    cv::Mat before, red, blue;
};

Planes planesOf(const cv::Mat& linear, bool chroma) {
    Planes planes;
    planes.before.create(linear.size(), CV_32FC1);
    if (chroma) {
        planes.red.create(linear.size(), CV_32FC1);
        planes.blue.create(linear.size(), CV_32FC1);
    }
    LinearLight::forRowBlocks(linear.rows, [&](int first, int last) {
        for (int r = first; r < last; ++r) {
            const float* p = linear.ptr<float>(r);
            float* e = planes.before.ptr<float>(r);
            float* red = chroma ? planes.red.ptr<float>(r) : nullptr;
            float* blue = chroma ? planes.blue.ptr<float>(r) : nullptr;
            for (int x = 0; x < linear.cols; ++x, p += 4) {
                const float unpremultiply = p[3] > 0.0f ? 1.0f / p[3] : 0.0f;
                const float y = PixelOps::luminance(p[0], p[1], p[2]) * unpremultiply;
                e[x] = std::sqrt(std::max(y, 0.0f));
                if (red) {
                    red[x] = p[0] * unpremultiply - y;
                    blue[x] = p[2] * unpremultiply - y;
                }
            }
        }
    });
    return planes;
}

// The smoothed planes and what becomes of them.
struct Result {
    cv::Mat smooth, soft;
    float sharpness, edge, chroma;  // edge: the gradient from which an edge starts; chroma: its share
};

// The 3 x 3 means of row `r` of `plane`, edges repeated.
void meansAround(const cv::Mat& plane, int r, std::vector<float>& columns, float* means) {
    const float *up = plane.ptr<float>(std::max(r - 1, 0)), *row = plane.ptr<float>(r),
                *down = plane.ptr<float>(std::min(r + 1, plane.rows - 1));
    const int n = plane.cols;
    columns.resize(size_t(n) + 2);
    for (int x = 0; x < n; ++x) columns[size_t(x) + 1] = up[x] + row[x] + down[x];
    columns[0] = columns[1];
    columns[size_t(n) + 1] = columns[size_t(n)];
    for (int x = 0; x < n; ++x) means[x] = (columns[size_t(x)] + columns[size_t(x) + 1] + columns[size_t(x) + 2]) / 9.0f;
}

// How much of an edge each pixel of row `r` is, 0 to 1, from the central
// differences of the smoothed luminance around it.
void edgeWeights(const cv::Mat& soft, int r, float edge, float* weights) {
    const float *up = soft.ptr<float>(std::max(r - 1, 0)), *row = soft.ptr<float>(r),
                *down = soft.ptr<float>(std::min(r + 1, soft.rows - 1));
    const int last = soft.cols - 1;
    for (int x = 0; x <= last; ++x) {
        const float dx = row[std::min(x + 1, last)] - row[std::max(x - 1, 0)], dy = down[x] - up[x];
        weights[x] = PixelOps::smoothstep(edge, 2.0f * edge, 0.5f * std::sqrt(dx * dx + dy * dy));
    }
}

// Luminance becomes the smoothed one (sharpened at edges), chroma moves
// towards its neighbours' away from edges; both keep the alpha.
void recombine(cv::Mat& linear, const Planes& planes, const Result& result) {
    const bool chroma = !planes.red.empty();
    LinearLight::forRowBlocks(linear.rows, [&](int first, int last) {
        std::vector<float> weights(size_t(linear.cols)), red(weights.size()), blue(weights.size()), columns;
        for (int r = first; r < last; ++r) {
            edgeWeights(result.soft, r, result.edge, weights.data());
            if (chroma) {
                meansAround(planes.red, r, columns, red.data());
                meansAround(planes.blue, r, columns, blue.data());
            }
            float* p = linear.ptr<float>(r);
            const float *e = planes.before.ptr<float>(r), *s = result.smooth.ptr<float>(r), *b = result.soft.ptr<float>(r);
            const float* ownRed = chroma ? planes.red.ptr<float>(r) : nullptr;
            const float* ownBlue = chroma ? planes.blue.ptr<float>(r) : nullptr;
            for (int x = 0; x < linear.cols; ++x, p += 4) {
                const float w = weights[size_t(x)], a = p[3];
                const float sharp = std::max(0.0f, s[x] + result.sharpness * w * (s[x] - b[x]));
                // Smoothing shifts the channels together, as noise sits on each
                // alike. Sharpening, at real edges, scales them: shifted, a
                // saturated colour's weakest channel would be pushed to zero
                // and fringe the edge with another hue.
                const float smoothed = s[x] * s[x], delta = smoothed - e[x] * e[x];
                const float gain = smoothed > kScalesFrom ? sharp * sharp / smoothed : 1.0f;
                float dr = 0.0f, db = 0.0f;
                if (chroma) {
                    const float k = result.chroma * (1.0f - w);
                    dr = k * (red[size_t(x)] - ownRed[x]);
                    db = k * (blue[size_t(x)] - ownBlue[x]);
                }
                const float dg = -(0.2126f * dr + 0.0722f * db) / 0.7152f;  // luminance stays
                p[0] = (p[0] + (delta + dr) * a) * gain;
                p[1] = (p[1] + (delta + dg) * a) * gain;
                p[2] = (p[2] + (delta + db) * a) * gain;
            }
        }
    });
}

}  // namespace

namespace NoiseReduction {

cv::Mat reduceNoise(cv::Mat linear, float noiseLevel, float sharpness) {
    if (noiseLevel == 0.0f && sharpness == 0.0f) return linear;
    const float level = std::max(noiseLevel, 0.0f);
    const Planes planes = planesOf(linear, level > 0.0f);
    Result result{cv::Mat(), cv::Mat(), sharpness, kEdgePerLevel * level, std::min(kChromaShare, kChromaPerLevel * level)};
    if (level > 0.0f)
        cv::bilateralFilter(planes.before, result.smooth, kDiameter, kRangePerLevel * level, kSpatialSigma,
                            cv::BORDER_REPLICATE);
    else
        result.smooth = planes.before;
    result.soft = NeighbourhoodOps::gaussian(result.smooth.clone(), kSoftSigma);
    recombine(linear, planes, result);
    return linear;
}

}  // namespace NoiseReduction

int NoiseReduction::reach() { return kDiameter / 2 + NeighbourhoodOps::reachOf(kSoftSigma) + 1; }
