#pragma once

#include <QDateTime>
#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

#include "editor/edit_session.h"
#include "editor/editing_state.h"
#include "editor/exact_preview.h"
#include "editor/newest_only.h"
#include "editor/preview_geometry.h"
#include "editor/run_progress.h"
#include "editor/run_scheduler.h"
#include "engine/hdr_step.h"
#include "imaging/enhance_settings.h"
#include "imaging/export_writer.h"
#include "imaging/image.h"
#include "imaging/image_file_service.h"
#include "imaging/raster.h"
#include "imaging/result.h"

class QCheckBox;
class QDialog;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QProgressBar;
class QPushButton;
class QSlider;
class QToolButton;
class PreviewCanvas;
class SettingsPanel;
struct AdjustmentParameter;

// The editor of one opened photo: intake, the processing pipeline, progress,
// the preview with its modes, zoom and panning. Its implementation is split
// by concern over main_screen_*.cpp; the arithmetic it relies on lives in
// plain classes (PreviewGeometry, RunProgress) that need no window.
class MainScreenViewController : public QWidget {
    Q_OBJECT
public:
    // The application's editor, or the one a host application shows to edit
    // its one photo: no opening, export, sharing, zoom buttons or window
    // buttons, and its set-up waits for the host (main_screen_extension.cpp).
    enum class Variant { Application, Extension };

    // `clock` times the quiet moment a moved viewport waits for (tests give
    // one they advance); a timer when none is given.
    MainScreenViewController(EditingState& state, UserDefaults& defaults, QWidget* parent = nullptr,
                             Variant variant = Variant::Application, RunClock* clock = nullptr);
    ~MainScreenViewController() override;

    // Intake.
    void btnAddPhotoTapped();
    void photoDraggedWithPath(const QString& path);
    void updateSelectedImageToBeFilteredWithPath(const QString& path);
    bool checkForCorruptFileAtPath(const QString& path) const;
    // Why the photo at `path` cannot be opened, in the words the alert shows; nothing when it can.
    std::optional<QString> openingProblem(const QString& path) const;
    void processNewAddedImageFromPath(const QString& path);
    void setImageInfoAtBottm();
    void showAlertWithTitle(const QString& title, const QString& message);

    // The host's side (main_screen_extension.cpp).
    void startContentEditingWithInput(const QString& fullSizeImagePath);
    void performInitialViewSetup();
    void cancelContentEditing();
    // The full-size render with the current settings, on this thread, or why
    // there is none (the photo cannot be read, a step failed).
    Result<Image> enhanceOriginalImageWithSliderValue(qint64 sliderValue);
    bool isExtension() const { return variant_ == Variant::Extension; }
    const QString& input() const { return input_; }

    // Pipeline.
    void enhanceImageWithSliderValue(qint64 sliderValue, bool isChangedHDR);
    void seletedPhotoToBeFilteredIsChanged();
    void applyCustomEnhanceFilter();
    void checkHdrTapped();
    void sliderHDRAmountValueChanged(float value);

    // Settings controls (main_screen_controls.cpp).
    void changeSettingAccordingToPreset(const HdrSettingObject& preset);
    std::shared_ptr<HdrSettingObject> createPresetObjectFromSettingWithTitle(const QString& title) const;
    void setupSettingsSlidersUIForRadioActions();
    void btnColorFilterModeTapped(int mode);
    void resetCustomEnhanceAccordingToPreset(const HdrSettingObject& preset, qint64 resetSettingTag);
    void btnResetCustomEnhanceTapped(int tag);
    void handleSliderCustomEnhance(const AdjustmentParameter& spec);
    void btnRadioCustomEnhanceTypeTapped(int group);
    void textFieldInSettingViewUpdated(const QString& fieldName);
    void isToIncrementValueOnTextField(const QString& fieldName, bool flagIncrement);
    void setAllTextsForSliders();
    void scrollSettingsToTop();
    // Test and benchmark access to one control's value.
    float sliderValue(const QString& sliderName) const;
    void setFieldText(const QString& fieldName, const QString& text);
    QString fieldText(const QString& fieldName) const;
    SettingsPanel* settingsPanel() const { return settings_; }

