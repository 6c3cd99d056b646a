/*
 * Manages the windows around the editor: a load-image window shown first, a tips dialog, and the
 * main window that takes over once a photo opens. Control runs from initSetup to the tips (only on
 * a first launch) or straight to elementClicked, then to the load-image window, then through the
 * file dialog or a drop into loadImageWithPath, and finally to setupAndShowMainScreen, which
 * installs the editor once. The flags isImageLoadedOnce_, isEditorInstalled_ and
 * isTipsFromNotfication_ decide where later menu commands, tip closes and outside opens go.
 * Observers registered in the constructor are removed in the destructor, which also deletes the
 * windows it holds.
 */
#include "app/main_window_controller.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtDebug>

#include "editor/desktop_opener.h"
#include "app/feedback_and_rating.h"
#include "app/first_run.h"
#include "app/menu_bar.h"
#include "app/service_addresses.h"
#include "app/window_geometry.h"
#include "editor/main_screen_view_controller.h"
#include "editor/open_panel_filter.h"
#include "editor/trash.h"
#include "model/notification_center.h"
#include "widgets/file_drop.h"
#include "widgets/window_drag.h"

namespace {

// A link with this scheme calls back into the controller, its path naming the operation, as in
// "tonavex-tips:elementClicked".
const QString kTipsScheme = QStringLiteral("tonavex-tips");

// The main window asks the editor before it closes; closing it ends the program.
class EditorWindow : public QMainWindow {
public:
    MainScreenViewController* editor = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override {
        // With no editor set the window closes without asking; otherwise ignoring the event keeps
        // it open.
        if (editor && !editor->windowShouldClose()) {
            event->ignore();
            return;
        }
        qInfo().noquote() << QStringLiteral("closing Window Class %1").arg(QLatin1String(metaObject()->className()));
    }
};

// The load-image window: one button, and the whole window takes a dropped photo.
class LoadImageWindow : public QWidget {
public:
    std::function<void(const QString&)> dropped;

    LoadImageWindow() {
        setAcceptDrops(true);
        setWindowFlag(Qt::FramelessWindowHint);
        new WindowDrag(this, this);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        // Only a drag that carries at least one image path is accepted, so any other drag shows as
        // refused.
        if (!droppedImagePaths(event->mimeData()).isEmpty()) event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        const QStringList paths = droppedImagePaths(event->mimeData());
        if (paths.isEmpty()) return;
        event->acceptProposedAction();
        // Only the first image is used; dropped is set by setupAndShowLoadImageWindow before the
        // window is shown.
        dropped(paths.front());
    }
};

}  // namespace

MainWindowController::MainWindowController(EditingState& state, UserDefaults& defaults, std::function<bool()> isInternetAvailable)
    : state_(state), defaults_(defaults) {
    auto* window = new EditorWindow;
    window->setWindowTitle(QStringLiteral("Tonavex"));
    // Created now but not the central widget until changeViewController.
    editor_ = new MainScreenViewController(state_, defaults_, window);  // installed with the first photo
    window->editor = editor_;
    window->setMinimumSize(1100, 700);
    // The support address is read from the defaults on each use, so a change applies without a
    // restart.
    const QList<QAction*> saves = buildMenuBar(window->menuBar(), [this] {
        QDesktopServices::openUrl(ServiceAddresses::from(defaults_).supportPage);
    });
    connect(editor_, &MainScreenViewController::previewReady, this, [this, saves] {
        // The save commands are re-enabled or disabled on each preview, following whether a file
        // is selected.
        for (QAction* save : saves) save->setEnabled(state_.selectedImageFile.has_value());
    });
    new FeedbackAndRating(editor_, defaults_, std::move(isInternetAvailable), openWithDesktop);
    main_ = window;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("notificationShowTips"),
                       [this](const NotificationCenter::Notification&) { showTipsNotification(); });
    // Until the editor is installed the menu's commands are this window's.
    center.addObserver(this, QStringLiteral("notificationOpenPhotoFromMenuTapped"), [this](const NotificationCenter::Notification&) {
        // Once the editor is installed these menu commands are left to it.
        if (!isEditorInstalled_) btnLoadImageTapped();
    });
    center.addObserver(this, QStringLiteral("notificationClosePhotoFromMenuTapped"), [this](const NotificationCenter::Notification&) {
        // The load-image window is created lazily, so it may not exist yet.
        if (!isEditorInstalled_ && loadWindow_) loadWindow_->close();
    });
}

