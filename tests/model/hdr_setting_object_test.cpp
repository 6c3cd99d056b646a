/*
 * Checks a new preset record's starting values, an empty record's zero readings, setters that keep
 * the kind of number they are given, and that copies of the returned handle share one record. Each
 * test builds its record through a static factory and reads it back through the named getters.
 */
#include <gtest/gtest.h>

#include "model/hdr_setting_object.h"

namespace {

TEST(HdrSettingObject, NewRecordHoldsTheDefaults) {
    const auto record = HdrSettingObject::init();
    EXPECT_EQ(record->applyHDR(), SettingNumber(true));
    for (const SettingNumber& off : {record->applyContrastCorrection(), record->applyColorCorrection(),
                                     record->applySmartTone(), record->applyImageRadiance(), record->applyColorMapping(),
                                     record->applyColorFilter(), record->applyVignette(), record->applyDenoise(),
                                     record->isFavouriteOn()})
        EXPECT_EQ(off, SettingNumber(false));
    EXPECT_EQ(record->HdrAmount(), SettingNumber(15.0f));
    EXPECT_EQ(record->highlightAmmount(), SettingNumber(100.0f));
    // Saturation is stored as an integer kind, unlike the other amounts, so both its kind and its
    // value 50 are checked.
    EXPECT_EQ(record->saturateAmmount().kind(), SettingNumber::Kind::Integer);
    EXPECT_EQ(record->saturateAmmount().intValue(), 50);
    EXPECT_EQ(record->colorFilterMode(), SettingNumber(0));
    EXPECT_EQ(record->vignetteSizeAmmount(), SettingNumber(0.0f));
    EXPECT_TRUE(record->hasStrPresetTitle());
    // A new record carries a title but leaves the date unset.
    EXPECT_FALSE(record->hasDateString());
}

TEST(HdrSettingObject, EmptyRecordReadsZeroAndSettersKeepTheKind) {
    const auto record = HdrSettingObject::empty();
    EXPECT_TRUE(record->highlightAmmount().isAbsent());
    EXPECT_EQ(record->highlightAmmount().floatValue(), 0.0f);
    EXPECT_FALSE(record->applyHDR().boolValue());
    EXPECT_EQ(record->strPresetTitle(), "");
    // Setting 2.5 on a switch keeps the Float kind, and boolValue still reads it as on.
    record->setApplyVignette(2.5f);
    EXPECT_EQ(record->applyVignette().kind(), SettingNumber::Kind::Float);
    EXPECT_TRUE(record->applyVignette().boolValue());
    // A true given to an amount reads back as 1.0 and reaches enhanceSettings unchanged as a
    // boolean-kind number.
    record->setSaturateAmmount(true);
    EXPECT_EQ(record->saturateAmmount().floatValue(), 1.0f);
    EXPECT_EQ(record->enhanceSettings().saturateAmmount, SettingNumber(true));
}

TEST(HdrSettingObject, SharedByReference) {
    const auto record = HdrSettingObject::init();
    // Copying the handle shares the record, so a write through alias shows through record.
    const auto alias = record;
    alias->setExposureAmmount(12.5f);
    EXPECT_EQ(record->exposureAmmount().floatValue(), 12.5f);
}

}  // namespace