    // Presets (main_screen_presets.cpp).
    void btnPresetModeTapped(int mode);
    void selectPresetRow(int row);  // -1 clears the selection
    void btnFavouriteOnPresetCellTapped(int row, bool on);
    void btnDeletePresetOnPresetCellTapped(int row);
    void sliderSigmaOnPresetCellValueChanged(int row, float value);
    void btnAddPresetTapped();
    // The add sheet's confirmation; returns the message shown.
    QString btnAddPresetOnPresetWinTapped(const QString& name);
    const PresetLibrary& presetLibrary() const { return session_.presets(); }
    // User presets to and from a JSON file (the form tonavex-cli --settings reads, as a list).
    void importUserPresetsFromFile(const QString& path);
    bool exportUserPresetsToFile(const QString& path);

    // Export (main_screen_export.cpp).
    void btnExportImageTapped();
    // What follows the save panel: checks, then the export run or a direct write.
    void exportToPath(const QString& path, double quality, int bitsPerChannel = 8, ExportProfile profile = ExportProfile::Srgb);
    bool checkForFileAvailabilityAtFilePath(const QString& path) const;
    bool checkForLockedFile(const QString& path) const;
    // Why the opened file cannot be exported or shared now, or none.
    std::optional<QString> sourceFileProblem() const;
    bool saveEnhancedImageInDirectoryPath(const QString& path, const Image& image);
    void processNewlyAddedImageAfterOldExport();
    // False when the window must stay open for now (the unsaved-changes question is up).
    bool windowShouldClose();
    // The editor's own window buttons.
    void btnCloseWindowTapped();
    void btnMinimizeWindowTapped();
    void btnZoomWindowTapped();
    // The program's window: the editor's title bar with its own window buttons
    // replaces the system's (main_screen_title_bar.cpp).
    void setupTitleBarViewForWindow(QMainWindow* window);
    // The feedback service has the user's report, or could not take it.
    void handleSubmitFeedBack();
    void handleFeedbackFailed(const QString& reason);
    const Image& lastExportedImage() const { return session_.exported(); }
    bool isExportingPhoto() const { return isExportingPhoto_; }

    // Sharing (main_screen_sharing.cpp).
    void btnSocialShareImageTapped();
    void showSharingServicePickerWithImage(const Image& image);
    // The picker's report: the chosen service's name, or empty when dismissed.
    void didChooseSharingService(const QString& service, const Image& image);
    void mailSharedCopy(const QString& copy);
    void alertNobodyTookTheCopy(const QString& service);

    // History (main_screen_history.cpp).
    void btnPrevStepTapped();
    void btnNextStepTapped();
    void btnResetStepsTapped();

    // Histogram (main_screen_histogram.cpp).
    void btnShowHideHistogramTapped();
    void displayHistogramForImage(const Image& image);
    int histogramPictureCount() const;
    bool isHistogramShown() const;
    void startTimerEventWithInterval(float seconds);
    void stopTimerEvent();

    // Preview.
    void btnSingleSplitDualModeTapped(int style);
    void btnZoomInTapped();
    void btnZoomOutTapped();
    void sliderZoomAction(int value);
    void zoomToFit();  // back to 100 % of "fit"
    void zoomToRealPixels();  // one photo pixel per device pixel
    void scrollWheel(double verticalDelta, QPointF areaPoint);
    // Live preview while a slider moves: the chain alone over the HDR cache,
    // always with the newest value, shown without a step or the running state.
    void sliderMoving(const AdjustmentParameter* spec, float value);
    void setSplitDividerPercent(float percent);

