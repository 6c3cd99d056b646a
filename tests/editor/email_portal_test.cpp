/*
 * Checks the mail hand-off to a desktop portal over a private D-Bus session bus started for the
 * test. A stub service answers a compose request with a request handle and then signals the chosen
 * response on that handle, while the portal client under test turns what it sees into one of its
 * handled, failed or unavailable signals. Each case uses fresh named connections, registers the
 * stub only when a portal should exist, and checks what the stub received: the subject, the parent
 * window and the file's bytes read through the passed descriptor.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <unistd.h>

#include "editor/email_portal.h"
#include "support/temp_dir.h"

namespace {

// What a desktop portal does with a mail request, as far as the caller can
// tell: it answers with the request's handle, then says on that handle how
// the user's mail ended.
class StubPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Email")
public:
    StubPortal(QDBusConnection bus, uint response) : bus_(std::move(bus)), response_(response) {}

    QString parentWindow, subject, attached;

public slots:
    // Records what arrived, replies with the request's object path, then emits Response on that
    // path with the configured code; the reply goes out first, so the client knows the handle
    // before the signal comes.
    QDBusObjectPath ComposeEmail(const QString& parent, const QVariantMap& options, const QDBusMessage& call) {
        parentWindow = parent;
        subject = options.value("subject").toString();
        QList<QDBusUnixFileDescriptor> files;
        // The attachments arrive as a demarshalled argument, so they are read out into a list of
        // descriptors and each file's contents appended in order.
        options.value("attachment_fds").value<QDBusArgument>() >> files;
        for (const QDBusUnixFileDescriptor& file : files) attached += readAll(file.fileDescriptor());
        // The handle path is built from the caller's unique bus name with the leading colon
        // dropped and dots turned to underscores, followed by the handle token the caller sent.
        QString sender = call.service().mid(1).replace('.', '_');
        const QString handle = "/org/freedesktop/portal/desktop/request/" + sender + "/" + options.value("handle_token").toString();
        // The reply is sent by hand through bus_, so it is delayed and the empty path returned by
        // the slot is never sent.
        call.setDelayedReply(true);
        bus_.send(call.createReply(QVariant::fromValue(QDBusObjectPath(handle))));
        bus_.send(QDBusMessage::createSignal(handle, "org.freedesktop.portal.Request", "Response") << response_ << QVariantMap());
        return {};
    }

private:
    // Reads at most 4096 bytes from offset 0 with pread, so the descriptor's own position does not
    // matter; a read error gives an empty string.
    static QString readAll(int fd) {
        QByteArray bytes(4096, '\0');
        const ssize_t n = ::pread(fd, bytes.data(), bytes.size(), 0);
        return QString::fromUtf8(bytes.left(n < 0 ? 0 : n));
    }
    QDBusConnection bus_;
    uint response_;
};

// A session bus of the test's own, which no real portal can be started on.
class PrivateBus {
public:
    // Writes a session bus config that listens in the temporary directory and allows every send
    // and name, starts dbus-daemon on it, and takes the first printed line as the address; if
    // startup or output fails within a minute, the address stays empty.
    explicit PrivateBus(const TempDir& dir) {
        const QString config = QString::fromStdString(dir.file("bus.conf"));
        QFile file(config);
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                       "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                       .arg(QString::fromStdString(dir.path()))
                       .toUtf8());
        file.close();
        daemon_.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address"});
        if (daemon_.waitForStarted() && daemon_.waitForReadyRead(60000)) address = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        daemon_.kill();
        daemon_.waitForFinished();
    }
    QString address;

private:
    QProcess daemon_;
};

// Builds one QCoreApplication on first use and keeps it for the process, since the bus connections
// and event loops below need one.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "email_portal_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the portal's request to its end and names the signal that ended it.
QString outcomeOf(EmailPortal& portal, const QString& file) {
    QString outcome = "nothing";
    QEventLoop loop;
    QObject::connect(&portal, &EmailPortal::handled, &loop, [&] { outcome = "handled", loop.quit(); });
    QObject::connect(&portal, &EmailPortal::failed, &loop, [&] { outcome = "failed", loop.quit(); });
    QObject::connect(&portal, &EmailPortal::unavailable, &loop, [&] { outcome = "unavailable", loop.quit(); });
    // If no signal comes within two minutes the loop quits and the outcome stays nothing, which
    // fails the comparison.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);  // a guard against a hang, not a measure
    portal.compose(file, "IMG_1.JPG", "x11:2a");
    loop.exec();
    return outcome;
}

// The user's cancelling is no failure; a portal that ends the request otherwise
// is; without a portal the caller is told to go another way.
TEST(EmailPortal, HandsTheFileOverAndReportsHowTheMailEnded) {
    application();
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
    TempDir dir;
    const PrivateBus bus(dir);
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon gave no address";
    const QString copy = QString::fromStdString(dir.file("IMG_1-shared.JPG"));
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the shared copy");
    file.close();

    // Responses 0 and 1 end as handled, 2 as failed, and -1 registers no service at all, so the
    // client finds no portal and reports unavailable.
    const struct { int response; const char* outcome; } cases[] = {{0, "handled"}, {1, "handled"}, {2, "failed"}, {-1, "unavailable"}};
    for (const auto& c : cases) {
        // Each case gets its own connection names, so every case starts with new connections and
        // disconnecting them at its end leaves none behind.
        const QString name = QString("case%1").arg(c.response + 1);
        QDBusConnection client = QDBusConnection::connectToBus(bus.address, name + "client");
        QDBusConnection service = QDBusConnection::connectToBus(bus.address, name + "service");
        StubPortal stub(service, uint(c.response));
        if (c.response >= 0) {
            ASSERT_TRUE(service.registerService("org.freedesktop.portal.Desktop"));
            ASSERT_TRUE(service.registerObject("/org/freedesktop/portal/desktop", &stub, QDBusConnection::ExportAllSlots));
        }
        EmailPortal portal(client);
        EXPECT_EQ(outcomeOf(portal, copy).toStdString(), c.outcome) << "response " << c.response;
        if (c.response >= 0) {
            EXPECT_EQ(stub.attached, "the shared copy") << "the file is handed over as a descriptor";
            EXPECT_EQ(stub.subject, "IMG_1.JPG");
            EXPECT_EQ(stub.parentWindow, "x11:2a");
            // The name and object are dropped again, so the next case registers its own stub on
            // the same bus.
            service.unregisterObject("/org/freedesktop/portal/desktop");
            service.unregisterService("org.freedesktop.portal.Desktop");
        }
        QDBusConnection::disconnectFromBus(name + "client");
        QDBusConnection::disconnectFromBus(name + "service");
    }
}

}  // namespace

#include "email_portal_test.moc"
