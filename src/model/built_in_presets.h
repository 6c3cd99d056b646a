#pragma once

#include <memory>
#include <vector>

#include "model/hdr_setting_object.h"

// The ten presets that ship with the editor, in list order, without
// thumbnails (those are rendered from the opened photo).
std::vector<std::shared_ptr<HdrSettingObject>> builtInPresets();
