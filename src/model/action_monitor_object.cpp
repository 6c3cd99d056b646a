/*
 * Converts one undo step to and from a keyed CBOR map with three keys. A missing snapshot is
 * written as null and reads back as a null pointer. Any value of the wrong kind, at either level,
 * rejects the whole step.
 */
#include "model/action_monitor_object.h"

void ActionMonitorObject::encodeWithCoder(KeyedArchiver& coder) const {
    coder.beginObject(3);
    // The mode is narrowed from qint64 to int for writing.
    coder.encodeNumber("numPresetViewMode", int(numPresetViewMode));
    coder.encodeNumber("numPresetSelectionIndex", numPresetSelectionIndex);
    coder.key("presetSettingObj");
    if (presetSettingObj)
        presetSettingObj->encodeWithCoder(coder);
    else
        coder.writer().append(nullptr);
    coder.endObject();
}

std::optional<ActionMonitorObject> ActionMonitorObject::initWithCoder(const QCborMap& object) {
    KeyedUnarchiver coder(object);
    ActionMonitorObject step;
    step.numPresetViewMode = coder.decodeNumber("numPresetViewMode").intValue();
    step.numPresetSelectionIndex = coder.decodeNumber("numPresetSelectionIndex").intValue();
    const QCborValue settings = coder.value("presetSettingObj");
    // Damage found while decoding the nested record is copied to the outer coder, so one bad field
    // rejects the whole step.
    if (settings.isMap()) {
        KeyedUnarchiver inner(settings.toMap());
        step.presetSettingObj = HdrSettingObject::initWithCoder(inner);
        if (inner.damaged()) coder.markDamaged();
    } else if (!settings.isNull() && !settings.isUndefined()) {
        coder.markDamaged();
    }
    if (coder.damaged()) return std::nullopt;
    return step;
}
