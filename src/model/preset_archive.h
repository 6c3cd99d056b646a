#pragma once

#include <QByteArray>
#include <optional>

#include "model/hdr_setting_object.h"

// A list of records as stored under a defaults key: a versioned keyed archive.
QByteArray archivePresetList(const PresetList& presets);
// None when the bytes are not such an archive (damaged, of another kind, from
// a newer version, or a list of more than 100 records), so that the caller
// can keep them aside. A number outside its range is brought into it with a
// warning (model/stored_settings.h), and the record is kept.
std::optional<PresetList> unarchivePresetList(const QByteArray& bytes);
