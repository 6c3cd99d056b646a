/*
 * Holds the built-in and user preset lists loaded from UserDefaults, plus shown_, the current
 * mode's list with favourites moved first. Each change edits the stored list through changeStored,
 * which starts from the file as it is now, and is then followed by addPresetObjectsToArray, which
 * rebuilds all three lists from storage. Row numbers and selected_ index into shown_, so they hold
 * only until the next rebuild. Missing or placeholder thumbnails are rendered during a rebuild and
 * written back, matched by title.
 */
#include "model/preset_library.h"

#include <algorithm>
#include <thread>

#include "imaging/side_by_side.h"
#include "model/built_in_presets.h"
#include "model/preset_archive.h"

namespace {

// These characters cannot make a name on their own; spaces are removed before this set is checked.
const QString kSpecialCharacters = QStringLiteral("!~`@#$%^&*-+();:={}[],.<>?\\/\"'");

// Compares by pointer, so it tells whether this very object is in the list, not whether one with
// the same title is.
bool contains(const PresetList& list, const HdrSettingObject* preset) {
    return std::any_of(list.begin(), list.end(), [&](const auto& p) { return p.get() == preset; });
}

// Ignores case, so "Sunset" and "sunset" count as the same title.
bool hasTitle(const PresetList& list, const QString& title) {
    return std::any_of(list.begin(), list.end(),
                       [&](const auto& p) { return p->strPresetTitle().compare(title, Qt::CaseInsensitive) == 0; });
}

}  // namespace

PresetLibrary::PresetLibrary(UserDefaults& defaults, ThumbnailRenderer renderThumbnail)
    : defaults_(defaults), renderThumbnail_(std::move(renderThumbnail)) {}

// A missing key gives none and changes nothing. A present value that cannot be decoded is saved to
// a side file and its key removed, so the caller falls back.
std::optional<PresetList> PresetLibrary::storedList(const QString& key) {
    if (!defaults_.contains(key)) return std::nullopt;
    const QByteArray bytes = defaults_.bytes(key);
    std::optional<PresetList> list = unarchivePresetList(bytes);
    if (!list) {
        // When no bytes come back, the value's string form, UTF-8 encoded, is what gets kept
        // aside.
        defaults_.keepAside(key, bytes.isEmpty() ? defaults_.value(key).toString().toUtf8() : bytes);
        defaults_.remove(key);
    }
    return list;
}

void PresetLibrary::changeStored(const QString& key, const PresetList& fallback, const std::function<void(PresetList&)>& change) {
    defaults_.update(key, [&](const QCborValue& stored) {
        // A missing or non-bytes value gives an empty array, which fails to decode. Only a value
        // that was present is kept aside; a missing one just takes the fallback.
        std::optional<PresetList> list = unarchivePresetList(stored.toByteArray());
        if (!list && !stored.isUndefined()) defaults_.keepAside(key, stored.toCbor());
        if (!list) list = fallback;
        change(*list);
        // The result replaces the stored value; this lambda runs inside update, while update holds
        // the file lock.
        return QCborValue(archivePresetList(*list));
    });
}

void PresetLibrary::storeThumbnails(const QString& key, const PresetList& list) {
    changeStored(key, list, [&](PresetList& stored) {
        // Matching is by exact title. A stored preset that already has a real thumbnail keeps it,
        // so one stored by another program meanwhile stays.
        for (const auto& mine : list)
            for (auto& p : stored)
                if (p->strPresetTitle() == mine->strPresetTitle() && (p->thumnailImage().isNull() || isPlaceholder(p->thumnailImage())))
                    p->setThumnailImage(mine->thumnailImage());
    });
}