    // Read-outs for tests and benchmarks.
    bool isRunningAlgorithm() const { return isRunningAlgorithm_; }
    // A run holds the controls: opening, export or sharing (a preview run holds none).
    bool inputBlocked() const { return isRunningAlgorithm_ && exclusiveRun_; }
    // Nothing runs, waits or settles, and a preview is shown (invokable, for a host's tests).
    Q_INVOKABLE bool isIdleWithPreview() const;
    int flag_current_Preview_Style() const { return viewport_.style; }
    float currentZooomFactor() const { return viewport_.zoom; }
    float currentSigmaValue() const { return session_.settings().HdrAmount.floatValue(); }
    float lastSplitViewDividerPosPercent() const { return viewport_.dividerPercent; }
    const Image& imgFilteredOriginal() const { return imgFilteredOriginal_; }
    const Image& imgToBeFilter() const { return imgToBeFilter_; }
    const Image& inputOriginalImage() const { return session_.original(); }
    const ActionHistory& history() const { return session_.history(); }
    const EditSession& session() const { return session_; }
    // Every slider, field, check box and toggle shows the session's settings.
    bool controlsShowSettings() const;
    QString imageInfoText() const;
    QString zoomText() const;
    bool zoomInEnabled() const;
    bool zoomOutEnabled() const;
    int runsStarted() const { return runsStarted_; }
    quint64 liveRendersShown() const { return liveRenders_; }
    // The picture on screen beside the unprocessed one, and the part of the
    // photo it shows, in photo pixels (none while the part is being cropped).
    const Image& shownPicture() const { return shownEnhanced_; }
    QRect previewRegion() const { return partRegion_; }
    // The picture shown is the export's pixels there (a preview run's own, or the exact stage's), or will be once idle.
    bool showsExportPixels() const { return exactStage_ == ExactStage::None || exactStage_ == ExactStage::Shown; }
    // Without the exact stage the preview runs' pictures stay (benchmarks compare the two).
    void setExactStage(bool on) { exactStageOn_ = on; }
    PreviewCanvas* canvas() const { return canvas_; }

signals:
    // A preview run completed and its result is composed (or it failed).
    void previewReady();
    // The exact stage's picture replaced the preview run's.
    void exactPictureShown();
    // The user asked for the feedback form, or to rate the program.
    void feedbackRequested();
    void rateRequested();
    // An export the user asked for was written (not one on the way to another photo).
    void exportWritten();
    // The extension's photo cannot be opened, for `reason` (the application's
    // editor shows an alert instead).
    void cannotOpen(const QString& reason);

protected:
    // The whole editor is a drop target too (without a highlight).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Set-up (main_screen_setup.cpp).
    void loadView();
    void registerForNotifications();
    void initialSetupView();
    void buildBottomBar();
    void buildSettingsSidebar();
    void buildPresetsPanel();
    void setupAdjustParamView();
    void setupViewForCustomEnhance(bool reset);
    void addActionToBeMonitored();
    void refreshPresetList();
    void updateUIForPresetMode();
    void userPresetsUpdatedWithSettingObject(const HdrSettingObject& preset);
    // Undo, redo or reset: the history's move and the step it gives.
    using HistoryMove = std::optional<ActionMonitorObject> (ActionHistory::*)();
    void moveInHistory(HistoryMove move);
    void restoreHistoryStep(const std::optional<ActionMonitorObject>& step);
    void showHistoryButtons();
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void connectSettingsPanel();
    void askToSaveChanges(bool closing);
    void refuseToOpen(const QString& reason);
    // A control's change becomes the settings when a photo is open; the
    // controls show the settings either way. False when nothing changed.
    bool takeSettings(const EnhanceSettings& next);
    void takeSliderValue(const AdjustmentParameter* spec);
    void startLiveRender(const EnhanceSettings& settings);
    void liveRenderEnded();

    // Pipeline (main_screen_pipeline.cpp).
    void startRequest(const RunRequest& request);
    void startRun(qint64 sliderValue, bool isChangedHDR);
    void runEnded();
    // The settings of the controls, with the HDR amount a run was asked for.
    EnhanceSettings settingsForRun(qint64 sliderValue) const;
    void applyHDRAlgorithmWithSliderValue(const slrmsr::HdrStepSwitches& step, bool isChangedHDR);
    void finishRun(const Result<Image>& hdrResult, bool isChangedHDR, bool exportRun);
    // Ends a run whose photo was replaced while it ran, showing and keeping nothing of it.
    void dropRunOfReplacedPhoto();
    void enhancingProcessStarted();
    void disableActionsInRunningMode();
    void enableActionsInDeafultMode();
    void enableActionsAfterPreviewSetup();
    void enhancingProcessCompletedWithOutputImage(const Image& output);
    void originalPhotoToExportEnhancingCompletedOutputImage(const Image& output);
    void settingUpUIElementsForCurrentSelections();
    void performHdrOperation();
    void setControlsEnabled(bool enabled);

