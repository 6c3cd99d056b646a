// The preset list archive: whatever decodes re-encodes to the same list, and
// no archive makes a list longer than the library's limit.
#include "model/built_in_presets.h"
#include "model/preset_archive.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const PresetList builtIn = builtInPresets();
    writeSeed(QStringLiteral("built-in"), archivePresetList(builtIn));
    writeSeed(QStringLiteral("one"), archivePresetList({builtIn.front()}));
    writeSeed(QStringLiteral("none"), archivePresetList({}));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<PresetList> decoded = unarchivePresetList(bytes);
    if (!decoded) return 0;
    if (decoded->size() > 100) __builtin_trap();
    const QByteArray encoded = archivePresetList(*decoded);
    const std::optional<PresetList> again = unarchivePresetList(encoded);
    if (!again || archivePresetList(*again) != encoded) __builtin_trap();
    return 0;
}
