#pragma once

#include <QString>

#include "model/hdr_setting_object.h"

// The presets the command line knows: the built-in ones (with the favourite
// marks stored by the editor) and the user's own, read from the editor's
// defaults without changing them.
struct PresetCatalogue {
    PresetList builtIn;
    PresetList user;

    static PresetCatalogue load();
    // Exact title first, then ignoring case; built-in before user presets.
    std::shared_ptr<HdrSettingObject> find(const QString& title) const;
};