    // The exact stage (main_screen_exact.cpp).
    // Where a preview run's picture stands against the export's pixels.
    enum class ExactStage {
        None,    // it is the export's (or there is none)
        Wanted,  // the exact picture is to be asked for once nothing else runs
        Asked,
        Shown,
    };
    bool runGivesExportPixels() const;
    // The full-resolution HDR result, when the exact stage keeps it for these
    // switches and the preview's part is at the photo's pixels.
    std::optional<Image> wholeHdrAtPartPixels(const slrmsr::HdrStepSwitches& step) const;
    void previewRunShown(bool exact);
    void requestExactPicture();
    void showExactPicture(const Image& picture);
    // The view or the settings changed: the exact picture asked for is not wanted.
    void forgetExactPicture();
    // The view stays but must not change under the user now (a press, an export): it is asked for again later.
    void holdExactPicture();

    // Progress (main_screen_progress.cpp).
    void setupAndShowProgressBarViewForCurrentImage();
    void updateProgress();
    void showProgressBarCompleted();
    void showNewImageProgressBar();
    void updateNIProgress();
    void completeNIProgressBar();

    // Preview (main_screen_preview.cpp).
    void configurePreviewForSelectedStyle(int style);
    void layOutPreviewInStyle(int style);
    QRect previewAreaRect() const;
    QSizeF containerSize() const;
    // The picture at the current zoom, keeping the point at `anchor` (the container's centre if none) in place.
    void zoomPreviewsWithCurrentZoomFactor(std::optional<QPointF> anchor = std::nullopt);
    void scalePreviewToUpdatedSize();
    void zoomChanged(float z, float debounce, std::optional<QPointF> anchor = std::nullopt);
    void zoomTo(float z);
    void stepZoom(bool in);
    void showZoom();
    PreviewGeometry::ZoomRange zoomRange() const;
    void configureMainVerticalSplitView();
    void splitViewPositionChanged(double position);
    void cropVisiblePartofImageAndProcess();
    void startCrop();
    void setUpPreviewForEnhancedImage();
    void publishPicture();
    void mouseDown(QPointF point);
    void mouseDragged(QPointF point);
    void mouseUp();
    void windowDidResize();
    void windowDidEndLiveResize();
    double devicePixelRatioOfPreview() const;

    EditingState& state_;
    UserDefaults& defaults_;
    const Variant variant_;
    QString input_;  // the host's full-size photo

    // Pictures.
    Image imgToBeFilter_, imgPreviewSizeScaled_;
    Image imgFilteredOriginal_, imgFilteredBeforeClickedPrvw_;
    Image strip_;
    Image shownEnhanced_;  // the composed result on screen; none while pressed or re-laid out

