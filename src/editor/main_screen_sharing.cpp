/*
 * Shares the open photo's enhanced picture through a picker menu of desktop services. The share
 * button reuses the session's exported image when there is one; otherwise it sets the export and
 * share flags and starts an enhancement run at the current HDR amount. Every close of the picker
 * reaches didChooseSharingService, with an empty service name when nothing was chosen. The
 * clipboard takes the image directly. The viewer and e-mail services first write a shared copy
 * that carries the "Without location" choice; then xdg-open gets the copy, or the mail path tries
 * the desktop portal before xdg-email. Failures end in an alert titled kCantShare.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QMenu>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QWidgetAction>
#include <QtDebug>

#include "editor/desktop_opener.h"
#include "editor/email_portal.h"
#include "editor/main_screen_view_controller.h"
#include "editor/shared_copy.h"

namespace {

const QString kCantShare = QStringLiteral("Can't share image file");
const QString kEmail = QStringLiteral("E-mail");

// E-mail is offered when either route mailSharedCopy can take exists: a connected session bus for
// the portal, or xdg-email on the search path.
bool canMail() {
    return QDBusConnection::sessionBus().isConnected() || !QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty();
}

void logMailRoute(const QString& route) { qInfo().noquote() << "E-mail through" << route; }

}  // namespace

void MainScreenViewController::btnSocialShareImageTapped() {
    // Ignored while an exclusive run holds the controls or no photo is selected.
    if (inputBlocked() || !state_.selectedImageFile) return;
    if (const std::optional<QString> problem = sourceFileProblem()) {
        showAlertWithTitle(kCantShare, *problem);
        return;
    }
    if (!session_.exported().isNull()) {
        showSharingServicePickerWithImage(session_.exported());
        return;
    }
    isExportingPhoto_ = true;
    isSocialShareTapped_ = true;
    // The cast truncates the HDR amount, e.g. 37.8 runs as 37.
    enhanceImageWithSliderValue(qint64(currentSigmaValue()), true);
}

// The services this desktop offers for one picture.
void MainScreenViewController::showSharingServicePickerWithImage(const Image& image) {
    qInfo().noquote() << "show SocialServiceProvider !!";
    // Held down while the picker is up; didChooseSharingService releases it on every outcome.
    btnShareService_->setDown(true);
    auto* picker = new QMenu(this);
    picker->setObjectName(QStringLiteral("sharingServicePicker"));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // Each action's lambda and the hide handler hold a copy of this pointer, so the flag outlives
    // this function.
    auto chosen = std::make_shared<bool>(false);
    // Captures by reference but is called only before this function returns.
    const auto offer = [&](const QString& service) {
        connect(picker->addAction(service), &QAction::triggered, this, [this, service, image, chosen] {
            *chosen = true;
            didChooseSharingService(service, image);
        });
    };
    // For a null image the picker has no entries, and closing it still reports a dismissal.
    if (!image.isNull()) {
        // A check box rather than an action: choosing it keeps the picker open.
        auto* privacy = new QCheckBox(QStringLiteral("Without location"), picker);
        privacy->setObjectName(QStringLiteral("checkShareWithoutLocation"));
        privacy->setChecked(shareWithoutLocation_);
        connect(privacy, &QCheckBox::toggled, this, [this](bool on) { shareWithoutLocation_ = on; });
        auto* holder = new QWidgetAction(picker);
        holder->setDefaultWidget(privacy);
        picker->addAction(holder);
        picker->addSeparator();
        offer(QStringLiteral("Copy to Clipboard"));
        offer(QStringLiteral("Open in Image Viewer"));
        if (canMail()) offer(kEmail);
    }
    // A menu hides before it reports the chosen action, so whether the picker
    // was dismissed is known only once the hiding's events are through.
    connect(picker, &QMenu::aboutToHide, this, [this, chosen] {
        QMetaObject::invokeMethod(this, [this, chosen] {
            // A dismissal passes an empty name and a null image, which only release the share
            // button.
            if (!*chosen) didChooseSharingService(QString(), Image());
        }, Qt::QueuedConnection);
    });
    // The menu's bottom edge meets the button's top-left corner: its top is the button's global y
    // minus the menu's height.
    picker->popup(btnShareService_->mapToGlobal(QPoint(0, 0)) - QPoint(0, picker->sizeHint().height()));
}

void MainScreenViewController::didChooseSharingService(const QString& service, const Image& image) {
    qInfo().noquote() << "Picked this service:" << (service.isEmpty() ? QStringLiteral("(null)") : service);
    btnShareService_->setDown(false);
    if (service == QLatin1String("Copy to Clipboard")) {
        // QImage::copy gives the clipboard its own pixel data, detached from the image.
        QApplication::clipboard()->setImage(image.toQImage().copy());
        return;
    }
    // Any other name, including a dismissal's empty one, stops here.
    if (service != QLatin1String("Open in Image Viewer") && service != kEmail) return;
    // Dereferenced unchecked; this relies on the photo selected when sharing began.
    const PhotoFile& file = *state_.selectedImageFile;
    const Result<QString> copy = writeSharedCopy(image, {file.fileName, file.metaInfoDict, shareWithoutLocation_});
    if (!copy) {
        showAlertWithTitle(kCantShare, QStringLiteral("\n ") + copy.reason());
        return;
    }
    if (service == kEmail) {
        mailSharedCopy(*copy);
        return;
    }
    startDesktopHelper(QStringLiteral("xdg-open"), {*copy}, this, [this, service] { alertNobodyTookTheCopy(service); });
}

// Through the desktop portal where one answers, else through xdg-email.
void MainScreenViewController::mailSharedCopy(const QString& copy) {
    auto* portal = new EmailPortal(QDBusConnection::sessionBus(), this);
    connect(portal, &EmailPortal::handled, portal, [portal] {
        logMailRoute(QStringLiteral("the desktop portal"));
        portal->deleteLater();
    });
    connect(portal, &EmailPortal::failed, this, [this, portal] {
        logMailRoute(QStringLiteral("the desktop portal"));
        portal->deleteLater();
        alertNobodyTookTheCopy(kEmail);
    });
    // The copy's path is captured by value because this runs after mailSharedCopy has returned.
    connect(portal, &EmailPortal::unavailable, this, [this, portal, copy](const QString& why) {
        logMailRoute(QStringLiteral("xdg-email (no desktop portal: %1)").arg(why));
        portal->deleteLater();
        startDesktopHelper(QStringLiteral("xdg-email"), {QStringLiteral("--attach"), copy}, this,
                           [this] { alertNobodyTookTheCopy(kEmail); });
    });
    // The portal places its window over ours where it can name it.
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    // On X11 the parent is "x11:" with the window id in hexadecimal, e.g. id 0x4a00003 gives
    // "x11:4a00003"; on other platforms it is empty.
    portal->compose(copy, state_.selectedImageFile->fileName, x11 ? QStringLiteral("x11:%1").arg(window()->winId(), 0, 16) : QString());
}

void MainScreenViewController::alertNobodyTookTheCopy(const QString& service) {
    // Shared by the xdg-open failure and by both failed e-mail routes.
    showAlertWithTitle(kCantShare, QStringLiteral("\n No program of this desktop took the copy (%1).").arg(service));
}
