// Saves presets a hundred times into the defaults file it is given, as a
// second program of the user's would: fifty new presets "<tag>-<n>", then
// fifty favourite switches.
//   preset_saver DEFAULTS TAG
#include <QString>

#include "model/built_in_presets.h"
#include "model/preset_library.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    UserDefaults defaults(QString::fromLocal8Bit(argv[1]));
    PresetLibrary library(defaults, [](const HdrSettingObject&) { return Image(); });
    library.addPresetObjectsToArray();
    const QString tag = QString::fromLocal8Bit(argv[2]);
    for (int n = 0; n < 50; ++n) {
        auto preset = std::make_shared<HdrSettingObject>(*defaultHdrSetting());
        preset->setStrPresetTitle(QStringLiteral("%1-%2").arg(tag).arg(n));
        library.addUserPreset(preset);
    }
    for (int n = 0; n < 50; ++n) {
        library.setFlag_current_Preset_Mode(1);
        library.addPresetObjectsToArray();
        library.setFavourite(library.rowOfTitle(QStringLiteral("%1-%2").arg(tag).arg(n % 10)), n % 2 == 0);
    }
    return 0;
}
