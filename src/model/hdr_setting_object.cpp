#include "model/hdr_setting_object.h"

#include <array>

namespace {

using Number = SettingNumber EnhanceSettings::*;

struct NumberKey {
    const char* key;
    Number field;
};

// The numbers after the first three keys, in the order the archive writes them.
const std::array<NumberKey, 46> kNumbers{{
    {"applyHDR", &EnhanceSettings::applyHDR},
    {"applyColorCorrection", &EnhanceSettings::applyColorCorrection},
    {"applyContrastCorrection", &EnhanceSettings::applyContrastCorrection},
    {"applySmartTone", &EnhanceSettings::applySmartTone},
    {"applyImageRadiance", &EnhanceSettings::applyImageRadiance},
    {"applyColorMapping", &EnhanceSettings::applyColorMapping},
    {"applyColorFilter", &EnhanceSettings::applyColorFilter},
    {"applyVignette", &EnhanceSettings::applyVignette},
    {"applyDenoise", &EnhanceSettings::applyDenoise},
    {"softnessAmmount", &EnhanceSettings::softnessAmmount},
    {"exposureAmmount", &EnhanceSettings::exposureAmmount},
    {"brightnessAmmount", &EnhanceSettings::brightnessAmmount},
    {"contrastAmmount", &EnhanceSettings::contrastAmmount},
    {"saturateAmmount", &EnhanceSettings::saturateAmmount},
    {"sharpnessAmmount", &EnhanceSettings::sharpnessAmmount},
    {"denoiseAmmount", &EnhanceSettings::denoiseAmmount},
    {"vibranceAmmount", &EnhanceSettings::vibranceAmmount},
    {"hueAmmount", &EnhanceSettings::hueAmmount},
    {"highlightAmmount", &EnhanceSettings::highlightAmmount},
    {"shadowAmmount", &EnhanceSettings::shadowAmmount},
    {"tempAmount", &EnhanceSettings::tempAmount},
    {"tintAmount", &EnhanceSettings::tintAmount},
    {"gammaAmount", &EnhanceSettings::gammaAmount},
    {"HdrAmount", &EnhanceSettings::HdrAmount},
    {"glowAmmount", &EnhanceSettings::glowAmmount},
    {"colorFilterMode", &EnhanceSettings::colorFilterMode},
    {"redColorAmmountHue", &EnhanceSettings::redColorAmmountHue},
    {"greenColorAmmountHue", &EnhanceSettings::greenColorAmmountHue},
    {"blueColorAmmountHue", &EnhanceSettings::blueColorAmmountHue},
    {"yellowColorAmmountHue", &EnhanceSettings::yellowColorAmmountHue},
    {"cyanColorAmmountHue", &EnhanceSettings::cyanColorAmmountHue},
    {"violetColorAmmountHue", &EnhanceSettings::violetColorAmmountHue},
    {"redColorAmmountSaturation", &EnhanceSettings::redColorAmmountSaturation},
    {"greenColorAmmountSaturation", &EnhanceSettings::greenColorAmmountSaturation},
    {"blueColorAmmountSaturation", &EnhanceSettings::blueColorAmmountSaturation},
    {"yellowColorAmmountSaturation", &EnhanceSettings::yellowColorAmmountSaturation},
    {"cyanColorAmmountSaturation", &EnhanceSettings::cyanColorAmmountSaturation},
    {"violetColorAmmountSaturation", &EnhanceSettings::violetColorAmmountSaturation},
    {"redColorAmmountLuminance", &EnhanceSettings::redColorAmmountLuminance},
    {"greenColorAmmountLuminance", &EnhanceSettings::greenColorAmmountLuminance},
    {"blueColorAmmountLuminance", &EnhanceSettings::blueColorAmmountLuminance},
    {"yellowColorAmmountLuminance", &EnhanceSettings::yellowColorAmmountLuminance},
    {"cyanColorAmmountLuminance", &EnhanceSettings::cyanColorAmmountLuminance},
    {"violetColorAmmountLuminance", &EnhanceSettings::violetColorAmmountLuminance},
    {"vignetteAmount", &EnhanceSettings::vignetteAmount},
    {"vignetteSizeAmmount", &EnhanceSettings::vignetteSizeAmmount},
}};

}  // namespace

std::shared_ptr<HdrSettingObject> HdrSettingObject::init() {
    return std::shared_ptr<HdrSettingObject>(new HdrSettingObject());
}

std::shared_ptr<HdrSettingObject> HdrSettingObject::empty() {
    auto record = init();
    record->settings_ = EnhanceSettings::absent();
    record->isFavouriteOn_ = SettingNumber();
    record->strPresetTitle_.reset();
    record->thumnailImage_ = Image();
    return record;
}

void HdrSettingObject::encodeWithCoder(KeyedArchiver& coder) const {
    coder.beginObject(qsizetype(kNumbers.size()) + 4);
    coder.encodeNumber("isFavouriteOn", isFavouriteOn_);
    coder.encodeString("dateString", dateString_);
    coder.encodeString("strPresetTitle", strPresetTitle_);
    for (const NumberKey& n : kNumbers) coder.encodeNumber(QString::fromLatin1(n.key), settings_.*n.field);
    coder.encodeThumbnail("thumnailImage", thumnailImage_);
    coder.endObject();
}

std::shared_ptr<HdrSettingObject> HdrSettingObject::initWithCoder(KeyedUnarchiver& coder) {
    auto record = empty();
    record->dateString_ = coder.decodeString("dateString");
    record->isFavouriteOn_ = coder.decodeNumber("isFavouriteOn");
    record->strPresetTitle_ = coder.decodeString("strPresetTitle");
    for (const NumberKey& n : kNumbers) record->settings_.*n.field = coder.decodeNumber(QString::fromLatin1(n.key));
    record->thumnailImage_ = coder.decodeThumbnail("thumnailImage");
    return record;
}
