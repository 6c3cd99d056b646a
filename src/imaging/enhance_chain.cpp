/*
 * Builds the adjustment filter chain for a picture from an EnhanceSettings record, and measures
 * how far its filters read into neighbouring pixels. chainOver runs each section only when its
 * apply switch is on. Within a section, each filter runs only when its amount differs from the
 * value that changes nothing. Chain feeds each filter's output to the next. Size-dependent amounts
 * are scaled to the whole photo's width even when only a part is processed. adjustmentFootprint
 * runs the same chain over one pixel just to collect the footprint.
 */
#include <cmath>

#include "imaging/adjustment_chain.h"
#include "imaging/adjustment_parameters.h"
#include "imaging/filters/filter_kernels.h"
#include "imaging/filters/neighbourhood_ops.h"
#include "imaging/filters/noise_reduction.h"
#include "imaging/image_effects.h"
#include "imaging/per_colour.h"
#include "imaging/render_enhanced.h"
#include "imaging/utils.h"

namespace {

using S = EnhanceSettings;

// The filter's input for one amount, in the filter's unit (adjustment_declarations.h).
float in(const S& s, SettingNumber S::*amount, float width = 0) { return parameterOf(amount).filterInput(s, width); }

// The chain's state: the filter image so far, and how far its filters read.
struct Chain {
    FilterImage current;
    ChainFootprint footprint;

    // A filter that reads neighbours within `reach`, on a grid of `grid`.
    void reads(int reach, int grid = 1) {
        // Reaches add up because each filter reads neighbours that the filter before it has
        // already changed. The grid is the coarsest that any filter uses.
        footprint.reach += reach;
        footprint.grid = std::max(footprint.grid, grid);
    }
    void blurs(double sigma) { reads(NeighbourhoodOps::reachOf(sigma), NeighbourhoodOps::reductionOf(sigma)); }

    void run(const QString& name, std::initializer_list<std::pair<QString, FilterValue>> inputs, bool reset = false) {
        auto filter = Filter::filterWithName(name);
        // A reset restores the filter's defaults before the given inputs are set. The input image
        // is always set last.
        if (reset) filter->setDefaults();
        for (const auto& [key, value] : inputs) filter->setValue(value, key);
        filter->setValue(current, kCIInputImageKey);
        current = filter->outputImage();
    }
};

void smartTone(const EnhanceSettings& s, Chain& chain) {
    const float c = in(s, &S::contrastAmmount);
    if (c != 1.0f) chain.run("CIColorControls", {{"inputBrightness", 0.0f}, {"inputContrast", c}, {"inputSaturation", 1.0f}});
    const float h = in(s, &S::highlightAmmount), sh = in(s, &S::shadowAmmount);
    // A highlight amount of 1 with a shadow amount of 0 leaves the picture unchanged, so the
    // filter is skipped. The same holds for a contrast of 1 above.
    if (h != 1.0f || sh != 0.0f) chain.run("CIHighlightShadowAdjust", {{"inputHighlightAmount", h}, {"inputShadowAmount", sh}});
}

void imageRadiance(const EnhanceSettings& s, float width, Chain& chain) {
    const float b = in(s, &S::brightnessAmmount);
    if (b != 0.0f) chain.run("CIColorControls", {{"inputBrightness", b}, {"inputContrast", 1.0f}, {"inputSaturation", 1.0f}});
    const float e = in(s, &S::exposureAmmount);
    if (e != 0.0f) chain.run("CIExposureAdjust", {{kCIInputEVKey, e}});
    const float k = in(s, &S::sharpnessAmmount, width);
    if (k != 0.0f) {
        chain.run("CISharpenLuminance", {{kCIInputSharpnessKey, k}});
        // Sharpening reads neighbours within the fixed sharpen radius, so it is recorded as a blur
        // of that sigma.
        chain.blurs(FilterKernels::kSharpenRadius);
    }
}

void colourMapping(const EnhanceSettings& s, Chain& chain) {
    const float temperature = in(s, &S::tempAmount), tint = in(s, &S::tintAmount);
    // Moving the neutral from 6500 with no tint to the chosen pair changes nothing only at exactly
    // 6500 and 0.
    if (temperature != 6500.0f || tint != 0.0f)
        chain.run("CITemperatureAndTint",
                  {{"inputNeutral", FilterVector{6500, 0}}, {"inputTargetNeutral", FilterVector{temperature, tint}}});
    const float v = in(s, &S::vibranceAmmount);
    if (v != 0.0f) chain.run("CIVibrance", {{"inputAmount", v}});
    const float g = in(s, &S::gammaAmount);
    if (g != 1.0f) chain.run("CIGammaAdjust", {{"inputPower", g}});
    const float a = in(s, &S::hueAmmount);
    if (a != 0.0f) chain.run("CIHueAdjust", {{kCIInputAngleKey, a}});
    const float q = in(s, &S::saturateAmmount);
    if (q != 1.0f) chain.run("CIColorControls", {{"inputBrightness", 0.0f}, {"inputContrast", 1.0f}, {"inputSaturation", q}});
}

// The violet band colour, made the way the chain hands it over.
const BandColour& violet() {
    static const BandColour colour = BandColour::calibrated(255, 0, 1, 1);
    return colour;
}

// Hue, then saturation, then luminance; each in the order red, green, blue,
// yellow, cyan, violet, as the pages are declared; values of 0 are skipped.
std::vector<PerColour::Step> colourFilterSteps(const EnhanceSettings& s) {
    const BandColour* bands[] = {&BandColour::red(),  &BandColour::green(), &BandColour::blue(),
                                 &BandColour::yellow(), &BandColour::cyan(), &violet()};
    using Kind = PerColour::Step::Kind;
    const Kind kinds[] = {Kind::Hue, Kind::Saturation, Kind::Luminance};
    std::vector<PerColour::Step> steps;
    // A band counts every parameter of the page, skipped zeros included, so colours stay aligned:
    // if only the third saturation amount is non-zero, it becomes one Saturation step on blue.
    for (int page = 0; page < 3; ++page) {
        int band = 0;
        for (const AdjustmentParameter& p : adjustmentParameters()) {
            if (p.colourPage != page) continue;
            if (const float amount = p.filterInput(s); amount != 0.0f) steps.push_back({kinds[page], bands[band], amount});
            ++band;
        }
    }
    return steps;
}

}  // namespace

