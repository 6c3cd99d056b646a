#pragma once

#include <variant>

// A number of the adjustment settings: absent, or a boolean, a 32-bit float or
// an integer, keeping the kind it was stored with. Reads convert: a boolean
// read of a float is true when it is not zero, an absent number reads as 0.
class SettingNumber {
public:
    enum class Kind { Absent, Boolean, Float, Integer };

    SettingNumber() = default;
    SettingNumber(bool value) : value_(value) {}
    SettingNumber(float value) : value_(value) {}
    SettingNumber(double value) : value_(float(value)) {}
    SettingNumber(int value) : value_(value) {}

    Kind kind() const { return Kind(value_.index()); }
    bool isAbsent() const { return kind() == Kind::Absent; }
    bool boolValue() const { return floatValue() != 0.0f; }
    float floatValue() const {
        return std::visit([](auto v) -> float {
            if constexpr (std::is_same_v<decltype(v), std::monostate>) return 0.0f;
            else return float(v);
        }, value_);
    }
    int intValue() const {
        return std::visit([](auto v) -> int {
            if constexpr (std::is_same_v<decltype(v), std::monostate>) return 0;
            else return int(v);
        }, value_);
    }
    bool operator==(const SettingNumber&) const = default;

private:
    std::variant<std::monostate, bool, float, int> value_;
};

// The numbers of an adjustment settings record, in the record's declaration
// order, with the setter's name and the value a new record holds.
#define TONAVEX_ENHANCE_SETTINGS(X)                                          \
    X(applyHDR, setApplyHDR, true)                                           \
    X(applyContrastCorrection, setApplyContrastCorrection, false)           \
    X(applyColorCorrection, setApplyColorCorrection, false)                 \
    X(applySmartTone, setApplySmartTone, false)                             \
    X(applyImageRadiance, setApplyImageRadiance, false)                     \
    X(applyColorMapping, setApplyColorMapping, false)                       \
    X(applyColorFilter, setApplyColorFilter, false)                         \
    X(applyVignette, setApplyVignette, false)                               \
    X(applyDenoise, setApplyDenoise, false)                                 \
    X(HdrAmount, setHdrAmount, 15.0f)                                       \
    X(softnessAmmount, setSoftnessAmmount, 0.0f)                            \
    X(highlightAmmount, setHighlightAmmount, 100.0f)                        \
    X(shadowAmmount, setShadowAmmount, 0.0f)                                \
    X(contrastAmmount, setContrastAmmount, 0.0f)                            \
    X(exposureAmmount, setExposureAmmount, 0.0f)                            \
    X(brightnessAmmount, setBrightnessAmmount, 0.0f)                        \
    X(sharpnessAmmount, setSharpnessAmmount, 0.0f)                          \
    X(glowAmmount, setGlowAmmount, 0.0f)                                    \
    X(tempAmount, setTempAmount, 0.0f)                                      \
    X(tintAmount, setTintAmount, 0.0f)                                      \
    X(vibranceAmmount, setVibranceAmmount, 0.0f)                            \
    X(gammaAmount, setGammaAmount, 0.0f)                                    \
    X(hueAmmount, setHueAmmount, 0.0f)                                      \
    X(saturateAmmount, setSaturateAmmount, 50)                              \
    X(colorFilterMode, setColorFilterMode, 0)                               \
    X(redColorAmmountHue, setRedColorAmmountHue, 0.0f)                      \
    X(greenColorAmmountHue, setGreenColorAmmountHue, 0.0f)                  \
    X(blueColorAmmountHue, setBlueColorAmmountHue, 0.0f)                    \
    X(yellowColorAmmountHue, setYellowColorAmmountHue, 0.0f)                \
    X(cyanColorAmmountHue, setCyanColorAmmountHue, 0.0f)                    \
    X(violetColorAmmountHue, setVioletColorAmmountHue, 0.0f)                \
    X(redColorAmmountSaturation, setRedColorAmmountSaturation, 0.0f)        \
    X(greenColorAmmountSaturation, setGreenColorAmmountSaturation, 0.0f)    \
    X(blueColorAmmountSaturation, setBlueColorAmmountSaturation, 0.0f)      \
    X(yellowColorAmmountSaturation, setYellowColorAmmountSaturation, 0.0f)  \
    X(cyanColorAmmountSaturation, setCyanColorAmmountSaturation, 0.0f)      \
    X(violetColorAmmountSaturation, setVioletColorAmmountSaturation, 0.0f)  \
    X(redColorAmmountLuminance, setRedColorAmmountLuminance, 0.0f)          \
    X(greenColorAmmountLuminance, setGreenColorAmmountLuminance, 0.0f)      \
    X(blueColorAmmountLuminance, setBlueColorAmmountLuminance, 0.0f)        \
    X(yellowColorAmmountLuminance, setYellowColorAmmountLuminance, 0.0f)    \
    X(cyanColorAmmountLuminance, setCyanColorAmmountLuminance, 0.0f)        \
    X(violetColorAmmountLuminance, setVioletColorAmmountLuminance, 0.0f)    \
    X(vignetteAmount, setVignetteAmount, 0.0f)                              \
    X(vignetteSizeAmmount, setVignetteSizeAmmount, 0.0f)                    \
    X(denoiseAmmount, setDenoiseAmmount, 0.0f)

// What the filter chain reads of a settings record: its numbers. A new
// value holds the record's defaults; `absent()` holds nothing at all.
struct EnhanceSettings {
#define TONAVEX_SETTING_FIELD(name, setter, initial) SettingNumber name = initial;
    TONAVEX_ENHANCE_SETTINGS(TONAVEX_SETTING_FIELD)
#undef TONAVEX_SETTING_FIELD

    static EnhanceSettings absent() {
        EnhanceSettings s;
#define TONAVEX_SETTING_ABSENT(name, setter, initial) s.name = SettingNumber();
        TONAVEX_ENHANCE_SETTINGS(TONAVEX_SETTING_ABSENT)
#undef TONAVEX_SETTING_ABSENT
        return s;
    }
};
