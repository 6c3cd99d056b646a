#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QToolButton>
#include <QtConcurrent/QtConcurrent>
#include <QtDebug>

#include "editor/calibration.h"
#include "editor/main_screen_view_controller.h"
#include "editor/preview_geometry.h"
#include "imaging/hdr_of_image.h"
#include "imaging/image_file_service.h"
#include "imaging/render_enhanced.h"
#include "editor/settings_panel.h"
#include "widgets/preview_canvas.h"

EnhanceSettings MainScreenViewController::settingsForRun(qint64 sliderValue) const {
    EnhanceSettings settings = session_.settings();
    settings.HdrAmount = float(sliderValue);  // the amount the run was asked for, which the slider may not show yet
    return settings;
}

void MainScreenViewController::enhanceImageWithSliderValue(qint64 sliderValue, bool isChangedHDR) {
    if (isExtension()) qInfo().noquote() << "enhanceImageWithSliderValue !!";
    if (!isExportingPhoto_) {
        runs_.settingsChanged(isChangedHDR);  // starts now, or after the run or the settling viewport
        return;
    }
    // The export or share the user asked for starts now, and preview requests wait for it. Its button
    // is disabled during a run but not while a preview crops its part: then the export follows that run.
    // An exact picture under way stops first, so that two full-size renders never share the memory.
    holdExactPicture();
    if (runs_.isRunning() || !exact_.isIdle()) {
        exportWaiting_ = true;
        isExportingPhoto_ = false;  // until it starts, the run in progress is still a preview
        return;
    }
    runs_.exportStarted();
    startRun(sliderValue, isChangedHDR);
}

void MainScreenViewController::startRequest(const RunRequest& request) {
    if (!request.viewport) {
        startRun(qint64(currentSigmaValue()), request.hdrChanged);
        return;
    }
    performHdrOperation();
    startCrop();
}

void MainScreenViewController::startRun(qint64 sliderValue, bool isChangedHDR) {
    const slrmsr::HdrStepSwitches step = hdrStepOf(settingsForRun(sliderValue));
    if (state_.pixelsProcessRate == 0 || isExportingPhoto_)
        state_.pixelsProcessRate = calculatePixelPerSecondProcessedwithSigmaLevel(step.sigma, step.hdr, step.colourCorrection,
                                                                                  step.contrastEnhance);
    if (!isExportingPhoto_) forgetExactPicture();
    enhancingProcessStarted();
    setupAndShowProgressBarViewForCurrentImage();
    session_.setExported(Image());
    applyHDRAlgorithmWithSliderValue(step, isChangedHDR);
}

void MainScreenViewController::applyHDRAlgorithmWithSliderValue(const slrmsr::HdrStepSwitches& step, bool isChangedHDR) {
    if (lblNewImgProgressbar_) lblNewImgProgressbar_->setText(QStringLiteral("Applying HDR"));
    settingUpUIElementsForCurrentSelections();
    ++runsStarted_;
    const bool exportRun = isExportingPhoto_;
    const std::optional<PhotoFile>& file = exportRun ? state_.selectedImageFile : state_.selectedImageFileToProccessing;
    // Only the HDR step reads the file; a run that reuses the HDR cache skips
    // loading it. The exact stage's full-resolution result is the export's HDR
    // step, and the part's at the photo's pixels.
    const std::optional<Image> whole =
        exportRun ? exact_.hdrOf(session_.generation(), step) : wholeHdrAtPartPixels(step);
    const bool reuse = whole || (!isChangedHDR && !session_.hdrCache().isNull());
    const Result<Image> image = file && !reuse ? ImageFileService::read(file->filePath) : Result<Image>(Image());
    if (!image) {  // the alert says why, where a run that quietly did nothing said nothing
        finishRun(Failure{QStringLiteral("the picture to process %1").arg(image.reason())}, isChangedHDR, exportRun);
        return;
    }
    if (!reuse && image->isNull()) {
        QTimer::singleShot(100, this, [this] { enableActionsInDeafultMode(); });
        isExportingPhoto_ = false;
        return;
    }
    const QString name = file ? file->fileName : QString();
    worker_.disconnect(this);
    connect(&worker_, &QFutureWatcher<Result<Image>>::finished, this,
            [this, isChangedHDR, exportRun, photo = session_.generation()] {
                if (photo != session_.generation()) dropRunOfReplacedPhoto();
                else finishRun(worker_.result(), isChangedHDR, exportRun);
            });
    worker_.setFuture(QtConcurrent::run([=, cache = session_.hdrCache(), part = partRegion_]() -> Result<Image> {
        if (whole && exportRun) return *whole;
        if (whole) return Image(whole->pixels()(cv::Rect(part.x(), part.y(), part.width(), part.height())).clone());
        if (isChangedHDR) return runHdrStep(*image, name, step);
        return cache;
    }));
}

