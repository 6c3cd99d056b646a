/*
 * Creates, archives and restores HdrSettingObject records. init() holds the defaults and empty()
 * holds every field absent. Decoding starts from empty(), so a key that is missing from the
 * archive leaves its field absent instead of defaulted. Encoding writes the header fields, then
 * every archived adjustment parameter, then the thumbnail.
 */
#include "model/hdr_setting_object.h"

#include "imaging/adjustment_parameters.h"

std::shared_ptr<HdrSettingObject> HdrSettingObject::init() {
    // The constructor is private, so the record is built with new inside this member and handed
    // straight to a shared_ptr.
    return std::shared_ptr<HdrSettingObject>(new HdrSettingObject());
}

std::shared_ptr<HdrSettingObject> HdrSettingObject::empty() {
    auto record = init();
    record->settings_ = EnhanceSettings::absent();
    record->isFavouriteOn_ = SettingNumber();
    // The default title is an empty string that is present; reset() makes it absent, so it encodes
    // as null.
    record->strPresetTitle_.reset();
    // Clearing the thumbnail drops the placeholder; a missing or null thumbnail key then reads
    // back as no image.
    record->thumnailImage_ = Image();
    return record;
}

void HdrSettingObject::encodeWithCoder(KeyedArchiver& coder) const {
    // The four extra keys are isFavouriteOn, dateString, strPresetTitle and thumnailImage; the
    // declared count must match the keys actually written.
    coder.beginObject(qsizetype(archivedParameters().size()) + 4);
    coder.encodeNumber("isFavouriteOn", isFavouriteOn_);
    coder.encodeString("dateString", dateString_);
    coder.encodeString("strPresetTitle", strPresetTitle_);
    // Each parameter's key and member pointer come from archivedParameters(), so the set and order
    // of numbers written follow that list.
    for (const AdjustmentParameter* n : archivedParameters()) coder.encodeNumber(QString::fromLatin1(n->key), settings_.*n->setting);
    coder.encodeThumbnail("thumnailImage", thumnailImage_);
    coder.endObject();
}

// Wrong-kind values only mark `coder` damaged; checking damaged() after this returns is left to
// the caller.
std::shared_ptr<HdrSettingObject> HdrSettingObject::initWithCoder(KeyedUnarchiver& coder) {
    auto record = empty();
    record->dateString_ = coder.decodeString("dateString");
    record->isFavouriteOn_ = coder.decodeNumber("isFavouriteOn");
    record->strPresetTitle_ = coder.decodeString("strPresetTitle");
    for (const AdjustmentParameter* n : archivedParameters())
        record->settings_.*n->setting = coder.decodeNumber(QString::fromLatin1(n->key));
    record->thumnailImage_ = coder.decodeThumbnail("thumnailImage");
    return record;
}
