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

// One number of the settings record by its field name ("HdrAmount").
struct SettingRange {
    const char* key;
    SettingNumber EnhanceSettings::*field;
    ValueRange range;
};

// Every number of EnhanceSettings, in its declaration order. The editor's
// sliders, the settings file reader and the stored presets all take their
// bounds from here.
std::span<const SettingRange> settingRanges();
// None when no number is called `key`.
const SettingRange* settingRangeNamed(QStringView key);
const SettingRange& settingRangeOf(SettingNumber EnhanceSettings::*field);

// "10 to 100", for messages.
QString rangeText(const ValueRange& range);
