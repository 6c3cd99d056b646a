#include "extension/tonavex_extension.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtDebug>

#include "imaging/export_writer.h"
#include "editor/main_screen_view_controller.h"
#include "extension/adjustment_record.h"
#include "imaging/image_file_service.h"

TonavexExtension::TonavexExtension(QObject* parent)
    : QObject(parent), defaults_(UserDefaults::standardPath(QStringLiteral("TonavexExtension"))) {}

// The host owns the view once it placed it in a window; otherwise it is ours.
TonavexExtension::~TonavexExtension() {
    if (editor_ && !editor_->parent()) delete editor_;
}

MainScreenViewController* TonavexExtension::editor() {
    if (!editor_) {
        editor_ = new MainScreenViewController(state_, defaults_, nullptr, MainScreenViewController::Variant::Extension);
        // First the preset asked for, so that the host, told next, finds it in place.
        connect(editor_, &MainScreenViewController::previewReady, this, &TonavexExtension::applyWantedPreset);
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
    const Result<Image> rendered = editor()->enhanceOriginalImageWithSliderValue(qint64(editor()->currentSigmaValue()));
    ContentEditingOutput output{input_.renderedContentPath, AdjustmentRecord::forPath(input_.fullSizeImagePath), {}};
    if (!rendered) {
        output.error = QStringLiteral("The photo could not be processed: %1.").arg(rendered.reason());
    } else if (const Result<Done> written =
                   writeUpright(output.renderedContentPath, ImageFileService::kUTTypeTIFF, rendered->pixels(),
                                state_.selectedImageFile ? state_.selectedImageFile->metaInfoDict : ImageProperties(), 0.9);
               !written) {
        output.error = QStringLiteral("The result could not be written to %1: %2.").arg(output.renderedContentPath, written.reason());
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
    if (!choosePreset(name, false)) return false;
    wantedPreset_ = name;
    applyWantedPreset();
    return true;
}

// The editor takes a preset only between runs and settles (a resize of its
// window starts one of its own): one asked for meanwhile is applied once the
// next preview is in place.
void TonavexExtension::applyWantedPreset() {
    if (!wantedPreset_.isEmpty() && choosePreset(wantedPreset_, true)) wantedPreset_.clear();
}

// Finds the preset (exactly, else ignoring case) and, with `select`, selects
// it; true when it is there and, with `select`, taken.
bool TonavexExtension::choosePreset(const QString& name, bool select) {
    MainScreenViewController* e = editor();
    const int mode = e->presetLibrary().flag_current_Preset_Mode();
    for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive})
        for (int m : {0, 1}) {
            e->btnPresetModeTapped(m);
            const PresetList& shown = e->presetLibrary().arrayCurrentModePresets();
            for (size_t row = 0; row < shown.size(); ++row) {
                if (QString::compare(shown[row]->strPresetTitle(), name, cs) != 0) continue;
                if (!select) {
                    e->btnPresetModeTapped(mode);
                    return true;
                }
                e->selectPresetRow(int(row));
                return e->presetLibrary().selectedPresetIndex() == int(row);
            }
        }
    e->btnPresetModeTapped(mode);
    return false;
}
