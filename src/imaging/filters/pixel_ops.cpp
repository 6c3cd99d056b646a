/*
 * Builds per-pixel operations on rows of premultiplied linear RGBA, each a PixelOp called with a
 * row pointer, a pixel count and the row's index. Most are written for straight colour and wrapped
 * by onColour, which divides out alpha, applies the change and multiplies alpha back. Exposure,
 * the colour matrix and the vignette skip that step, since scaling or a linear map gives the same
 * result on premultiplied values. The highlight and shadow operation reads luminance either from
 * the pixel or from a mask plane, whose row is chosen by the row index passed in.
 */
#include "imaging/filters/pixel_ops.h"

#include <algorithm>
#include <cmath>

#include "imaging/filters/vibrance.h"

namespace {

// Applies `change(r, g, b)` to the colour of each pixel without its alpha.
template <typename Change>
PixelOp onColour(Change change) {
    return [change](float* p, int pixels, int) {
        for (int i = 0; i < pixels; ++i, p += 4) {
            const float a = p[3];
            // Opaque pixels are changed in place without dividing; pixels with zero, negative or
            // NaN alpha are skipped and keep their values.
            if (a == 1.0f) {
                change(p[0], p[1], p[2]);
            } else if (a > 0.0f) {
                float r = p[0] / a, g = p[1] / a, b = p[2] / a;
                change(r, g, b);
                p[0] = r * a;
                p[1] = g * a;
                p[2] = b * a;
            }
        }
    };
}

// How much the shadow curve lifts luminance `l` for an amount in 0..1.
float shadowLift(float l, float amount) {
    // Amount 0 gives p = 1, where the curve is -0.76 l² and clamps to 0. Amount 1 gives p = 0.5;
    // at l = 0.25 the lift is 0.5 - 0.19 - 0.25 = 0.06.
    const float p = 1.0f / (1.0f + amount);
    return std::clamp(std::pow(l, p) - 0.76f * std::pow(l, 2.0f * p) - l, 0.0f, 1.0f);
}

// Negative amounts mirror the lift: where the lift multiplies luminance by
// 1 + lift / l, they divide it by the same, so the shadows darken smoothly
// and never reach black.
float shadowShift(float l, float amount) {
    if (amount >= 0.0f) return amount == 0.0f ? 0.0f : shadowLift(l, amount);
    const float lift = shadowLift(l, -amount);
    // At l = 0.25 with a lift of 0.06 this gives about -0.048, so l becomes 0.25 / 1.24, about
    // 0.2016.
    return -lift * l / (l + lift);
}

// The curves leave a pixel alone exactly when they add nothing.
void toneCurves(float& r, float& g, float& b, float mask, float highlight, float shadow) {
    const float l = std::clamp(mask, 0.0f, 1.0f);
    if (!(l > 1e-6f)) return;
    // Highlight 1 gives hp = 1, and h is then set to exactly 0; the highlight term is clamped to
    // [-1, 0], so it only darkens.
    const float hp = 1.0f / (2.0f - highlight);
    const float s = shadowShift(l, shadow);
    const float h = highlight == 1.0f
                        ? 0.0f
                        : std::clamp(1.0f - (std::pow(1.0f - l, hp) - 0.8f * std::pow(1.0f - l, 2.0f * hp)) - l, -1.0f, 0.0f);
    if (s + h == 0.0f) return;
    // One gain for all three channels keeps their ratios, so the hue stays; a lift of 0.06 at l =
    // 0.25 gives a gain of 1.24. Clamping at 0 keeps channels from flipping sign.
    const float gain = std::max(0.0f, (l + s + h) / l);
    r *= gain;
    g *= gain;
    b *= gain;
}

}  // namespace

