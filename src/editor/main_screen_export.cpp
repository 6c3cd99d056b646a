/*
 * Runs saving the edited photo. Qt's save panel gets an accessory for format, quality, depth and
 * profile. Saving over the opened photo needs a confirmation. The source file is checked, and then
 * either the kept 8-bit render is written at once or a full enhancement run is started.
 * saveEnhancedImageInDirectoryPath sizes the picture to the photo's stated dimensions, writes it,
 * and marks the session saved only when the writer reports success. isExportingWithAddingNewImage_
 * is cleared on each refusal, failure or cancel; after a written save it opens the waiting photo.
 * The file also asks whether to save changes, and handles window close, minimise and zoom.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QtDebug>
#include <sys/ioctl.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <unistd.h>
#include <utility>

#include "editor/export_formats.h"
#include "editor/main_screen_view_controller.h"
#include "imaging/colour/picture_profile.h"
#include "imaging/export_writer.h"
#include "imaging/file_checks.h"
#include "imaging/image_file_service.h"
#include "imaging/image_orientation.h"
#include "imaging/utils.h"
#include "imaging/written_formats.h"

namespace {

// The alert title for every save failure in this file.
const QString kCantSave = QStringLiteral("Can't save image file");

// The save panel's accessory: the format choice and, for JPEG, the quality;
// for PNG and TIFF, 16 bits per channel; for a photo with a colour profile of
// its own, whether the result keeps it.
struct Accessory {
    QComboBox* formats;
    QWidget* quality;
    QSlider* slider;
    QCheckBox* sixteenBits;
    QCheckBox* keepProfile;
    // Set once when the panel is built: true when the photo's profile could be read and is not
    // sRGB.
    bool photoHasOwnProfile;

    void showOptionsOf(const QString& key) const {
        quality->setVisible(showsQuality(key));
        sixteenBits->setVisible(offersSixteenBits(key));
        // The profile box appears only when the photo has a profile of its own and the chosen
        // format holds one.
        keepProfile->setVisible(photoHasOwnProfile && holdsProfile(key));
    }
    ExportProfile profile() const {
        // A hidden box counts as unchecked, so a tick made earlier is dropped after switching to a
        // format without a profile.
        return keepProfile->isVisible() && keepProfile->isChecked() ? ExportProfile::Source : ExportProfile::Srgb;
    }
};

Accessory addAccessory(QFileDialog* panel, const ExportFormats& formats, double quality, const ImageProperties& photo) {
    auto* box = new QWidget(panel);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* combo = new QComboBox(box);
    combo->setObjectName(QStringLiteral("btnPopupFileFormat"));
    combo->addItems(formats.titles);
    row->addWidget(new QLabel(QStringLiteral("Format:"), box));
    row->addWidget(combo);
    auto* group = new QWidget(box);
    group->setObjectName(QStringLiteral("viewExportQuality"));
    auto* qualityRow = new QHBoxLayout(group);
    qualityRow->setContentsMargins(12, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal, group);
    slider->setObjectName(QStringLiteral("sliderExportQuality"));
    slider->setRange(0, 100);
    // Quality 0 to 1 maps to 0 to 100, truncated: 0.857 gives 85.
    slider->setValue(int(quality * 100));
    qualityRow->addWidget(new QLabel(QStringLiteral("Quality:"), group));
    qualityRow->addWidget(slider);
    row->addWidget(group, 1);
    auto* sixteenBits = new QCheckBox(QStringLiteral("16 bits per channel"), box);
    sixteenBits->setObjectName(QStringLiteral("checkSixteenBits"));
    sixteenBits->setToolTip(QStringLiteral("Keeps the adjustments' finest gradations, for further editing"));
    row->addWidget(sixteenBits, 1);
    const Result<ColourProfile> profile = PictureProfile::of(photo);
    auto* keepProfile = new QCheckBox(QStringLiteral("Keep the photo's colour profile"), box);
    keepProfile->setObjectName(QStringLiteral("checkKeepProfile"));
    keepProfile->setToolTip(QStringLiteral("Converts the result back into the photo's own colours; otherwise it is sRGB"));
    row->addWidget(keepProfile, 1);
    // The accessory is added as a new full-width row below the panel's grid, and only when the
    // panel's layout is a grid.
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) grid->addWidget(box, grid->rowCount(), 0, 1, -1);
    // A profile that cannot be read counts as no profile of the photo's own.
    return {combo, group, slider, sixteenBits, keepProfile, profile && !profile->matchesSrgb()};
}

}  // namespace

void MainScreenViewController::btnExportImageTapped() {
    if (!state_.selectedImageFile || inputBlocked()) return;
    const PhotoFile& file = *state_.selectedImageFile;
    // The first key, the opened file's format when it is recognised, sets the default suffix, the
    // name filter and the options shown.
    const ExportFormats formats = exportFormatsFor(file.fileExtension);
    auto* panel = new QFileDialog(this, QStringLiteral("Save Image"));
    panel->setOption(QFileDialog::DontUseNativeDialog);  // the accessory needs Qt's own panel
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setDefaultSuffix(formats.keys.front());
    panel->selectFile(QFileInfo(file.fileName).completeBaseName());
    panel->setNameFilter(QStringLiteral("*.%1").arg(formats.keys.front()));
    const Accessory accessory = addAccessory(panel, formats, exportQuality_, file.metaInfoDict);
    accessory.showOptionsOf(formats.keys.front());
    // The combo's indexes match formats.keys because its items were added from titles in the same
    // order. An index of -1 gives an empty key.
    connect(accessory.formats, &QComboBox::currentIndexChanged, panel, [panel, accessory, formats](int index) {
        const QString key = formats.keys.value(index);  // selectFormat
        accessory.showOptionsOf(key);
        panel->setDefaultSuffix(key);
        panel->setNameFilter(QStringLiteral("*.%1").arg(key));
    });
    connect(panel, &QFileDialog::fileSelected, this, [this, accessory](const QString& path) {
        // The slider's 0 to 100 goes back to 0 to 1.
        const double quality = accessory.slider->value() / 100.0;
        const int bits = accessory.sixteenBits->isChecked() ? 16 : 8;
        const ExportProfile profile = accessory.profile();
        // Writing over the opened photo replaces the original: only when the user says so.
        if (fileIdentity(path).sameAs(fileIdentity(state_.selectedImageFile->filePath))) {
            auto* confirm = new QMessageBox(QMessageBox::Warning, QStringLiteral("Replace the original?"),
                                            QStringLiteral("Replace the original?"), QMessageBox::Cancel, this);
            confirm->setInformativeText(QStringLiteral("\"%1\" is the photo being edited. Its original will be replaced by "
                                                       "the enhanced picture.")
                                            .arg(QFileInfo(path).fileName()));
            confirm->addButton(QStringLiteral("Replace"), QMessageBox::DestructiveRole);
            confirm->setAttribute(Qt::WA_DeleteOnClose);
            // Any button other than Replace gives up the waiting photo and writes nothing.
            connect(confirm, &QMessageBox::buttonClicked, this, [this, confirm, path, quality, bits, profile](QAbstractButton* button) {
                if (confirm->buttonRole(button) == QMessageBox::DestructiveRole)
                    exportToPath(path, quality, bits, profile);
                else
                    isExportingWithAddingNewImage_ = false;
            });
            confirm->open();
            return;
        }
        exportToPath(path, quality, bits, profile);
    });
    // A save started by the question and then cancelled gives up the waiting photo too.
    connect(panel, &QFileDialog::rejected, this, [this] { isExportingWithAddingNewImage_ = false; });
    panel->open();
}

// A folder (or anything else) now standing where the photo was is not the photo.
bool MainScreenViewController::checkForFileAvailabilityAtFilePath(const QString& path) const { return QFileInfo(path).isFile(); }

// On Linux a "locked" file is one with the immutable attribute, or one the user may not read.
bool MainScreenViewController::checkForLockedFile(const QString& path) const {
    // O_NONBLOCK keeps the open from waiting, for example on a FIFO. Any failure to open, whether
    // from missing permission or a vanished file, counts as locked.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        qInfo().noquote() << "File is locked";
        return true;
    }
    int flags = 0;
    // When the flags cannot be read, as on a file system without them, the file counts as not
    // immutable.
    const bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL);
    ::close(fd);
    if (immutable) qInfo().noquote() << "File is locked";
    return immutable;
}

std::optional<QString> MainScreenViewController::sourceFileProblem() const {
    const QString source = state_.selectedImageFile->filePath;
    // Absence is checked before locking. Each message starts with a line break as the alert's
    // body.
    if (!checkForFileAvailabilityAtFilePath(source)) return QStringLiteral("\n This photo is not available at source location");
    if (checkForLockedFile(source)) return QStringLiteral("\n Access denied to source file");
    return std::nullopt;
}

void MainScreenViewController::exportToPath(const QString& path, double quality, int bitsPerChannel, ExportProfile profile) {
    if (!state_.selectedImageFile || inputBlocked()) return;
    // The format comes from the name's suffix; an unknown suffix ends the save with the reason in
    // an alert.
    const Result<const WrittenFormat*> format = writtenFormatForName(path);
    if (!format) {
        isExportingWithAddingNewImage_ = false;
        showAlertWithTitle(kCantSave, QStringLiteral("\n ") + format.reason());
        return;
    }
    exportQuality_ = quality;
    exportProfile_ = profile;
    // A name typed with another format's suffix decides the format, and with it the depth.
    exportBitsPerChannel_ = bitsPerChannel == 16 && (*format)->holdsSixteenBits ? 16 : 8;
    // The typed suffix is kept so that saveEnhancedImageInDirectoryPath writes the same format.
    fileTypeToExportImage_ = QFileInfo(path).suffix();
    pathToExportImage_ = path;
    if (const std::optional<QString> problem = sourceFileProblem()) {
        isExportingWithAddingNewImage_ = false;
        showAlertWithTitle(kCantSave, *problem);
        return;
    }
    isExportingPhoto_ = true;
    // The kept render has 8 bits: 16 come only from a run of their own.
    if (!session_.exported().isNull() && exportBitsPerChannel_ == 8) {
        saveEnhancedImageInDirectoryPath(pathToExportImage_, session_.exported());
        isExportingPhoto_ = false;
        return;
    }
    // isExportingPhoto_ stays true while this run goes on.
    enhanceImageWithSliderValue(qint64(currentSigmaValue()), true);
}

bool MainScreenViewController::saveEnhancedImageInDirectoryPath(const QString& path, const Image& image) {
    const PhotoFile& file = *state_.selectedImageFile;
    // The target is the file's stated dimensions; when either is 0 or less, the picture keeps its
    // own size.
    const QSizeF target = file.width > 0 && file.height > 0 ? QSizeF(file.width, file.height) : image.size();
    Image result = image;
    // The picture is rescaled when either its logical size or its pixel size differs from the
    // target.
    if (result.size() != target || result.pixelSize() != target.toSize()) {
        Image source = result;
        result = Utils::sharedUtils().scaleImage(source, target);
    }
    // With no remembered suffix, the opened file's extension in lower case is used.
    const QString key = fileTypeToExportImage_.isEmpty() ? file.fileExtension.toLower() : fileTypeToExportImage_;
    if (!file.metaInfoDict.isEmpty())
        qInfo().noquote() << QString::asprintf("Image orentation : %d", file.metaInfoDict.value(ImageProperty::kOrientation).toInt());
    const WrittenFormat* format = writtenFormatNamed(key);
    // A deep raster waiting in deepExport_ is written instead of the picture's pixels.
    // std::exchange empties deepExport_, so that raster serves only this one write.
    const Raster raster = deepExport_.empty() ? result.pixels() : std::exchange(deepExport_, Raster());
    // Success is what the writer reports: an earlier file at the path proves nothing.
    const Result<Done> written = format ? writeLikeOpened(path, format->typeIdentifier, raster, file.metaInfoDict, exportQuality_, exportProfile_)
                                        : Result<Done>(Failure{QStringLiteral("%1 is not a format that can be written").arg(key)});
    // Only the writer's success marks the edits saved.
    if (written) session_.markSaved();
    if (!written) {
        // The edits were not saved: the opened photo stays and the waiting one is given up.
        isExportingWithAddingNewImage_ = false;
        showAlertWithTitle(kCantSave, QStringLiteral("\n %1 could not be written: %2.").arg(QFileInfo(path).fileName(), written.reason()));
        return false;
    }
    showProgressBarCompleted();
    // After a written save, the waiting photo opens when one is flagged; otherwise exportWritten
    // is signalled.
    if (isExportingWithAddingNewImage_)
        processNewlyAddedImageAfterOldExport();
    else
        emit exportWritten();
    return true;
}

void MainScreenViewController::processNewlyAddedImageAfterOldExport() {
    const QString path = imgPathToImportAfterExportWorkingImg_;
    isExportingWithAddingNewImage_ = false;
    // The path is read and the flag cleared before the delay, so changes made during the 100 ms do
    // not affect which photo opens.
    QTimer::singleShot(100, this, [this, path] { updateSelectedImageToBeFilteredWithPath(path); });
}

void MainScreenViewController::askToSaveChanges(bool closing) {
    auto* question = new QMessageBox(QMessageBox::Question, QStringLiteral("Tonavex"),
                                     QStringLiteral("Do you want to save the changes made to the image \"%1\" ? Your changes "
                                                    "will be lost if you don't save them.")
                                         .arg(state_.selectedImageFile->fileName),
                                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    question->setObjectName(QStringLiteral("windowSaveChanges"));
    question->setAttribute(Qt::WA_DeleteOnClose);
    connect(question, &QMessageBox::finished, this, [this, closing](int answer) {
        // Save goes through the save panel and leaves the flag set, so the waiting photo opens
        // only after the save is written.
        if (answer == QMessageBox::Save) {
            btnExportImageTapped();  // the waiting photo opens once the save was written
        } else if (answer == QMessageBox::Discard) {
            if (closing) {
                allowClose_ = true;
                // allowClose_ is set first, so windowShouldClose lets this close through at once.
                window()->close();
            } else {
                isExportingWithAddingNewImage_ = false;
                updateSelectedImageToBeFilteredWithPath(imgPathToImportAfterExportWorkingImg_);
            }
        } else {
            isExportingWithAddingNewImage_ = false;
        }
    });
    question->open();
}

bool MainScreenViewController::windowShouldClose() {
    // Closing is allowed once permitted, when the edits are saved, or when no images are selected
    // for processing.
    if (allowClose_ || session_.editsAreSaved() || state_.arraySelectedImagesToProcess.isEmpty()) return true;
    // During a run, closing is refused without asking.
    if (!isRunningAlgorithm_) askToSaveChanges(true);
    return false;
}

void MainScreenViewController::btnCloseWindowTapped() {
    if (windowShouldClose()) {
        // windowShouldClose has agreed; allowClose_ lets later checks pass without asking again.
        allowClose_ = true;
        window()->close();
    }
}

void MainScreenViewController::btnMinimizeWindowTapped() { window()->showMinimized(); }

void MainScreenViewController::btnZoomWindowTapped() {
    // Zooming is ignored while input is blocked, but minimising is not.
    if (inputBlocked()) return;
    window()->isMaximized() ? window()->showNormal() : window()->showMaximized();
}
