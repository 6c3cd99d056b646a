#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

// One feedback request in flight. It reports that the service answered
// (whatever its status) by posting "notificationSubmitFeedback"; a request
// that fails or times out without an answer is logged and reported to no one,
// and the object deletes itself either way.
class FeedbackUpload : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 30000;

    // `service` is the service's address; the path is fixed by the service.
    static FeedbackUpload* send(const QUrl& service, const QString& serviceNamespace, const QString& envelope, int timeoutMs = kTimeoutMs);

    // The request's address and headers for a body of `bodyBytes` UTF-8 bytes.
    static QNetworkRequest request(const QUrl& service, const QString& serviceNamespace, qsizetype bodyBytes);

signals:
    // Before the object goes: whether the service answered.
    void done(bool answered);

private:
    explicit FeedbackUpload(QObject* parent) : QObject(parent) {}
    void finished(QNetworkReply* reply);

    QNetworkAccessManager network_;
};
