#pragma once

#include <optional>
#include <vector>

#include "model/action_monitor_object.h"
#include "model/preset_library.h"

// Which of the undo, redo and reset buttons are enabled.
struct HistoryButtons {
    bool undo = false;
    bool redo = false;
    bool reset = false;
    bool operator==(const HistoryButtons&) const = default;
};

// The undo history: a list of steps with a cursor. Recording appends at the
// end and moves the cursor there; steps after the cursor are kept, so states
// left by undo are reached again by undoing from the end.
class ActionHistory {
public:
    static inline const QString kActionMonitorTitle = QStringLiteral("Action Monitor");

    const std::vector<ActionMonitorObject>& arrayMonitoredActions() const { return steps_; }
    qint64 indexMonitoredActionShow() const { return cursor_; }
    HistoryButtons buttons() const { return buttons_; }

    void clear();
    // Records the controls' snapshot `snapshot` with the library's mode and selection.
    void addActionToBeMonitored(std::shared_ptr<HdrSettingObject> snapshot, const PresetLibrary& library);
    // Each returns the step to restore, or none when there is nothing to do.
    std::optional<ActionMonitorObject> btnPrevStepTapped();
    std::optional<ActionMonitorObject> btnNextStepTapped();
    std::optional<ActionMonitorObject> btnResetStepsTapped();
    // The buttons as every finished run sets them.
    void refreshButtons();

    // The title a snapshot carries: the selected preset's, or "Action Monitor".
    static QString stepTitle(const PresetLibrary& library);

private:
    std::vector<ActionMonitorObject> steps_;
    qint64 cursor_ = 0;
    HistoryButtons buttons_;
};

// Restores a step: its list is shown and rebuilt, its preset found again by
// title and given the step's HDR amount (the default record takes it when no
// preset matches). Returns the snapshot to apply to the controls, or none when
// the shown list is empty.
std::shared_ptr<HdrSettingObject> restoreStep(const ActionMonitorObject& step, PresetLibrary& library,
                                              HdrSettingObject& defaultHdrSetting);
