#include "editor/slider_specs.h"

#include <algorithm>
#include <deque>
#include <string>

namespace {

using S = EnhanceSettings;
constexpr const char* k2 = "%.02f";

std::vector<SliderSpec> makeSpecs() {
    std::vector<SliderSpec> specs = {
        {"sliderHDRAmount", "txtHdrAmount", "Amount", &S::HdrAmount, 15, 0, -1, 0, k2, k2},
        {"sliderSoftness", "txtSoftness", "Softness", &S::softnessAmmount, 0, 0, -1, 4, k2, k2},
        {"sliderContrast", "txtContrast", "Contrast", &S::contrastAmmount, 0, 1, -1, 4, k2, k2},
        {"sliderHighlights", "txtHightlights", "Highlights", &S::highlightAmmount, 100, 1, -1, 4, k2, k2},
        {"sliderShadows", "txtShadows", "Shadows", &S::shadowAmmount, 0, 1, -1, 4, k2, k2},
        {"sliderExposure", "txtExposure", "Exposure", &S::exposureAmmount, 0, 2, -1, 4, k2, k2},
        {"sliderBrightness", "txtBrightness", "Brightness", &S::brightnessAmmount, 0, 2, -1, 4, "%.2lf", k2},
        {"sliderSharpen", "txtSharpen", "Sharpen", &S::sharpnessAmmount, 0, 2, -1, 7, k2, k2},
        {"sliderGlow", "txtGlow", "Glow", &S::glowAmmount, 0, 2, -1, 7, k2, k2},
        {"sliderTemp", "txtTemp", "Temperature", &S::tempAmount, 0, 3, -1, 1, "%.0f", "%.0f"},
        {"sliderTint", "txtTint", "Tint", &S::tintAmount, 0, 3, -1, 2, "%.0f", "%.0f"},
        {"sliderVibrance", "txtVibrance", "Vibrance", &S::vibranceAmmount, 0, 3, -1, 3, k2, k2},
        {"sliderGamma", "txtGamma", "Gamma", &S::gammaAmount, 0, 3, -1, 4, k2, k2},
        {"sliderHue", "txtHue", "Hue", &S::hueAmmount, 0, 3, -1, 5, k2, k2},
        {"sliderSaturation", "txtSaturation", "Saturation", &S::saturateAmmount, 50, 3, -1, 3, k2, k2},
    };
    const struct { const char* name; SettingNumber S::*hue; SettingNumber S::*saturation; SettingNumber S::*luminance; int tag; }
        colours[] = {
            {"Red", &S::redColorAmmountHue, &S::redColorAmmountSaturation, &S::redColorAmmountLuminance, 8},
            {"Green", &S::greenColorAmmountHue, &S::greenColorAmmountSaturation, &S::greenColorAmmountLuminance, 9},
            {"Blue", &S::blueColorAmmountHue, &S::blueColorAmmountSaturation, &S::blueColorAmmountLuminance, 10},
            {"Yellow", &S::yellowColorAmmountHue, &S::yellowColorAmmountSaturation, &S::yellowColorAmmountLuminance, 11},
            {"Cyan", &S::cyanColorAmmountHue, &S::cyanColorAmmountSaturation, &S::cyanColorAmmountLuminance, 12},
            {"Violet", &S::violetColorAmmountHue, &S::violetColorAmmountSaturation, &S::violetColorAmmountLuminance, 13},
        };
    // The generated names live as long as the table (a deque never moves them).
    static std::deque<std::string> names;
    const char* kinds[] = {"Hue", "Saturation", "Luminance"};
    for (int page = 0; page < 3; ++page)
        for (const auto& c : colours) {
            names.push_back(std::string("slider") + c.name + "Color" + kinds[page]);
            const char* slider = names.back().c_str();
            names.push_back(std::string("txt") + c.name + "Color" + kinds[page]);
            const char* field = names.back().c_str();
            SettingNumber S::*setting = page == 0 ? c.hue : page == 1 ? c.saturation : c.luminance;
            specs.push_back({slider, field, c.name, setting, 0, 4, page, c.tag, k2, k2});
        }
    specs.push_back({"sliderVignetteAmount", "txtVignetteAmount", "Amount", &S::vignetteAmount, 0, 5, -1, 4, k2, k2});
    specs.push_back({"sliderVignetteSize", "txtVignetteSize", "Size", &S::vignetteSizeAmmount, 20, 5, -1, 7, k2, k2});
    specs.push_back({"sliderDenoise", "txtDenoise", "Noise reduction", &S::denoiseAmmount, 0, 6, -1, 7, "%.03f", k2});
    return specs;
}

}  // namespace

const std::vector<SliderSpec>& sliderSpecs() {
    static const std::vector<SliderSpec> specs = makeSpecs();
    return specs;
}

const SliderSpec* sliderSpecNamed(const QString& name) {
    for (const SliderSpec& spec : sliderSpecs())
        if (name == QLatin1String(spec.slider) || name == QLatin1String(spec.field)) return &spec;
    return nullptr;
}

float clampToSlider(const SliderSpec& spec, float value) {
    if (double(spec.minimum()) > double(value)) return spec.minimum();
    if (double(value) > double(spec.maximum())) return spec.maximum();
    return value;
}

float steppedValue(const SliderSpec& spec, float value, bool up) {
    const double step = (double(spec.maximum()) - double(spec.minimum())) / 20;
    return float(up ? value + step : value - step);
}

QString formatted(const char* format, float value) { return QString::asprintf(format, double(value)); }
