/*
 * Posts a feedback report to the service as a SOAP request and keeps a copy on disk when the post
 * fails. Both send and resendPending go through start, which creates a FeedbackUpload owned by the
 * application object, posts the body with a transfer timeout and connects the reply's signals;
 * finished then decides the outcome. A fresh report that fails is written to the pending folder
 * and a failure notification is posted. A resent pending file is removed only when the service
 * takes it, and no notification is posted for it either way. Every upload emits done, then
 * schedules its reply and itself for deletion.
 */
#include "app/feedback_upload.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QtDebug>

#include "model/log_file.h"
#include "imaging/whole_file.h"
#include "model/notification_center.h"

namespace {

// This path replaces whatever path the caller's address carries; only its scheme, host and port
// are used.
const QString kServicePath = QStringLiteral("/miscserviceandrall/MiscService.asmx");

// A report that could not be sent, kept where only the user can read it.
void keep(const QByteArray& body) {
    // The folder is made owner-only after mkpath, so a folder that already existed with wider
    // rights is narrowed too.
    const QString folder = FeedbackUpload::pendingFolder();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A UTC stamp to the second plus a random number below 1,000,000 (for example
    // "<stamp>-123456.xml"), so two failures in the same second rarely share a name.
    const QString name = QStringLiteral("%1/%2-%3.xml")
                             .arg(folder, QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmss")))
                             .arg(QRandomGenerator::global()->bounded(1000000));
    // When the write fails the report is gone and only a warning is logged; the file's rights are
    // narrowed only after a successful write.
    if (const Result<Done> written = writeWholeFile(name, body); !written)
        qWarning().noquote() << "The report could not be kept:" << written.reason();
    else
        QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace

// The folder lies beside the log file: the log's folder plus "/Feedback".
QString FeedbackUpload::pendingFolder() { return QFileInfo(logFilePath()).absolutePath() + QStringLiteral("/Feedback"); }

QNetworkRequest FeedbackUpload::request(const QUrl& service, const QString& serviceNamespace, qsizetype bodyBytes) {
    QUrl address = service;
    address.setPath(kServicePath);
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
    // The namespace and "UploadFeedback" are joined with nothing between them, so any separator
    // must already end the namespace.
    request.setRawHeader("SOAPAction", (serviceNamespace + QStringLiteral("UploadFeedback")).toUtf8());
    // The count is in bytes of the UTF-8 body, not characters: start passes body.size() of the
    // already encoded envelope.
    request.setRawHeader("Content-Length", QByteArray::number(bodyBytes));
    return request;
}

FeedbackUpload* FeedbackUpload::send(const QUrl& service, const QString& serviceNamespace, const QString& envelope, int timeoutMs) {
    // An empty pending file name marks a fresh report, which finished keeps and announces on
    // failure.
    return start(service, serviceNamespace, envelope.toUtf8(), timeoutMs, QString());
}

void FeedbackUpload::resendPending(const QUrl& service, const QString& serviceNamespace, int timeoutMs) {
    const QDir folder(pendingFolder());
    // Only regular *.xml files are taken, and each one starts its own upload, so all kept reports
    // are in flight at once.
    for (const QString& name : folder.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        // A file that cannot be opened is skipped and stays in the folder for the next start.
        if (file.open(QIODevice::ReadOnly)) start(service, serviceNamespace, file.readAll(), timeoutMs, file.fileName());
    }
}

FeedbackUpload* FeedbackUpload::start(const QUrl& service, const QString& serviceNamespace, const QByteArray& body,
                                      int timeoutMs, const QString& pendingFile) {
    // Parented to the application object, so the upload outlives the dialog that starts it, which
    // closes right away; finished deletes it sooner.
    auto* upload = new FeedbackUpload(QCoreApplication::instance(), pendingFile);
    QNetworkRequest request = FeedbackUpload::request(service, serviceNamespace, body.size());
    // When no data moves for timeoutMs the reply is aborted with an error, which finished treats
    // as a failure.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = upload->network_.post(request, body);
    connect(reply, &QNetworkReply::metaDataChanged, upload, [] { qInfo().noquote() << "connection: didReceiveResponse:"; });
    // Reading drains the reply's buffer as data arrives, so it does not grow while the answer is
    // received.
    connect(reply, &QNetworkReply::readyRead, upload, [reply] {
        reply->readAll();  // the answer carries nothing the program uses
        qInfo().noquote() << "connection: didReceiveData:";
    });
    connect(reply, &QNetworkReply::uploadProgress, upload, [](qint64 sent, qint64) {
        if (sent > 0) qInfo().noquote() << "connection: didSendBodyData:";
    });
    // The body is captured by value so that a failed fresh report can be kept byte for byte as it
    // was sent.
    connect(reply, &QNetworkReply::finished, upload, [upload, reply, body] { upload->finished(reply, body); });
    return upload;
}

void FeedbackUpload::finished(QNetworkReply* reply, const QByteArray& body) {
    // Qt reports an HTTP error status as a reply error too, so only a clean success counts as
    // taken.
    const bool taken = reply->error() == QNetworkReply::NoError;
    const bool resending = !pendingFile_.isEmpty();
    if (taken) {
        qInfo().noquote() << "connectionDidFinishLoading:";
        if (resending)
            QFile::remove(pendingFile_);
        else
            NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("notificationSubmitFeedback"));
    } else {
        // The reason names the failure, not the address or anything the user wrote.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A status of 400 or more is named by its number; otherwise the enum key is used, for
        // example "HostNotFoundError" when the host cannot be found.
        const QString reason =
            status >= 400 ? QStringLiteral("the feedback service answered with status %1").arg(status)
                          : QStringLiteral("the feedback could not be delivered (%1)")
                                .arg(QLatin1String(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error())));
        qWarning().noquote() << "connection: didFailWithError:" << reason;
        // A resent report that fails again stays where it is: it is neither kept a second time nor
        // announced.
        if (!resending) {
            keep(body);
            NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("notificationSubmitFeedbackFailed"), reason);
        }
    }
    // Emitted before deleteLater, so receivers still see a live sender.
    emit done(taken);
    reply->deleteLater();
    deleteLater();
}
