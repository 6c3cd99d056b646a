#include <gtest/gtest.h>

#include "imaging/adjustment_parameters.h"
#include "model/built_in_presets.h"

namespace {

TEST(AdjustmentParameters, EveryNumberHasOneRangeUnderItsOwnName) {
#define TONAVEX_HAS_RANGE(name, setter, initial, ...)                                  \
    {                                                                             \
        const AdjustmentParameter* byName = parameterNamed(u"" #name);                \
        ASSERT_NE(byName, nullptr) << #name;                                      \
        EXPECT_EQ(byName, &parameterOf(&EnhanceSettings::name)) << #name;      \
        EXPECT_LT(byName->range.minimum, byName->range.maximum) << #name;         \
    }
    TONAVEX_ENHANCE_SETTINGS(TONAVEX_HAS_RANGE)
#undef TONAVEX_HAS_RANGE
    EXPECT_EQ(parameterNamed(u"hdrAmount"), nullptr);  // names are case-sensitive, as in the files
    EXPECT_EQ(rangeText(parameterOf(&EnhanceSettings::gammaAmount).range), "-20 to 20");
}

// A default or a built-in preset outside its range would be refused when
// exported and read back, and mended with a warning on every start.
TEST(AdjustmentParameters, DefaultsAndBuiltInPresetsLieInRange) {
    const EnhanceSettings defaults;
    for (const AdjustmentParameter& r : adjustmentParameters())
        EXPECT_TRUE(r.range.contains((defaults.*r.setting).floatValue())) << r.key;
    for (const auto& preset : builtInPresets())
        for (const AdjustmentParameter& r : adjustmentParameters())
            EXPECT_TRUE(r.range.contains((preset->enhanceSettings().*r.setting).floatValue()))
                << preset->strPresetTitle().toStdString() << " " << r.key;
}

}  // namespace

namespace {

// The archive's numbers are written at distinct positions with none skipped,
// and every panel section has one switch.
TEST(AdjustmentParameters, ArchivePositionsAndGroupSwitchesAreComplete) {
    const auto archived = archivedParameters();
    ASSERT_EQ(archived.size(), adjustmentParameters().size());
    for (size_t i = 0; i < archived.size(); ++i) EXPECT_EQ(archived[i]->archived, int(i)) << archived[i]->key;
    EXPECT_STREQ(archived.front()->key, "applyHDR");
    EXPECT_STREQ(archived[23]->key, "HdrAmount");
    for (int group = 0; group < kAdjustmentGroups; ++group) EXPECT_TRUE(parameterOf(groupSwitch(group)).isSwitch) << group;
    EXPECT_EQ(groupSwitch(4), &EnhanceSettings::applyColorFilter);
}

// Each amount the chain converts reaches its filter in the filter's unit.
TEST(AdjustmentParameters, AmountsReachTheFilterInItsUnit) {
    EnhanceSettings s;
    s.contrastAmmount = 80.0f, s.exposureAmmount = -50.0f, s.tempAmount = 10.0f, s.saturateAmmount = 50;
    s.sharpnessAmmount = 50.0f, s.vignetteSizeAmmount = 100.0f, s.redColorAmmountHue = 12.0f;
    const struct { SettingNumber EnhanceSettings::*amount; float width, expected; } cases[] = {
        {&EnhanceSettings::contrastAmmount, 0, 1.1f},         {&EnhanceSettings::exposureAmmount, 0, -2.0f},
        {&EnhanceSettings::tempAmount, 0, 6750.0f},           {&EnhanceSettings::saturateAmmount, 0, 1.0f},
        {&EnhanceSettings::sharpnessAmmount, 1400, 2.0f},     {&EnhanceSettings::vignetteSizeAmmount, 400, 200.0f},
        {&EnhanceSettings::redColorAmmountHue, 0, 12.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(parameterOf(c.amount).filterInput(s, c.width), c.expected) << parameterOf(c.amount).key;
    EXPECT_EQ(parameterOf(&EnhanceSettings::HdrAmount).toFilter, nullptr);  // the HDR step reads it, not the chain
}

}  // namespace
