/*
 * Builds the editor's widgets: the presets panel, the preview canvas with its file label and
 * progress bar, the settings sidebar and the bottom bar. It also wires their signals, keyboard
 * shortcuts and notification observers to the controller's handlers. The constructor connects the
 * run scheduler, the exact preview and the timers, then calls loadView. In the extension variant,
 * loadView stops after wiring the canvas and leaves initialSetupView, setupAdjustParamView and
 * registerForNotifications to be called later. The destructor cuts off and waits for the worker
 * watchers before removing notification observers and child connections.
 */
#include <QCheckBox>
#include <QFileDialog>
#include <QShortcut>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QProgressBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/calibration.h"
#include "editor/main_screen_view_controller.h"
#include "editor/preview_geometry.h"
#include "model/notification_center.h"
#include "editor/settings_panel.h"
#include "widgets/preview_canvas.h"

namespace {

constexpr int kPresetsPanelWidth = 250;
constexpr int kSettingsSidebarWidth = 290;
constexpr int kBottomBarHeight = 56;
const QColor kPanel(43, 40, 38), kText(160, 160, 160), kAccent(225, 42, 69);

// Icons come from the resource path named by icon, so "open" loads :/icons/open.svg.
QToolButton* toolButton(QWidget* parent, const QString& icon, const QString& tooltip) {
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(icon)));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);  // what a screen reader says for a picture
    button->setAutoRaise(true);
    return button;
}

void paintPanel(QWidget* panel, const QColor& colour) {
    // Auto-fill makes the palette's window colour actually painted; the text colour is the same
    // fixed grey for every panel.
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::WindowText, QColor(200, 196, 192));
    panel->setPalette(p);
}

}  // namespace

MainScreenViewController::MainScreenViewController(EditingState& state, UserDefaults& defaults, QWidget* parent,
                                                   Variant variant, RunClock* clock)
    : QWidget(parent),
      state_(state),
      defaults_(defaults),
      variant_(variant),
      runs_(clock ? *clock : timerClock_),
      session_(defaults) {
    connect(&runs_, &RunScheduler::startRequested, this, &MainScreenViewController::startRequest);
    connect(&exact_, &ExactPreview::rendered, this, &MainScreenViewController::showExactPicture);
    // When the exact preview goes idle while an export waits and no run is going, the run is ended
    // here.
    connect(&exact_, &ExactPreview::idle, this, [this] {
        if (exportWaiting_ && !isRunningAlgorithm_) runEnded();
    });
    connect(&progressTimer_, &QTimer::timeout, this, &MainScreenViewController::updateProgress);
    // With 5 added per 100 ms tick, the loading bar needs at least 2 s to fill.
    loadingTimer_.setInterval(100);
    connect(&loadingTimer_, &QTimer::timeout, this, &MainScreenViewController::updateNIProgress);
    setAcceptDrops(!isExtension());
    loadView();
    // One-time costs (OpenCV's tables, the first engine run) are paid here,
    // not by the user's first slider change; the rate also serves the first run.
    if (state_.pixelsProcessRate == 0)
        state_.pixelsProcessRate = calculatePixelPerSecondProcessedwithSigmaLevel(1, true, false, false);
}

MainScreenViewController::~MainScreenViewController() {
    // The workers need nothing from this thread, so waiting for them spins no
    // event loop; their finishing steps, which use this object, are cut off first.
    for (QFutureWatcherBase* watcher : std::initializer_list<QFutureWatcherBase*>{&worker_, &composition_, &crop_, &liveRender_}) {
        watcher->disconnect(this);
        watcher->waitForFinished();
    }
    exact_.disconnect(this);
    // Removes the observers added in registerForNotifications, so no notification reaches this
    // object once it is gone.
    NotificationCenter::defaultCenter().removeObserver(this);
    // Closing the window as the base class goes takes the focus from a value
    // field, which reports an edit: none of the children may reach this object now.
    for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
}

