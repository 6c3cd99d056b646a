/*
 * Keeps the undo history as a vector of steps with a cursor and the enabled state of the undo,
 * redo and reset buttons. Recording appends a step, and the three button handlers move the cursor
 * or truncate the vector, returning the step the caller must bring back. restoreStep() then
 * applies a returned step to the preset library, and refreshButtons() derives the buttons again
 * from the cursor and size alone.
 */
#include "model/action_history.h"

#include <QtDebug>

void ActionHistory::clear() {
    steps_.clear();
    cursor_ = 0;
    buttons_ = {};
}

QString ActionHistory::stepTitle(const PresetLibrary& library) {
    // A negative selected index means no preset is selected, so the step carries the fixed title;
    // a selected preset without a title gives an empty one.
    return library.selectedPresetIndex() < 0 ? kActionMonitorTitle : library.selectedTitle().value_or(QString());
}

void ActionHistory::addActionToBeMonitored(std::shared_ptr<HdrSettingObject> snapshot, const PresetLibrary& library) {
    qInfo().noquote() << "********* addActionToBeMonitored ***********";
    // The step keeps the library's mode and selection as they are at this moment, beside the
    // snapshot it is handed.
    steps_.push_back({library.flag_current_Preset_Mode(), library.selectedPresetIndex(), std::move(snapshot)});
    cursor_ = qint64(steps_.size()) - 1;
    buttons_ = {};
    // A lone step has nothing to undo to or reset to; redo stays off because the cursor now sits
    // on the last step.
    if (steps_.size() >= 2) buttons_.undo = buttons_.reset = true;
}

std::optional<ActionMonitorObject> ActionHistory::btnPrevStepTapped() {
    if (steps_.empty()) return std::nullopt;
    const qint64 old = cursor_;
    cursor_ = old - 1;
    // Example: with three steps and the cursor at 2, one tap moves it to 1 (undo stays on), a
    // second moves it to 0 (undo goes off), and a third finds old == 0, pins the cursor at 0 and
    // returns nothing, leaving the buttons as they were.
    if (old <= 0) {
        cursor_ = 0;
        return std::nullopt;
    }
    qInfo().noquote() << "Undo Action";
    buttons_.redo = true;
    if (cursor_ <= 0) buttons_.undo = false;
    return steps_[size_t(cursor_)];
}

std::optional<ActionMonitorObject> ActionHistory::btnNextStepTapped() {
    if (steps_.empty()) return std::nullopt;
    const qint64 last = qint64(steps_.size()) - 1;
    cursor_ += 1;
    // At the last step the increment is undone and nothing is returned, so a redo tap there leaves
    // both the cursor and the buttons unchanged.
    if (cursor_ > last) {
        cursor_ = last;
        return std::nullopt;
    }
    qInfo().noquote() << "Redo Action";
    buttons_.undo = true;
    if (cursor_ == last) buttons_.redo = false;
    return steps_[size_t(cursor_)];
}

std::optional<ActionMonitorObject> ActionHistory::btnResetStepsTapped() {
    if (steps_.size() <= 1) return std::nullopt;
    qInfo().noquote() << "Reset Steps Action";
    cursor_ = 0;
    // Only the first recorded step survives, and with a single step all three buttons are off.
    steps_.resize(1);
    buttons_ = {};
    return steps_.front();
}

void ActionHistory::refreshButtons() {
    if (steps_.empty()) {
        buttons_ = {};
        return;
    }
    buttons_.reset = steps_.size() != 1;
    buttons_.undo = cursor_ > 0;
    buttons_.redo = cursor_ < qint64(steps_.size()) - 1;
}

std::shared_ptr<HdrSettingObject> restoreStep(const ActionMonitorObject& step, PresetLibrary& library,
                                              HdrSettingObject& defaultHdrSetting) {
    const auto& snapshot = step.presetSettingObj;
    library.setFlag_current_Preset_Mode(step.numPresetViewMode);
    library.setFlag_Preset_Mode_With_Selected_Index(step.numPresetViewMode);
    library.addPresetObjectsToArray();
    // The lookup uses the snapshot's title rather than the stored numPresetSelectionIndex, and it
    // runs after the rebuild, so the row indexes the list that the next lines use.
    const int row = library.rowOfTitle(snapshot->strPresetTitle());
    library.setSelectedPresetIndex(row);
    if (row < 0)
        defaultHdrSetting.setHdrAmount(snapshot->HdrAmount());
    else
        library.arrayCurrentModePresets()[size_t(row)]->setHdrAmount(snapshot->HdrAmount());
    // When the rebuilt list is empty, the HDR amount has still gone to the default record, but the
    // caller gets null and applies no snapshot.
    return library.arrayCurrentModePresets().empty() ? nullptr : snapshot;
}
