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
    Q_PLUGIN_METADATA(IID ContentEditingController_iid FILE "tonavex_extension.json")
    Q_INTERFACES(ContentEditingController)
public:
    TonavexExtension();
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

private:
    MainScreenViewController* editor();

    EditingState state_;
    UserDefaults defaults_;
    QPointer<MainScreenViewController> editor_;
    ContentEditingInput input_;
};
