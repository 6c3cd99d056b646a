#include "app/feedback_upload.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QtDebug>

#include "model/notification_center.h"

namespace {
const QString kServicePath = QStringLiteral("/miscserviceandrall/MiscService.asmx");
}

QNetworkRequest FeedbackUpload::request(const QUrl& service, const QString& serviceNamespace, qsizetype bodyBytes) {
    QUrl address = service;
    address.setPath(kServicePath);
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", (serviceNamespace + QStringLiteral("UploadFeedback")).toUtf8());
    request.setRawHeader("Content-Length", QByteArray::number(bodyBytes));
    return request;
}

FeedbackUpload* FeedbackUpload::send(const QUrl& service, const QString& serviceNamespace, const QString& envelope, int timeoutMs) {
    auto* upload = new FeedbackUpload(QCoreApplication::instance());
    const QByteArray body = envelope.toUtf8();
    QNetworkRequest request = FeedbackUpload::request(service, serviceNamespace, body.size());
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = upload->network_.post(request, body);
    connect(reply, &QNetworkReply::metaDataChanged, upload, [] { qInfo().noquote() << "connection: didReceiveResponse:"; });
    connect(reply, &QNetworkReply::readyRead, upload, [reply] {
        reply->readAll();  // the answer carries nothing the program uses
        qInfo().noquote() << "connection: didReceiveData:";
    });
    connect(reply, &QNetworkReply::uploadProgress, upload, [](qint64 sent, qint64) {
        if (sent > 0) qInfo().noquote() << "connection: didSendBodyData:";
    });
    connect(reply, &QNetworkReply::finished, upload, [upload, reply] { upload->finished(reply); });
    return upload;
}

void FeedbackUpload::finished(QNetworkReply* reply) {
    // An answer with an error status is still an answer: the service has the report.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (answered) {
        qInfo().noquote() << "connectionDidFinishLoading:";
        NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("notificationSubmitFeedback"));
    } else {
        qWarning().noquote() << "connection: didFailWithError:" << reply->errorString();
    }
    emit done(answered);
    reply->deleteLater();
    deleteLater();
}
