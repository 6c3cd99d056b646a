#include "model/preset_library.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "model/built_in_presets.h"
#include "model/preset_archive.h"

namespace {

const QString kSpecialCharacters = QStringLiteral("!~`@#$%^&*-+();:={}[],.<>?\\/\"'");

bool contains(const PresetList& list, const HdrSettingObject* preset) {
    return std::any_of(list.begin(), list.end(), [&](const auto& p) { return p.get() == preset; });
}

}  // namespace

PresetLibrary::PresetLibrary(UserDefaults& defaults, ThumbnailRenderer renderThumbnail)
    : defaults_(defaults), renderThumbnail_(std::move(renderThumbnail)) {}

std::optional<PresetList> PresetLibrary::storedList(const QString& key) {
    if (!defaults_.contains(key)) return std::nullopt;
    const QByteArray bytes = defaults_.bytes(key);
    std::optional<PresetList> list = unarchivePresetList(bytes);
    if (!list) {
        defaults_.keepAside(key, bytes.isEmpty() ? defaults_.value(key).toString().toUtf8() : bytes);
        defaults_.remove(key);
    }
    return list;
}

void PresetLibrary::store(const QString& key, const PresetList& list) { defaults_.setValue(key, archivePresetList(list)); }

// Thumbnails are independent of each other, so they are rendered side by side.
void PresetLibrary::renderMissingThumbnails(const PresetList& list) {
    PresetList missing;
    std::copy_if(list.begin(), list.end(), std::back_inserter(missing), [](const auto& preset) {
        return preset->thumnailImage().isNull() || isPlaceholder(preset->thumnailImage());
    });
    std::atomic<size_t> next = 0;
    const auto work = [&] {
        for (size_t i = next++; i < missing.size(); i = next++) {
            const Image thumbnail = renderThumbnail_ ? renderThumbnail_(*missing[i]) : Image();
            missing[i]->setThumnailImage(thumbnail.isNull() ? placeholderThumbnail() : thumbnail);
        }
    };
    std::vector<std::thread> helpers;
    const size_t threads = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), missing.size());
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers) helper.join();
}

void PresetLibrary::addPresetObjectsToArray() {
    builtIn_.clear();
    user_.clear();
    shown_.clear();
    builtIn_ = storedList(UserDefaults::kDefaultHdrPresets).value_or(builtInPresets());
    renderMissingThumbnails(builtIn_);
    store(UserDefaults::kDefaultHdrPresets, builtIn_);
    if (std::optional<PresetList> stored = storedList(UserDefaults::kUserPresets)) {
        user_ = std::move(*stored);
        renderMissingThumbnails(user_);
        store(UserDefaults::kUserPresets, user_);
    }
    showCurrentMode();
}

void PresetLibrary::showCurrentMode() {
    const PresetList& source = mode_ != 0 ? user_ : builtIn_;
    shown_.clear();
    std::copy_if(source.begin(), source.end(), std::back_inserter(shown_),
                 [](const auto& p) { return p->isFavouriteOn().boolValue(); });
    std::copy_if(source.begin(), source.end(), std::back_inserter(shown_),
                 [](const auto& p) { return !p->isFavouriteOn().boolValue(); });
}

void PresetLibrary::clearThumnailPresetImagesFromUserDefaults() {
    for (const QString& key : {UserDefaults::kDefaultHdrPresets, UserDefaults::kUserPresets}) {
        std::optional<PresetList> list = storedList(key);
        if (!list) continue;
        for (const auto& preset : *list) preset->setThumnailImage(placeholderThumbnail());
        store(key, *list);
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
    if (contains(builtIn_, preset.get()))
        store(UserDefaults::kDefaultHdrPresets, builtIn_);
    else if (contains(user_, preset.get()))
        store(UserDefaults::kUserPresets, user_);
    // A selection made in the other list has no row here to follow.
    const std::optional<QString> selected = selectedTitle();
    addPresetObjectsToArray();
    if (selected) {
        const int found = rowOfTitle(*selected);
        if (found >= 0) selected_ = found;
    }
}

void PresetLibrary::deletePreset(int row) {
    if (row >= 0 && row < int(shown_.size())) {
        const HdrSettingObject* preset = shown_[size_t(row)].get();
        const auto it = std::find_if(user_.begin(), user_.end(), [&](const auto& p) { return p.get() == preset; });
        if (it != user_.end()) {
            user_.erase(it);
            store(UserDefaults::kUserPresets, user_);
        }
    }
    addPresetObjectsToArray();
    selected_ = -1;
}

bool PresetLibrary::isStingContainsOnlySpecialChars(const QString& text) {
    qsizetype first = 0, last = text.size();
    while (first < last && kSpecialCharacters.contains(text[first])) ++first;
    while (last > first && kSpecialCharacters.contains(text[last - 1])) --last;
    return first == last;
}

std::optional<QString> PresetLibrary::nameProblem(const QString& text) const {
    const QString compact = QString(text).remove(QLatin1Char(' '));
    if (compact.isEmpty()) return kEmptyName;
    if (isStingContainsOnlySpecialChars(compact)) return kOnlySpecialCharacters;
    const bool taken = std::any_of(user_.begin(), user_.end(), [&](const auto& p) {
        return p->strPresetTitle().compare(text, Qt::CaseInsensitive) == 0;
    });
    if (taken) return kSameName;
    return std::nullopt;
}

void PresetLibrary::addUserPreset(std::shared_ptr<HdrSettingObject> preset) {
    user_.push_back(std::move(preset));
    store(UserDefaults::kUserPresets, user_);
    mode_ = 1;
    addPresetObjectsToArray();
    selected_ = int(shown_.size()) - 1;
}

QStringList PresetLibrary::importUserPresets(const PresetList& presets) {
    const auto taken = [this](const QString& title) {
        return std::any_of(user_.begin(), user_.end(),
                           [&](const auto& p) { return p->strPresetTitle().compare(title, Qt::CaseInsensitive) == 0; });
    };
    QStringList leftOut;
    for (const auto& preset : presets) {
        if (!canAddUserPreset()) {
            leftOut.append(preset->strPresetTitle());
            continue;
        }
        QString title = preset->strPresetTitle().trimmed().isEmpty() ? QStringLiteral("Imported") : preset->strPresetTitle();
        for (int n = 2; taken(title); ++n) title = QStringLiteral("%1 (%2)").arg(preset->strPresetTitle()).arg(n);
        preset->setStrPresetTitle(title);
        preset->setThumnailImage(placeholderThumbnail());
        user_.push_back(preset);
    }
    store(UserDefaults::kUserPresets, user_);
    addPresetObjectsToArray();
    return leftOut;
}
