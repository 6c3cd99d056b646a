// The settings file reader: whatever it accepts holds only numbers within
// their ranges, and writes back to an object it accepts again unchanged. The
// same bytes as a preset list must not trip the list reader either.
#include "imaging/adjustment_parameters.h"
#include "model/settings_json.h"
#include "scratch_file.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ScratchFile file(QStringLiteral("settings.json"));
    file.write(data, size);
    QString error;
    const auto record = readSettingsFile(file.path(), error);
    (void)readPresetListFile(file.path(), error);
    if (!record) return 0;
    for (const AdjustmentParameter& r : adjustmentParameters())
        if (!r.range.contains((record->enhanceSettings().*r.setting).floatValue())) __builtin_trap();
    const QJsonObject written = settingsToJson(*record);
    const auto again = settingsFromJson(written, error);
    if (!again || settingsToJson(*again) != written) __builtin_trap();
    return 0;
}