void MainScreenViewController::loadView() {
    paintPanel(this, QColor(36, 33, 31));
    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    // Built first so the columns read presets, preview and settings from left to right.
    buildPresetsPanel();
    columns->addWidget(presetsPanel_);

    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    canvas_ = new PreviewCanvas(this);
    canvas_->setAccessibleName(QStringLiteral("Preview"));
    // Over the preview's top edge, outside the layout: showing it moves nothing.
    progressBar_ = new QProgressBar(canvas_);
    progressBar_->setFixedHeight(3);
    progressBar_->setTextVisible(false);
    // 0 to 1000 matches barValue, which reports thousandths of the estimate.
    progressBar_->setRange(0, 1000);
    progressBar_->setStyleSheet(QStringLiteral("QProgressBar{border:0;background:transparent}"
                                               "QProgressBar::chunk{background:rgb(225,42,69)}"));
    lblFileInfo_ = new QLabel(this);
    lblFileInfo_->setFixedHeight(28);
    lblFileInfo_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblFileInfo_->setContentsMargins(12, 0, 0, 0);
    middle->addWidget(lblFileInfo_);
    // Stretch 1 gives the canvas all the height the file label leaves.
    middle->addWidget(canvas_, 1);
    columns->addLayout(middle, 1);

    buildSettingsSidebar();
    columns->addWidget(settingsSidebar_);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addLayout(columns, 1);
    buildBottomBar();
    rows->addWidget(bottomBar_);

    connect(canvas_, &PreviewCanvas::pressed, this, &MainScreenViewController::mouseDown);
    connect(canvas_, &PreviewCanvas::dragged, this, &MainScreenViewController::mouseDragged);
    connect(canvas_, &PreviewCanvas::released, this, &MainScreenViewController::mouseUp);
    connect(canvas_, &PreviewCanvas::wheel, this, &MainScreenViewController::scrollWheel);
    connect(canvas_, &PreviewCanvas::resized, this, &MainScreenViewController::windowDidResize);
    canvas_->setAcceptDrops(!isExtension());  // a drop must not replace the host's photo
    connect(canvas_, &PreviewCanvas::filesDropped, this, [this](const QStringList& paths) {
        if (isExtension()) return;
        for (const QString& path : paths) photoDraggedWithPath(path);
    });
    // Divider moves go out as a notification that registerForNotifications routes back to
    // splitViewPositionChanged, so every divider change takes that one path.
    connect(canvas_, &PreviewCanvas::dividerMoved, this, [](double position) {
        NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("notificationSpliviewPositionMoved"), position);
    });

    if (isExtension()) return;  // set up when the host starts the edit
    initialSetupView();
    setupAdjustParamView();
    registerForNotifications();
}

void MainScreenViewController::registerForNotifications() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Registered before the extension check, so both variants follow the divider.
    center.addObserver(this, QStringLiteral("notificationSpliviewPositionMoved"),
                       [this](const NotificationCenter::Notification& n) { splitViewPositionChanged(n.object.toDouble()); });
    if (isExtension()) return;  // no menus, title bar, feedback or first photo there
    // The menu's commands are the editor's once it is on screen (the load-image window's before).
    center.addObserver(this, QStringLiteral("notificationOpenPhotoFromMenuTapped"), [this](const NotificationCenter::Notification&) {
        if (isVisible()) btnAddPhotoTapped();
    });
    center.addObserver(this, QStringLiteral("notificationClosePhotoFromMenuTapped"), [this](const NotificationCenter::Notification&) {
        if (isVisible()) btnCloseWindowTapped();
    });
    center.addObserver(this, QStringLiteral("notificationSavePhotoFromMenuTapped"), [this](const NotificationCenter::Notification&) {
        if (isVisible()) btnExportImageTapped();
    });
    center.addObserver(this, QStringLiteral("notificationSetupHeader"), [this](const NotificationCenter::Notification& n) {
        // The window arrives in the notification's map under WINDOW_OBJECT; anything that is not a
        // QMainWindow is ignored.
        if (auto* window = qobject_cast<QMainWindow*>(n.object.toMap().value(QStringLiteral("WINDOW_OBJECT")).value<QObject*>()))
            setupTitleBarViewForWindow(window);
    });
    center.addObserver(this, QStringLiteral("notificationSubmitFeedback"),
                       [this](const NotificationCenter::Notification&) { handleSubmitFeedBack(); });
    center.addObserver(this, QStringLiteral("notificationSubmitFeedbackFailed"),
                       [this](const NotificationCenter::Notification& n) { handleFeedbackFailed(n.object.toString()); });
    center.addObserver(this, QStringLiteral("notificationLoadInitialImage"), [this](const NotificationCenter::Notification& n) {
        const QString path = n.object.toString();
        // Delayed 100 ms with this object as context, so Qt drops the call if the object is
        // destroyed first.
        QTimer::singleShot(100, this, [this, path] { updateSelectedImageToBeFilteredWithPath(path); });
    });
}

