/*
 * Delivers named notifications to observers registered by owner. Posts are always delivered on the
 * application's thread. Entries whose owner has been destroyed are dropped on each post and on
 * each removal, and delivery runs over a copy of the list, so observers can change registrations
 * while they are being notified.
 */
#include "model/notification_center.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(QObject* owner, const QString& name, Observer observer) {
    // Nothing checks for duplicates, so registering the same owner and name twice makes the
    // observer run twice for each post.
    entries_.push_back({owner, name, std::move(observer)});
}

void NotificationCenter::removeObserver(QObject* owner) {
    // Also sweeps out entries whose owners have been destroyed.
    std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner || e.owner.isNull(); });
}

void NotificationCenter::postNotificationName(const QString& name, const QVariant& object) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The name and object are captured by value and the post is repeated later on the
        // application's thread; without an application instance, delivery happens right away on
        // the caller's thread.
        QMetaObject::invokeMethod(app, [this, name, object] { postNotificationName(name, object); }, Qt::QueuedConnection);
        return;
    }
    std::erase_if(entries_, [](const Entry& e) { return e.owner.isNull(); });
    const Notification notification{name, object};
    // Observers may add or remove observers; run those registered now.
    const std::vector<Entry> current = entries_;
    // Observers added during this pass are not in the copy and first run on the next post.
    for (const Entry& e : current)
        if (e.name == name && !e.owner.isNull()) e.observer(notification);
}