// Thumbnails are independent of each other, so they are rendered side by side.
bool PresetLibrary::renderMissingThumbnails(const PresetList& list) {
    // Copies the shared pointers, so a thumbnail set on missing[i] lands on the same object in the
    // caller's list.
    PresetList missing;
    std::copy_if(list.begin(), list.end(), std::back_inserter(missing), [](const auto& preset) {
        return preset->thumnailImage().isNull() || isPlaceholder(preset->thumnailImage());
    });
    if (missing.empty()) return false;
    // hardware_concurrency can return 0 when it is unknown; max keeps at least one thread.
    const int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    forEachSideBySide(missing.size(), threads, [&](size_t i) {
        // With no renderer, or an empty result, the placeholder is set, so the preset counts as
        // missing again at the next rebuild.
        const Image thumbnail = renderThumbnail_ ? renderThumbnail_(*missing[i]) : Image();
        missing[i]->setThumnailImage(thumbnail.isNull() ? placeholderThumbnail() : thumbnail);
    });
    return true;
}

void PresetLibrary::addPresetObjectsToArray() {
    builtIn_.clear();
    user_.clear();
    shown_.clear();
    // The file is read and written again only when there is something new to keep.
    const std::optional<PresetList> storedBuiltIn = storedList(UserDefaults::kDefaultHdrPresets);
    // The thumbnails are always rendered first. With nothing usable stored, the built-in presets
    // are made anew and stored even if no thumbnail was new.
    builtIn_ = storedBuiltIn.value_or(builtInPresets());
    if (renderMissingThumbnails(builtIn_) || !storedBuiltIn) storeThumbnails(UserDefaults::kDefaultHdrPresets, builtIn_);
    // A missing or damaged user list leaves user_ empty, and nothing is written.
    if (std::optional<PresetList> stored = storedList(UserDefaults::kUserPresets)) {
        user_ = std::move(*stored);
        if (renderMissingThumbnails(user_)) storeThumbnails(UserDefaults::kUserPresets, user_);
    }
    showCurrentMode();
}

void PresetLibrary::showCurrentMode() {
    // Any non-zero mode shows the user list; 0 shows the built-in list.
    const PresetList& source = mode_ != 0 ? user_ : builtIn_;
    shown_.clear();
    // Two passes keep each group in stored order. For example, stored A, B*, C, D* (with * marking
    // a favourite) shows B, D, A, C.
    std::copy_if(source.begin(), source.end(), std::back_inserter(shown_),
                 [](const auto& p) { return p->isFavouriteOn().boolValue(); });
    std::copy_if(source.begin(), source.end(), std::back_inserter(shown_),
                 [](const auto& p) { return !p->isFavouriteOn().boolValue(); });
}

void PresetLibrary::clearThumnailPresetImagesFromUserDefaults() {
    for (const QString& key : {UserDefaults::kDefaultHdrPresets, UserDefaults::kUserPresets}) {
        // Missing lists are skipped, so no list is created here, and a damaged one has already
        // been set aside by storedList.
        if (!storedList(key)) continue;
        changeStored(key, {}, [](PresetList& list) {
            for (const auto& preset : list) preset->setThumnailImage(placeholderThumbnail());
        });
    }
}

bool PresetLibrary::isUserPreset(const HdrSettingObject* preset) const { return contains(user_, preset); }

int PresetLibrary::rowOfTitle(const QString& title) const {
    const auto it = std::find_if(shown_.begin(), shown_.end(), [&](const auto& p) { return p->strPresetTitle() == title; });
    return it == shown_.end() ? -1 : int(it - shown_.begin());
}

std::optional<QString> PresetLibrary::selectedTitle() const {
    if (selected_ < 0 || selected_ >= int(shown_.size())) return std::nullopt;
    return shown_[size_t(selected_)]->strPresetTitle();
}

void PresetLibrary::setFavourite(int row, bool favourite) {
    if (row < 0 || row >= int(shown_.size())) return;
    const auto preset = shown_[size_t(row)];
    preset->setIsFavouriteOn(favourite);
    const bool builtIn = contains(builtIn_, preset.get());
    // The stored copies are other objects, so they are matched by title. The fallback is the
    // in-memory list, which already carries the new flag.
    if (builtIn || contains(user_, preset.get()))
        changeStored(builtIn ? UserDefaults::kDefaultHdrPresets : UserDefaults::kUserPresets, builtIn ? builtIn_ : user_,
                     [&](PresetList& list) {
                         for (const auto& p : list)
                             if (p->strPresetTitle() == preset->strPresetTitle()) p->setIsFavouriteOn(favourite);
                     });
    // A selection made in the other list has no row here to follow.
    const std::optional<QString> selected = selectedTitle();
    // The rebuild moves favourites first, so the selected preset's row can change; its title is
    // looked up again. When the title is no longer shown, selected_ keeps its old number.
    addPresetObjectsToArray();
    if (selected) {
        const int found = rowOfTitle(*selected);
        if (found >= 0) selected_ = found;
    }
}

