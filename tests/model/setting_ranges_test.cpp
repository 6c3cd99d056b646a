#include <gtest/gtest.h>

#include "imaging/setting_ranges.h"
#include "model/built_in_presets.h"

namespace {

TEST(SettingRanges, EveryNumberHasOneRangeUnderItsOwnName) {
#define TONAVEX_HAS_RANGE(name, setter, initial)                                  \
    {                                                                             \
        const SettingRange* byName = settingRangeNamed(u"" #name);                \
        ASSERT_NE(byName, nullptr) << #name;                                      \
        EXPECT_EQ(byName, &settingRangeOf(&EnhanceSettings::name)) << #name;      \
        EXPECT_LT(byName->range.minimum, byName->range.maximum) << #name;         \
    }
    TONAVEX_ENHANCE_SETTINGS(TONAVEX_HAS_RANGE)
#undef TONAVEX_HAS_RANGE
    EXPECT_EQ(settingRangeNamed(u"hdrAmount"), nullptr);  // names are case-sensitive, as in the files
    EXPECT_EQ(rangeText(settingRangeOf(&EnhanceSettings::gammaAmount).range), "-20 to 20");
}

// A default or a built-in preset outside its range would be refused when
// exported and read back, and mended with a warning on every start.
TEST(SettingRanges, DefaultsAndBuiltInPresetsLieInRange) {
    const EnhanceSettings defaults;
    for (const SettingRange& r : settingRanges())
        EXPECT_TRUE(r.range.contains((defaults.*r.field).floatValue())) << r.key;
    for (const auto& preset : builtInPresets())
        for (const SettingRange& r : settingRanges())
            EXPECT_TRUE(r.range.contains((preset->enhanceSettings().*r.field).floatValue()))
                << preset->strPresetTitle().toStdString() << " " << r.key;
}

}  // namespace
