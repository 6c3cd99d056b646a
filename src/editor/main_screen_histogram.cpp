/*
 * Shows, hides and fills the histogram panel. The toggle button swaps its arrow icon and the
 * container's visibility, and each finished render replaces the label's picture. Two queries
 * report how many labels in the container hold a picture and whether it is visible.
 */
#include <QLabel>
#include <QToolButton>

#include "editor/main_screen_view_controller.h"
#include "imaging/image_matrix_bridge.h"

void MainScreenViewController::btnShowHideHistogramTapped() {
    const bool on = btnShowHideHistogram_->isChecked();
    btnShowHideHistogram_->setIcon(
        QIcon(on ? QStringLiteral(":/icons/histogram_arrow_down.svg") : QStringLiteral(":/icons/histogram_arrow_up.svg")));
    histogramDisplayContainer_->setVisible(on);
    scrollSettingsToTop();
}

// The picture is replaced, never added to, and kept while the container is hidden.
void MainScreenViewController::displayHistogramForImage(const Image& image) {
    const Image histogram = ImageMatrixBridge::histogramImage(image, ImageMatrixBridge::HistogramScale::InnerBins);
    // A null histogram clears the label instead of leaving the previous picture.
    histogramView_->setPixmap(histogram.isNull() ? QPixmap() : QPixmap::fromImage(histogram.toQImage()));
}

int MainScreenViewController::histogramPictureCount() const {
    int pictures = 0;
    for (const QLabel* label : histogramDisplayContainer_->findChildren<QLabel*>()) pictures += !label->pixmap().isNull();
    return pictures;
}

bool MainScreenViewController::isHistogramShown() const { return !histogramDisplayContainer_->isHidden(); }
