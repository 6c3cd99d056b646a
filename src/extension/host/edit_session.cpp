#include "extension/host/edit_session.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

#include "imaging/export_writer.h"
#include "extension/adjustment_record.h"
#include "extension/host/edit_failure.h"
#include "imaging/file_names.h"
#include "imaging/image_file_service.h"
#include "imaging/in_place_format.h"
#include "imaging/output_plan.h"
#include "imaging/temporary_directory.h"
#include "imaging/whole_file.h"
#include "model/photo_file.h"

namespace {

// The extension renders TIFF: a TIFF output is written by it directly.
bool isTiff(const QString& path) {
    const WrittenFormat* format = writtenFormatNamed(QFileInfo(path).suffix());
    return format && format->typeIdentifier == ImageFileService::kUTTypeTIFF;
}

}  // namespace

EditSession::EditSession(ContentEditingController* extension, QObject* extensionEvents, HostOptions options)
    : extension_(extension), options_(std::move(options)), presetPending_(!options_.preset.isEmpty()) {
    // The extension renders TIFF; any other result is made from it afterwards.
    renderedPath_ = options_.mode != HostOptions::Mode::InPlace && isTiff(options_.output)
                        ? options_.output
                        : temporaryDirectory() + QLatin1Char('/') +
                              fittedFileName(QStringLiteral("Rendered_") + QFileInfo(options_.photo).completeBaseName(),
                                             QStringLiteral(".tif")).name;
    setAutoFillBackground(true);  // the button row in the editor's colours
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(36, 33, 31));
    setPalette(colours);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->addWidget(extension_->editorView(), 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 0);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    auto* doneButton = new QPushButton(QStringLiteral("Done"), this);
    doneButton->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(doneButton);
    column->addLayout(buttons);
    connect(cancelButton, &QPushButton::clicked, this, &EditSession::cancel);
    connect(doneButton, &QPushButton::clicked, this, &EditSession::done);
    connect(extensionEvents, SIGNAL(previewReady()), this, SLOT(previewReady()));
    connect(extensionEvents, SIGNAL(failed(QString)), this, SLOT(extensionFailed(QString)));
}

bool EditSession::start() {
    if (!writesNoInput() || !chooseOutputFormat() || !outputMayBeWritten()) return false;
    declinePreviousEdit();
    extension_->startContentEditingWithInput({options_.photo, renderedPath_}, QImage());
    // The host names its window, whatever the extension called it while setting up.
    setWindowTitle(QStringLiteral("Tonavex — %1").arg(QFileInfo(options_.photo).fileName()));
    return true;
}

// The photo is written over only in place, and the record never: compared as
// files, so that a link or another spelling of the photo's name is caught.
bool EditSession::writesNoInput() {
    QStringList outputs;
    if (options_.mode != HostOptions::Mode::InPlace) outputs << options_.output;
    if (!options_.adjustment.isEmpty()) outputs << options_.adjustment;
    if (const Result<OutputPlan> plan = planOutputs({options_.photo}, outputs, false); !plan) {
        end(2, plan.reason());
        return false;
    }
    return true;
}

// Decided before any work: in place, the photo's own format by its content,
// refused when the result would lose pages or its name says another format;
// otherwise the output name's format.
bool EditSession::chooseOutputFormat() {
    if (options_.mode == HostOptions::Mode::InPlace) {
        const Result<InPlaceFormat> inPlace = inPlaceFormatOf(options_.photo);
        if (!inPlace) {
            end(2, QStringLiteral("cannot edit %1 in place: %2").arg(options_.photo, inPlace.reason()));
            return false;
        }
        for (const QString& dropped : inPlace->dropped) qWarning().noquote() << "tonavex-edit:" << options_.photo + ":" << dropped;
        format_ = inPlace->format;
        return true;
    }
    const Result<const WrittenFormat*> format = writtenFormatForName(options_.output);
    if (!format) {
        end(2, QStringLiteral("%1: %2").arg(options_.output, format.reason()));
        return false;
    }
    format_ = *format;
    return true;
}

