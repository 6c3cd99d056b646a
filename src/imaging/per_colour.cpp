/*
 * Applies per-colour hue, saturation and luminance steps to linear premultiplied pixels. stepsOp
 * builds the hue and saturation filters once, then returns a pixel op. For each pixel with alpha
 * above zero, that op unpremultiplies, judges the pixel (encoded RGB, HSL and chroma) and runs
 * every step in order, judging again only after a step changed it. It then premultiplies again. A
 * step touches a pixel only when its hue lies in the window windowOf gives the step's colour, and
 * blends its change by the pixel's chroma. applySteps runs the op over a whole image and renders
 * it back to 8 bits.
 */
#include "imaging/per_colour.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "imaging/filters/linear_light.h"
#include "imaging/filters/pixel_ops.h"

// Each named colour is a function-local static, so every call returns the same object; windowOf
// tells them apart by that address.
const BandColour& BandColour::red() {
    static const BandColour c(255, 0, 0);
    return c;
}
const BandColour& BandColour::yellow() {
    static const BandColour c(255, 255, 0);
    return c;
}
const BandColour& BandColour::green() {
    static const BandColour c(0, 255, 0);
    return c;
}
const BandColour& BandColour::cyan() {
    static const BandColour c(0, 255, 255);
    return c;
}
const BandColour& BandColour::blue() {
    static const BandColour c(0, 0, 255);
    return c;
}
// The alpha is ignored. The result is a new object, so it never matches a named colour by address
// and is judged by its components alone.
BandColour BandColour::calibrated(double red, double green, double blue, double) { return BandColour(red, green, blue); }

namespace {

// A range of hues on RGB2HSL's 0..1 scale, lower included and upper excluded.
struct Window {
    float lower, upper;
};

Window windowOf(const BandColour& colour) {
    // Compared by address: a copy of red() with equal components falls through to the component
    // test and gets the empty window.
    if (&colour == &BandColour::red()) return {0.0f, 0.09f};
    if (&colour == &BandColour::yellow()) return {0.09f, 0.2f};
    if (&colour == &BandColour::green()) return {0.2f, 0.37f};
    if (&colour == &BandColour::cyan()) return {0.37f, 0.55f};
    if (&colour == &BandColour::blue()) return {0.55f, 0.725f};
    // (255, 0, 1) gets 0.725 to 0.95; the hues from 0.95 up belong to red, through inWindow.
    if (colour.redComponent() == 255.0 && colour.greenComponent() == 0.0 && colour.blueComponent() == 1.0) return {0.725f, 0.95f};
    // Any other colour gets an empty window, so inWindow is false for every hue and its steps
    // change nothing.
    return {0.0f, 0.0f};
}

// The colour filter of a hue or saturation step, on one pixel, exactly as
// rendering the filtered picture would give it.
PixelOp filterOf(const PerColour::Step& step) {
    if (step.kind == PerColour::Step::Kind::Hue)
        return PixelOps::colourMatrix(PixelOps::hueRotation(float(step.amount * 3.14 / 600)));
    // Amount 0 gives factor 1 and an empty PixelOp, which applyStep treats as no change; amount 50
    // gives 1.5, and -100 gives 0.
    const float factor = float(step.amount / 100.0 + 1);
    return factor == 1.0f ? PixelOp() : PixelOps::saturation(factor);
}

// One channel of HSL-to-RGB from the levels p and q, with the hue offset t first wrapped into
// 0..1.
float hueToChannel(float p, float q, float t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (6 * t < 1) return p + (q - p) * 6 * t;
    if (2 * t < 1) return q;
    if (3 * t < 2) return p + (q - p) * (2.0f / 3.0f - t) * 6;
    return p;
}

// A pixel as the per-colour steps judge it: its colour encoded (0 to 255),
// its hue, saturation and lightness, and the part of a step it takes: its
// chroma, 0 for greys (whose hue of 0 would put them in the red window) up
// to 1 for pure colours.
struct Encoded {
    float rgb[3];
    // colourfulness has no default; the constructor always sets it.
    float hue = 0, saturation = 0, lightness = 0, colourfulness;

