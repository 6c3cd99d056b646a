#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

// Asks the desktop portal for a mail with one file attached. The file goes
// over as an open descriptor, so the mail program reads it whatever its
// sandbox sees of our folders. After compose() exactly one signal follows.
class EmailPortal : public QObject {
    Q_OBJECT
public:
    explicit EmailPortal(const QDBusConnection& bus, QObject* parent = nullptr);

    // `subject` names the photo; `parentWindow` is in the portal's form
    // ("x11:1a00003", or empty).
    void compose(const QString& file, const QString& subject, const QString& parentWindow);

signals:
    // The portal took the request: the user wrote the mail or cancelled it.
    void handled();
    // The portal took it, but the mail could not be composed.
    void failed();
    // No portal answered on this bus: another route has to do it.
    void unavailable(const QString& reason);

private slots:
    void onResponse(uint response, const QVariantMap& results);

private:
    void listenFor(const QString& handle);
    void stopListening();

    QDBusConnection bus_;
    QString listening_;  // the request handle whose answer is awaited
};