// The finishing step, on this thread: the chain, then the completion.
void MainScreenViewController::finishRun(const Result<Image>& hdrResult, bool isChangedHDR, bool exportRun) {
    // The cache serves the preview: a full-size export result would make the
    // next adjustment run on the whole photo instead of the visible part.
    if (isChangedHDR && !exportRun) session_.setHdrCache(hdrResult ? *hdrResult : Image());
    // At the photo's pixels with the full-resolution HDR result at hand, the run gives the exact picture itself.
    const std::optional<Image> whole = exportRun ? std::nullopt : wholeHdrAtPartPixels(hdrStepOf(session_.settings()));
    Result<Image> output = hdrResult;
    if (hdrResult)
        output = whole ? renderChainPart(*whole, session_.settings(), partRegion_)
                       : renderChain(*hdrResult, session_.settings());
    if (output && exportRun && exportBitsPerChannel_ == 16 && !isSocialShareTapped_) {
        const Result<Raster> deep = renderChainRaster(*hdrResult, session_.settings(), 16);
        deepExport_ = deep ? *deep : Raster();  // as good as nothing: the 8-bit result is written
    }
    setupViewForCustomEnhance(false);
    if (!output) {
        qWarning().noquote() << "Run failed:" << output.reason();
        showAlertWithTitle(QStringLiteral("Can't process image"), QStringLiteral("\n ") + output.reason());
        imgFilteredOriginal_ = imgFilteredBeforeClickedPrvw_;  // the previous preview stays
        isExportingPhoto_ = false;
        if (exportRun) isExportingWithAddingNewImage_ = false;  // nothing was saved: the opened photo stays
        enableActionsInDeafultMode();
        return;
    }
    if (exportRun) {
        originalPhotoToExportEnhancingCompletedOutputImage(*output);
        return;
    }
    previewRunShown(whole.has_value());
    enhancingProcessCompletedWithOutputImage(*output);
}

void MainScreenViewController::enhancingProcessCompletedWithOutputImage(const Image& output) {
    qInfo().noquote() << "Enhancing Done !!";
    imgFilteredOriginal_ = output;
    imgFilteredBeforeClickedPrvw_ = output;
    displayHistogramForImage(output);
    enableActionsInDeafultMode();
    if (!newImageProgressCompleted_) QTimer::singleShot(0, this, [this] { completeNIProgressBar(); });
}

void MainScreenViewController::originalPhotoToExportEnhancingCompletedOutputImage(const Image& output) {
    isExportingPhoto_ = false;
    qInfo().noquote() << "Enhancing Done !!";
    session_.setExported(output);
    if (isSocialShareTapped_) {
        isSocialShareTapped_ = false;
        enableActionsInDeafultMode();
        QTimer::singleShot(300, this, [this] { showSharingServicePickerWithImage(session_.exported()); });
        return;
    }
    saveEnhancedImageInDirectoryPath(pathToExportImage_, output);
    QTimer::singleShot(100, this, [this] { enableActionsInDeafultMode(); });
}

void MainScreenViewController::seletedPhotoToBeFilteredIsChanged() {
    if (!state_.selectedImageFileToProccessing) return;
    if (ImageFileService::bitmapRepresentations(state_.selectedImageFileToProccessing->filePath).isEmpty()) return;
    if (!isExtension()) setImageInfoAtBottm();
    startRun(qint64(currentSigmaValue()), true);  // the render of the part just cropped, the same run
}

void MainScreenViewController::applyCustomEnhanceFilter() { enhanceImageWithSliderValue(qint64(currentSigmaValue()), false); }

void MainScreenViewController::checkHdrTapped() {
    EnhanceSettings next = session_.settings();
    next.applyHDR = settings_->checkHDR()->isChecked();
    next.applyColorCorrection = settings_->checkColorEnhance()->isChecked();
    next.applyContrastCorrection = settings_->checkACE()->isChecked();
    if (!takeSettings(next)) return;
    addActionToBeMonitored();
    enhanceImageWithSliderValue(qint64(currentSigmaValue()), true);
}

void MainScreenViewController::sliderHDRAmountValueChanged(float value) {
    if (!takeSettings(session_.with(&EnhanceSettings::HdrAmount, value))) return;
    addActionToBeMonitored();
    enhanceImageWithSliderValue(qint64(currentSigmaValue()), true);
}

