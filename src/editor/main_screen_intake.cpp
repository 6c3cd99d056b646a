/*
 * Brings a photo in from the file dialog or a drop, checks it and opens it. Each path goes through
 * photoDraggedWithPath: it opens at once when edits are saved or nothing is open, and otherwise
 * waits while the user is asked to save. The check keeps the decoded image, keyed by path,
 * modification time and size, so opening reuses it instead of loading twice. Opening then resets
 * zoom, exact-stage state, history and presets and lays out the preview. Refusals show a non-modal
 * alert, or go to the host as a signal.
 */
#include <QDialog>
#include <QDragEnterEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>
#include <QToolButton>

#include "editor/image_info.h"
#include "editor/main_screen_view_controller.h"
#include "editor/open_panel_filter.h"
#include "editor/preview_geometry.h"
#include "editor/trash.h"
#include "imaging/image_file_service.h"
#include "imaging/temporary_directory.h"
#include "imaging/utils.h"
#include "widgets/file_drop.h"
#include "widgets/preview_canvas.h"

void MainScreenViewController::btnAddPhotoTapped() {
    auto* panel = new QFileDialog(this, QString(), QString(), openPanelFilter());
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString& path) {
        // An empty selection is ignored, and a path in the user's trash gets an alert instead of
        // being opened.
        if (path.isEmpty()) return;
        if (isInUsersTrash(path)) {
            showAlertWithTitle(QStringLiteral("Can't Process"), QString());
            return;
        }
        photoDraggedWithPath(path);
    });
    panel->open();
}

