/*
 * Builds the feedback dialog, checks its fields and turns them into a SOAP envelope handed to
 * FeedbackUpload. submitFeedback drives the whole path: it asks the injected predicate for
 * connectivity, then areThereEmptyFieldsForFeedback tidies the address and message in place and
 * shows or hides the three error labels, then extractInfoAndSendFeedback builds the envelope
 * through prepareSoapMsg and sends it. The dialog then closes at once; the upload's outcome
 * arrives later as a notification, not here. The helpers in the anonymous namespace gather the
 * machine details and the optional usage report that go into the document.
 */
#include "app/feedback_window_controller.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QSysInfo>
#include <QVBoxLayout>
#include <QVersionNumber>
#include <QXmlStreamReader>
#include <QtDebug>
#include <unistd.h>

#include "app/feedback_document.h"
#include "app/feedback_upload.h"
#include "model/log_file.h"

namespace {

// The first entry is the placeholder, so the combo box starts on it (index 0); it is the one
// choice the check refuses.
const QStringList kFeedbackTypes = {FeedbackWindowController::kNoTypeChosen, QStringLiteral("General Feedback"),
                                    QStringLiteral("I feel good whenever I use it"),
                                    QStringLiteral("I want to report a problem"),
                                    QStringLiteral("Unable to understand the problem")};

QString osVersion() {
    // When productVersion has no leading number, the kernel version is used instead.
    QVersionNumber version = QVersionNumber::fromString(QSysInfo::productVersion());
    if (version.isNull()) version = QVersionNumber::fromString(QSysInfo::kernelVersion());
    // Only major and minor are kept: "6.5.0-14-generic" gives "6.5"; a version with no numbers
    // gives "0.0".
    return QStringLiteral("%1.%2").arg(version.majorVersion()).arg(version.minorVersion());
}

QString processorName() {
    QFile info(QStringLiteral("/proc/cpuinfo"));
    // The text after the first colon of the first "model name" line, trimmed: "model name : Foo
    // CPU" gives "Foo CPU".
    if (info.open(QIODevice::ReadOnly))
        for (const QByteArray& line : info.readAll().split('\n'))
            if (line.startsWith("model name")) return QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
    // Used when the file cannot be read or has no such line, for example "x86_64".
    return QSysInfo::currentCpuArchitecture();
}

QString installedMemory() {
    // Computed in doubles so the product cannot overflow an integer: 4,194,304 pages of 4096 bytes
    // give "16.0 GB".
    const double bytes = double(::sysconf(_SC_PHYS_PAGES)) * double(::sysconf(_SC_PAGESIZE));
    return QStringLiteral("%1 GB").arg(bytes / (1024.0 * 1024.0 * 1024.0), 0, 'f', 1);
}

// The usage report the user may attach: an XML property list in the documents folder.
QString usageReport() {
    QFile report(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/ScanReport.plist"));
    if (!report.open(QIODevice::ReadOnly)) return {};
    const QByteArray text = report.readAll();
    // The file is parsed to its end only to check that it is well-formed XML; the text sent is the
    // raw bytes.
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) xml.readNext();
    // A missing or malformed report gives an empty string, which prepareSoapMsg replaces with its
    // marker.
    return xml.hasError() ? QString() : QString::fromUtf8(text);
}

// Each error label starts hidden; its visibility is the error state, and its object name is what
// isErrorShown looks up.
QLabel* errorLabel(QWidget* parent, const QString& text, const char* name) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(QStringLiteral("color: rgb(225, 42, 69)"));
    label->hide();
    return label;
}

}  // namespace

FeedbackWindowController::FeedbackWindowController(QWidget* editorWindow, ServiceAddresses addresses,
                                                   std::function<bool()> isInternetAvailable)
    : QDialog(editorWindow),
      addresses_(std::move(addresses)),
      isInternetAvailable_(std::move(isInternetAvailable)),
      timeoutMs_(FeedbackUpload::kTimeoutMs) {
    setObjectName(QStringLiteral("FeedbackWindowController"));
    // Window-modal, so only the editor's window is blocked while the sheet is open.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Submit Feedback"));
    buildForm();
}

void FeedbackWindowController::buildForm() {
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Submit your feedback for Tonavex"), this);
    QFont big = heading->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    heading->setFont(big);
    column->addWidget(heading);
    column->addWidget(new QLabel(QStringLiteral("Your experience is highly appreciated."), this));
    column->addWidget(new QLabel(QStringLiteral("Feedback"), this));

    auto* form = new QFormLayout;
    txtFBEmailID_ = new QLineEdit(this);
    lblFBInvalidEmail_ = errorLabel(this, QStringLiteral("*Invalid Email Address"), "lblFBInvalidEmail");
    form->addRow(QStringLiteral("Email Address"), txtFBEmailID_);
    form->addRow(QString(), lblFBInvalidEmail_);
    btnFBType_ = new QComboBox(this);
    btnFBType_->addItems(kFeedbackTypes);
    // The type error's text is the placeholder itself.
    lblFBInvalidType_ = errorLabel(this, kNoTypeChosen, "lblFBInvalidType");
    form->addRow(QStringLiteral("Please Select Feedback Type"), btnFBType_);
    form->addRow(QString(), lblFBInvalidType_);
    column->addLayout(form);

    column->addWidget(new QLabel(QStringLiteral("Share your experience"), this));
    txtViewFBExp_ = new QPlainTextEdit(this);
    txtViewFBExp_->setMinimumSize(420, 160);
    column->addWidget(txtViewFBExp_);
    lblFBInvalidExp_ = errorLabel(this, QStringLiteral("*Please share your experience"), "lblFBInvalidExp");
    column->addWidget(lblFBInvalidExp_);
    btnFBSendLogs_ = new QCheckBox(QStringLiteral("Include Tonavex log in the feedback"), this);
    // The log is attached by default; the usage report only when the user ticks its box.
    btnFBSendLogs_->setChecked(true);
    btnFBSendScanLog_ = new QCheckBox(QStringLiteral("Send usage information for product improvment"), this);
    column->addWidget(btnFBSendLogs_);
    column->addWidget(btnFBSendScanLog_);

    auto* buttons = new QHBoxLayout;
    lblFBWait_ = new QLabel(QStringLiteral("Your feedback is being sent, please wait."), this);
    lblFBWait_->hide();
    progressFB_ = new QProgressBar(this);
    // A range of 0 to 0 makes the bar a busy indicator with no percentage.
    progressFB_->setRange(0, 0);
    progressFB_->hide();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* submit = new QPushButton(QStringLiteral("Submit"), this);
    submit->setDefault(true);
    buttons->addWidget(lblFBWait_);
    buttons->addWidget(progressFB_);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(submit);
    column->addLayout(buttons);
    // Cancel reacts to the press, Submit to the full click.
    connect(cancel, &QPushButton::pressed, this, &FeedbackWindowController::cancelFeedbackSheet);
    connect(submit, &QPushButton::clicked, this, &FeedbackWindowController::submitFeedback);
}

