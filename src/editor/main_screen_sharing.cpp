#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QWidgetAction>
#include <QtDebug>

#include "editor/main_screen_view_controller.h"
#include "editor/shared_copy.h"

namespace {

const QString kCantShare = QStringLiteral("Can't share image file");

}  // namespace

void MainScreenViewController::btnSocialShareImageTapped() {
    if (isRunningAlgorithm_ || !state_.selectedImageFile) return;
    if (const std::optional<QString> problem = sourceFileProblem()) {
        showAlertWithTitle(kCantShare, *problem);
        return;
    }
    if (!lastExportedImage_.isNull()) {
        showSharingServicePickerWithImage(lastExportedImage_);
        return;
    }
    isExportingPhoto_ = true;
    isSocialShareTapped_ = true;
    enhanceImageWithSliderValue(qint64(sigma_), true);
}

// The services this desktop offers for one picture.
void MainScreenViewController::showSharingServicePickerWithImage(const Image& image) {
    qInfo().noquote() << "show SocialServiceProvider !!";
    btnShareService_->setDown(true);
    auto* picker = new QMenu(this);
    picker->setObjectName(QStringLiteral("sharingServicePicker"));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    const auto offer = [&](const QString& service) {
        connect(picker->addAction(service), &QAction::triggered, this,
                [this, service, image] { didChooseSharingService(service, image); });
    };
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
        if (!QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty()) offer(QStringLiteral("E-mail"));
    }
    connect(picker, &QMenu::aboutToHide, this, [this, picker] {
        // A dismissed picker reports no service; a chosen one has reported already.
        if (!picker->property("chosen").toBool()) didChooseSharingService(QString(), Image());
    });
    for (QAction* action : picker->actions())
        if (!qobject_cast<QWidgetAction*>(action))
            connect(action, &QAction::triggered, picker, [picker] { picker->setProperty("chosen", true); });
    picker->popup(btnShareService_->mapToGlobal(QPoint(0, 0)) - QPoint(0, picker->sizeHint().height()));
}

void MainScreenViewController::didChooseSharingService(const QString& service, const Image& image) {
    qInfo().noquote() << "Picked this service:" << (service.isEmpty() ? QStringLiteral("(null)") : service);
    btnShareService_->setDown(false);
    if (service == QLatin1String("Copy to Clipboard")) {
        QApplication::clipboard()->setImage(image.toQImage().copy());
        return;
    }
    if (service != QLatin1String("Open in Image Viewer") && service != QLatin1String("E-mail")) return;
    const PhotoFile& file = *state_.selectedImageFile;
    const Result<QString> copy = writeSharedCopy(image, {file.fileName, file.metaInfoDict, shareWithoutLocation_});
    if (!copy) {
        showAlertWithTitle(kCantShare, QStringLiteral("\n ") + copy.reason());
        return;
    }
    const bool handed = service == QLatin1String("E-mail")
                            ? QProcess::startDetached(QStringLiteral("xdg-email"), {QStringLiteral("--attach"), *copy})
                            : QDesktopServices::openUrl(QUrl::fromLocalFile(*copy));
    if (!handed)
        showAlertWithTitle(kCantShare, QStringLiteral("\n No program of this desktop took the copy (%1).").arg(service));
}
