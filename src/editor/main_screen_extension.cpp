/*
 * Opens a photo handed in by a host and lets the host drive enhancement. The first start call
 * stores the path, wires notifications and builds the views. Half a second later the photo opens
 * through the normal open path. A direct enhance call reads the selected file and renders it at
 * the given slider amount, and only a successful render reaches the usual completion step.
 */
#include <QtDebug>

#include "editor/main_screen_view_controller.h"
#include "imaging/image_file_service.h"
#include "imaging/render_enhanced.h"

void MainScreenViewController::startContentEditingWithInput(const QString& fullSizeImagePath) {
    qInfo().noquote() << "startContentEditingWithInput";
    if (!input_.isEmpty()) return;  // one editor serves one edit
    input_ = fullSizeImagePath;
    registerForNotifications();
    initialSetupView();
    setupAdjustParamView();
    // The photo opens from the event loop 500 ms after the views above are built.
    QTimer::singleShot(500, this, &MainScreenViewController::performInitialViewSetup);
}

void MainScreenViewController::performInitialViewSetup() {
    qInfo().noquote() << "performInitialViewSetup";
    state_.arraySelectedImagesToProcess = {PhotoFile::initWithFileUrl(input_)};
    viewport_.style = 0;
    updateSelectedImageToBeFilteredWithPath(state_.arraySelectedImagesToProcess.last().filePath);
}

void MainScreenViewController::cancelContentEditing() { isExportingPhoto_ = false; }

Result<Image> MainScreenViewController::enhanceOriginalImageWithSliderValue(qint64 sliderValue) {
    if (!state_.selectedImageFile) return Failure{QStringLiteral("no photo is open")};
    const PhotoFile& file = *state_.selectedImageFile;
    const Result<Image> image = ImageFileService::read(file.filePath);
    if (!image) return image;
    const Result<Image> rendered = renderEnhanced(*image, settingsForRun(sliderValue), file.fileName);
    // A failed read or render goes back to the caller unchanged, and the preview and histogram
    // keep what they showed.
    if (rendered) enhancingProcessCompletedWithOutputImage(*rendered);
    return rendered;
}
