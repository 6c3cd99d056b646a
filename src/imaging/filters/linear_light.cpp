#include "imaging/filters/linear_light.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

double decoded(double encoded) {
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

double encoded(double linear) {
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

// Encoding by table: a float in [0, 1] picks a bucket by its top bits; a
// bucket is narrower than the gap between two byte thresholds, so it holds at
// most one threshold, and one comparison gives the correctly rounded byte.
class Encoder {
public:
    static constexpr int kShift = 14;

    Encoder() {
        std::array<float, 257> threshold{};  // linear value from which byte k starts
        threshold[0] = -1.0f;
        for (int k = 1; k < 256; ++k) threshold[k] = float(decoded((k - 0.5) / 255.0));
        threshold[256] = 2.0f;
        const uint32_t buckets = (std::bit_cast<uint32_t>(1.0f) >> kShift) + 1;
        base_.resize(buckets);
        next_.resize(buckets);
        int byte = 0;
        for (uint32_t b = 0; b < buckets; ++b) {
            const float start = std::bit_cast<float>(b << kShift);
            while (byte < 255 && threshold[byte + 1] <= start) ++byte;
            base_[b] = uint8_t(byte);
            next_[b] = threshold[byte + 1];
        }
    }

    uchar operator()(float linear) const {
        const float v = std::clamp(linear, 0.0f, 1.0f);  // NaN becomes 0 below
        if (!(v > 0.0f)) return 0;
        const uint32_t b = std::bit_cast<uint32_t>(v) >> kShift;
        return uchar(base_[b] + (v >= next_[b]));
    }

private:
    std::vector<uint8_t> base_;
    std::vector<float> next_;
};

const Encoder& encoder() {
    static const Encoder instance;
    return instance;
}

// A transfer curve sampled at even steps over [0, 1]; between two samples
// the curve is close enough to a line that interpolating errs by less than
// 1e-7 (encoding, at 2^16 steps, where its bend is sharpest) or 1e-6
// (decoding, at 2^12): far below the 0.002 of a level a dither may allow itself.
class SampledCurve {
public:
    SampledCurve(double (*curve)(double), int steps) : steps_(steps), values_(size_t(steps) + 1) {
        for (int i = 0; i <= steps; ++i) values_[size_t(i)] = float(curve(double(i) / steps));
    }

    float operator()(float x) const {
        if (!(x > 0.0f)) return 0.0f;
        if (x >= 1.0f) return 1.0f;
        const float at = x * float(steps_);
        const int i = int(at);
        return values_[size_t(i)] + (at - float(i)) * (values_[size_t(i) + 1] - values_[size_t(i)]);
    }

private:
    int steps_;
    std::vector<float> values_;
};

const SampledCurve& encodedValues() {
    static const SampledCurve instance(encoded, 1 << 16);
    return instance;
}

const SampledCurve& decodedValues() {
    static const SampledCurve instance(decoded, 1 << 12);
    return instance;
}

// A 16 x 16 Bayer matrix as offsets in levels, each strictly inside ±0.5:
// neighbouring places take offsets far apart, so a flat area between two
// levels shows as an even mix of both rather than a band.
const std::array<float, 256>& ditherOffsets() {
    static const std::array<float, 256> offsets = [] {
        std::array<int, 256> rank{};
        for (int size = 1; size < 16; size *= 2)
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const int r = rank[size_t(16 * y + x)] * 4;
                    rank[size_t(16 * y + x)] = r;
                    rank[size_t(16 * (y + size) + x + size)] = r + 1;
                    rank[size_t(16 * y + x + size)] = r + 2;
                    rank[size_t(16 * (y + size) + x)] = r + 3;
                }
        std::array<float, 256> t{};
        for (size_t i = 0; i < t.size(); ++i) t[i] = (float(rank[i]) + 0.5f) / 256.0f - 0.5f;
        return t;
    }();
    return offsets;
}

const std::array<float, 256>& decodeTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) t[i] = float(decoded(i / 255.0));
        return t;
    }();
    return table;
}

