/*
 * Round-trips preset lists through the archive writer and reader. It checks that each field keeps
 * its value and number kind, that keys come out in a fixed order with a null date and a
 * placeholder thumbnail, and that missing keys stay absent. It also checks that damaged, newer or
 * oversized archives are refused and that stored numbers outside their range are clamped with one
 * warning each. An action-monitor step is coded through the keyed archiver too. Records are made
 * with the model's factories and inspected as objects or as raw CBOR maps.
 */
#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborValue>
#include <QStringList>
#include <cmath>

#include "model/action_monitor_object.h"
#include "model/built_in_presets.h"
#include "model/preset_archive.h"

namespace {

// The top-level map holds the list under "root". Qt's conversions turn a missing key or a wrong
// type into an empty map rather than throwing.
QCborMap firstRecord(const QByteArray& archive) {
    return QCborValue::fromCbor(archive).toMap().value(QStringLiteral("root")).toArray().at(0).toMap();
}

TEST(Archive, RecordComesBackFieldByFieldWithItsKind) {
    auto record = HdrSettingObject::init();
    record->setStrPresetTitle(QStringLiteral("Mine"));
    record->setDateString(QStringLiteral("Dec-13-2026 03:10:5 AM"));
    record->setIsFavouriteOn(true);
    record->setExposureAmmount(12.5f);
    record->setColorFilterMode(2);
    record->setApplyVignette(1.0f);  // a float in a switch stays a float
    cv::Mat pixels(6, 8, CV_8UC4, cv::Scalar(10, 20, 30, 255));
    record->setThumnailImage(Image(pixels));
    // The reader's result tests false when it refuses the bytes, so it is checked before being
    // dereferenced.
    const auto back = unarchivePresetList(archivePresetList({record}));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 1u);
    const auto& r = *back->front();
    EXPECT_EQ(r.enhanceSettings().HdrAmount, record->HdrAmount());
// Expands once for each setting listed in TONAVEX_ENHANCE_SETTINGS and compares that getter on
// both records; the macro's other arguments are unused here.
#define TONAVEX_EXPECT_SAME(name, setter, initial, ...) EXPECT_EQ(r.name(), record->name()) << #name;
    TONAVEX_ENHANCE_SETTINGS(TONAVEX_EXPECT_SAME)
#undef TONAVEX_EXPECT_SAME
    EXPECT_EQ(r.saturateAmmount().kind(), SettingNumber::Kind::Integer);
    EXPECT_EQ(r.applyVignette().kind(), SettingNumber::Kind::Float);
    EXPECT_EQ(r.isFavouriteOn(), SettingNumber(true));
    EXPECT_EQ(r.strPresetTitle(), "Mine");
    EXPECT_EQ(r.dateString(), "Dec-13-2026 03:10:5 AM");
    // A NORM_INF of zero means the 8x6 thumbnail came back byte for byte.
    EXPECT_EQ(cv::norm(r.thumnailImage().pixels(), pixels, cv::NORM_INF), 0);
}

TEST(Archive, KeysInTheWritersOrderAndThePlaceholderSurvives) {
    const QByteArray archive = archivePresetList({HdrSettingObject::init()});
    const QCborMap record = firstRecord(archive);
    // A new record archives as 50 keys, with the favourite flag first and the thumbnail last; the
    // sampled positions pin the writer's order.
    ASSERT_EQ(record.size(), 50);
    EXPECT_EQ(record.keys().at(0).toString(), "isFavouriteOn");
    EXPECT_EQ(record.keys().at(3).toString(), "applyHDR");
    EXPECT_EQ(record.keys().at(12).toString(), "softnessAmmount");
    EXPECT_EQ(record.keys().at(49).toString(), "thumnailImage");
    // An unset date is written as CBOR null rather than left out, and a record with no picture
    // reads back a placeholder thumbnail.
    EXPECT_TRUE(record.value(QStringLiteral("dateString")).isNull());
    EXPECT_TRUE(isPlaceholder(unarchivePresetList(archive)->front()->thumnailImage()));
}

TEST(Archive, MissingKeysStayAbsentNotDefaults) {
    QCborMap record = firstRecord(archivePresetList({HdrSettingObject::init()}));
    record.remove(QStringLiteral("highlightAmmount"));
    record.remove(QStringLiteral("applyHDR"));
    record.remove(QStringLiteral("strPresetTitle"));
    // The trimmed record is wrapped by hand in a version-1 top-level map, so the reader sees a
    // record lacking three keys.
    const QCborMap top{{QStringLiteral("version"), 1}, {QStringLiteral("root"), QCborArray{record}}};
    const auto back = unarchivePresetList(top.toCborValue().toCbor());
    ASSERT_TRUE(back);
    const auto& r = *back->front();
    // An absent number reads as 0 and an absent switch as off, rather than taking a new record's
    // defaults; saturation, still present, keeps 50.
    EXPECT_TRUE(r.highlightAmmount().isAbsent());
    EXPECT_EQ(r.highlightAmmount().floatValue(), 0.0f);
    EXPECT_FALSE(r.applyHDR().boolValue());
    EXPECT_FALSE(r.hasStrPresetTitle());
    EXPECT_EQ(r.saturateAmmount().intValue(), 50);
}