namespace {

// The chain over `image`, a part of a photo placed by `frame`.
Chain chainOver(const Image& image, const EnhanceSettings& s, const PhotoFrame& frame) {
    Chain chain{FilterImage::fromImage(image), {}};
    // A picture that cannot become a filter image returns with no filters run and an empty
    // footprint.
    if (chain.current.isNull()) return chain;
    const QSizeF extent = chain.current.extent().size();
    // An empty whole size means this part is the whole photo.
    const QSizeF whole = frame.whole.isEmpty() ? extent : QSizeF(frame.whole);
    const float width = float(whole.width()), height = float(whole.height());
    if (s.applyHDR.boolValue()) {
        const float r = in(s, &S::softnessAmmount, width);
        if (r != 0.0f) {
            chain.run("CIGaussianBlur", {{"inputRadius", r}}, true);
            chain.blurs(r);
        }
    }
    if (s.applySmartTone.boolValue()) smartTone(s, chain);
    if (s.applyImageRadiance.boolValue()) imageRadiance(s, width, chain);
    if (s.applyColorMapping.boolValue()) colourMapping(s, chain);
    if (s.applyDenoise.boolValue()) {
        const float n = in(s, &S::denoiseAmmount);
        if (n != 0.0f) {
            chain.run("CINoiseReduction", {{"inputNoiseLevel", n}});
            chain.reads(NoiseReduction::reach());
        }
    }
    if (s.applyColorFilter.boolValue()) {
        const std::vector<PerColour::Step> steps = colourFilterSteps(s);
        // All per-colour steps are applied to the current image as one operation.
        if (!steps.empty()) chain.current = chain.current.applying(PerColour::stepsOp(steps));
    }
    // Glow is part of the radiance section but runs after denoise and the per-colour steps.
    if (s.applyImageRadiance.boolValue()) {
        const float amount = in(s, &S::glowAmmount);
        if (amount != 0.0f) {
            chain.current = ImageEffects::glow(chain.current, amount, width);
            chain.blurs(ImageEffects::glowRadius(amount, width));
        }
    }
    if (s.applyVignette.boolValue()) {
        const float i = in(s, &S::vignetteAmount);
        // The vignette's centre is the whole photo's, in the kernel's bottom-up coordinates of this part;
        // below a tenth of the whole photo's shorter side its radius counts as that tenth.
        const double centreX = width / 2.0 - frame.origin.x(), centreY = extent.height() + frame.origin.y() - height / 2.0;
        // For a 4000×3000 photo the floor is 0.1 × 3000 = 300.
        const float radius = std::max(in(s, &S::vignetteSizeAmmount, width), 0.1f * std::min(width, height));
        if (i != 0.0f)
            chain.run("CIVignetteEffect",
                      {{"inputIntensity", i}, {"inputRadius", radius}, {"inputCenter", FilterVector{centreX, centreY}}});
    }
    return chain;
}

}  // namespace

FilterImage adjustmentChain(const Image& image, const EnhanceSettings& s, const PhotoFrame& frame) {
    return chainOver(image, s, frame).current;
}

ChainFootprint adjustmentFootprint(const EnhanceSettings& s, QSize whole) {
    // One white pixel is enough because only the footprint is used. The whole size still scales
    // the size-dependent reaches as it would for the real photo.
    static const Image kPixel(cv::Mat(1, 1, CV_8UC4, cv::Scalar::all(255)));
    return chainOver(kPixel, s, {{}, whole}).footprint;
}

Image Utils::customEnhanceImageWithPresetObject(const Image& image, const QString&, const QString&,
                                                const EnhanceSettings& s) const {
    const Result<Image> output = renderChain(image, s);
    // A render failure yields an empty Image. The two text arguments are not used.
    return output ? *output : Image();
}
