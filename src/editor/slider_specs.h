#pragma once

#include <QString>
#include <vector>

#include "imaging/setting_ranges.h"

// The settings panel's sliders, declared once: each slider's name, its value
// field, the record field it carries, its value when a photo is opened, its
// group, its track colours and the formats of its field. Its range is the
// record field's (imaging/setting_ranges.h).
struct SliderSpec {
    const char* slider;     // "sliderExposure"
    const char* field;      // "txtExposure"
    const char* label;      // shown beside it
    SettingNumber EnhanceSettings::*setting;
    float onOpen;
    int group;              // 0 HDR, 1 smart tone, 2 radiance, 3 colour mapping, 4 colour filter, 5 vignette, 6 denoise
    int colourPage;         // per-colour sliders: 0 hue, 1 saturation, 2 luminance; others -1
    int trackTag;           // GradientSliderCell colours
    const char* refreshFormat;
    const char* editFormat;

    const ValueRange& range() const { return settingRangeOf(setting).range; }
    float minimum() const { return float(range().minimum); }
    float maximum() const { return float(range().maximum); }
};

// All 37 sliders, the HDR amount first, in the panel's order.
const std::vector<SliderSpec>& sliderSpecs();
const SliderSpec* sliderSpecNamed(const QString& sliderOrField);

// The field's value kept within the slider's range (comparisons in double,
// a bound that replaces it converted to a float).
float clampToSlider(const SliderSpec& spec, float value);
// One arrow-key step: a twentieth of the range, not clamped.
float steppedValue(const SliderSpec& spec, float value, bool up);
QString formatted(const char* format, float value);
