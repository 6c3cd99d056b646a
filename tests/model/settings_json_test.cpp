#include <gtest/gtest.h>

#include <QFile>

#include "model/built_in_presets.h"
#include "model/settings_json.h"
#include "support/temp_dir.h"

namespace {

TEST(SettingsJson, PresetListRoundTripAndErrors) {
    TempDir dir;
    const QString path = QString::fromStdString(dir.file("presets.json"));
    ASSERT_TRUE(writePresetListFile(path, builtInPresets()));
    QString error;
    const auto back = readPresetListFile(path, error);
    ASSERT_TRUE(back) << error.toStdString();
    ASSERT_EQ(back->size(), 10u);
    const auto original = builtInPresets();
    for (size_t i = 0; i < back->size(); ++i) {
        EXPECT_EQ((*back)[i]->strPresetTitle(), original[i]->strPresetTitle());
#define TONAVEX_SAME(name, setter, initial) EXPECT_EQ((*back)[i]->name().floatValue(), original[i]->name().floatValue()) << #name;
        TONAVEX_ENHANCE_SETTINGS(TONAVEX_SAME)
#undef TONAVEX_SAME
    }
    QFile bad(path);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(R"([{"strPresetTitle": "ok"}, {"exposureAmmount": "bright"}])");
    bad.close();
    EXPECT_FALSE(readPresetListFile(path, error));
    EXPECT_NE(error.indexOf("preset 2"), -1) << error.toStdString();
}

}  // namespace
