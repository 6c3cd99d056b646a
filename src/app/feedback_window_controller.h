#pragma once

#include <QDialog>
#include <functional>

#include "app/service_addresses.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPlainTextEdit;

// The feedback sheet over the editor's window: the form, its checks, and the
// report it sends to the feedback service.
class FeedbackWindowController : public QDialog {
    Q_OBJECT
public:
    static inline const QString kNoTypeChosen = QStringLiteral("*Please Select Feedback Type");

    FeedbackWindowController(QWidget* editorWindow, ServiceAddresses addresses, std::function<bool()> isInternetAvailable);

    void submitFeedback();
    void cancelFeedbackSheet();
    // Tidies the address and the message in place and shows what is missing.
    bool areThereEmptyFieldsForFeedback();
    QString prepareSoapMsg() const;
    void extractInfoAndSendFeedback();

    // The form, for tests.
    QLineEdit* emailField() const { return txtFBEmailID_; }
    QComboBox* typeButton() const { return btnFBType_; }
    QPlainTextEdit* messageView() const { return txtViewFBExp_; }
    QCheckBox* sendLogsBox() const { return btnFBSendLogs_; }
    QCheckBox* sendUsageBox() const { return btnFBSendScanLog_; }
    bool isErrorShown(const QString& labelName) const;
    // How long an upload may wait for the service.
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }

private:
    void buildForm();

    ServiceAddresses addresses_;
    std::function<bool()> isInternetAvailable_;
    int timeoutMs_;
    QLineEdit* txtFBEmailID_ = nullptr;
    QComboBox* btnFBType_ = nullptr;
    QPlainTextEdit* txtViewFBExp_ = nullptr;
    QCheckBox* btnFBSendLogs_ = nullptr;
    QCheckBox* btnFBSendScanLog_ = nullptr;
    QLabel* lblFBInvalidEmail_ = nullptr;
    QLabel* lblFBInvalidType_ = nullptr;
    QLabel* lblFBInvalidExp_ = nullptr;
    QLabel* lblFBWait_ = nullptr;
    QProgressBar* progressFB_ = nullptr;
};
