#include <cmath>

#include "imaging/image_effects.h"
#include "imaging/per_colour.h"
#include "imaging/utils.h"

namespace {

float f32(double x) { return float(x); }

// The chain's state: the filter image so far, and the last filter created.
struct Chain {
    FilterImage current;
    std::unique_ptr<Filter> last;

    void run(const QString& name, std::initializer_list<std::pair<QString, FilterValue>> inputs, bool reset = false) {
        auto filter = Filter::filterWithName(name);
        if (reset) filter->setDefaults();
        for (const auto& [key, value] : inputs) filter->setValue(value, key);
        filter->setValue(current, kCIInputImageKey);
        current = filter->outputImage();
        last = std::move(filter);
    }
};

void smartTone(const EnhanceSettings& s, Chain& chain) {
    const float c = f32(s.contrastAmmount.floatValue() / 800.0 + 1.0);
    if (c != 1.0f) chain.run("CIColorControls", {{"inputBrightness", 0.0f}, {"inputContrast", c}, {"inputSaturation", 1.0f}});
    const float h = s.highlightAmmount.floatValue() / 100, sh = s.shadowAmmount.floatValue() / 100;
    if (h != 1.0f || sh != 0.0f) chain.run("CIHighlightShadowAdjust", {{"inputHighlightAmount", h}, {"inputShadowAmount", sh}});
}

void imageRadiance(const EnhanceSettings& s, float width, Chain& chain) {
    const float b = s.brightnessAmmount.floatValue() / 1000;
    if (b != 0.0f) chain.run("CIColorControls", {{"inputBrightness", b}, {"inputContrast", 1.0f}, {"inputSaturation", 1.0f}});
    const float e = s.exposureAmmount.floatValue() / 25;
    if (e != 0.0f) chain.run("CIExposureAdjust", {{kCIInputEVKey, e}});
    const float k = s.sharpnessAmmount.floatValue() * f32(width / 700.0) / 50.0f;
    if (k != 0.0f) chain.run("CISharpenLuminance", {{kCIInputSharpnessKey, k}});
}

void colourMapping(const EnhanceSettings& s, Chain& chain) {
    const float temperature = f32(s.tempAmount.floatValue() / 0.04 + 6500), tint = s.tintAmount.floatValue() * 4;
    if (temperature != 6500.0f || tint != 0.0f)
        chain.run("CITemperatureAndTint",
                  {{"inputNeutral", FilterVector{6500, 0}}, {"inputTargetNeutral", FilterVector{temperature, tint}}});
    const float v = s.vibranceAmmount.floatValue() / 100;
    if (v != 0.0f) chain.run("CIVibrance", {{"inputAmount", v}});
    const float g = f32(s.gammaAmount.floatValue() / 25.0 + 1.0);
    if (g != 1.0f) chain.run("CIGammaAdjust", {{"inputPower", g}});
    const float a = f32(s.hueAmmount.floatValue() / 114.65);
    if (a != 0.0f) chain.run("CIHueAdjust", {{kCIInputAngleKey, a}});
    const float q = s.saturateAmmount.floatValue() / 50;
    if (q != 1.0f) chain.run("CIColorControls", {{"inputBrightness", 0.0f}, {"inputContrast", 1.0f}, {"inputSaturation", q}});
}

// The violet band colour, made the way the chain hands it over.
const BandColour& violet() {
    static const BandColour colour = BandColour::calibrated(255, 0, 1, 1);
    return colour;
}

// Hue, then saturation, then luminance; each in the order red, green, blue,
// yellow, cyan, violet; values of 0 are skipped.
std::vector<PerColour::Step> colourFilterSteps(const EnhanceSettings& s) {
    const BandColour* bands[] = {&BandColour::red(),  &BandColour::green(), &BandColour::blue(),
                                 &BandColour::yellow(), &BandColour::cyan(), &violet()};
    using Kind = PerColour::Step::Kind;
    const struct { Kind kind; SettingNumber values[6]; } kinds[] = {
        {Kind::Hue, {s.redColorAmmountHue, s.greenColorAmmountHue, s.blueColorAmmountHue, s.yellowColorAmmountHue,
                     s.cyanColorAmmountHue, s.violetColorAmmountHue}},
        {Kind::Saturation, {s.redColorAmmountSaturation, s.greenColorAmmountSaturation, s.blueColorAmmountSaturation,
                            s.yellowColorAmmountSaturation, s.cyanColorAmmountSaturation, s.violetColorAmmountSaturation}},
        {Kind::Luminance, {s.redColorAmmountLuminance, s.greenColorAmmountLuminance, s.blueColorAmmountLuminance,
                           s.yellowColorAmmountLuminance, s.cyanColorAmmountLuminance, s.violetColorAmmountLuminance}},
    };
    std::vector<PerColour::Step> steps;
    for (const auto& kind : kinds)
        for (int band = 0; band < 6; ++band)
            if (const float amount = kind.values[band].floatValue(); amount != 0.0f)
                steps.push_back({kind.kind, bands[band], amount});
    return steps;
}

}  // namespace

Image Utils::customEnhanceImageWithPresetObject(const Image& image, const QString&, const QString&,
                                                const EnhanceSettings& s) const {
    Chain chain{getCIImageFromNSImage(image), nullptr};
    if (chain.current.isNull()) return {};
    const float width = float(chain.current.extent().width()), height = float(chain.current.extent().height());
    if (s.applyHDR.boolValue()) {
        const float r = s.softnessAmmount.floatValue() * f32(width / 700.0) / 50.0f;
        if (r != 0.0f) chain.run("CIGaussianBlur", {{"inputRadius", r}}, true);
    }
    if (s.applySmartTone.boolValue()) smartTone(s, chain);
    if (s.applyImageRadiance.boolValue()) imageRadiance(s, width, chain);
    if (s.applyColorMapping.boolValue()) colourMapping(s, chain);
    if (s.applyDenoise.boolValue()) {
        const float n = s.denoiseAmmount.floatValue() / 1000;
        if (n != 0.0f) chain.run("CINoiseReduction", {{"inputNoiseLevel", n}});
    }
    const QSizeF size(width, height);
    Image result = getDrawedImage(chain.current, size, QPointF(0, 0), QRectF(QPointF(0, 0), size));
    if (chain.last) clearAllInPutParametersFromcurrentFilter(*chain.last);
    if (s.applyColorFilter.boolValue()) {
        const std::vector<PerColour::Step> steps = colourFilterSteps(s);
        if (!steps.empty()) result = PerColour::applySteps(result, steps);
    }
    if (s.applyImageRadiance.boolValue()) {
        const float amount = s.glowAmmount.floatValue() / 10;
        if (amount != 0.0f) result = ImageEffects::glowImageWithAmount(result, amount);
    }
    if (s.applyVignette.boolValue()) {
        const float i = s.vignetteAmount.floatValue() / 100;
        if (i != 0.0f)
            result = ImageEffects::vignetteWithCenter(result, width * 50.0 / 100, height * 50.0 / 100,
                                                      f32(s.vignetteSizeAmmount.floatValue() * (width / 200.0)), i);
    }
    return result;
}