    // Run state.
    bool isRunningAlgorithm_ = false;
    bool exclusiveRun_ = false;  // the run in progress is an opening, export or share
    bool showsRealPixels_ = false;  // the zoom is 1:1, whatever size the preview takes
    bool isExportingPhoto_ = false;
    bool isSocialShareTapped_ = false;
    bool shareWithoutLocation_ = false;  // the picker's "Without location" choice
    bool newImageProgressCompleted_ = true;
    bool controlsBack_ = true;  // the last run's preview is composed and the controls are enabled again
    QPointer<QWidget> focusBeforeRun_;
    std::vector<HistoryMove> pendingMoves_;  // undo, redo or reset pressed during a run
    bool exportWaiting_ = false;  // an export or share pressed while a preview cropped its part
    int runsStarted_ = 0;
    TimerClock timerClock_;
    RunScheduler runs_;
    QFutureWatcher<Result<Image>> worker_;
    QFutureWatcher<Image> composition_;
    QFutureWatcher<Image> crop_;
    QFutureWatcher<Result<Image>> liveRender_;
    ExactPreview exact_;
    ExactStage exactStage_ = ExactStage::None;
    bool exactStageOn_ = true;
    QRect partRegion_;  // the part imgToBeFilter_ shows, in photo pixels
    NewestOnly<EnhanceSettings> live_;
    quint64 liveRenders_ = 0;  // renders shown while a slider moves, for tests and benchmarks
    bool liveWanted_ = false;  // a slider is moving: a live result may be shown
    quint64 livePhoto_ = 0;    // the photo the live render under way belongs to
    // From a crop's start until its result is handled: the watcher's own state
    // turns false as the thread ends, before its result reaches this thread.
    bool cropping_ = false;
    bool composing_ = false;  // the same for the composition of a run's picture

    // Preview state.
    PreviewGeometry::Viewport viewport_;
    QPointF lastDragLocation_;
    bool isDraggedImagePreview_ = false;
    bool isClickedImagePreview_ = false;
    bool isResizingWindow_ = false;
    bool isPreviewSizeChangingBeforeCallingAlgo_ = false;

    // Progress.
    RunProgress progress_;
    QTimer progressTimer_;
    QTimer loadingTimer_;
    double loadingValue_ = 0;

    EditSession session_;
    bool comparing_ = false;
    // The picture the last validation loaded, kept for the opening that follows
    // it, so that a large photo is decoded once rather than at every step.
    struct CheckedPicture {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        Image image;
        bool isOf(const QString& file, const QDateTime& fileModified, qint64 fileSize) const {
            return !image.isNull() && path == file && modified == fileModified && size == fileSize;
        }
    };
    mutable CheckedPicture checked_;
    Image takeCheckedOrLoad(const QString& path);
    QString fileTypeToExportImage_, pathToExportImage_;
    double exportQuality_ = ImageFileService::kDefaultJpegQuality;
    int exportBitsPerChannel_ = 8;
    ExportProfile exportProfile_ = ExportProfile::Srgb;
    Raster deepExport_;  // the 16-bit result of the export run, until it is written
    bool isExportingWithAddingNewImage_ = false;
    QString imgPathToImportAfterExportWorkingImg_;
    bool allowClose_ = false;

    // Widgets.
    PreviewCanvas* canvas_ = nullptr;
    QLabel* lblFileInfo_ = nullptr;
    QLabel* txtZoomLevel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QSlider* sliderZoom_ = nullptr;
    SettingsPanel* settings_ = nullptr;
    QWidget* histogramDisplayContainer_ = nullptr;
    QLabel* histogramView_ = nullptr;
    QToolButton* btnShowHideHistogram_ = nullptr;
    QToolButton* btnAddPhoto_ = nullptr;
    QToolButton* btnExport_ = nullptr;
    QToolButton* btnShareService_ = nullptr;
    QToolButton* btnZoomIn_ = nullptr;
    QToolButton* btnZoomOut_ = nullptr;
    QToolButton* btnPreviousStep_ = nullptr;
    QToolButton* btnNextStep_ = nullptr;
    QToolButton* btnResetSteps_ = nullptr;
    QToolButton* modeButtons_[3] = {};
    // The window's title bar: its window buttons, "Submit Feedback" and "Rate Us" (the bar is the window's).
    QList<QPointer<QToolButton>> titleBarButtons_;
    QWidget* settingsSidebar_ = nullptr;
    QWidget* presetsPanel_ = nullptr;
    QListWidget* presetList_ = nullptr;
    QToolButton* btnHdrPresets_ = nullptr;
    QToolButton* btnUsersPresets_ = nullptr;
    QToolButton* btnAddPreset_ = nullptr;
    QWidget* bottomBar_ = nullptr;
    QPointer<QDialog> winNewImageProgress_;
    QLabel* lblNewImgProgressbar_ = nullptr;
    QProgressBar* nwImgProgressBar_ = nullptr;
};
