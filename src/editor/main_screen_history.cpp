#include <QKeyEvent>
#include <QToolButton>

#include "editor/main_screen_view_controller.h"
#include "editor/settings_panel.h"

void MainScreenViewController::btnPrevStepTapped() { restoreHistoryStep(session_.history().btnPrevStepTapped()); }
void MainScreenViewController::btnNextStepTapped() { restoreHistoryStep(session_.history().btnNextStepTapped()); }
void MainScreenViewController::btnResetStepsTapped() { restoreHistoryStep(session_.history().btnResetStepsTapped()); }

void MainScreenViewController::showHistoryButtons() {
    const HistoryButtons buttons = session_.history().buttons();
    btnPreviousStep_->setEnabled(buttons.undo);
    btnNextStep_->setEnabled(buttons.redo);
    btnResetSteps_->setEnabled(buttons.reset);
}

void MainScreenViewController::restoreHistoryStep(const std::optional<ActionMonitorObject>& step) {
    showHistoryButtons();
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
    const bool applies = session_.restore(step);
    updateUIForPresetMode();
    refreshPresetList();
    if (!applies) return;
    settings_->display(session_.settings());
    enhanceImageWithSliderValue(qint64(currentSigmaValue()), true);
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
