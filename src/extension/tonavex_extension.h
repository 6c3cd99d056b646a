#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "editor/editing_state.h"
#include "extension/content_editing.h"
#include "model/user_defaults.h"

class MainScreenViewController;

// The editor as an extension: one edit of the one photo a host supplies. It
// keeps its own per-user defaults, apart from the application's.
class TonavexExtension : public QObject, public ContentEditingController {
    Q_OBJECT
    Q_INTERFACES(ContentEditingController)
public:
    explicit TonavexExtension(QObject* parent);
    ~TonavexExtension() override;

    QWidget* editorView() override;
    bool canHandleAdjustmentData(const AdjustmentData& adjustmentData) const override;
    void startContentEditingWithInput(const ContentEditingInput& input, const QImage& placeholderImage) override;
    void finishContentEditingWithCompletionHandler(
        const std::function<void(const ContentEditingOutput&)>& completionHandler) override;
    void cancelContentEditing() override;
    bool shouldShowCancelConfirmation() const override;
    bool selectPresetNamed(const QString& name) override;

signals:
    // A preview is in place (after the first opening, and after every change).
    void previewReady();
    // The edit cannot go on, for `reason`; nothing will be rendered.
    void failed(const QString& reason);

private:
    MainScreenViewController* editor();
    void applyWantedPreset();
    bool choosePreset(const QString& name, bool select);

    EditingState state_;
    UserDefaults defaults_;
    QPointer<MainScreenViewController> editor_;
    ContentEditingInput input_;
    QString wantedPreset_;  // asked for while the editor could not take it
};

// The plug-in's entry: one TonavexExtension per edit.
class TonavexExtensionPlugin : public QObject, public ContentEditingExtension {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ContentEditingExtension_iid FILE "tonavex_extension.json")
    Q_INTERFACES(ContentEditingExtension)
public:
    QObject* createContentEditingController(QObject* parent) override { return new TonavexExtension(parent); }
};
