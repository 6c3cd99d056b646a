#pragma once

#include <memory>
#include <optional>

#include "model/hdr_setting_object.h"

// One step of the undo history: the controls' snapshot and which preset list
// and row were in view when it was recorded.
struct ActionMonitorObject {
    qint64 numPresetViewMode = 0;
    int numPresetSelectionIndex = -1;
    std::shared_ptr<HdrSettingObject> presetSettingObj;

    void encodeWithCoder(KeyedArchiver& coder) const;
    static std::optional<ActionMonitorObject> initWithCoder(const QCborMap& object);
};