void MainScreenViewController::dragEnterEvent(QDragEnterEvent* event) {
    // Drags are refused when hosted, during a run, or when they carry no image path, so no drop
    // cursor shows.
    if (isExtension() || isRunningAlgorithm_ || droppedImagePaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void MainScreenViewController::dropEvent(QDropEvent* event) {
    const QStringList paths = droppedImagePaths(event->mimeData());
    if (paths.isEmpty() || isRunningAlgorithm_) return;
    event->acceptProposedAction();
    for (const QString& path : paths) photoDraggedWithPath(path);
}

void MainScreenViewController::photoDraggedWithPath(const QString& path) {
    // With unsaved edits on an open photo, the new path is held until the save prompt is answered.
    if (session_.editsAreSaved() || !state_.selectedImageFile) {
        updateSelectedImageToBeFilteredWithPath(path);
        return;
    }
    imgPathToImportAfterExportWorkingImg_ = path;
    isExportingWithAddingNewImage_ = true;
    askToSaveChanges(false);
}

bool MainScreenViewController::checkForCorruptFileAtPath(const QString& path) const {
    const QList<QSize> sizes = ImageFileService::bitmapRepresentations(path);
    // No bitmap representation, or a first one with zero or negative width or height, counts as
    // corrupt without decoding.
    if (sizes.isEmpty() || sizes.front().width() <= 0 || sizes.front().height() <= 0) return true;
    const QFileInfo info(path);
    // The image is decoded again only when the path, modification time or size differs from the
    // last check, so checking an unchanged file twice decodes it once.
    if (!checked_.isOf(path, info.lastModified(), info.size())) checked_ = {path, info.lastModified(), info.size(), ImageFileService::load(path)};
    return checked_.image.isNull();
}

Image MainScreenViewController::takeCheckedOrLoad(const QString& path) {
    const QFileInfo info(path);
    // The cache is emptied on every take, hit or miss, so a decoded photo is held only until it is
    // opened.
    CheckedPicture checked = std::exchange(checked_, CheckedPicture());
    return checked.isOf(path, info.lastModified(), info.size()) ? checked.image : ImageFileService::load(path);
}

std::optional<QString> MainScreenViewController::openingProblem(const QString& path) const {
    if (checkForCorruptFileAtPath(path)) {
        // Read once more, only now that it failed, for the reason to show.
        const Result<Image> again = ImageFileService::read(path);
        // A failed second read appends the file name and the reader's reason; a successful one
        // appends nothing.
        const QString why = again ? QString() : QStringLiteral(" (\"%1\" %2)").arg(QFileInfo(path).fileName(), again.reason());
        return QStringLiteral("Selected file is either damaged or not supported by application.") + why;
    }
    // A decodable file is still refused when its lowercased suffix is not in the readable list.
    if (!ImageFileService::readableExtensions().contains(QFileInfo(path).suffix().toLower()))
        return QStringLiteral("File format not suppored");
    return std::nullopt;
}

void MainScreenViewController::updateSelectedImageToBeFilteredWithPath(const QString& path) {
    if (const std::optional<QString> problem = openingProblem(path)) {
        refuseToOpen(*problem);
        return;
    }
    if (isExtension()) qInfo().noquote() << "showNewImageProgressBar:";
    showNewImageProgressBar();
    // The progress bar shows first, and the load starts 300 ms later from the event loop.
    QTimer::singleShot(300, this, [this, path] { processNewAddedImageFromPath(path); });
}

// The extension's host may drive the edit without a user, so a modal alert
// could wait for ever: the host is told instead and decides what is shown.
void MainScreenViewController::refuseToOpen(const QString& reason) {
    if (isExtension())
        emit cannotOpen(reason);
    else
        showAlertWithTitle(QStringLiteral("Can't open image file"), QLatin1Char(' ') + reason);
}

void MainScreenViewController::processNewAddedImageFromPath(const QString& path) {
    // No photo counts as selected until the new file is set below.
    state_.selectedImageFile.reset();
    if (lblNewImgProgressbar_) lblNewImgProgressbar_->setText(QStringLiteral("Loading Image"));
    if (state_.selectedImageFileToProccessing) QFile::remove(state_.selectedImageFileToProccessing->filePath);
    const PhotoFile file = PhotoFile::initWithFileUrl(path);
    state_.arraySelectedImagesToProcess = {file};
    state_.selectedImageFile = file;
    setupAdjustParamView();
    viewport_.style = PreviewGeometry::Dual;

    Image original = takeCheckedOrLoad(path);
    if (lblNewImgProgressbar_) lblNewImgProgressbar_->setText(QStringLiteral("Loading Presets"));
    // The exact-stage result, part region and filtered images belong to the previous photo and are
    // reset before the session opens the new one.
    exact_.forgetPhoto();
    exactStage_ = ExactStage::None;
    partRegion_ = QRect();
    session_.open(std::move(original));
    showHistoryButtons();
    imgToBeFilter_ = session_.original();
    imgFilteredOriginal_ = imgFilteredBeforeClickedPrvw_ = Image();
    viewport_.zoom = 1.0f;
    showsRealPixels_ = false;
    showZoom();
    updateUIForPresetMode();
    refreshPresetList();
    setupViewForCustomEnhance(true);
    // Also while a run of the previous photo ends: its result is dropped, and
    // this photo's first render waits for it to end.
    layOutPreviewInStyle(PreviewGeometry::Split);
    addActionToBeMonitored();
}

void MainScreenViewController::dropRunOfReplacedPhoto() {
    if (isExportingPhoto_) qWarning().noquote() << "The export was dropped: another photo was opened while it ran";
    isExportingPhoto_ = false;
    enableActionsInDeafultMode();
}

void MainScreenViewController::setImageInfoAtBottm() {
    if (state_.selectedImageFile) lblFileInfo_->setText(imageInfoLine(*state_.selectedImageFile));
}

QString MainScreenViewController::imageInfoText() const { return lblFileInfo_->text(); }

void MainScreenViewController::showAlertWithTitle(const QString& title, const QString& message) {
    // The title serves as both window title and main text; open() does not block, and the box
    // deletes itself when closed.
    auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Ok, this);
    box->setInformativeText(message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