MainWindowController::~MainWindowController() {
    NotificationCenter::defaultCenter().removeObserver(this);
    delete main_;
    delete loadWindow_;
    delete tips_;
}

void MainWindowController::initSetup() {
    qInfo().noquote() << "main windowController  initSetup check isFirsttime flag";
    // True only while the flag holds "yes", and the call flips it, so the tips open after 300 ms
    // from the event loop, once in the program's life.
    if (takeTipsTurn(defaults_)) {
        QTimer::singleShot(300, this, &MainWindowController::showTipsScreen);
        return;
    }
    elementClicked();
}

void MainWindowController::showTipsScreen() {
    qInfo().noquote() << "main windowController  showTipsScreen";
    // Built on first use and reused afterwards.
    if (!tips_) {
        tips_ = new QDialog;
        tips_->setWindowTitle(QStringLiteral("Tonavex Tips"));
        tips_->resize(640, 460);
        auto* page = new QTextBrowser(tips_);
        page->setOpenLinks(false);  // only the two bridge operations are reachable from the page
        page->setSource(QUrl(QStringLiteral("qrc:/tips/index.html")));
        connect(page, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
            // Links of any other scheme do nothing.
            if (link.scheme() != kTipsScheme) return;
            if (link.path() == QLatin1String("elementClicked")) elementClicked();
            if (link.path() == QLatin1String("FennowaylinkClicked")) FennowaylinkClicked();
        });
        // Closing the dialog with Escape or its close button carries on as clicking the element
        // link does.
        connect(tips_, &QDialog::rejected, this, &MainWindowController::elementClicked);
        (new QVBoxLayout(tips_))->addWidget(page);
    }
    // Centred on the main window's frame when it is shown, else on the screen: a 640×460 dialog
    // over a centre at (800,500) moves to (480,270).
    const QRect over = main_->isVisible() ? main_->frameGeometry() : QGuiApplication::primaryScreen()->availableGeometry();
    tips_->move(over.center() - QPoint(tips_->width() / 2, tips_->height() / 2));
    // Only a tips call from the notification over an active main window makes the dialog its
    // child; its window flags are kept so it stays a separate window.
    if (isTipsFromNotfication_ && main_->isActiveWindow()) tips_->setParent(main_, tips_->windowFlags());
    tips_->show();
    tips_->raise();
    tips_->activateWindow();
}

void MainWindowController::showTipsNotification() {
    isTipsFromNotfication_ = true;
    showTipsScreen();
}

void MainWindowController::elementClicked() {
    if (tips_ && tips_->isVisible()) tips_->hide();
    // After tips opened from the notification with a photo loaded, the main window comes back; in
    // every other case the load-image window opens.
    if (isTipsFromNotfication_ && state_.selectedImageFile && main_) {
        // Detached again, so the dialog no longer hangs on the main window.
        if (tips_) tips_->setParent(nullptr, tips_->windowFlags());
        main_->raise();
        main_->activateWindow();
        return;
    }
    setupAndShowLoadImageWindow();
}

void MainWindowController::FennowaylinkClicked() { QDesktopServices::openUrl(ServiceAddresses::from(defaults_).webSite); }

