#pragma once

#include <memory>
#include <optional>

#include "imaging/enhance_settings.h"
#include "imaging/image.h"
#include "model/action_history.h"
#include "model/preset_library.h"

// The opened photo's edit, apart from any window: the settings the controls
// show and every run renders, the photo, the HDR step's cached result, the
// preset library, the undo history and whether the edits were saved. The
// editor's widgets write the settings here and show what it holds; a step is
// recorded once per user action that changed them.
class EditSession {
public:
    explicit EditSession(UserDefaults& defaults);

    const EnhanceSettings& settings() const { return settings_; }
    // Takes `next` as the settings, held as the controls hold them (switches
    // on or off, amounts as floats); false when nothing changed.
    bool change(const EnhanceSettings& next);
    // The settings with one amount or switch replaced.
    EnhanceSettings with(SettingNumber EnhanceSettings::*setting, SettingNumber value) const;
    // The settings as a record titled `title` and dated now: a new user preset or a history step.
    std::shared_ptr<HdrSettingObject> snapshotTitled(const QString& title) const;
    // The settings a photo opens with.
    static EnhanceSettings settingsOnOpen();

    // The history's step for the user action that just changed the settings.
    void record();
    // Moves to the step (undo, redo, reset to the first), whose settings
    // become current with its preset list and selection; false when the
    // shown list is empty and nothing is applied.
    bool restore(const ActionMonitorObject& step);
    // What a section's reset returns to: the selected preset, or the default record.
    const HdrSettingObject& resetReference() const;
    const HdrSettingObject& defaultRecord() const { return *default_; }

    // A newly opened photo: its picture, the settings it opens with, an empty
    // history, the built-in presets shown and none selected, no caches.
    void open(Image original);
    // Counts the photos opened: a run's result is used only while its photo is open.
    quint64 generation() const { return generation_; }
    const Image& original() const { return original_; }

    // The HDR step's result for the preview's current part, reused while only the chain changes.
    const Image& hdrCache() const { return hdrCache_; }
    void setHdrCache(Image image) { hdrCache_ = std::move(image); }

    // The last full-size render of an export or share, reused while nothing changes.
    const Image& exported() const { return exported_; }
    void setExported(Image image) { exported_ = std::move(image); }
    // The current settings were just written to a file.
    void markSaved() { saved_ = settings_; }
    // The settings are those the photo opened with or was last exported
    // with: a drop or closing need not ask to save them.
    bool editsAreSaved() const;

    PresetLibrary& presets() { return presets_; }
    const PresetLibrary& presets() const { return presets_; }
    ActionHistory& history() { return history_; }
    const ActionHistory& history() const { return history_; }

private:
    EnhanceSettings settings_ = settingsOnOpen();
    std::shared_ptr<HdrSettingObject> default_;
    EnhanceSettings saved_ = settings_;
    Image original_, thumbnail_, hdrCache_, exported_;
    quint64 generation_ = 0;
    PresetLibrary presets_;
    ActionHistory history_;
};
