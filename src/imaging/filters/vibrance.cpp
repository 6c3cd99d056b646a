#include "imaging/filters/vibrance.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "imaging/filters/pixel_ops.h"

namespace {

// Skin tones (hues of about 10 to 50 degrees at moderate saturation) take
// half the boost, so faces do not turn orange: 0.5 there, 1 elsewhere.
float skinWeight(float r, float g, float b, float saturation) {
    if (!(r >= g && g >= b && r > b)) return 1.0f;  // those hues have red above green above blue
    const float hue = 60.0f * (g - b) / (r - b);
    const float onHue = PixelOps::smoothstep(5.0f, 15.0f, hue) * (1.0f - PixelOps::smoothstep(45.0f, 55.0f, hue));
    const float moderate = PixelOps::smoothstep(0.05f, 0.15f, saturation) * (1.0f - PixelOps::smoothstep(0.6f, 0.8f, saturation));
    return 1.0f - 0.5f * onHue * moderate;
}

// The cube root of a positive float: a first guess from the exponent bits,
// then two Newton steps (within a few parts per million). Several times
// faster than the library's, which the vibrance would spend most of its time in.
float cubeRoot(float t) {
    float r = std::bit_cast<float>(std::bit_cast<uint32_t>(t) / 3u + 709921077u);
    for (int i = 0; i < 2; ++i) r -= (r - t / (r * r)) / 3.0f;
    return r;
}

// CIELAB's companding, continued by its linear part below the knee (negatives too).
float labF(float t) {
    constexpr float d = 6.0f / 29.0f;
    return t > d * d * d ? cubeRoot(t) : t / (3.0f * d * d) + 4.0f / 29.0f;
}
float labFInverse(float f) {
    constexpr float d = 6.0f / 29.0f;
    return f > d ? f * f * f : 3.0f * d * d * (f - 4.0f / 29.0f);
}

// Linear sRGB to CIE XYZ relative to the D65 white, with the luminance row
// of PixelOps::luminance so that Y is the chain's luminance exactly.
const cv::Matx33f kToXyz(0.4339f, 0.3762f, 0.1898f,  //
                         0.2126f, 0.7152f, 0.0722f,  //
                         0.0178f, 0.1095f, 0.8728f);
const cv::Matx33f kFromXyz = kToXyz.inv();

// A colour's CIELAB chroma scaled by a gain at fixed L* and hue: a* and b*
// scale together, so L* (and Y) and the CIELAB hue stay. Scaling linear
// light instead turns fading blues purple by several degrees.
class LabChroma {
public:
    explicit LabChroma(const cv::Vec3f& rgb) {
        const cv::Vec3f xyz = kToXyz * rgb;
        y_ = xyz[1];
        fy_ = labF(y_);
        a_ = labF(xyz[0]) - fy_;
        b_ = labF(xyz[2]) - fy_;
    }

