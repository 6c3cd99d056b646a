#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>
#include <memory>

#include "imaging/result.h"
#include "model/hdr_setting_object.h"

// Settings records as JSON objects whose keys are the record's field names:
// booleans for switches, numbers for values, strings for the title and date.
// Fields not given keep the defaults of a new record. Unknown keys, values of
// the wrong type and numbers outside their range (imaging/adjustment_parameters.h)
// are errors, reported in `error`.
std::shared_ptr<HdrSettingObject> settingsFromJson(const QJsonObject& object, QString& error);
QJsonObject settingsToJson(const HdrSettingObject& record);

// Files are read only when they are regular files of at most 4 MB, and an
// object that repeats a key is refused.
// One record from a file holding one such object.
std::shared_ptr<HdrSettingObject> readSettingsFile(const QString& path, QString& error);
// A list of records from a file holding an array of such objects; none (with
// `error`) when any of them is wrong.
std::optional<PresetList> readPresetListFile(const QString& path, QString& error);
Result<Done> writePresetListFile(const QString& path, const PresetList& presets);
