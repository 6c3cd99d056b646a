#include <QApplication>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <unistd.h>

#include "app/log_file.h"
#include "app/main_window_controller.h"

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
    const QString photo = argc > 1 ? QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath() : QString();
    startLogging(logFilePath());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tonavex"));
    QApplication::setDesktopFileName(QStringLiteral("tonavex"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tonavex.svg")));
    if (handedToRunningInstance(photo)) return 0;
    QLocalServer::removeServer(instanceName());
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    server.listen(instanceName());

    EditingState state;
    UserDefaults defaults(UserDefaults::standardPath(QStringLiteral("Tonavex")));
    MainWindowController windows(state, defaults);
    QObject::connect(&server, &QLocalServer::newConnection, &windows, [&server, &windows] {
        QLocalSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, &windows] {
            windows.openFromOutside(QString::fromUtf8(peer->readLine()).trimmed());
            peer->disconnectFromServer();
        });
        QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    });
    if (photo.isEmpty())
        windows.initSetup();
    else
        QTimer::singleShot(0, &windows, [&windows, photo] { windows.openFromOutside(photo); });
    return app.exec();
}