TEST(Archive, DamagedOrForeignBytesAreRefused) {
    const QByteArray good = archivePresetList(builtInPresets());
    QCborMap wrongKind = firstRecord(good);
    wrongKind.insert(QStringLiteral("exposureAmmount"), QStringLiteral("bright"));
    const QCborMap withWrongKind{{QStringLiteral("version"), 1}, {QStringLiteral("root"), QCborArray{wrongKind}}};
    const QCborMap newer{{QStringLiteral("version"), 2}, {QStringLiteral("root"), QCborArray{}}};
    const QCborMap versionAsNumber{{QStringLiteral("version"), 7.5e28}, {QStringLiteral("root"), QCborArray{}}};
    // This is 101 copies of one preset, one more than the reader accepts.
    PresetList tooMany(101, builtInPresets().front());
    // The refused inputs are truncated good bytes, text that is not CBOR, empty input, a string
    // where a number belongs, version 2, a floating-point version, a list over the limit and a
    // hand-built header.
    for (const QByteArray& bad : {good.left(good.size() / 2), QByteArray("not cbor at all"), QByteArray(),
                                  withWrongKind.toCborValue().toCbor(), newer.toCborValue().toCbor(),
                                  versionAsNumber.toCborValue().toCbor(), archivePresetList(tooMany),
                                  QByteArray::fromHex("9b7fffffffffffffff0102030405060708")})
        EXPECT_FALSE(unarchivePresetList(bad)) << bad.toHex().left(40).toStdString();
    // The intact list of ten built-ins and a list of exactly 100 records are both accepted.
    EXPECT_EQ(unarchivePresetList(good)->size(), 10u);
    tooMany.pop_back();
    EXPECT_EQ(unarchivePresetList(archivePresetList(tooMany))->size(), 100u);
}

TEST(Archive, ActionMonitorObjectThreeKeys) {
    // The step is written as one map with three keys, one of them the nested preset, and reading
    // it back restores all three values.
    ActionMonitorObject step{1, 4, HdrSettingObject::init()};
    step.presetSettingObj->setStrPresetTitle(QStringLiteral("Action Monitor"));
    QByteArray bytes;
    KeyedArchiver coder(&bytes);
    step.encodeWithCoder(coder);
    const QCborMap object = QCborValue::fromCbor(bytes).toMap();
    EXPECT_EQ(object.keys().size(), 3);
    EXPECT_TRUE(object.contains(QStringLiteral("numPresetViewMode")));
    const auto back = ActionMonitorObject::initWithCoder(object);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->numPresetViewMode, 1);
    EXPECT_EQ(back->numPresetSelectionIndex, 4);
    EXPECT_EQ(back->presetSettingObj->strPresetTitle(), "Action Monitor");
}

// A stored preset is the user's work: a number out of range is mended, not
// a reason to throw the list away.
QStringList warnings;
// Only warnings are collected, so other log levels cannot change the count checked below.
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg) warnings.append(message);
}

TEST(Archive, StoredNumbersOutOfRangeAreClampedKeepingTheirKind) {
    auto record = HdrSettingObject::init();
    record->setStrPresetTitle(QStringLiteral("Too much"));
    // HdrAmount and gamma far past their bounds, mode 7, a NaN exposure and favourite 3 each break
    // one range.
    record->setHdrAmount(5000.0f);
    record->setGammaAmount(-1e30f);
    record->setColorFilterMode(7);
    record->setExposureAmmount(std::nanf(""));
    record->setIsFavouriteOn(3);
    record->setTintAmount(-100.0f);  // on the bound: kept as it is
    warnings.clear();
    // The handler is installed only around archiving and reading, and the previous one is restored
    // before any assertion can end the test early.
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    const auto back = unarchivePresetList(archivePresetList({record, builtInPresets().front()}));
    qInstallMessageHandler(previous);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    const HdrSettingObject& r = *back->front();
    EXPECT_EQ(r.strPresetTitle(), "Too much");
    // Values are clamped to the nearer bound and keep their kind: 5000 becomes 100.0f, -1e30
    // becomes -20.0f, integer 7 becomes integer 2 and favourite 3 becomes 1.
    EXPECT_EQ(r.HdrAmount(), SettingNumber(100.0f));
    EXPECT_EQ(r.gammaAmount(), SettingNumber(-20.0f));
    EXPECT_EQ(r.colorFilterMode(), SettingNumber(2));
    // NaN has no nearer bound, so exposure falls back to the default setting's value.
    EXPECT_EQ(r.exposureAmmount(), EnhanceSettings().exposureAmmount);
    EXPECT_EQ(r.isFavouriteOn(), SettingNumber(1));
    EXPECT_EQ(r.tintAmount(), SettingNumber(-100.0f));
    // There is one warning per mended key, each naming the quoted preset title and then the key;
    // the built-in second record adds none.
    ASSERT_EQ(warnings.size(), 5) << warnings.join('\n').toStdString();
    for (const char* key : {"HdrAmount", "gammaAmount", "colorFilterMode", "exposureAmmount", "isFavouriteOn"})
        EXPECT_EQ(warnings.filter(QStringLiteral("\"Too much\": %1 ").arg(QLatin1String(key))).size(), 1) << key;
}

}  // namespace