void PresetLibrary::deletePreset(int row) {
    // A row out of range, or one holding a built-in preset, changes nothing stored, but the lists
    // are still rebuilt and the selection cleared.
    if (row >= 0 && row < int(shown_.size())) {
        const HdrSettingObject* preset = shown_[size_t(row)].get();
        if (contains(user_, preset)) {
            const QString title = preset->strPresetTitle();
            // Every stored preset with exactly that title is removed.
            changeStored(UserDefaults::kUserPresets, user_,
                         [&](PresetList& list) { std::erase_if(list, [&](const auto& p) { return p->strPresetTitle() == title; }); });
        }
    }
    addPresetObjectsToArray();
    selected_ = -1;
}

bool PresetLibrary::isStingContainsOnlySpecialChars(const QString& text) {
    // Trims special characters from both ends; when the two ends meet, nothing else was there. For
    // "#$", first reaches 2 and equals last. For "a#", first stays 0 and last stops at 1.
    qsizetype first = 0, last = text.size();
    while (first < last && kSpecialCharacters.contains(text[first])) ++first;
    while (last > first && kSpecialCharacters.contains(text[last - 1])) --last;
    return first == last;
}

std::optional<QString> PresetLibrary::nameProblem(const QString& text) const {
    // Spaces alone do not make a name, but the duplicate check below uses the text as typed,
    // spaces included, and ignores case.
    const QString compact = QString(text).remove(QLatin1Char(' '));
    if (compact.isEmpty()) return kEmptyName;
    if (isStingContainsOnlySpecialChars(compact)) return kOnlySpecialCharacters;
    if (hasTitle(user_, text)) return kSameName;
    return std::nullopt;
}

void PresetLibrary::addUserPreset(std::shared_ptr<HdrSettingObject> preset) {
    // Another program may have filled the list or taken the name meanwhile.
    changeStored(UserDefaults::kUserPresets, user_, [&](PresetList& list) {
        // Checked against the list in the file, not user_. When that list is full or the title is
        // taken, nothing is added.
        if (int(list.size()) < kMaximumUserPresets && !hasTitle(list, preset->strPresetTitle())) list.push_back(preset);
    });
    // Mode 1 shows the user list. The new preset is appended last, so it is the last row when it
    // is not a favourite.
    mode_ = 1;
    addPresetObjectsToArray();
    selected_ = int(shown_.size()) - 1;
}

QStringList PresetLibrary::importUserPresets(const PresetList& presets) {
    QStringList leftOut;
    changeStored(UserDefaults::kUserPresets, user_, [&](PresetList& list) {
        for (const auto& preset : presets) {
            // Once the stored list reaches the limit, each remaining preset only goes into
            // leftOut.
            if (int(list.size()) >= kMaximumUserPresets) {
                leftOut.append(preset->strPresetTitle());
                continue;
            }
            // A blank title becomes "Imported", and a taken title gets a number. For example,
            // "Warm" with "warm" and "Warm (2)" stored tries "Warm (2)" and ends at "Warm (3)".
            const QString base = preset->strPresetTitle().trimmed().isEmpty() ? QStringLiteral("Imported") : preset->strPresetTitle();
            QString title = base;
            for (int n = 2; hasTitle(list, title); ++n) title = QStringLiteral("%1 (%2)").arg(base).arg(n);
            // The passed objects themselves are renamed and stored; their placeholders make the
            // rebuild below render their thumbnails.
            preset->setStrPresetTitle(title);
            preset->setThumnailImage(placeholderThumbnail());
            list.push_back(preset);
        }
    });
    addPresetObjectsToArray();
    return leftOut;
}