void MainWindowController::setupAndShowLoadImageWindow() {
    if (!loadWindow_) {
        auto* window = new LoadImageWindow;
        window->dropped = [this](const QString& path) {
            // Once a photo is accepted later drops are ignored; loadImageWithPath clears the flag
            // again when it refuses.
            if (isImageLoadedOnce_) return;
            isImageLoadedOnce_ = true;
            loadImageWithPath(path);
        };
        window->setWindowTitle(QStringLiteral("Tonavex"));
        window->setFixedSize(700, 450);
        auto* column = new QVBoxLayout(window);
        auto* hint = new QLabel(QStringLiteral("Drop a photo here, or"), window);
        hint->setAlignment(Qt::AlignCenter);
        auto* open = new QPushButton(QStringLiteral("Open Image"), window);
        open->setObjectName(QStringLiteral("btnLoadImage"));
        auto* close = new QPushButton(QStringLiteral("Close"), window);
        column->addStretch(1);
        column->addWidget(hint);
        column->addWidget(open, 0, Qt::AlignCenter);
        column->addStretch(1);
        column->addWidget(close, 0, Qt::AlignRight);
        connect(open, &QPushButton::pressed, this, &MainWindowController::btnLoadImageTapped);
        connect(close, &QPushButton::pressed, window, &QWidget::close);
        loadWindow_ = window;
    }
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred using the fixed size's halves, 350 and 225: an available area of 1920×1040 at (0,0)
    // gives (610, 295).
    loadWindow_->move(visible.x() + visible.width() / 2 - 350, visible.y() + visible.height() / 2 - 225);
    loadWindow_->show();
    loadWindow_->raise();
}

void MainWindowController::btnLoadImageTapped() {
    const QString path = QFileDialog::getOpenFileName(loadWindow_, QStringLiteral("Open Image"), QString(), openPanelFilter());
    if (path.isEmpty()) return;
    // A file in the user's trash is refused before the editor is asked.
    if (isInUsersTrash(path)) {
        QMessageBox::warning(loadWindow_, QStringLiteral("Can't Process"), QStringLiteral("Can't Process"));
        return;
    }
    loadImageWithPath(path);
}

void MainWindowController::loadImageWithPath(const QString& path) {
    const auto refuse = [this](const QString& message) {
        // Cleared so that a later drop or open is accepted again.
        isImageLoadedOnce_ = false;
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Can't open image file"), QStringLiteral("Can't open image file"),
                        QMessageBox::Ok, loadWindow_);
        box.setInformativeText(message);
        box.exec();
    };
    // The problem text is shown as the box's informative text, with a space in front.
    if (const std::optional<QString> problem = editor_->openingProblem(path)) return refuse(QLatin1Char(' ') + *problem);
    isImageLoadedOnce_ = true;
    // The load window closes and the editor is installed and shown before the notification goes
    // out, so the editor is in place to take the path.
    if (loadWindow_) loadWindow_->close();
    setupAndShowMainScreen();
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("notificationLoadInitialImage"), path);
}

void MainWindowController::openFromOutside(const QString& path) {
    if (path.isEmpty()) {  // started again without a photo: show what is there
        // The load-image window may not exist yet, hence the null check.
        QWidget* front = isImageLoadedOnce_ ? static_cast<QWidget*>(main_) : loadWindow_.data();
        if (front) {
            front->raise();
            front->activateWindow();
        }
        return;
    }
    // Once a photo is open, a new path goes to the editor as if dragged onto it.
    if (isImageLoadedOnce_) {
        main_->raise();
        main_->activateWindow();
        editor_->photoDraggedWithPath(path);
        return;
    }
    // Before the first photo the tips are hidden and the path goes through the same checks as the
    // file dialog.
    if (tips_) tips_->hide();
    loadImageWithPath(path);
}

void MainWindowController::setupAndShowMainScreen() {
    // The frame is recomputed from the screen's available area on each show.
    main_->setGeometry(mainWindowFrame(QGuiApplication::primaryScreen()->availableGeometry()));
    changeViewController();
    main_->show();
    main_->raise();
    main_->activateWindow();
}

void MainWindowController::changeViewController() {
    // Installed once: setCentralWidget would delete the widget it replaces.
    if (isEditorInstalled_) return;
    isEditorInstalled_ = true;
    main_->setCentralWidget(editor_);
    // The notification carries the main window as a QObject under "WINDOW_OBJECT".
    NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("notificationSetupHeader"),
        QVariantMap{{QStringLiteral("WINDOW_OBJECT"), QVariant::fromValue<QObject*>(main_.data())}});
}