    explicit Encoded(const float* linear) {
        // Each linear channel is encoded and scaled to 0..255, the range RGB2HSL takes.
        for (int c = 0; c < 3; ++c) rgb[c] = LinearLight::encodedValue(linear[c]) * 255.0f;
        // Encoded (255, 128, 0) gives (255 - 0) / 255 = 1; any grey gives 0.
        colourfulness = (std::max({rgb[0], rgb[1], rgb[2]}) - std::min({rgb[0], rgb[1], rgb[2]})) / 255.0f;
        PerColour::RGB2HSL(rgb[0], rgb[1], rgb[2], &hue, &saturation, &lightness);
    }
};

// Moves the pixel's HSL lightness, going `weight` of the way in encoded values.
void adjustLuminance(float* linear, const Encoded& pixel, float amount, float weight) {
    const float hue = pixel.hue, s = pixel.saturation, l = pixel.lightness;
    // Lightness moves by amount/800 of itself and is kept within 0.1 to 0.9: l 0.5 with amount 100
    // gives 0.5 + 0.0625 = 0.5625.
    const float lum = std::clamp(l * amount / 800 + l, 0.1f, 0.9f);
    float rgb[3] = {lum, lum, lum};
    if (s != 0) {
        // These are the two HSL levels for the new lightness at the pixel's own saturation. A grey
        // (s 0) keeps the three equal values set above.
        const float q = lum < 0.5f ? (1 + s) * lum : lum + s - lum * s, pp = 2 * lum - q;
        rgb[0] = hueToChannel(pp, q, hue + 1.0f / 3.0f);
        rgb[1] = hueToChannel(pp, q, hue);
        rgb[2] = hueToChannel(pp, q, hue - 1.0f / 3.0f);
    }
    for (int c = 0; c < 3; ++c) {
        const float full = std::min(rgb[c], 1.0f);
        // The blend is made in encoded values, then decoded: weight 1 takes the new colour, and
        // weight 0.5 lands halfway.
        linear[c] = LinearLight::decodedValue(weight * full + (1.0f - weight) * pixel.rgb[c] / 255.0f);
    }
}

// One step on one opaque pixel (straight colour) judged as `pixel`, if its
// hue lies in the step's window; whether it changed the pixel.
bool applyStep(const PerColour::Step& step, const PixelOp& filter, float* linear, const Encoded& pixel, int y) {
    const float weight = pixel.colourfulness;
    // A weight of zero, or a NaN weight, skips the pixel, as does a hue outside the window.
    // Returning false keeps the pixel's judgement for the next step.
    if (!(weight > 0.0f) || !PerColour::inWindow(*step.colour, pixel.hue)) return false;
    if (step.kind == PerColour::Step::Kind::Luminance) {
        adjustLuminance(linear, pixel, step.amount, weight);
        return true;
    }
    // An empty filter (saturation amount 0) counts as no change, so the pixel is not judged again.
    if (!filter) return false;
    // Alpha is 1 because the colour here is straight; the filter sees an opaque pixel.
    float filtered[4] = {linear[0], linear[1], linear[2], 1.0f};
    filter(filtered, 1, y);
    // Unlike luminance, these steps blend in linear values.
    for (int c = 0; c < 3; ++c) linear[c] = weight * filtered[c] + (1.0f - weight) * linear[c];
    return true;
}

}  // namespace

