/*
 * Mends a decoded stored record in place. Each adjustment setting, then the favourite flag, that
 * lies outside its range is replaced with the value from mended, and warn logs the old and new
 * values.
 */
#include "model/stored_settings.h"

#include <QDebug>
#include <algorithm>
#include <cmath>
#include <optional>

#include "imaging/adjustment_parameters.h"

namespace {

// The value to keep instead of `number`, or none when it is in range.
std::optional<SettingNumber> mended(const SettingNumber& number, const ValueRange& range, const SettingNumber& fallback) {
    const double value = number.floatValue();
    // An absent number is left as it is. In range 0 to 100, an Integer 130 is clamped to 100 and
    // stays an Integer.
    if (number.isAbsent() || range.contains(value)) return std::nullopt;
    // std::clamp would return NaN unchanged, so NaN takes the fallback instead.
    if (std::isnan(value)) return fallback;
    const double inRange = std::clamp(value, range.minimum, range.maximum);
    // int() truncates toward zero, which matters only if a bound is fractional.
    if (number.kind() == SettingNumber::Kind::Integer) return SettingNumber(int(inRange));
    return SettingNumber(float(inRange));
}

void warn(const HdrSettingObject& record, const char* key, const SettingNumber& was, const ValueRange& range,
          const SettingNumber& now) {
    qWarning().noquote() << QStringLiteral("stored preset \"%1\": %2 %3 is outside %4, %5 kept")
                                .arg(record.strPresetTitle(), QLatin1String(key))
                                .arg(double(was.floatValue()))
                                .arg(rangeText(range))
                                .arg(double(now.floatValue()));
}

}  // namespace

void clampStoredSettings(HdrSettingObject& record) {
    // A default-constructed EnhanceSettings supplies each setting's fallback for NaN.
    const EnhanceSettings defaults;
    EnhanceSettings settings = record.enhanceSettings();
    for (const AdjustmentParameter& r : adjustmentParameters())
        if (const auto now = mended(settings.*r.setting, r.range, defaults.*r.setting)) {
            warn(record, r.key, settings.*r.setting, r.range, *now);
            settings.*r.setting = *now;
        }
    // The settings are written back even when no number was changed.
    record.setEnhanceSettings(settings);
    // A NaN favourite flag becomes false.
    if (const auto now = mended(record.isFavouriteOn(), kSwitchRange, false)) {
        warn(record, "isFavouriteOn", record.isFavouriteOn(), kSwitchRange, *now);
        record.setIsFavouriteOn(*now);
    }
}
