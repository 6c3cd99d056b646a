/*
 * Sends undo, redo and reset through one helper. The helper queues moves pressed during a run and
 * otherwise restores the step the history returns. Restoring refreshes the buttons and presets,
 * and renders again only when the session applies the step. Backslash press and release toggle a
 * compare flag and publish the picture again.
 */
#include <QKeyEvent>
#include <QToolButton>

#include "editor/main_screen_view_controller.h"
#include "editor/settings_panel.h"

void MainScreenViewController::btnPrevStepTapped() { moveInHistory(&ActionHistory::btnPrevStepTapped); }
void MainScreenViewController::btnNextStepTapped() { moveInHistory(&ActionHistory::btnNextStepTapped); }
void MainScreenViewController::btnResetStepsTapped() { moveInHistory(&ActionHistory::btnResetStepsTapped); }

void MainScreenViewController::moveInHistory(HistoryMove move) {
    // Pressed during a run, the move is made when the run ends, so that the
    // history, the settings and the controls change together.
    if (runs_.isRunning()) {
        pendingMoves_.push_back(move);
        return;
    }
    // Calls the chosen ActionHistory member on the session's history and passes its optional step
    // on.
    restoreHistoryStep((session_.history().*move)());
}

void MainScreenViewController::showHistoryButtons() {
    const HistoryButtons buttons = session_.history().buttons();
    btnPreviousStep_->setEnabled(buttons.undo);
    btnNextStep_->setEnabled(buttons.redo);
    btnResetSteps_->setEnabled(buttons.reset);
}

void MainScreenViewController::restoreHistoryStep(const std::optional<ActionMonitorObject>& step) {
    showHistoryButtons();
    // The buttons are refreshed even when a move yields no step, so they always follow the
    // history.
    if (!step) return;
    const bool applies = session_.restore(*step);
    updateUIForPresetMode();
    refreshPresetList();
    // A step the session does not apply still updates the preset view, but changes neither the
    // settings panel nor the picture.
    if (!applies) return;
    settings_->display(session_.settings());
    enhanceImageWithSliderValue(qint64(currentSigmaValue()), true);
}

// Holding backslash shows the unprocessed picture at the current zoom.
void MainScreenViewController::keyPressEvent(QKeyEvent* event) {
    // Auto-repeat and the comparing_ flag keep a held key from publishing again; other keys go to
    // the base widget.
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
