/*
 * Converts settings records to and from JSON objects and reads and writes files of them. Reading
 * goes through readJson, which checks the file type and size, then parses strictly so that
 * repeated keys are refused, then builds a QJsonDocument. settingsFromJson then applies each key
 * to a new record through apply and numberIn, collecting every problem before it decides. Writing
 * emits the title, the favourite flag and each present setting.
 */
#include "model/settings_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

#include "imaging/file_checks.h"
#include "imaging/adjustment_parameters.h"
#include "imaging/whole_file.h"
#include "model/strict_json.h"

namespace {

// Settings and preset list files are a few kilobytes; anything near this is
// not one of them.
constexpr qint64 kMaximumFileBytes = 4 * 1024 * 1024;

// The number `value` stands for, or why it is refused for a field of `range`.
std::optional<double> numberIn(const QString& key, const QJsonValue& value, const ValueRange& range, QString& problem) {
    // A boolean is accepted wherever a number is, counting as 0 or 1.
    if (!value.isBool() && !value.isDouble()) {
        problem = QStringLiteral("\"%1\" must be a number or a boolean").arg(key);
        return std::nullopt;
    }
    const double number = value.isBool() ? double(value.toBool()) : value.toDouble();
    if (range.contains(number)) return number;
    // A non-finite number gets a message that leaves out its value.
    problem = std::isfinite(number) ? QStringLiteral("\"%1\" is %2, outside its range %3").arg(key).arg(number).arg(rangeText(range))
                                    : QStringLiteral("\"%1\" is not a finite number; its range is %2").arg(key, rangeText(range));
    return std::nullopt;
}

// Booleans stay booleans, as the switches are stored.
SettingNumber settingNumber(const QJsonValue& value, double number) {
    // A number is kept as a float, so it is held only to float precision.
    return value.isBool() ? SettingNumber(value.toBool()) : SettingNumber(float(number));
}

QString apply(HdrSettingObject& record, EnhanceSettings& settings, const QString& key, const QJsonValue& value) {
    if (key == "strPresetTitle" || key == "dateString") {
        if (!value.isString()) return QStringLiteral("\"%1\" must be a string").arg(key);
        key == "strPresetTitle" ? record.setStrPresetTitle(value.toString()) : record.setDateString(value.toString());
        return {};
    }
    // Settings fields are found by name in the parameter table. isFavouriteOn belongs to the
    // record, not the settings, and is checked against the switch range.
    const AdjustmentParameter* field = parameterNamed(key);
    const bool favourite = key == "isFavouriteOn";
    if (!field && !favourite) return QStringLiteral("unknown setting \"%1\"").arg(key);
    QString problem;
    // field is dereferenced only when the key is not isFavouriteOn, and there it is non-null
    // because the line above has already returned otherwise.
    const std::optional<double> number = numberIn(key, value, favourite ? kSwitchRange : field->range, problem);
    if (!number) return problem;
    if (favourite) record.setIsFavouriteOn(settingNumber(value, *number));
    else settings.*field->setting = settingNumber(value, *number);
    return {};
}

}  // namespace

std::shared_ptr<HdrSettingObject> settingsFromJson(const QJsonObject& object, QString& error) {
    auto record = HdrSettingObject::init();
    // Changes go to a copy of the settings, which is set back once after every key has been tried.
    EnhanceSettings settings = record->enhanceSettings();
    QStringList problems;
    // Every key is tried even after a problem, so the error names all of them, joined by "; ".
    for (auto it = object.begin(); it != object.end(); ++it)
        if (const QString problem = apply(*record, settings, it.key(), it.value()); !problem.isEmpty())
            problems.append(problem);
    record->setEnhanceSettings(settings);
    // Any problem refuses the whole record; on success, error is left untouched.
    if (!problems.isEmpty()) {
        error = problems.join(QStringLiteral("; "));
        return nullptr;
    }
    return record;
}

QJsonObject settingsToJson(const HdrSettingObject& record) {
    // The title and favourite flag are always written; dateString is not written here.
    QJsonObject object{{"strPresetTitle", record.strPresetTitle()}, {"isFavouriteOn", record.isFavouriteOn().boolValue()}};
    const EnhanceSettings& s = record.enhanceSettings();
// For each setting in the list macro, a Boolean kind writes a JSON boolean and any other present
// value a double. An absent value writes no key, which reads back as the new record's default.
#define TONAVEX_SETTING_JSON(name, setter, initial, ...)                                             \
    if (s.name.kind() == SettingNumber::Kind::Boolean) object.insert(#name, s.name.boolValue()); \
    else if (!s.name.isAbsent()) object.insert(#name, double(s.name.floatValue()));
    TONAVEX_ENHANCE_SETTINGS(TONAVEX_SETTING_JSON)
#undef TONAVEX_SETTING_JSON
    return object;
}

namespace {

std::optional<QJsonDocument> readJson(const QString& path, QString& error) {
    // The file type and size are checked before anything is parsed.
    const Result<QByteArray> bytes = readRegularFile(path, kMaximumFileBytes);
    if (!bytes) {
        error = bytes.reason();
        return std::nullopt;
    }
    // The strict parse runs first because it refuses repeated keys, which QJsonDocument would
    // collapse into one; the second parse only builds the document.
    if (error = strictJsonProblem(*bytes); !error.isEmpty()) return std::nullopt;
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parse);
    if (parse.error != QJsonParseError::NoError) {
        error = parse.errorString();
        return std::nullopt;
    }
    return document;
}

}  // namespace

std::shared_ptr<HdrSettingObject> readSettingsFile(const QString& path, QString& error) {
    const std::optional<QJsonDocument> document = readJson(path, error);
    if (!document) return nullptr;
    if (!document->isObject()) {
        error = QStringLiteral("not a JSON object");
        return nullptr;
    }
    // When the record is refused, settingsFromJson has already filled error.
    return settingsFromJson(document->object(), error);
}

std::optional<PresetList> readPresetListFile(const QString& path, QString& error) {
    const std::optional<QJsonDocument> document = readJson(path, error);
    if (!document) return std::nullopt;
    if (!document->isArray()) {
        error = QStringLiteral("not a JSON list of presets");
        return std::nullopt;
    }
    PresetList presets;
    for (const QJsonValue& item : document->array()) {
        QString problem;
        // A non-object item produces no problem text, so the message below falls back to "not an
        // object".
        auto record = item.isObject() ? settingsFromJson(item.toObject(), problem) : nullptr;
        if (!record) {
            // Items are numbered from 1: with two presets already accepted, the failing item is
            // reported as "preset 3".
            error = QStringLiteral("preset %1: %2").arg(presets.size() + 1).arg(problem.isEmpty() ? "not an object" : problem);
            return std::nullopt;
        }
        presets.push_back(record);
    }
    return presets;
}

Result<Done> writePresetListFile(const QString& path, const PresetList& presets) {
    QJsonArray list;
    for (const auto& preset : presets) list.append(settingsToJson(*preset));
    // The presets are written in list order, the whole array at once through writeWholeFile.
    return writeWholeFile(path, QJsonDocument(list).toJson());
}
