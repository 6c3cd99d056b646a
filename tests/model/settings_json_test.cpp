/*
 * Tests how settings files and preset lists are read and written as JSON. The built-in presets are
 * written and read back value for value. A series of bad files, made in a temporary folder or
 * taken from the system, must each be refused with a message naming the key, the allowed range or
 * the kind of file. The last test checks that values exactly at a range's ends and booleans for
 * switches are accepted, and that keys left out keep their defaults.
 */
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
    // The built-in list holds ten presets, and back is compared with a fresh builtInPresets()
    // index by index, so the order must survive the round trip.
    ASSERT_EQ(back->size(), 10u);
    const auto original = builtInPresets();
    for (size_t i = 0; i < back->size(); ++i) {
        EXPECT_EQ((*back)[i]->strPresetTitle(), original[i]->strPresetTitle());
// Expands once per setting in TONAVEX_ENHANCE_SETTINGS; the trailing ... lets the list pass more
// arguments than the three named here.
#define TONAVEX_SAME(name, setter, initial, ...) EXPECT_EQ((*back)[i]->name().floatValue(), original[i]->name().floatValue()) << #name;
        TONAVEX_ENHANCE_SETTINGS(TONAVEX_SAME)
#undef TONAVEX_SAME
    }
    QFile bad(path);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The second preset gives text where a number belongs, so the error must count presets from 1
    // and name preset 2.
    bad.write(R"([{"strPresetTitle": "ok"}, {"exposureAmmount": "bright"}])");
    bad.close();
    EXPECT_FALSE(readPresetListFile(path, error));
    EXPECT_NE(error.indexOf("preset 2"), -1) << error.toStdString();
}

}  // namespace

#include <sys/stat.h>

#include <QDir>

namespace {

// Its ASSERTs only return from this helper; the calling test goes on with the failure recorded.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Each bad settings file is refused, quickly and without blocking, with a
// message that says which key or what kind of file is wrong.
TEST(SettingsJson, BadSettingsFilesAreRefusedWithTheReason) {
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    const QString fifo = folder + "/fifo.json";
    // A named pipe with no writer, which the reader must refuse rather than wait on.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    QDir(folder).mkdir("folder.json");
    // Two bytes of valid JSON plus 5 MiB of spaces make 5242882 bytes, above the 4194304-byte
    // limit the message names, so the size alone gets it refused.
    writeFile(folder + "/huge.json", "{}" + QByteArray(5 * 1024 * 1024, ' '));
    const struct { const char* name; QByteArray content; std::vector<const char*> said; } cases[] = {
        {"low", R"({"HdrAmount": 5})", {"\"HdrAmount\" is 5", "10 to 100"}},
        {"high", R"({"HdrAmount": 5000})", {"\"HdrAmount\" is 5000", "10 to 100"}},
        {"gamma", R"({"gammaAmount": -21})", {"gammaAmount", "-20 to 20"}},
        {"page", R"({"colorFilterMode": 3})", {"colorFilterMode", "0 to 2"}},
        {"switch", R"({"applyVignette": 2})", {"applyVignette", "0 to 1"}},
        {"favourite", R"({"isFavouriteOn": -1})", {"isFavouriteOn", "0 to 1"}},
        {"true for an amount", R"({"HdrAmount": true})", {"\"HdrAmount\" is 1", "10 to 100"}},
        {"huge number", R"({"exposureAmmount": 1e308})", {"exposureAmmount", "-100 to 100"}},
        {"two of them", R"({"HdrAmount": 5000, "tintAmount": -300})", {"HdrAmount", "tintAmount", "-100 to 100"}},
        {"duplicate", R"({"HdrAmount": 30, "saturateAmmount": 60, "HdrAmount": 40})", {"Duplicate key", "HdrAmount"}},
        {"nested deeper than the reader goes", QByteArray(5000, '['), {"nested more than 1000 levels deep"}},
        {"/dev/zero", {}, {"device"}},
        {"fifo.json", {}, {"named pipe"}},
        {"folder.json", {}, {"folder"}},
        {"huge.json", {}, {"larger than 4194304 bytes"}},
    };
    for (const auto& c : cases) {
        QString path = QString::fromLatin1(c.name);
        // Cases with content are all written to the same case.json, each overwriting the last.
        // Cases without content are paths: absolute ones such as /dev/zero stay as given, and the
        // others are taken inside the temporary folder.
        if (!c.content.isEmpty()) writeFile(path = folder + "/case.json", c.content);
        else if (!path.startsWith('/')) path = folder + '/' + path;
        QString error;
        EXPECT_EQ(readSettingsFile(path, error), nullptr) << c.name;
        // Every listed fragment must appear in the message; for "two of them" both keys must
        // appear, so the reader reports every bad value and not only the first.
        for (const char* part : c.said) EXPECT_TRUE(error.contains(QLatin1String(part))) << c.name << ": " << error.toStdString();
    }
}

TEST(SettingsJson, PresetListFilesAreReadTheSameCarefulWay) {
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    const QString fifo = folder + "/fifo.json";
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    writeFile(folder + "/duplicate.json", R"([{"strPresetTitle": "a"}, {"tintAmount": 1, "tintAmount": 2}])");
    writeFile(folder + "/range.json", R"([{"strPresetTitle": "a"}, {"vignetteAmount": 101}])");
    const struct { const char* name; std::vector<const char*> said; } cases[] = {
        {"fifo.json", {"named pipe"}}, {"duplicate.json", {"Duplicate key", "tintAmount"}},
        {"range.json", {"preset 2", "vignetteAmount", "0 to 100"}},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(readPresetListFile(folder + '/' + c.name, error)) << c.name;
        for (const char* part : c.said) EXPECT_TRUE(error.contains(QLatin1String(part))) << c.name << ": " << error.toStdString();
    }
}

TEST(SettingsJson, BoundsAndSwitchBooleansAreAccepted) {
    TempDir dir;
    const QString path = QString::fromStdString(dir.file("edge.json"));
    writeFile(path, R"({"applyHDR": false, "applyVignette": 1, "HdrAmount": 10, "gammaAmount": 20,
                        "colorFilterMode": 2, "isFavouriteOn": true, "contrastAmmount": -100})");
    QString error;
    const auto record = readSettingsFile(path, error);
    ASSERT_NE(record, nullptr) << error.toStdString();
    EXPECT_EQ(record->applyHDR(), SettingNumber(false));
    EXPECT_EQ(record->applyVignette(), SettingNumber(1.0f));
    EXPECT_EQ(record->HdrAmount(), SettingNumber(10.0f));
    EXPECT_EQ(record->gammaAmount(), SettingNumber(20.0f));
    EXPECT_EQ(record->colorFilterMode().intValue(), 2);
    EXPECT_EQ(record->isFavouriteOn(), SettingNumber(true));
    EXPECT_EQ(record->contrastAmmount(), SettingNumber(-100.0f));
    // A key missing from the file takes the value from HdrSettingObject::init().
    EXPECT_EQ(record->saturateAmmount(), HdrSettingObject::init()->saturateAmmount());  // not given: default
}

}  // namespace