void MainScreenViewController::buildBottomBar() {
    bottomBar_ = new QWidget(this);
    bottomBar_->setFixedHeight(kBottomBarHeight);
    paintPanel(bottomBar_, kPanel);
    auto* bar = new QHBoxLayout(bottomBar_);
    bar->setContentsMargins(12, 4, 12, 4);
    btnAddPhoto_ = toolButton(bottomBar_, "open", "Open Image");
    btnExport_ = toolButton(bottomBar_, "export", "Save");
    btnShareService_ = toolButton(bottomBar_, "share", "Share");
    for (QToolButton* b : {btnAddPhoto_, btnExport_, btnShareService_}) {
        bar->addWidget(b);
        // Open, save and share stay hidden in the extension.
        b->setVisible(!isExtension());
    }
    bar->addStretch(1);
    const char* modes[3][2] = {{"single", "Single Mode"}, {"split", "Split Mode"}, {"dual", "Dual Mode"}};
    // The index is the style handed to btnSingleSplitDualModeTapped and compared with
    // viewport_.style, so this order has to follow PreviewGeometry's style values.
    for (int style = 0; style < 3; ++style) {
        modeButtons_[style] = toolButton(bottomBar_, modes[style][0], modes[style][1]);
        modeButtons_[style]->setCheckable(true);
        bar->addWidget(modeButtons_[style]);
        connect(modeButtons_[style], &QToolButton::clicked, this, [this, style] { btnSingleSplitDualModeTapped(style); });
    }
    bar->addSpacing(24);
    btnZoomOut_ = toolButton(bottomBar_, "zoom-out", "Zoom Out");
    sliderZoom_ = new QSlider(Qt::Horizontal, bottomBar_);
    sliderZoom_->setAccessibleName(QStringLiteral("Zoom"));
    // A starting range only; showZoom replaces it with the zoom range in hundredths.
    sliderZoom_->setRange(50, 150);
    sliderZoom_->setFixedWidth(140);
    btnZoomIn_ = toolButton(bottomBar_, "zoom-in", "Zoom In");
    txtZoomLevel_ = new QLabel(bottomBar_);
    txtZoomLevel_->setObjectName(QStringLiteral("txtZoomLevel"));
    txtZoomLevel_->setMinimumWidth(96);
    for (QWidget* w : std::initializer_list<QWidget*>{btnZoomOut_, sliderZoom_, btnZoomIn_, txtZoomLevel_}) bar->addWidget(w);
    // Only the zoom buttons are hidden here; setupAdjustParamView hides the slider and readout in
    // the extension.
    btnZoomIn_->setVisible(!isExtension());
    btnZoomOut_->setVisible(!isExtension());
    bar->addSpacing(24);
    btnPreviousStep_ = toolButton(bottomBar_, "undo", "Undo (Ctrl+Z)");
    btnNextStep_ = toolButton(bottomBar_, "redo", "Redo (Ctrl+Shift+Z)");
    btnResetSteps_ = toolButton(bottomBar_, "reset", "Reset (Ctrl+Shift+R)");
    for (QToolButton* b : {btnPreviousStep_, btnNextStep_, btnResetSteps_}) bar->addWidget(b);
    bar->addStretch(1);

    connect(btnAddPhoto_, &QToolButton::clicked, this, &MainScreenViewController::btnAddPhotoTapped);
    connect(btnExport_, &QToolButton::clicked, this, &MainScreenViewController::btnExportImageTapped);
    connect(btnShareService_, &QToolButton::clicked, this, &MainScreenViewController::btnSocialShareImageTapped);

    connect(btnPreviousStep_, &QToolButton::clicked, this, &MainScreenViewController::btnPrevStepTapped);
    connect(btnNextStep_, &QToolButton::clicked, this, &MainScreenViewController::btnNextStepTapped);
    connect(btnResetSteps_, &QToolButton::clicked, this, &MainScreenViewController::btnResetStepsTapped);
    // The extension's editor has no zoom controls, and so no zoom keys.
    const struct { QKeySequence keys; void (MainScreenViewController::*action)(); bool zooms; } shortcuts[] = {
        {QKeySequence::Undo, &MainScreenViewController::btnPrevStepTapped, false},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &MainScreenViewController::btnNextStepTapped, false},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), &MainScreenViewController::btnResetStepsTapped, false},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), &MainScreenViewController::btnZoomInTapped, true},
        {QKeySequence::ZoomIn, &MainScreenViewController::btnZoomInTapped, true},
        {QKeySequence::ZoomOut, &MainScreenViewController::btnZoomOutTapped, true},
        {QKeySequence(Qt::CTRL | Qt::Key_0), &MainScreenViewController::zoomToFit, true},
        {QKeySequence(Qt::CTRL | Qt::Key_1), &MainScreenViewController::zoomToRealPixels, true},
    };
    for (const auto& s : shortcuts) {
        if (s.zooms && isExtension()) continue;
        // Each shortcut is a child of this widget and goes with it; both Undo and Ctrl+Shift+Z
        // bindings reach the handlers through the same lambda.
        auto* shortcut = new QShortcut(s.keys, this);
        connect(shortcut, &QShortcut::activated, this, [this, action = s.action] {
            if (state_.selectedImageFile) (this->*action)();  // during a run it is applied when the run ends
        });
    }
    connect(btnZoomIn_, &QToolButton::clicked, this, &MainScreenViewController::btnZoomInTapped);
    connect(btnZoomOut_, &QToolButton::clicked, this, &MainScreenViewController::btnZoomOutTapped);
    // Every value the slider shows is the zoom: dragged, clicked or stepped with the keys.
    connect(sliderZoom_, &QSlider::valueChanged, this, &MainScreenViewController::sliderZoomAction);
}

