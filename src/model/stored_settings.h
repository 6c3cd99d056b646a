#pragma once

#include "model/hdr_setting_object.h"

// Brings every number of a stored record into its range (imaging/
// adjustment_declarations.h), keeping its kind; NaN becomes the new record's value.
// Stored presets are the user's work, so they are mended rather than refused:
// one warning per number changed names the preset and the key.
void clampStoredSettings(HdrSettingObject& record);
