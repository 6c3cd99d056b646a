/*
 * Holds one ValueRange for every EnhanceSettings number in a constant table, with each entry
 * pairing the field's spelled name with its member pointer. Lookups scan the table linearly, by
 * name or by member pointer. A static_assert compares the table's length with the number of fields
 * listed by TONAVEX_ENHANCE_SETTINGS and stops the build on a mismatch; it checks the count only,
 * not the names or their order.
 */
#include "imaging/setting_ranges.h"

#include <array>
#include <stdexcept>

namespace {

using S = EnhanceSettings;
// Shared bounds: kSigned for adjustments that go either way, kAmount for those that only add.
constexpr ValueRange kSigned{-100, 100}, kAmount{0, 100};

// #name makes the key the field's own spelling, and the bounds may be a named range or two
// numbers.
#define TONAVEX_RANGE(name, ...) SettingRange{#name, &S::name, ValueRange{__VA_ARGS__}}
// The element type and count are deduced from the entries, which is what lets the static_assert
// below count them.
const std::array kRanges{
    TONAVEX_RANGE(applyHDR, kSwitchRange),
    TONAVEX_RANGE(applyContrastCorrection, kSwitchRange),
    TONAVEX_RANGE(applyColorCorrection, kSwitchRange),
    TONAVEX_RANGE(applySmartTone, kSwitchRange),
    TONAVEX_RANGE(applyImageRadiance, kSwitchRange),
    TONAVEX_RANGE(applyColorMapping, kSwitchRange),
    TONAVEX_RANGE(applyColorFilter, kSwitchRange),
    TONAVEX_RANGE(applyVignette, kSwitchRange),
    TONAVEX_RANGE(applyDenoise, kSwitchRange),
    // The CLAHE clip limit is a tenth of it.
    TONAVEX_RANGE(HdrAmount, 10, 100),
    TONAVEX_RANGE(softnessAmmount, kAmount),
    TONAVEX_RANGE(highlightAmmount, kAmount),
    TONAVEX_RANGE(shadowAmmount, kSigned),
    TONAVEX_RANGE(contrastAmmount, kSigned),
    TONAVEX_RANGE(exposureAmmount, kSigned),
    TONAVEX_RANGE(brightnessAmmount, kSigned),
    TONAVEX_RANGE(sharpnessAmmount, kAmount),
    TONAVEX_RANGE(glowAmmount, kAmount),
    TONAVEX_RANGE(tempAmount, kSigned),
    TONAVEX_RANGE(tintAmount, kSigned),
    TONAVEX_RANGE(vibranceAmmount, kSigned),
    // Below -25 the gamma power would turn negative.
    TONAVEX_RANGE(gammaAmount, -20, 20),
    TONAVEX_RANGE(hueAmmount, kSigned),
    TONAVEX_RANGE(saturateAmmount, kAmount),
    // The per-colour page shown: 0 hue, 1 saturation, 2 luminance.
    TONAVEX_RANGE(colorFilterMode, 0, 2),
    TONAVEX_RANGE(redColorAmmountHue, kSigned),
    TONAVEX_RANGE(greenColorAmmountHue, kSigned),
    TONAVEX_RANGE(blueColorAmmountHue, kSigned),
    TONAVEX_RANGE(yellowColorAmmountHue, kSigned),
    TONAVEX_RANGE(cyanColorAmmountHue, kSigned),
    TONAVEX_RANGE(violetColorAmmountHue, kSigned),
    TONAVEX_RANGE(redColorAmmountSaturation, kSigned),
    TONAVEX_RANGE(greenColorAmmountSaturation, kSigned),
    TONAVEX_RANGE(blueColorAmmountSaturation, kSigned),
    TONAVEX_RANGE(yellowColorAmmountSaturation, kSigned),
    TONAVEX_RANGE(cyanColorAmmountSaturation, kSigned),
    TONAVEX_RANGE(violetColorAmmountSaturation, kSigned),
    TONAVEX_RANGE(redColorAmmountLuminance, kSigned),
    TONAVEX_RANGE(greenColorAmmountLuminance, kSigned),
    TONAVEX_RANGE(blueColorAmmountLuminance, kSigned),
    TONAVEX_RANGE(yellowColorAmmountLuminance, kSigned),
    TONAVEX_RANGE(cyanColorAmmountLuminance, kSigned),
    TONAVEX_RANGE(violetColorAmmountLuminance, kSigned),
    TONAVEX_RANGE(vignetteAmount, kAmount),
    TONAVEX_RANGE(vignetteSizeAmmount, kAmount),
    TONAVEX_RANGE(denoiseAmmount, kAmount),
};
#undef TONAVEX_RANGE

// Each listed setting expands to +1, so the condition reads 0 +1 +1 … and equals the number of
// settings.
#define TONAVEX_COUNT(name, setter, initial) +1
static_assert(kRanges.size() == 0 TONAVEX_ENHANCE_SETTINGS(TONAVEX_COUNT), "every setting needs a range");
#undef TONAVEX_COUNT

}  // namespace

// The span views a table with static storage, so it stays valid for the whole program.
std::span<const SettingRange> settingRanges() { return kRanges; }

// The comparison is exact and case-sensitive; the first entry whose key matches is returned.
const SettingRange* settingRangeNamed(QStringView key) {
    for (const SettingRange& r : kRanges)
        if (key == QLatin1String(r.key)) return &r;
    return nullptr;
}

// The throw is reached only when a field has no entry in the table.
const SettingRange& settingRangeOf(SettingNumber EnhanceSettings::*field) {
    for (const SettingRange& r : kRanges)
        if (r.field == field) return r;
    throw std::logic_error("a setting without a range");
}

// Example: kAmount gives "0 to 100", and kSigned gives "-100 to 100".
QString rangeText(const ValueRange& range) {
    return QStringLiteral("%1 to %2").arg(range.minimum).arg(range.maximum);
}