void MainScreenViewController::buildSettingsSidebar() {
    settingsSidebar_ = new QWidget(this);
    settingsSidebar_->setObjectName(QStringLiteral("vwSidebarSetting"));
    settingsSidebar_->setFixedWidth(kSettingsSidebarWidth);
    paintPanel(settingsSidebar_, kPanel);
    auto* column = new QVBoxLayout(settingsSidebar_);
    column->setContentsMargins(0, 8, 0, 0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 0, 8, 0);
    header->addWidget(new QLabel(QStringLiteral("Histogram"), settingsSidebar_), 1);
    btnShowHideHistogram_ = toolButton(settingsSidebar_, "histogram_arrow_down", "Histogram");
    btnShowHideHistogram_->setCheckable(true);
    // Starts checked, so the histogram is shown, as initialSetupView also sets.
    btnShowHideHistogram_->setChecked(true);
    header->addWidget(btnShowHideHistogram_);
    column->addLayout(header);
    histogramDisplayContainer_ = new QWidget(settingsSidebar_);
    histogramDisplayContainer_->setObjectName(QStringLiteral("histogramDisplayContainer"));
    histogramDisplayContainer_->setFixedHeight(110);
    histogramView_ = new QLabel(histogramDisplayContainer_);
    histogramView_->setScaledContents(true);
    auto* histogramBox = new QVBoxLayout(histogramDisplayContainer_);
    histogramBox->setContentsMargins(12, 4, 12, 4);
    histogramBox->addWidget(histogramView_);
    column->addWidget(histogramDisplayContainer_);
    settings_ = new SettingsPanel(settingsSidebar_);
    settings_->setObjectName(QStringLiteral("scrollViewSetting"));
    column->addWidget(settings_, 1);
    connect(btnShowHideHistogram_, &QToolButton::clicked, this, &MainScreenViewController::btnShowHideHistogramTapped);
    // Connects the settings panel only after it exists in the sidebar.
    connectSettingsPanel();
}