namespace PixelOps {

PixelOp saturation(float amount) {
    return onColour([amount](float& r, float& g, float& b) {
        const float grey = luminance(r, g, b);
        // Amount 0 sets every channel to the grey, and 1 leaves the colour as it was.
        r = grey + amount * (r - grey);
        g = grey + amount * (g - grey);
        b = grey + amount * (b - grey);
    });
}

PixelOp brightness(float amount) {
    return onColour([amount](float& r, float& g, float& b) {
        r += amount;
        g += amount;
        b += amount;
    });
}

PixelOp contrast(float amount) {
    return onColour([amount](float& r, float& g, float& b) {
        // The pivot is 0.5 in linear values, not in display-encoded ones.
        r = (r - 0.5f) * amount + 0.5f;
        g = (g - 0.5f) * amount + 0.5f;
        b = (b - 0.5f) * amount + 0.5f;
    });
}

PixelOp exposure(float ev) {
    const float scale = std::pow(2.0f, ev);
    return [scale](float* p, int pixels, int) {
        for (int i = 0; i < pixels; ++i, p += 4) {
            p[0] *= scale;
            p[1] *= scale;
            p[2] *= scale;
        }
    };
}

PixelOp gamma(float power) {
    return onColour([power](float& r, float& g, float& b) {
        // A negative base with a fractional power gives NaN, so the power is taken of the
        // magnitude and the sign is put back.
        for (float* c : {&r, &g, &b}) *c = std::copysign(std::pow(std::fabs(*c), power), *c);
    });
}

PixelOp vibrance(float amount) {
    return onColour([amount](float& r, float& g, float& b) {
        const cv::Vec3f out = Vibrance::apply({r, g, b}, amount);
        r = out[0];
        g = out[1];
        b = out[2];
    });
}

// Linear, so it commutes with premultiplication.
PixelOp colourMatrix(const cv::Matx33f& m) {
    return [m](float* p, int pixels, int) {
        for (int i = 0; i < pixels; ++i, p += 4) {
            const float r = p[0], g = p[1], b = p[2];
            p[0] = m(0, 0) * r + m(0, 1) * g + m(0, 2) * b;
            p[1] = m(1, 0) * r + m(1, 1) * g + m(1, 2) * b;
            p[2] = m(2, 0) * r + m(2, 1) * g + m(2, 2) * b;
        }
    };
}

PixelOp highlightShadow(float highlight, float shadow, cv::Mat mask) {
    // With no mask, each pixel's own luminance drives the curves.
    if (mask.empty())
        return onColour([=](float& r, float& g, float& b) { toneCurves(r, g, b, luminance(r, g, b), highlight, shadow); });
    return [=](float* p, int pixels, int y) {
        const float* m = mask.ptr<float>(y);
        for (int i = 0; i < pixels; ++i, p += 4) {
            const float a = p[3];
            if (!(a > 0.0f)) continue;
            float r = p[0] / a, g = p[1] / a, b = p[2] / a;
            toneCurves(r, g, b, m[i], highlight, shadow);
            p[0] = r * a;
            p[1] = g * a;
            p[2] = b * a;
        }
    };
}

PixelOp vignette(cv::Point2d centre, float radius, float intensity, float falloff, int height) {
    const float inner = radius * (1.0f - falloff), outer = radius * (1.0f + falloff);
    return [=](float* p, int pixels, int y) {
        // Rows are counted up from the bottom, at pixel centres, so the centre's y is measured
        // from the picture's bottom edge.
        const double dy = (height - (y + 0.5)) - centre.y;
        for (int x = 0; x < pixels; ++x, p += 4) {
            const float d = float(std::hypot(x + 0.5 - centre.x, dy));
            // For radius 100 and falloff 0.2 the darkening ramps from 80 to 120 pixels, and beyond
            // that it scales colour by 1 - intensity.
            const float m = 1.0f - intensity * smoothstep(inner, outer, d);
            p[0] *= m;
            p[1] *= m;
            p[2] *= m;
        }
    };
}

// Rotation of the colour cube about its grey diagonal.
cv::Matx33f hueRotation(float radians) {
    // Each row sums to c + 3k = 1, so greys are left unchanged.
    const double c = std::cos(radians), s = std::sin(radians) / std::sqrt(3.0), k = (1.0 - c) / 3.0;
    return cv::Matx33f(float(c + k), float(k - s), float(k + s),
                       float(k + s), float(c + k), float(k - s),
                       float(k - s), float(k + s), float(c + k));
}

}  // namespace PixelOps
