#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLocalServer>
#include <QLocalSocket>
#include <cstdio>
#include <unistd.h>

#include "app/log_file.h"
#include "app/app_delegate.h"
#include "model/user_directories.h"
#include "imaging/interruption.h"

namespace {

// One program per user: a second start hands its photo to the first.
QString instanceName() { return QStringLiteral("tonavex-%1").arg(::getuid()); }

bool handedToRunningInstance(const QString& path) {
    QLocalSocket socket;
    socket.connectToServer(instanceName());
    if (!socket.waitForConnected(500)) return false;
    socket.write(path.toUtf8() + '\n');
    socket.waitForBytesWritten(1000);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    installInterruptionCleanup();
    if (const std::optional<QString> problem = userHomeProblem()) {
        std::fprintf(stderr, "tonavex: %s\n", qPrintable(*problem));
        return 2;
    }
    const QString photo = argc > 1 ? QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath() : QString();
    startLogging(logFilePath());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tonavex"));
    QApplication::setApplicationVersion(QStringLiteral(TONAVEX_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("tonavex"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tonavex.svg")));
    if (handedToRunningInstance(photo)) return 0;
    QLocalServer::removeServer(instanceName());
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    server.listen(instanceName());

    EditingState state;
    UserDefaults defaults(UserDefaults::standardPath(QStringLiteral("Tonavex")));
    AppDelegate delegate(state, defaults);
    QObject::connect(&server, &QLocalServer::newConnection, &delegate, [&server, &delegate] {
        QLocalSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, &delegate] {
            delegate.openFromOutside(QString::fromUtf8(peer->readLine()).trimmed());
            peer->disconnectFromServer();
        });
        QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    });
    delegate.applicationDidFinishLaunching(photo);
    return app.exec();
}