bool FeedbackWindowController::isErrorShown(const QString& labelName) const {
    // False for a name no label carries; isHidden rather than isVisible, so the answer does not
    // depend on whether the dialog itself is on screen.
    const auto* label = findChild<QLabel*>(labelName);
    return label && !label->isHidden();
}

void FeedbackWindowController::submitFeedback() {
    // Checked before the fields, so while offline no error label changes.
    if (!isInternetAvailable_()) {
        QMessageBox alert(QMessageBox::Warning, QStringLiteral("Tonavex"), QStringLiteral("Internet Not Connected"),
                          QMessageBox::Ok, this);
        alert.setObjectName(QStringLiteral("alertNoInternet"));
        alert.exec();
        return;
    }
    // When a field is refused the dialog stays open with its labels shown.
    if (areThereEmptyFieldsForFeedback()) return;
    lblFBWait_->show();
    progressFB_->show();
    extractInfoAndSendFeedback();
    // The dialog closes right after handing the report over, and the wait indicators are hidden
    // again there.
    cancelFeedbackSheet();
}

bool FeedbackWindowController::areThereEmptyFieldsForFeedback() {
    // The address is normalised in the field itself, so the document carries exactly the text that
    // was validated.
    txtFBEmailID_->setText(txtFBEmailID_->text().toLower().trimmed());
    txtViewFBExp_->setPlainText(txtViewFBExp_->toPlainText().trimmed());
    lblFBInvalidEmail_->setHidden(FeedbackDocument::validateEmail(txtFBEmailID_->text()));
    qInfo().noquote() << QStringLiteral("Title :%1").arg(btnFBType_->currentText());
    // The type error shows only while the placeholder is chosen.
    lblFBInvalidType_->setHidden(btnFBType_->currentText() != kNoTypeChosen);
    lblFBInvalidExp_->setHidden(!txtViewFBExp_->toPlainText().isEmpty());
    // All three labels are updated before this test, so every missing field is flagged at once.
    return !lblFBInvalidEmail_->isHidden() || !lblFBInvalidType_->isHidden() || !lblFBInvalidExp_->isHidden();
}

QString FeedbackWindowController::prepareSoapMsg() const {
    const QString appName = QCoreApplication::applicationName();
    // What leaves the machine names no user's home folder.
    const auto withoutHome = [](QString text) { return text.replace(QDir::homePath(), QStringLiteral("~")); };
    QString logs = QStringLiteral("LOGSNOTSELECTED");
    // An extract that readLogsContent returns empty is sent as empty; only an unticked box or a
    // missing file gives the marker.
    if (btnFBSendLogs_->isChecked() && QFile::exists(logFilePath()))
        logs = withoutHome(FeedbackDocument::readLogsContent(logFilePath()));
    QString usage = btnFBSendScanLog_->isChecked() ? withoutHome(usageReport()) : QString();
    // An unticked box and an unreadable or malformed report both end as this marker.
    if (usage.isEmpty()) usage = QStringLiteral("SCAN_LOGSNOTSELECTED");
    // Positional aggregate initialisation: the values must stay in the order Fields declares them.
    const FeedbackDocument::Fields fields{
        appName, txtFBEmailID_->text(), btnFBType_->currentText(), txtViewFBExp_->toPlainText(), logs, usage,
        osVersion(), processorName(), installedMemory(), addresses_.productPage(appName).toString(),
        QCoreApplication::applicationVersion(),
    };
    const QString name =
        FeedbackDocument::fileName(appName, QDateTime::currentDateTime(), int(QRandomGenerator::global()->bounded(1000)));
    return FeedbackDocument::soapEnvelope(addresses_.feedbackNamespace, FeedbackDocument::inputText(fields), name);
}

void FeedbackWindowController::extractInfoAndSendFeedback() {
    // The returned upload is not kept; it deletes itself when it finishes.
    FeedbackUpload::send(addresses_.feedbackService, addresses_.feedbackNamespace, prepareSoapMsg(), timeoutMs_);
}

void FeedbackWindowController::cancelFeedbackSheet() {
    lblFBWait_->hide();
    progressFB_->hide();
    hide();
    // Called after a submit too, so exec returns Rejected whether or not a report was sent.
    done(QDialog::Rejected);
}
