#include "model/preset_archive.h"

#include <QCborArray>
#include <QCborValue>

namespace {

constexpr qint64 kVersion = 1;
const QString kVersionKey = QStringLiteral("version");
const QString kRootKey = QStringLiteral("root");

}  // namespace

QByteArray archivePresetList(const PresetList& presets) {
    QByteArray bytes;
    KeyedArchiver coder(&bytes);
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
    if (top.value(kVersionKey).toInteger(-1) != kVersion || !top.value(kRootKey).isArray()) return std::nullopt;
    PresetList presets;
    for (const QCborValue& item : top.value(kRootKey).toArray()) {
        if (!item.isMap()) return std::nullopt;
        KeyedUnarchiver coder(item.toMap());
        auto record = HdrSettingObject::initWithCoder(coder);
        if (coder.damaged()) return std::nullopt;
        presets.push_back(std::move(record));
    }
    return presets;
}