namespace PerColour {

// Lightness is the mean of max and min. Saturation divides their spread by v + m below half
// lightness and by 2 - v - m above it. Hue is the sextant sum divided by 6.
void RGB2HSL(float red, float green, float blue, float* hue, float* saturation, float* lightness) {
    const float r = red / 255, g = green / 255, b = blue / 255;
    const float v = std::max({r, g, b}), m = std::min({r, g, b});
    const float l = (m + v) / 2;
    float h = 0, s = 0;
    // Black (l 0) keeps hue and saturation 0.
    if (l > 0) {
        const float d = v - m;
        s = d;
        if (d > 0) {
            s = l <= 0.5f ? d / (v + m) : d / (2 - v - m);
            const float r2 = (v - r) / d, g2 = (v - g) / d, b2 = (v - b) / d;
            // Take (255, 128, 0): r is v, g is not m, so h = 1 - g2 = 1 - 0.5 = 0.5, and 0.5 / 6 ≈
            // 0.083 falls in red's window. Pure red gives 5 + 1 = 6, a hue of 1, which red's wrap
            // from 0.95 covers.
            if (r == v)
                h = g == m ? 5 + b2 : 1 - g2;
            else if (g == v)
                h = b == m ? 1 + r2 : 3 - b2;
            else
                h = r == m ? 3 + g2 : 5 - r2;
            h /= 6;
        }
    }
    if (hue) *hue = h;
    if (saturation) *saturation = s;
    if (lightness) *lightness = l;
}

float getMinHueLimitForColor(const BandColour& colour) { return windowOf(colour).lower; }
float getMaxHueLimitForColor(const BandColour& colour) { return windowOf(colour).upper; }

bool inWindow(const BandColour& colour, float hue) {
    const Window w = windowOf(colour);
    // A hue exactly on a boundary, such as 0.09, belongs to the upper window (yellow).
    if (w.lower <= hue && hue < w.upper) return true;
    return &colour == &BandColour::red() && double(hue) >= 0.95;
}

PixelOp stepsOp(const std::vector<Step>& steps) {
    std::vector<PixelOp> filters;
    // filters[i] lines up with steps[i]; a luminance step holds an empty op in its slot.
    for (const Step& step : steps) filters.push_back(step.kind == Step::Kind::Luminance ? PixelOp() : filterOf(step));
    // The steps are captured by copy, so the caller's vector may go away; the colours they point
    // to must outlive the op.
    return [steps, filters = std::move(filters)](float* rgba, int pixels, int y) {
        for (int x = 0; x < pixels; ++x) {
            float* p = rgba + 4 * x;
            const float a = p[3];
            // Pixels with alpha 0 or NaN are left untouched; the division below needs a positive
            // alpha.
            if (!(a > 0.0f)) continue;
            float straight[4] = {p[0] / a, p[1] / a, p[2] / a, 1.0f};
            // Judged again only after a step that changed it: most pixels lie in one window.
            std::optional<Encoded> pixel(std::in_place, straight);
            for (size_t i = 0; i < steps.size(); ++i) {
                if (!pixel) pixel.emplace(straight);
                // A step that changed the pixel drops its judgement, so the next step judges the
                // new colour.
                if (applyStep(steps[i], filters[i], straight, *pixel, y)) pixel.reset();
            }
            // The same alpha premultiplies again, so alpha itself never changes.
            for (int c = 0; c < 3; ++c) p[c] = straight[c] * a;
        }
    };
}

Image applySteps(const Image& image, const std::vector<Step>& steps) {
    // A null image is returned as it is.
    if (image.isNull()) return image;
    return Image(FilterImage::fromImage(image).applying(stepsOp(steps)).render8(), image.size());
}

// The colour is held by address, so the named colours must be passed as the objects their
// functions return.
Image hueAdjustWithColor(const Image& image, const BandColour& colour, float amount) {
    return applySteps(image, {{Step::Kind::Hue, &colour, amount}});
}

Image saturationAdjustWithColor(const Image& image, const BandColour& colour, float amount) {
    return applySteps(image, {{Step::Kind::Saturation, &colour, amount}});
}

Image LuminanceAdjustWithColor(const Image& image, const BandColour& colour, float amount) {
    return applySteps(image, {{Step::Kind::Luminance, &colour, amount}});
}

}  // namespace PerColour