void MainScreenViewController::enhancingProcessStarted() {
    isRunningAlgorithm_ = true;
    controlsBack_ = false;
    isPreviewSizeChangingBeforeCallingAlgo_ = false;
    // Opening, export and sharing hold the editor still. A preview run leaves
    // every control to the user: what changes meanwhile waits in the scheduler.
    exclusiveRun_ = isExtension() || isExportingPhoto_ || isSocialShareTapped_ || !newImageProgressCompleted_;
    qInfo().noquote() << "Enhancing Started";
    if (exclusiveRun_) disableActionsInRunningMode();
}

void MainScreenViewController::setControlsEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{btnAddPhoto_, btnExport_, btnShareService_, modeButtons_[0],
                                                      modeButtons_[1], modeButtons_[2], sliderZoom_, settingsSidebar_,
                                                      presetsPanel_})
        w->setEnabled(enabled);
    for (QToolButton* b : titleBarButtons_)
        if (b) b->setEnabled(enabled);
    canvas_->setAcceptDrops(enabled && !isExtension());
    // Inside a host the whole editor takes no input while a run lasts.
    if (isExtension()) setEnabled(enabled);
}

void MainScreenViewController::disableActionsInRunningMode() {
    // Disabling moves the focus away; the field being stepped with the arrow keys gets it back after the run.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focusBeforeRun_ = focused;
    setControlsEnabled(false);
    for (QToolButton* b : {btnPreviousStep_, btnNextStep_, btnResetSteps_}) b->setEnabled(false);
}

void MainScreenViewController::enableActionsInDeafultMode() {
    isRunningAlgorithm_ = false;
    setUpPreviewForEnhancedImage();
}

void MainScreenViewController::enableActionsAfterPreviewSetup() {
    showProgressBarCompleted();
    updateProgress();
    txtZoomLevel_->setVisible(true);
    sliderZoom_->setVisible(true);
    setControlsEnabled(true);
    if (isExtension()) lblFileInfo_->setVisible(true);
    session_.history().refreshButtons();
    showHistoryButtons();
    showZoom();
    controlsBack_ = true;
    if (focusBeforeRun_ && focusBeforeRun_->isEnabled()) focusBeforeRun_->setFocus();
    focusBeforeRun_ = nullptr;
    emit previewReady();
    // A crop in flight is the first half of a run; only a finished run lets the waiting request go.
    if (!isRunningAlgorithm_ && !cropping_) runEnded();
}

// The next run starts from the event loop, not from inside the finished one's handlers.
void MainScreenViewController::runEnded() {
    QTimer::singleShot(0, this, [this] {
        if (isRunningAlgorithm_ || cropping_) return;  // another ending already started the next
        // Its render joins the waiting request rather than starting a run of its own.
        for (const HistoryMove move : std::exchange(pendingMoves_, {})) restoreHistoryStep((session_.history().*move)());
        if (exportWaiting_ && !exact_.isIdle()) return;  // the exact stage's end lets it start
        if (std::exchange(exportWaiting_, false)) {
            if (!runs_.isRunning()) runs_.exportStarted();  // it waited for the exact stage alone
            isExportingPhoto_ = true;
            startRun(qint64(currentSigmaValue()), true);  // the scheduler still counts a run: the export's
            return;
        }
        runs_.runEnded();
        requestExactPicture();
    });
}

void MainScreenViewController::settingUpUIElementsForCurrentSelections() {
    for (int style = 0; style < 3; ++style) modeButtons_[style]->setChecked(style == viewport_.style);
}

void MainScreenViewController::startTimerEventWithInterval(float seconds) { runs_.viewportMoving(int(seconds * 1000)); }

void MainScreenViewController::stopTimerEvent() { runs_.viewportSettled(); }

// The viewport settled: it is laid out for the crop of its visible part.
void MainScreenViewController::performHdrOperation() {
    if (isResizingWindow_) windowDidEndLiveResize();
    isDraggedImagePreview_ = isClickedImagePreview_ = false;
    imgToBeFilter_ = session_.original();
    partRegion_ = QRect();
}

bool MainScreenViewController::isIdleWithPreview() const {
    return !isRunningAlgorithm_ && controlsBack_ && !imgFilteredOriginal_.isNull() && !worker_.isRunning() &&
           !composing_ && !cropping_ && runs_.isIdle() && exact_.isIdle() && exactStage_ != ExactStage::Wanted;
}