bool EditSession::outputMayBeWritten() {
    if (options_.mayReplaceOutput || !QFileInfo::exists(options_.output)) return true;
    if (options_.accept) {
        end(2, QStringLiteral("%1 exists; remove it or name another --output").arg(options_.output));
        return false;
    }
    const auto answer = QMessageBox::question(nullptr, QStringLiteral("Tonavex"),
                                              QStringLiteral("%1 exists. Replace it with the edited photo?").arg(options_.output));
    if (answer == QMessageBox::Yes) return true;
    end(1);
    return false;
}

// A record of an earlier edit beside the output is offered to the extension,
// which starts from the photo as it is whatever the record says.
void EditSession::declinePreviousEdit() {
    if (options_.adjustment.isEmpty()) return;
    QFile file(options_.adjustment);
    if (!file.open(QIODevice::ReadOnly)) return;
    const std::optional<AdjustmentData> previous = AdjustmentRecord::fromJson(file.read(1 << 20));
    if (previous && !extension_->canHandleAdjustmentData(*previous))
        qInfo().noquote() << "The earlier edit's record is not resumed; editing starts from the photo.";
}

void EditSession::previewReady() {
    if (ended_) return;
    if (presetPending_) {
        presetPending_ = false;
        if (!extension_->selectPresetNamed(options_.preset)) end(2, QStringLiteral("no preset named \"%1\"").arg(options_.preset));
        return;  // the preset's own run ends with the next preview
    }
    if (options_.accept) done();
}

void EditSession::extensionFailed(const QString& reason) {
    if (ended_) return;
    extension_->cancelContentEditing();
    end(2, QStringLiteral("cannot edit %1: %2").arg(options_.photo, reason));
}

void EditSession::done() {
    if (ended_) return;
    QString failure;
    extension_->finishContentEditingWithCompletionHandler(
        [this, &failure](const ContentEditingOutput& output) { failure = deliver(output); });
    end(failure.isEmpty() ? 0 : 2, failure);
}

QString EditSession::deliver(const ContentEditingOutput& output) {
    if (!output.error.isEmpty()) return output.error;
    if (output.renderedContentPath != options_.output) {
        const Result<Image> rendered = ImageFileService::read(output.renderedContentPath);
        QFile::remove(output.renderedContentPath);
        const PhotoFile source = PhotoFile::initWithFileUrl(options_.photo);
        // In place the photo stays stored as it was; elsewhere a host expects the result upright.
        const auto write = options_.mode == HostOptions::Mode::InPlace ? writeLikeOpened : writeUpright;
        if (!rendered) return QStringLiteral("cannot write %1: the editor's result %2").arg(options_.output, rendered.reason());
        const Result<Done> written = write(options_.output, format_->typeIdentifier, rendered->pixels(), source.metaInfoDict, 0.9,
                                     ExportProfile::Srgb);
        if (!written) return QStringLiteral("cannot write %1: %2").arg(options_.output, written.reason());
    }
    if (options_.adjustment.isEmpty()) return {};
    const Result<Done> recorded = writeWholeFile(options_.adjustment, AdjustmentRecord::toJson(output.adjustmentData));
    if (!recorded) return QStringLiteral("cannot write %1: %2").arg(options_.adjustment, recorded.reason());
    return {};
}

void EditSession::cancel() {
    if (ended_) return;
    if (extension_->shouldShowCancelConfirmation() && !options_.accept &&
        QMessageBox::question(this, QStringLiteral("Tonavex"), QStringLiteral("Discard your changes to this photo?"),
                              QMessageBox::Discard | QMessageBox::Cancel) != QMessageBox::Discard)
        return;
    extension_->cancelContentEditing();
    end(1);
}

void EditSession::closeEvent(QCloseEvent* event) {
    if (!ended_) {
        event->ignore();
        cancel();
    }
}

void EditSession::end(int code, const QString& message) {
    ended_ = true;
    if (!message.isEmpty()) reportEditFailure(message, !options_.accept, isVisible() ? this : nullptr);
    emit finished(code);
}
