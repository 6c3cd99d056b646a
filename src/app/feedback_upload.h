#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

// One feedback request in flight. When the service has taken the report it
// posts "notificationSubmitFeedback". Anything else (no answer in time, an
// error status, a broken or garbled answer, a certificate that is not
// trusted) posts "notificationSubmitFeedbackFailed" with the reason, and the
// report is kept in the pending folder to be sent again at the next start.
// The object deletes itself either way.
class FeedbackUpload : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 30000;

    // `service` is the service's address; the path is fixed by the service.
    static FeedbackUpload* send(const QUrl& service, const QString& serviceNamespace, const QString& envelope,
                                int timeoutMs = kTimeoutMs);
    // Sends every kept report again, quietly; those the service takes are deleted.
    static void resendPending(const QUrl& service, const QString& serviceNamespace, int timeoutMs = kTimeoutMs);
    // "$XDG_STATE_HOME/Tonavex/Feedback", readable by the user alone.
    static QString pendingFolder();

    // The request's address and headers for a body of `bodyBytes` UTF-8 bytes.
    static QNetworkRequest request(const QUrl& service, const QString& serviceNamespace, qsizetype bodyBytes);

signals:
    // Before the object goes: whether the service took the report.
    void done(bool taken);

private:
    FeedbackUpload(QObject* parent, QString pendingFile) : QObject(parent), pendingFile_(std::move(pendingFile)) {}
    static FeedbackUpload* start(const QUrl& service, const QString& serviceNamespace, const QByteArray& body, int timeoutMs,
                                 const QString& pendingFile);
    void finished(QNetworkReply* reply, const QByteArray& body);

    QNetworkAccessManager network_;
    QString pendingFile_;  // the kept report this request sends again, if any
};
