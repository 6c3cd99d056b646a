/*
 * Writes a preset list as a CBOR map holding a version number and the list, with each record
 * encoded by its own coder. Reading checks the whole map first, then decodes each record, and
 * refuses the whole list on the first mismatch. Records that decode are mended into range before
 * they are kept.
 */
#include "model/preset_archive.h"

#include <QCborArray>
#include <QCborValue>

#include "model/stored_settings.h"

namespace {

constexpr qint64 kVersion = 1;
constexpr qsizetype kMaximumPresets = 100;
const QString kVersionKey = QStringLiteral("version");
const QString kRootKey = QStringLiteral("root");

}  // namespace

QByteArray archivePresetList(const PresetList& presets) {
    QByteArray bytes;
    KeyedArchiver coder(&bytes);
    // There are two entries, version then root; the reader looks both up by key, so their order in
    // the map is not relied on.
    coder.beginObject(2);
    coder.key(kVersionKey);
    coder.writer().append(kVersion);
    coder.key(kRootKey);
    coder.beginList(qsizetype(presets.size()));
    for (const auto& preset : presets) preset->encodeWithCoder(coder);
    coder.endList();
    coder.endObject();
    return bytes;
}

std::optional<PresetList> unarchivePresetList(const QByteArray& bytes) {
    QCborParserError error;
    const QCborValue archive = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError || !archive.isMap()) return std::nullopt;
    const QCborMap top = archive.toMap();
    const QCborValue version = top.value(kVersionKey), root = top.value(kRootKey);
    // A missing key gives an undefined value, which fails these checks just as a wrong type or
    // another version number does.
    if (!version.isInteger() || version.toInteger() != kVersion || !root.isArray()) return std::nullopt;
    // No list the program writes is longer: a longer one is not ours.
    if (root.toArray().size() > kMaximumPresets) return std::nullopt;
    PresetList presets;
    for (const QCborValue& item : root.toArray()) {
        if (!item.isMap()) return std::nullopt;
        KeyedUnarchiver coder(item.toMap());
        auto record = HdrSettingObject::initWithCoder(coder);
        // A single damaged record refuses the whole list rather than being dropped, so the bytes
        // are set aside intact by the caller.
        if (coder.damaged()) return std::nullopt;
        // Numbers are mended only after the record has decoded without damage.
        clampStoredSettings(*record);
        presets.push_back(std::move(record));
    }
    return presets;
}
