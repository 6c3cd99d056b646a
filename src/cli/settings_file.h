#pragma once

#include <QString>
#include <memory>

#include "model/hdr_setting_object.h"

// A settings record from a JSON object whose keys are the record's field
// names: booleans for switches, numbers for values, strings for the title and
// date. Fields not given keep the defaults of a new record. Unknown keys and
// values of the wrong type are errors, reported in `error`.
std::shared_ptr<HdrSettingObject> readSettingsFile(const QString& path, QString& error);
