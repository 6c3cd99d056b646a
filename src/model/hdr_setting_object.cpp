#include "model/hdr_setting_object.h"

std::shared_ptr<HdrSettingObject> HdrSettingObject::init() {
    return std::shared_ptr<HdrSettingObject>(new HdrSettingObject());
}

std::shared_ptr<HdrSettingObject> HdrSettingObject::empty() {
    auto record = init();
    record->settings_ = EnhanceSettings::absent();
    record->isFavouriteOn_ = SettingNumber();
    record->strPresetTitle_.reset();
    return record;
}
