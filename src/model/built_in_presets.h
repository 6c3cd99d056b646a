#pragma once

#include <memory>
#include <vector>

#include "model/hdr_setting_object.h"

// The ten presets that ship with the editor, in list order, without
// thumbnails (those are rendered from the opened photo).
std::vector<std::shared_ptr<HdrSettingObject>> builtInPresets();

// The editor's settings when no preset is selected: the defaults with every
// group switched on (the two engine check boxes stay off), all values neutral.
std::shared_ptr<HdrSettingObject> defaultHdrSetting();

// A preset's thumbnail: its HDR step and adjustment chain applied to
// `imgThumbnail`. No image when there is no picture or a step fails.
Image renderPresetThumbnail(const HdrSettingObject& preset, const Image& imgThumbnail);
