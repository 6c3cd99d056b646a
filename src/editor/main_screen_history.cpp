#include <QKeyEvent>
#include <QToolButton>

#include "editor/main_screen_view_controller.h"

void MainScreenViewController::btnPrevStepTapped() { restoreHistoryStep(history_.btnPrevStepTapped()); }
void MainScreenViewController::btnNextStepTapped() { restoreHistoryStep(history_.btnNextStepTapped()); }
void MainScreenViewController::btnResetStepsTapped() { restoreHistoryStep(history_.btnResetStepsTapped()); }

void MainScreenViewController::restoreHistoryStep(const std::optional<ActionMonitorObject>& step) {
    btnPreviousStep_->setEnabled(history_.buttons().undo);
    btnNextStep_->setEnabled(history_.buttons().redo);
    btnResetSteps_->setEnabled(history_.buttons().reset);
    if (!step) return;
    // Pressed during a run, the step is applied when the run ends, so that
    // the controls, the settings and the history move together.
    if (runs_.isRunning()) {
        deferredStep_ = step;
        return;
    }
    applyHistoryStep(*step);
}

void MainScreenViewController::applyHistoryStep(const ActionMonitorObject& step) {
    const std::shared_ptr<HdrSettingObject> apply = restoreStep(step, presets_, *defaultHdrSetting_);
    updateUIForPresetMode();
    refreshPresetList();
    if (apply) changeSettingAccordingToPreset(*apply);
}

// Holding backslash shows the unprocessed picture at the current zoom.
void MainScreenViewController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Backslash && !event->isAutoRepeat() && !comparing_) {
        comparing_ = true;
        publishPicture();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainScreenViewController::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Backslash && !event->isAutoRepeat() && comparing_) {
        comparing_ = false;
        publishPicture();
        return;
    }
    QWidget::keyReleaseEvent(event);
}
