/*
 * Drives two progress indicators: the thin bar over the preview, which follows a processing or
 * export run against a time estimate, and a modal dialog shown while a new image loads.
 * progressTimer_ feeds the run bar through updateProgress until the run has ended and progress_
 * reports it finished. loadingTimer_ feeds the dialog through updateNIProgress, which closes it
 * only after completeNIProgressBar has marked the load done.
 */
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QtDebug>

#include "editor/main_screen_view_controller.h"

namespace {

// The bar runs from 0 to 1000, so a counter of 3 against an estimate of 12 gives 250. A
// non-positive estimate gives 0.
int barValue(double counter, double estimate) { return estimate > 0 ? int(1000 * counter / estimate) : 0; }

}  // namespace

void MainScreenViewController::setupAndShowProgressBarViewForCurrentImage() {
    // An export measures the selected file, and any other run measures the file being processed;
    // with no file the pixel count is 0.
    const std::optional<PhotoFile>& file = isExportingPhoto_ ? state_.selectedImageFile : state_.selectedImageFileToProccessing;
    const qint64 pixels = file ? file->width * file->height : 0;
    const double estimate = RunProgress::estimate(pixels, state_.pixelsProcessRate, isExportingPhoto_);
    qInfo().noquote() << QString::asprintf("Pixel Rate %lld & Current Image Estimated Process Time %f",
                                           state_.pixelsProcessRate, estimate);
    progress_.start(estimate);
    progressBar_->setValue(0);
    progressBar_->setVisible(true);
    // About 50 ticks over the estimate: an estimate of 2.5 gives a 50 ms interval, never less than
    // 1.
    progressTimer_.start(std::max(1, int(estimate / 50 * 1000)));
}

void MainScreenViewController::updateProgress() {
    progressBar_->setValue(barValue(progress_.tick(isRunningAlgorithm_), progress_.estimatedProgressCompletionTime()));
    // The bar hides only once the run has ended and progress_ reports itself finished.
    if (!isRunningAlgorithm_ && progress_.finished()) {
        qInfo().noquote() << "Progress Completed";
        progressTimer_.stop();
        progressBar_->setVisible(false);
    }
}

void MainScreenViewController::showProgressBarCompleted() {
    progressBar_->setValue(barValue(progress_.complete(), progress_.estimatedProgressCompletionTime()));
}

void MainScreenViewController::showNewImageProgressBar() {
    scrollSettingsToTop();
    newImageProgressCompleted_ = false;
    if (!winNewImageProgress_) {
        winNewImageProgress_ = new QDialog(this);
        winNewImageProgress_->setWindowTitle(QStringLiteral("Tonavex"));
        auto* column = new QVBoxLayout(winNewImageProgress_);
        lblNewImgProgressbar_ = new QLabel(QStringLiteral("Loading Image"), winNewImageProgress_);
        nwImgProgressBar_ = new QProgressBar(winNewImageProgress_);
        nwImgProgressBar_->setRange(0, 100);
        nwImgProgressBar_->setTextVisible(false);
        column->addWidget(lblNewImgProgressbar_);
        column->addWidget(nwImgProgressBar_);
        winNewImageProgress_->setFixedWidth(320);
    }
    winNewImageProgress_->setWindowModality(Qt::WindowModal);
    winNewImageProgress_->open();
    // A running timer keeps its value, so reopening the dialog does not restart the fill.
    if (loadingTimer_.isActive()) return;
    loadingValue_ = 0;
    nwImgProgressBar_->setValue(0);
    loadingTimer_.start();
}

void MainScreenViewController::updateNIProgress() {
    // Adds 5 per tick and holds at 100 until the load is marked complete.
    loadingValue_ += 5;
    if (nwImgProgressBar_) nwImgProgressBar_->setValue(int(std::min(loadingValue_, 100.0)));
    if (loadingValue_ >= 100 && newImageProgressCompleted_) {
        loadingTimer_.stop();
        if (winNewImageProgress_) winNewImageProgress_->accept();
        loadingValue_ = 0;
        if (nwImgProgressBar_) nwImgProgressBar_->setValue(0);
    }
}

void MainScreenViewController::completeNIProgressBar() {
    // Only counts while the loading timer runs; otherwise the call does nothing.
    if (loadingTimer_.isActive()) newImageProgressCompleted_ = true;
}
