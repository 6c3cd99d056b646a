#include "extension/tonavex_extension.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtDebug>

#include "editor/main_screen_view_controller.h"
#include "extension/adjustment_record.h"
#include "imaging/image_file_service.h"
#include "imaging/utils.h"

TonavexExtension::TonavexExtension(QObject* parent)
    : QObject(parent), defaults_(UserDefaults::standardPath(QStringLiteral("TonavexExtension"))) {}

// The host owns the view once it placed it in a window; otherwise it is ours.
TonavexExtension::~TonavexExtension() {
    if (editor_ && !editor_->parent()) delete editor_;
}

MainScreenViewController* TonavexExtension::editor() {
    if (!editor_) {
        editor_ = new MainScreenViewController(state_, defaults_, nullptr, MainScreenViewController::Variant::Extension);
        connect(editor_, &MainScreenViewController::previewReady, this, &TonavexExtension::previewReady);
        connect(editor_, &MainScreenViewController::cannotOpen, this, &TonavexExtension::failed);
    }
    return editor_;
}

QWidget* TonavexExtension::editorView() { return editor(); }

// An earlier edit is never resumed: every edit starts from the photo as the host has it.
bool TonavexExtension::canHandleAdjustmentData(const AdjustmentData&) const { return false; }

void TonavexExtension::startContentEditingWithInput(const ContentEditingInput& input, const QImage&) {
    if (!input_.fullSizeImagePath.isEmpty()) return;  // one controller serves one edit
    input_ = input;
    editor()->startContentEditingWithInput(input.fullSizeImagePath);
}

void TonavexExtension::finishContentEditingWithCompletionHandler(
    const std::function<void(const ContentEditingOutput&)>& completionHandler) {
    qInfo().noquote() << "finishContentEditingWithCompletionHandler";
    if (!completionHandler) return;
    const Image rendered = editor()->enhanceOriginalImageWithSliderValue(qint64(editor()->currentSigmaValue()), true, true);
    ContentEditingOutput output{input_.renderedContentPath, AdjustmentRecord::forPath(input_.fullSizeImagePath), {}};
    if (rendered.isNull()) {
        output.error = QStringLiteral("The photo could not be processed.");
    } else if (!ImageFileService::writeRaster(output.renderedContentPath, ImageFileService::kUTTypeTIFF,
                                              Utils::sharedUtils().getCgiImageRef(rendered), {})) {
        output.error = QStringLiteral("The result could not be written to %1.").arg(output.renderedContentPath);
    }
    QStringList windows;
    for (const QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible()) windows << w->title();
    qInfo().noquote() << QStringLiteral("windows (%1)").arg(windows.join(QStringLiteral(", ")));
    completionHandler(output);
}

void TonavexExtension::cancelContentEditing() { editor()->cancelContentEditing(); }

bool TonavexExtension::shouldShowCancelConfirmation() const { return true; }

bool TonavexExtension::selectPresetNamed(const QString& name) {
    MainScreenViewController* e = editor();
    for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive})
        for (int mode : {0, 1}) {
            e->btnPresetModeTapped(mode);
            const PresetList& shown = e->presetLibrary().arrayCurrentModePresets();
            for (size_t row = 0; row < shown.size(); ++row)
                if (QString::compare(shown[row]->strPresetTitle(), name, cs) == 0) {
                    e->selectPresetRow(int(row));
                    return true;
                }
        }
    return false;
}
