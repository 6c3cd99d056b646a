/*
 * Builds the table of adjustment parameters by expanding the declaration macros, switches first
 * and then the amounts in panel order, and answers lookups over that table. Lookups by key, by
 * setting member and by group each scan the table from the start. A setting without a row, or a
 * group without a switch, throws std::logic_error. The archive order is a sorted list of pointers
 * into the table, built once on first use.
 */
#include "imaging/adjustment_parameters.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

using S = EnhanceSettings;
constexpr const char* k2 = "%.02f";
// The per-colour rows' conversion: the value goes to the filter unchanged, and the width is not
// used.
float kAsItIs(float value, float) { return value; }

#define TONAVEX_SWITCH_ROW(name, setter, initial, archived, group) \
    AdjustmentParameter{#name, &S::name, true, kSwitchRange, archived, group, -1, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
#define TONAVEX_AMOUNT_ROW(name, setter, initial, onOpen, archived, minimum, maximum, group, page, slider, field, label, \
                           track, refreshFormat, editFormat, toFilter)                                                   \
    AdjustmentParameter{#name, &S::name, false, ValueRange{minimum, maximum}, archived, group, page, onOpen, slider, field,    \
                        label, track, refreshFormat, editFormat, toFilter},
const AdjustmentParameter kParameters[] = {
    TONAVEX_ADJUSTMENT_SWITCHES(TONAVEX_SWITCH_ROW) TONAVEX_ADJUSTMENT_AMOUNTS(TONAVEX_AMOUNT_ROW)};
#undef TONAVEX_SWITCH_ROW
#undef TONAVEX_AMOUNT_ROW

std::vector<const AdjustmentParameter*> inArchiveOrder() {
    std::vector<const AdjustmentParameter*> rows;
    for (const AdjustmentParameter& p : kParameters) rows.push_back(&p);
    // For example applyColorCorrection (archive position 1) comes before applyContrastCorrection
    // (2), although it is declared after it.
    std::sort(rows.begin(), rows.end(), [](auto a, auto b) { return a->archived < b->archived; });
    return rows;
}

}  // namespace

std::span<const AdjustmentParameter> adjustmentParameters() { return kParameters; }

const AdjustmentParameter* parameterNamed(QStringView key) {
    // The first row whose member name matches the key exactly, case included.
    for (const AdjustmentParameter& p : kParameters)
        if (key == QLatin1String(p.key)) return &p;
    return nullptr;
}

const AdjustmentParameter& parameterOf(SettingNumber EnhanceSettings::*setting) {
    for (const AdjustmentParameter& p : kParameters)
        if (p.setting == setting) return p;
    throw std::logic_error("a setting without a declaration");
}

std::span<const AdjustmentParameter* const> archivedParameters() {
    // A function-local static: it is built on the first call, and the span stays valid for the
    // rest of the program.
    static const std::vector<const AdjustmentParameter*> rows = inArchiveOrder();
    return rows;
}

SettingNumber EnhanceSettings::*groupSwitch(int group) {
    // The first switch row of the group; for example group 5 gives applyVignette.
    for (const AdjustmentParameter& p : kParameters)
        if (p.isSwitch && p.group == group) return p.setting;
    throw std::logic_error("a group without a switch");
}

QString rangeText(const ValueRange& range) {
    // For example a range from -100 to 100 reads "-100 to 100".
    return QStringLiteral("%1 to %2").arg(range.minimum).arg(range.maximum);
}
