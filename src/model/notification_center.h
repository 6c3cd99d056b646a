#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

// Named notifications between parts of the application. Observers always run
// on the main thread, whichever thread posts; an observer goes away with the
// QObject it was registered for.
class NotificationCenter {
public:
    struct Notification {
        QString name;
        QVariant object;
    };
    using Observer = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    void addObserver(QObject* owner, const QString& name, Observer observer);
    void removeObserver(QObject* owner);
    void postNotificationName(const QString& name, const QVariant& object = {});

private:
    struct Entry {
        QPointer<QObject> owner;
        QString name;
        Observer observer;
    };
    std::vector<Entry> entries_;
};
