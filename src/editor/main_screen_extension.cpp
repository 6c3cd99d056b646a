#include <QCheckBox>
#include <QtDebug>

#include "editor/main_screen_view_controller.h"
#include "editor/settings_panel.h"
#include "imaging/hdr_of_image.h"
#include "imaging/image_file_service.h"
#include "imaging/utils.h"

void MainScreenViewController::startContentEditingWithInput(const QString& fullSizeImagePath) {
    qInfo().noquote() << "startContentEditingWithInput";
    if (!input_.isEmpty()) return;  // one editor serves one edit
    input_ = fullSizeImagePath;
    registerForNotifications();
    initialSetupView();
    setupAdjustParamView();
    QTimer::singleShot(500, this, &MainScreenViewController::performInitialViewSetup);
}

void MainScreenViewController::performInitialViewSetup() {
    qInfo().noquote() << "performInitialViewSetup";
    state_.arraySelectedImagesToProcess = {PhotoFile::initWithFileUrl(input_)};
    style_ = 0;
    updateSelectedImageToBeFilteredWithPath(state_.arraySelectedImagesToProcess.last().filePath);
}

void MainScreenViewController::cancelContentEditing() { isExportingPhoto_ = false; }

Image MainScreenViewController::enhanceOriginalImageWithSliderValue(qint64 sliderValue, bool isChangedHDR,
                                                                  bool isChangedCustomFilters) {
    return applyHDRAlgorithmOnOriginalImageWithSliderValue(sliderValue / 10, isChangedHDR, isChangedCustomFilters);
}

// Runs on this thread, like every write of the HDR cache, so that a preview
// run finishing later cannot interleave with it.
Image MainScreenViewController::applyHDRAlgorithmOnOriginalImageWithSliderValue(qint64 sigma, bool isChangedHDR, bool) {
    if (!state_.selectedImageFile) return {};
    const PhotoFile& file = *state_.selectedImageFile;
    Image result;
    if (isChangedHDR) {
        const Image image = ImageFileService::load(file.filePath);
        if (image.isNull()) return {};
        result = getHDROfImage(image, file.fileName, sigma, settings_->checkHDR()->isChecked(),
                               settings_->checkColorEnhance()->isChecked(), settings_->checkACE()->isChecked());
        imageAfterHdrAlgoApplied_ = result;
    } else {
        result = imageAfterHdrAlgoApplied_;
    }
    if (result.isNull()) return {};
    const Image filtered = Utils::sharedUtils().customEnhanceImageWithPresetObject(
        result, QString(), QString(), createPresetObjectFromSettingWithTitle(QString())->enhanceSettings());
    if (filtered.isNull()) return {};
    enhancingProcessCompletedWithOutputImage(filtered);
    return filtered;
}
