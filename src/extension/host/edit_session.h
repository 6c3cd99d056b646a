#pragma once

#include <QWidget>

#include "extension/content_editing.h"
#include "extension/host/host_options.h"
#include "imaging/written_formats.h"

class QCloseEvent;

// One edit of one photo by the extension, in a window with Done and Cancel.
// It ends with finished(code): 0 the result was written, 1 the user
// cancelled (nothing written), 2 the edit failed (nothing written).
class EditSession : public QWidget {
    Q_OBJECT
public:
    EditSession(ContentEditingController* extension, QObject* extensionEvents, HostOptions options);

    // Starts the edit; false (with finished() already sent) when it cannot.
    bool start();
    void done();
    void cancel();

signals:
    void finished(int code);

private slots:
    void previewReady();
    void extensionFailed(const QString& reason);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool writesNoInput();
    bool chooseOutputFormat();
    bool outputMayBeWritten();
    void declinePreviousEdit();
    QString deliver(const ContentEditingOutput& output);
    void end(int code, const QString& message = {});

    ContentEditingController* extension_;
    HostOptions options_;
    QString renderedPath_;
    const WrittenFormat* format_ = nullptr;
    bool presetPending_;
    bool ended_ = false;
};