void MainScreenViewController::buildPresetsPanel() {
    presetsPanel_ = new QWidget(this);
    presetsPanel_->setObjectName(QStringLiteral("vwPresets"));
    presetsPanel_->setFixedWidth(kPresetsPanelWidth);
    paintPanel(presetsPanel_, kPanel);
    auto* column = new QVBoxLayout(presetsPanel_);
    column->setContentsMargins(8, 12, 8, 8);
    auto* tabs = new QHBoxLayout;
    btnHdrPresets_ = new QToolButton(presetsPanel_);
    btnHdrPresets_->setText(QStringLiteral("HDR Presets"));
    btnHdrPresets_->setToolTip(QStringLiteral("Hdr Presets"));
    btnUsersPresets_ = new QToolButton(presetsPanel_);
    btnUsersPresets_->setObjectName(QStringLiteral("btnUsersPresets"));
    btnUsersPresets_->setText(QStringLiteral("My Presets"));
    btnUsersPresets_->setToolTip(QStringLiteral("User Presets"));
    for (QToolButton* tab : {btnHdrPresets_, btnUsersPresets_}) {
        tab->setCheckable(true);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tabs->addWidget(tab);
    }
    column->addLayout(tabs);
    presetList_ = new QListWidget(presetsPanel_);
    presetList_->setObjectName(QStringLiteral("tblPresets"));
    presetList_->setObjectName(QStringLiteral("tablePresets"));
    presetList_->setStyleSheet(QStringLiteral("QListWidget{background:transparent;border:0}"
                                              "QListWidget::item:selected{background:transparent}"));
    presetList_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    presetList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(presetList_, 1);
    btnAddPreset_ = toolButton(presetsPanel_, "open", "Add Preset");
    btnAddPreset_->setText(QStringLiteral("Add Preset"));
    btnAddPreset_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* files = new QHBoxLayout;
    files->addWidget(btnAddPreset_);
    auto* importPresets = new QToolButton(presetsPanel_);
    importPresets->setText(QStringLiteral("Import…"));
    importPresets->setToolTip(QStringLiteral("Import user presets from a file"));
    auto* exportPresets = new QToolButton(presetsPanel_);
    exportPresets->setText(QStringLiteral("Export…"));
    exportPresets->setToolTip(QStringLiteral("Export the user presets to a file"));
    files->addWidget(importPresets);
    files->addWidget(exportPresets);
    column->addLayout(files);
    connect(importPresets, &QToolButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Import Presets"), QString(),
                                                          QStringLiteral("Presets (*.json)"));
        if (!path.isEmpty()) importUserPresetsFromFile(path);
    });
    connect(exportPresets, &QToolButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export Presets"),
                                                          QStringLiteral("Tonavex presets.json"), QStringLiteral("Presets (*.json)"));
        if (!path.isEmpty()) exportUserPresetsToFile(path);
    });
    // The extension writes no file of the user's choosing.
    importPresets->setVisible(!isExtension());
    exportPresets->setVisible(!isExtension());
    connect(btnHdrPresets_, &QToolButton::clicked, this, [this] { btnPresetModeTapped(0); });
    connect(btnUsersPresets_, &QToolButton::clicked, this, [this] { btnPresetModeTapped(1); });
    connect(btnAddPreset_, &QToolButton::clicked, this, &MainScreenViewController::btnAddPresetTapped);
    // Clicking the selected row again, while the current preset mode matches the one the selection
    // was made in, passes -1 to clear it. With row 2 selected, clicking row 2 gives -1 and
    // clicking row 3 gives 3.
    connect(presetList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = presetList_->row(item);
        selectPresetRow(row == session_.presets().selectedPresetIndex() &&
                                session_.presets().flag_current_Preset_Mode() == session_.presets().flag_Preset_Mode_With_Selected_Index()
                            ? -1
                            : row);
    });
}

void MainScreenViewController::initialSetupView() {
    if (isExtension()) {
        qInfo().noquote() << "initialSetupView";
        if (window() != this) window()->setWindowTitle(QStringLiteral("ABCCC"));
    }
    // Puts the view in its no-photo state: Single style, zoom 1.0 (fit) with the slider at 100,
    // zoom buttons disabled, and the readout, slider and progress bar hidden.
    isRunningAlgorithm_ = false;
    viewport_.style = PreviewGeometry::Single;
    viewport_.zoom = 1.0f;
    txtZoomLevel_->setText(zoomText());
    sliderZoom_->setValue(100);
    btnZoomIn_->setEnabled(false);
    btnZoomOut_->setEnabled(false);
    progressBar_->setVisible(false);
    isResizingWindow_ = false;
    txtZoomLevel_->setVisible(false);
    // Shows the session's settings in the panel before any photo is open.
    settings_->display(session_.settings());
    btnShowHideHistogram_->setIcon(QIcon(QStringLiteral(":/icons/histogram_arrow_down.svg")));
    histogramDisplayContainer_->setVisible(true);
    sliderZoom_->setVisible(false);
    // One grey text palette is shared by the file label and the zoom readout.
    QPalette text = lblFileInfo_->palette();
    text.setColor(QPalette::WindowText, kText);
    lblFileInfo_->setPalette(text);
    txtZoomLevel_->setPalette(text);
}

// The look while no image is open: nothing to act on but the open button.
void MainScreenViewController::setupAdjustParamView() {
    const bool open = state_.selectedImageFile.has_value();
    // Each listed control is enabled exactly when a photo is selected.
    for (QWidget* w : std::initializer_list<QWidget*>{btnExport_, btnShareService_, btnZoomIn_, btnZoomOut_, btnPreviousStep_,
                                                      btnNextStep_, btnResetSteps_, modeButtons_[0], modeButtons_[1],
                                                      modeButtons_[2], settingsSidebar_, presetsPanel_})
        w->setEnabled(open);
    if (isExtension()) {
        // The extension clears the export flag and hides the zoom readout, slider and file label.
        isExportingPhoto_ = false;
        for (QWidget* w : std::initializer_list<QWidget*>{txtZoomLevel_, sliderZoom_, lblFileInfo_}) w->setVisible(false);
    }
}

void MainScreenViewController::addActionToBeMonitored() {
    pendingMoves_.clear();  // a step recorded after an undo waiting for its run supersedes that undo
    // Records the step in the session history, then refreshes the undo and redo buttons to match.
    session_.record();
    showHistoryButtons();
}

