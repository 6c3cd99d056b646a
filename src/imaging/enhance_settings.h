#pragma once

#include <variant>

#include "imaging/adjustment_declarations.h"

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
// order: X(name, setter, initial, ...) for each row of the declarations.
#define TONAVEX_ENHANCE_SETTINGS(X) TONAVEX_ADJUSTMENT_SWITCHES(X) TONAVEX_ADJUSTMENT_AMOUNTS(X)

// What the filter chain reads of a settings record: its numbers. A new
// value holds the record's defaults; `absent()` holds nothing at all.
struct EnhanceSettings {
#define TONAVEX_SETTING_FIELD(name, setter, initial, ...) SettingNumber name = initial;
    TONAVEX_ENHANCE_SETTINGS(TONAVEX_SETTING_FIELD)
#undef TONAVEX_SETTING_FIELD

    static EnhanceSettings absent() {
        EnhanceSettings s;
#define TONAVEX_SETTING_ABSENT(name, setter, initial, ...) s.name = SettingNumber();
        TONAVEX_ENHANCE_SETTINGS(TONAVEX_SETTING_ABSENT)
#undef TONAVEX_SETTING_ABSENT
        return s;
    }
};