// One pixel to bytes; `colour` turns the linear value of an opaque colour into its byte.
template <typename Colour>
void encodePixel(const float* linear, uchar* rgba8, const Colour& colour) {
    const float a = linear[3];
    if (a >= 1.0f) {
        for (int c = 0; c < 3; ++c) rgba8[c] = colour(linear[c]);
        rgba8[3] = 255;
    } else if (!(a >= 0.5f / 255.0f)) {
        rgba8[0] = rgba8[1] = rgba8[2] = rgba8[3] = 0;
    } else if (a >= 254.5f / 255.0f) {
        // Opaque once rounded (a blur of opaque pixels sums its weights to
        // just below 1): the colour without its alpha.
        for (int c = 0; c < 3; ++c) rgba8[c] = colour(linear[c] / a);
        rgba8[3] = 255;
    } else {
        const uchar alpha = uchar(std::lround(a * 255.0f));
        for (int c = 0; c < 3; ++c)
            rgba8[c] = uchar(std::min<long>(alpha, std::lround(encoded(std::clamp(linear[c] / a, 0.0f, 1.0f)) * double(alpha))));
        rgba8[3] = alpha;
    }
}

}  // namespace

namespace LinearLight {

void decodeRow16(const uint16_t* rgba16, float* linear, int pixels) {
    for (int i = 0; i < pixels; ++i, rgba16 += 4, linear += 4) {
        const float alpha = rgba16[3] / 65535.0f;
        for (int c = 0; c < 3; ++c) linear[c] = decodedValue(rgba16[c] / 65535.0f) * alpha;
        linear[3] = alpha;
    }
}

void decodeRow(const uchar* rgba8, float* linear, int pixels) {
    const auto& table = decodeTable();
    for (int i = 0; i < pixels; ++i, rgba8 += 4, linear += 4) {
        const uchar a = rgba8[3];
        if (a == 255) {
            linear[0] = table[rgba8[0]];
            linear[1] = table[rgba8[1]];
            linear[2] = table[rgba8[2]];
            linear[3] = 1.0f;
        } else if (a == 0) {
            linear[0] = linear[1] = linear[2] = linear[3] = 0.0f;
        } else {
            const float alpha = a / 255.0f;
            for (int c = 0; c < 3; ++c) linear[c] = float(decoded(std::min(rgba8[c] / double(a), 1.0))) * alpha;
            linear[3] = alpha;
        }
    }
}

void encodeRow(const float* linear, uchar* rgba8, int pixels) {
    const Encoder& encode = encoder();
    for (int i = 0; i < pixels; ++i, rgba8 += 4, linear += 4) encodePixel(linear, rgba8, encode);
}

float encodedValue(float linear) { return encodedValues()(linear); }

float decodedValue(float encoded) { return decodedValues()(encoded); }

void encodeRowDithered(const float* linear, uchar* rgba8, int pixels, int x, int y) {
    const SampledCurve& value = encodedValues();
    const float* offsets = ditherOffsets().data() + 16 * (unsigned(y) % 16);
    for (int i = 0; i < pixels; ++i, rgba8 += 4, linear += 4) {
        // One offset for the three colours, so that a grey stays grey.
        const float shifted = 0.5f + offsets[unsigned(x + i) % 16];
        encodePixel(linear, rgba8, [&](float l) { return uchar(std::min(255.0f, value(l) * 255.0f + shifted)); });
    }
}

void encodeRow16(const float* linear, uint16_t* rgba16, int pixels) {
    const SampledCurve& value = encodedValues();
    for (int i = 0; i < pixels; ++i, rgba16 += 4, linear += 4) {
        const float a = std::min(linear[3], 1.0f);
        if (!(a > 0.5f / 65535.0f)) {
            std::fill_n(rgba16, 4, uint16_t(0));
            continue;
        }
        for (int c = 0; c < 3; ++c) rgba16[c] = uint16_t(value(linear[c] / a) * 65535.0f + 0.5f);
        rgba16[3] = uint16_t(a * 65535.0f + 0.5f);
    }
}

void forRowBlocks(int rows, const std::function<void(int, int)>& work) {
    cv::parallel_for_(cv::Range(0, rows), [&](const cv::Range& r) { work(r.start, r.end); },
                      std::max(1.0, rows / 16.0));
}

cv::Mat decode(const cv::Mat& rgba8) {
    CV_Assert(rgba8.type() == CV_8UC4);
    cv::Mat linear(rgba8.size(), CV_32FC4);
    forRowBlocks(rgba8.rows, [&](int first, int last) {
        for (int y = first; y < last; ++y) decodeRow(rgba8.ptr(y), linear.ptr<float>(y), rgba8.cols);
    });
    return linear;
}

cv::Mat encode(const cv::Mat& linear) {
    CV_Assert(linear.type() == CV_32FC4);
    cv::Mat rgba8(linear.size(), CV_8UC4);
    forRowBlocks(linear.rows, [&](int first, int last) {
        for (int y = first; y < last; ++y) encodeRow(linear.ptr<float>(y), rgba8.ptr(y), linear.cols);
    });
    return rgba8;
}

}  // namespace LinearLight
