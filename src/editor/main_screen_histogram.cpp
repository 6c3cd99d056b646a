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
    const Image histogram = ImageMatrixBridge::histogramImage(image);
    histogramView_->setPixmap(histogram.isNull() ? QPixmap() : QPixmap::fromImage(histogram.toQImage()));
}

int MainScreenViewController::histogramPictureCount() const {
    return histogramView_->pixmap().isNull() ? 0 : int(histogramView_->findChildren<QLabel*>().size()) + 1;
}

bool MainScreenViewController::isHistogramShown() const { return !histogramDisplayContainer_->isHidden(); }
