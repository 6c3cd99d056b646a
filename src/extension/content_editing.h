#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtPlugin>
#include <functional>

class QWidget;

// The contract between a host that edits one photo with an extension and the
// extension. The host supplies the photo and where it wants the result, then
// starts, and finally finishes or cancels the edit.

struct ContentEditingInput {
    QString fullSizeImagePath;
    // Where the host wants the rendered result; the output made from this input names it.
    QString renderedContentPath;
};

// What describes an edit: who made it, in which format, and its data.
struct AdjustmentData {
    QString formatIdentifier;
    QString formatVersion;
    QByteArray data;
};

struct ContentEditingOutput {
    QString renderedContentPath;
    AdjustmentData adjustmentData;
    // Empty on success; otherwise why nothing was rendered.
    QString error;
};

class ContentEditingController {
public:
    virtual ~ContentEditingController() = default;

    // The extension's view, which the host places in a window of its own.
    virtual QWidget* editorView() = 0;
    virtual bool canHandleAdjustmentData(const AdjustmentData& adjustmentData) const = 0;
    virtual void startContentEditingWithInput(const ContentEditingInput& input, const QImage& placeholderImage) = 0;
    // Renders, writes and calls `completionHandler` before returning.
    virtual void finishContentEditingWithCompletionHandler(
        const std::function<void(const ContentEditingOutput&)>& completionHandler) = 0;
    virtual void cancelContentEditing() = 0;
    virtual bool shouldShowCancelConfirmation() const = 0;

    // For hosts that drive an edit without a user: chooses a preset by name
    // (exactly, else ignoring case); false when there is none of that name.
    virtual bool selectPresetNamed(const QString& name) = 0;
};

// What a plug-in offers: a new controller for every edit, a QObject that
// implements ContentEditingController and signals
//   previewReady()          whenever a preview is in place;
//   failed(QString reason)  when the edit cannot go on (the photo cannot be
//                           opened, say): the extension shows no message of its
//                           own, the host tells the user (or its caller) why
//                           and cancels the edit.
class ContentEditingExtension {
public:
    virtual ~ContentEditingExtension() = default;
    virtual QObject* createContentEditingController(QObject* parent) = 0;
};

#define ContentEditingController_iid "app.tonavex.ContentEditingController/1.0"
Q_DECLARE_INTERFACE(ContentEditingController, ContentEditingController_iid)
#define ContentEditingExtension_iid "app.tonavex.ContentEditingExtension/1.0"
Q_DECLARE_INTERFACE(ContentEditingExtension, ContentEditingExtension_iid)
