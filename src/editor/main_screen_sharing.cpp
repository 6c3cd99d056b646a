#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QtDebug>

#include "editor/main_screen_view_controller.h"
#include "imaging/temporary_directory.h"
#include "imaging/utils.h"

namespace {

const QString kCantShare = QStringLiteral("Can't share image file");

// A shared picture lives in the private temporary directory, which goes when the program ends.
QString sharedFile(const Image& image, const QString& name) {
    const QString path = temporaryDirectory() + QStringLiteral("/%1-shared.png").arg(QFileInfo(name).completeBaseName());
    Utils::sharedUtils().saveImageInSelectedFormat(4, path, Utils::sharedUtils().getCgiImageRef(image));
    return path;
}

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
        offer(QStringLiteral("Copy to Clipboard"));
        offer(QStringLiteral("Open in Image Viewer"));
        if (!QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty()) offer(QStringLiteral("E-mail"));
    }
    connect(picker, &QMenu::aboutToHide, this, [this, picker] {
        // A dismissed picker reports no service; a chosen one has reported already.
        if (!picker->property("chosen").toBool()) didChooseSharingService(QString(), Image());
    });
    for (QAction* action : picker->actions())
        connect(action, &QAction::triggered, picker, [picker] { picker->setProperty("chosen", true); });
    picker->popup(btnShareService_->mapToGlobal(QPoint(0, 0)) - QPoint(0, picker->sizeHint().height()));
}

void MainScreenViewController::didChooseSharingService(const QString& service, const Image& image) {
    qInfo().noquote() << "Picked this service:" << (service.isEmpty() ? QStringLiteral("(null)") : service);
    btnShareService_->setDown(false);
    if (service == QLatin1String("Copy to Clipboard")) {
        QApplication::clipboard()->setImage(image.toQImage().copy());
    } else if (service == QLatin1String("Open in Image Viewer")) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(sharedFile(image, state_.selectedImageFile->fileName)));
    } else if (service == QLatin1String("E-mail")) {
        QProcess::startDetached(QStringLiteral("xdg-email"),
                                {QStringLiteral("--attach"), sharedFile(image, state_.selectedImageFile->fileName)});
    }
}
