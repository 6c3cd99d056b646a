#pragma once

#include <QString>
#include <QStringView>
#include <span>

#include "imaging/enhance_settings.h"

// The values a number of the adjustment settings may take, bounds included.
struct ValueRange {
    double minimum, maximum;

    // False for NaN.
    bool contains(double value) const { return value >= minimum && value <= maximum; }
};

// On/off numbers: the apply* switches and a preset's favourite mark.
inline constexpr ValueRange kSwitchRange{0, 1};
// The settings panel's sections, each with its switch (adjustment_declarations.h).
inline constexpr int kAdjustmentGroups = 7;

// One row of the declarations (adjustment_declarations.h). Switches have no
// slider and no conversion.
struct AdjustmentParameter {
    const char* key;  // the record field's name, and its key in files: "HdrAmount"
    SettingNumber EnhanceSettings::*setting;
    bool isSwitch;    // an apply* switch: on or off
    ValueRange range;
    int archived;     // position among the archive's numbers
    int group;        // the panel section, -1 for none
    int colourPage;   // per-colour amounts: 0 hue, 1 saturation, 2 luminance; others -1
    float onOpen;     // the slider's value when a photo is opened
    const char* slider;  // "sliderExposure"; null without a slider
    const char* field;   // "txtExposure", the slider's value field
    const char* label;   // shown beside the slider
    int trackTag;        // the slider's track colours
    const char* refreshFormat;
    const char* editFormat;
    float (*toFilter)(float value, float width);

    float minimum() const { return float(range.minimum); }
    float maximum() const { return float(range.maximum); }
    // What the filter takes for this amount of `settings`, on a picture `width` pixels wide.
    float filterInput(const EnhanceSettings& settings, float width = 0) const {
        return toFilter((settings.*setting).floatValue(), width);
    }
};

// Every number of EnhanceSettings, in its declaration order.
std::span<const AdjustmentParameter> adjustmentParameters();
// None when no number is called `key` (names are case-sensitive, as in the files).
const AdjustmentParameter* parameterNamed(QStringView key);
const AdjustmentParameter& parameterOf(SettingNumber EnhanceSettings::*setting);
// The numbers in the order the archive writes them.
std::span<const AdjustmentParameter* const> archivedParameters();
// The switch that turns a panel section on.
SettingNumber EnhanceSettings::*groupSwitch(int group);

// "10 to 100", for messages.
QString rangeText(const ValueRange& range);