    cv::Vec3f at(float gain) const {
        return kFromXyz * cv::Vec3f(labFInverse(fy_ + gain * a_), y_, labFInverse(fy_ + gain * b_));
    }
    float chroma() const { return std::hypot(a_, b_); }

private:
    float y_, fy_, a_, b_;  // a_ and b_: a* and b* over 500 and -200
};

// Near a colour where two channels are equal, a path of constant CIELAB hue
// can carry one channel past the other; there the two meet instead, at the
// value that keeps their share of the luminance.
void keepOrder(const cv::Vec3f& start, cv::Vec3f& out) {
    constexpr float weight[3] = {0.2126f, 0.7152f, 0.0722f};
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (start[i] > start[j] && out[i] < out[j])
                    out[i] = out[j] = (weight[i] * out[i] + weight[j] * out[j]) / (weight[i] + weight[j]);
}

// Whether every channel of `start` inside [0, 1] is still inside in `end`
// (within rounding).
bool staysInRange(const cv::Vec3f& start, const cv::Vec3f& end) {
    constexpr float slack = 1e-5f;
    for (int c = 0; c < 3; ++c)
        if (start[c] >= 0.0f && start[c] <= 1.0f && (end[c] < -slack || end[c] > 1.0f + slack)) return false;
    return true;
}

// The largest t in [0, 1] (by bisection) for which `at(t)` keeps inside
// [0, 1] every channel of `start` that was; `at(0)` must.
template <typename Path>
float furthestInside(const cv::Vec3f& start, const Path& at) {
    float inside = 0.0f, outside = 1.0f;
    for (int i = 0; i < 8; ++i) {
        const float middle = 0.5f * (inside + outside);
        (staysInRange(start, at(middle)) ? inside : outside) = middle;
    }
    return inside;
}

void clampStarted(const cv::Vec3f& start, cv::Vec3f& out) {
    for (int c = 0; c < 3; ++c)
        if (start[c] >= 0.0f && start[c] <= 1.0f) out[c] = std::clamp(out[c], 0.0f, 1.0f);
}

// Fading where the constant-hue path leaves the cube (bright yellows do, for
// middle gains): the straight line to the pixel's own grey, which never
// leaves it, bent towards the constant-hue colour as far as stays inside.
cv::Vec3f fadedInside(const cv::Vec3f& rgb, float gain, const cv::Vec3f& constantHue) {
    const float y = PixelOps::luminance(rgb[0], rgb[1], rgb[2]);
    const cv::Vec3f straight = cv::Vec3f::all(y) + gain * (rgb - cv::Vec3f::all(y));
    const auto at = [&](float t) { return cv::Vec3f(straight + t * (constantHue - straight)); };
    cv::Vec3f out = at(furthestInside(rgb, at));
    clampStarted(rgb, out);
    return out;
}

// The channels spread away from the brightest, which stays: more colour
// where a channel is already at its end.
cv::Vec3f spreadFromBrightest(const cv::Vec3f& rgb, float spread) {
    const float most = std::max({rgb[0], rgb[1], rgb[2]});
    cv::Vec3f out;
    for (int c = 0; c < 3; ++c) out[c] = most - spread * (most - rgb[c]);
    return out;
}

// A boost where the constant-hue path leaves the cube: along it as far as
// stays inside, and the rest of the chroma asked for by spreading the
// channels from the brightest (luminance then drops a little), so that a
// colour with a channel at its end still gains like its neighbours.
cv::Vec3f boostedInside(const cv::Vec3f& rgb, float gain, const LabChroma& chroma) {
    const auto along = [&](float t) { return chroma.at(1.0f + t * (gain - 1.0f)); };
    cv::Vec3f base = along(furthestInside(rgb, along));
    keepOrder(rgb, base);
    clampStarted(rgb, base);
    const float most = std::max({base[0], base[1], base[2]}), least = std::min({base[0], base[1], base[2]});
    if (!(most > least)) return base;
    const float wanted = gain * chroma.chroma(), widest = std::max(1.0f, most / (most - least));  // the weakest reaches 0
    // Chroma grows almost in proportion to the spread: two secant steps find it.
    float spread = 1.0f, reached = LabChroma(base).chroma(), next = std::min(2.0f, widest);
    for (int i = 0; i < 2 && next != spread; ++i) {
        const float at = LabChroma(spreadFromBrightest(base, next)).chroma();
        if (!(at != reached)) break;
        const float guess = std::clamp(next + (wanted - at) * (next - spread) / (at - reached), 1.0f, widest);
        spread = next;
        reached = at;
        next = guess;
    }
    cv::Vec3f out = spreadFromBrightest(base, next);
    clampStarted(rgb, out);
    return out;
}

// The colour at `gain` on the path of constant L* and hue, kept inside
// [0, 1] for every channel that started there.
cv::Vec3f scaledChroma(const cv::Vec3f& rgb, float gain) {
    const LabChroma chroma(rgb);
    cv::Vec3f out = chroma.at(gain);
    keepOrder(rgb, out);
    if (staysInRange(rgb, out)) return out;
    return gain < 1.0f ? fadedInside(rgb, gain, out) : boostedInside(rgb, gain, chroma);
}

}  // namespace

namespace Vibrance {

cv::Vec3f apply(const cv::Vec3f& rgb, float amount) {
    const float most = std::max({rgb[0], rgb[1], rgb[2]}), least = std::min({rgb[0], rgb[1], rgb[2]});
    if (!(most > least)) return rgb;
    float gain = 1.0f + amount;  // fading: uniform, down to grey at -1
    if (amount > 0.0f) {
        // The square root stands in for the display encoding, so that
        // saturation reads as on screen: pale colours gain most.
        const float saturation = most > 0.0f ? 1.0f - std::sqrt(std::max(least, 0.0f) / most) : 1.0f;
        gain = 1.0f + amount * skinWeight(rgb[0], rgb[1], rgb[2], saturation) * (1.0f - saturation);
    }
    return scaledChroma(rgb, gain);
}

}  // namespace Vibrance
