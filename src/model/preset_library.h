#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "model/hdr_setting_object.h"
#include "model/user_defaults.h"

// The two preset lists (built-in and the user's own), their storage in the
// user defaults and the list the presets panel shows, favourites first.
// Plain logic: the editor wires it to its table and its add sheet.
class PresetLibrary {
public:
    static constexpr int kMaximumUserPresets = 100;
    static inline const QString kLimitExceededTitle = QStringLiteral("Limit Exceeded");
    static inline const QString kLimitExceededMessage = QStringLiteral(
        "Cannot add new user preset. You have exceeded the maximum number of user presets that can be added. Help: "
        "Remove unused user presets to add more.");
    static inline const QString kEmptyName = QStringLiteral("* Preset name cannot be empty.");
    static inline const QString kOnlySpecialCharacters = QStringLiteral("* Only special characters not allowed.");
    static inline const QString kSameName =
        QStringLiteral("* Preset with same name already exists. Please choose different name.");
    static inline const QString kAdded = QStringLiteral("User preset added successfully.");

    // Renders a preset's thumbnail; no image when it cannot. Called from
    // several threads at once.
    using ThumbnailRenderer = std::function<Image(const HdrSettingObject&)>;

    PresetLibrary(UserDefaults& defaults, ThumbnailRenderer renderThumbnail);

    const PresetList& arrayDeafultHdrPresets() const { return builtIn_; }
    const PresetList& arrayUserHdrPresets() const { return user_; }
    const PresetList& arrayCurrentModePresets() const { return shown_; }
    qint64 flag_current_Preset_Mode() const { return mode_; }
    void setFlag_current_Preset_Mode(qint64 mode) { mode_ = mode; }
    int selectedPresetIndex() const { return selected_; }
    void setSelectedPresetIndex(int row) { selected_ = row; }
    qint64 flag_Preset_Mode_With_Selected_Index() const { return selectedMode_; }
    void setFlag_Preset_Mode_With_Selected_Index(qint64 mode) { selectedMode_ = mode; }

    // Rebuilds every list from the stored ones, rendering missing thumbnails
    // and creating the built-in presets the first time. A stored list that
    // cannot be decoded is kept aside in a file: the built-in list is made
    // anew, the user list starts empty.
    void addPresetObjectsToArray();
    // Marks every stored thumbnail for rendering at the next rebuild.
    void clearThumnailPresetImagesFromUserDefaults();

    bool isUserPreset(const HdrSettingObject* preset) const;
    // Row of the first shown preset with exactly this title, or -1.
    int rowOfTitle(const QString& title) const;
    // Title of the selected shown preset, if one is selected.
    std::optional<QString> selectedTitle() const;

    // Favourite mark of a shown row; the lists are stored and rebuilt and the
    // selection follows its preset to its new row.
    void setFavourite(int row, bool favourite);
    // Removes a shown user preset (nothing else can be removed), rebuilds and clears the selection.
    void deletePreset(int row);

    bool canAddUserPreset() const { return int(user_.size()) < kMaximumUserPresets; }
    // The message for a name the add sheet refuses; none for a good name.
    std::optional<QString> nameProblem(const QString& text) const;
    // Appends a user preset, stores it, shows the user list and selects the new last row.
    void addUserPreset(std::shared_ptr<HdrSettingObject> preset);

    static bool isStingContainsOnlySpecialChars(const QString& text);

    // Adds presets from elsewhere as user presets, up to the limit: a name
    // taken (ignoring case) gets a numbered suffix, thumbnails are rendered.
    // Returns the titles left out for want of room.
    QStringList importUserPresets(const PresetList& presets);

private:
    std::optional<PresetList> storedList(const QString& key);
    // Changes the list stored under `key` as the file holds it now, so that
    // what another program stored meanwhile stays; `fallback` stands in for
    // a list that is missing (or damaged, which is kept aside).
    void changeStored(const QString& key, const PresetList& fallback, const std::function<void(PresetList&)>& change);
    // Newly rendered thumbnails of `list` go to the stored presets of the same titles that lack one.
    void storeThumbnails(const QString& key, const PresetList& list);
    // False when every preset already had its thumbnail.
    bool renderMissingThumbnails(const PresetList& list);
    void showCurrentMode();

    UserDefaults& defaults_;
    ThumbnailRenderer renderThumbnail_;
    PresetList builtIn_, user_, shown_;
    qint64 mode_ = 0;
    int selected_ = -1;
    qint64 selectedMode_ = 0;
};
