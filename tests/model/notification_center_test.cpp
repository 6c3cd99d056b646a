/*
 * Checks that the shared notification center calls an observer only for the name it registered. A
 * post made on the main thread is delivered at once, and a post from another thread is queued for
 * the main event loop. Observers whose owning object has been destroyed are dropped.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include "model/notification_center.h"

namespace {

TEST(NotificationCenter, DeliversByNameOnTheMainThreadAndForgetsGoneObservers) {
    int argc = 1;
    char name[] = "model_tests";
    char* argv[] = {name};
    // A QCoreApplication must exist, so that a post from the worker thread can be queued and then
    // run by processEvents.
    QCoreApplication app(argc, argv);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    auto owner = std::make_unique<QObject>();
    std::vector<QString> seen;
    QThread* deliveredOn = nullptr;
    center.addObserver(owner.get(), "notificationLoadInitialImage", [&](const NotificationCenter::Notification& n) {
        seen.push_back(n.object.toString());
        deliveredOn = QThread::currentThread();
    });
    center.postNotificationName("notificationLoadInitialImage", QStringLiteral("/tmp/a.jpg"));
    center.postNotificationName("notificationSomethingElse");
    EXPECT_EQ(seen, std::vector<QString>{"/tmp/a.jpg"});

    std::thread worker([&] { center.postNotificationName("notificationLoadInitialImage", QStringLiteral("later")); });
    worker.join();
    EXPECT_EQ(seen.size(), 1u) << "posted from another thread: delivered by the main loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.back(), "later");
    EXPECT_EQ(deliveredOn, app.thread());

    // Destroying the owner removes its observer, so the post that follows reaches nobody.
    owner.reset();
    center.postNotificationName("notificationLoadInitialImage", QStringLiteral("nobody"));
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
