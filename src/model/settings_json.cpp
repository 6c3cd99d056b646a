#include "model/settings_json.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <map>

#include "imaging/whole_file.h"

namespace {

using Setter = void (HdrSettingObject::*)(SettingNumber);

const std::map<QString, Setter>& numberFields() {
    static const std::map<QString, Setter> fields = [] {
        std::map<QString, Setter> f{{"isFavouriteOn", &HdrSettingObject::setIsFavouriteOn}};
#define TONAVEX_SETTING_SETTER(name, setter, initial) f[QStringLiteral(#name)] = &HdrSettingObject::setter;
        TONAVEX_ENHANCE_SETTINGS(TONAVEX_SETTING_SETTER)
#undef TONAVEX_SETTING_SETTER
        return f;
    }();
    return fields;
}

QString apply(HdrSettingObject& record, const QString& key, const QJsonValue& value) {
    if (key == "strPresetTitle" || key == "dateString") {
        if (!value.isString()) return QStringLiteral("\"%1\" must be a string").arg(key);
        key == "strPresetTitle" ? record.setStrPresetTitle(value.toString()) : record.setDateString(value.toString());
        return {};
    }
    const auto field = numberFields().find(key);
    if (field == numberFields().end()) return QStringLiteral("unknown setting \"%1\"").arg(key);
    if (value.isBool())
        (record.*field->second)(value.toBool());
    else if (value.isDouble())
        (record.*field->second)(float(value.toDouble()));
    else
        return QStringLiteral("\"%1\" must be a number or a boolean").arg(key);
    return {};
}

}  // namespace

std::shared_ptr<HdrSettingObject> settingsFromJson(const QJsonObject& object, QString& error) {
    auto record = HdrSettingObject::init();
    QStringList problems;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (const QString problem = apply(*record, it.key(), it.value()); !problem.isEmpty()) problems.append(problem);
    if (!problems.isEmpty()) {
        error = problems.join(QStringLiteral("; "));
        return nullptr;
    }
    return record;
}

QJsonObject settingsToJson(const HdrSettingObject& record) {
    QJsonObject object{{"strPresetTitle", record.strPresetTitle()}, {"isFavouriteOn", record.isFavouriteOn().boolValue()}};
    const EnhanceSettings& s = record.enhanceSettings();
#define TONAVEX_SETTING_JSON(name, setter, initial)                                             \
    if (s.name.kind() == SettingNumber::Kind::Boolean) object.insert(#name, s.name.boolValue()); \
    else if (!s.name.isAbsent()) object.insert(#name, double(s.name.floatValue()));
    TONAVEX_ENHANCE_SETTINGS(TONAVEX_SETTING_JSON)
#undef TONAVEX_SETTING_JSON
    return object;
}

namespace {

std::optional<QJsonDocument> readJson(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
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
        auto record = item.isObject() ? settingsFromJson(item.toObject(), problem) : nullptr;
        if (!record) {
            error = QStringLiteral("preset %1: %2").arg(presets.size() + 1).arg(problem.isEmpty() ? "not an object" : problem);
            return std::nullopt;
        }
        presets.push_back(record);
    }
    return presets;
}

bool writePresetListFile(const QString& path, const PresetList& presets) {
    QJsonArray list;
    for (const auto& preset : presets) list.append(settingsToJson(*preset));
    return writeWholeFile(path, QJsonDocument(list).toJson());
}
