#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "imaging/enhance_settings.h"
#include "imaging/image.h"
#include "model/keyed_archive.h"

// One complete set of adjustment settings: a preset, the snapshot of the
// editor's controls for a run, or an undo step. Records are shared by
// reference (std::shared_ptr); a change through one holder is seen by all.
class HdrSettingObject {
public:
    // A record holding the defaults.
    static std::shared_ptr<HdrSettingObject> init();
    // A record in which every field is absent, the start of decoding.
    static std::shared_ptr<HdrSettingObject> empty();
    // Keyed archiving of all 50 fields, in the documented writing order. A
    // record decoded from an archive that lacks a key has that field absent.
    void encodeWithCoder(KeyedArchiver& coder) const;
    static std::shared_ptr<HdrSettingObject> initWithCoder(KeyedUnarchiver& coder);

#define TONAVEX_SETTING_ACCESSORS(name, setter, initial, ...)        \
    SettingNumber name() const { return settings_.name; }       \
    void setter(SettingNumber value) { settings_.name = value; }
    TONAVEX_ENHANCE_SETTINGS(TONAVEX_SETTING_ACCESSORS)
#undef TONAVEX_SETTING_ACCESSORS

    SettingNumber isFavouriteOn() const { return isFavouriteOn_; }
    void setIsFavouriteOn(SettingNumber value) { isFavouriteOn_ = value; }
    // Absent strings read as empty.
    QString strPresetTitle() const { return strPresetTitle_.value_or(QString()); }
    void setStrPresetTitle(std::optional<QString> value) { strPresetTitle_ = std::move(value); }
    QString dateString() const { return dateString_.value_or(QString()); }
    void setDateString(std::optional<QString> value) { dateString_ = std::move(value); }
    bool hasStrPresetTitle() const { return strPresetTitle_.has_value(); }
    bool hasDateString() const { return dateString_.has_value(); }
    // The placeholder until a thumbnail is rendered; no image when absent.
    const Image& thumnailImage() const { return thumnailImage_; }
    void setThumnailImage(Image value) { thumnailImage_ = std::move(value); }

    // The numbers, as the filter chain takes them.
    const EnhanceSettings& enhanceSettings() const { return settings_; }
    void setEnhanceSettings(const EnhanceSettings& settings) { settings_ = settings; }

private:
    HdrSettingObject() = default;

    EnhanceSettings settings_;
    SettingNumber isFavouriteOn_ = false;
    std::optional<QString> strPresetTitle_ = QString();
    std::optional<QString> dateString_;
    Image thumnailImage_ = placeholderThumbnail();
};

using PresetList = std::vector<std::shared_ptr<HdrSettingObject>>;
