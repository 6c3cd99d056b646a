/*
 * Starts the program: checks the home folder, starts logging and sets up the application, then
 * either hands the photo argument to an already running instance over a local socket or becomes
 * that instance itself. In the latter case it listens on the socket, passes each line it receives
 * to the delegate's openFromOutside, and launches the delegate with the command-line photo, if
 * any.
 */
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QIcon>
#include <QLocalServer>
#include <QLocalSocket>
#include <cstdio>

#include "app/app_delegate.h"
#include "app/app_identity.h"
#include "model/log_file.h"
#include "app/single_instance.h"
#include "editor/shared_copy.h"
#include "model/user_directories.h"
#include "imaging/interruption.h"
#include "widgets/dark_theme.h"

int main(int argc, char** argv) {
    installInterruptionCleanup();
    // Exits with status 2 before any logging or application object exists.
    if (const std::optional<QString> problem = userHomeProblem()) {
        std::fprintf(stderr, "tonavex: %s\n", qPrintable(*problem));
        return 2;
    }
    // Made absolute here because a running instance that receives it has its own working folder.
    const QString photo = argc > 1 ? QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath() : QString();
    // Logging starts before the application object, so messages from its setup reach the log.
    startLogging(logFilePath());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tonavex"));
    QApplication::setApplicationVersion(QStringLiteral(TONAVEX_VERSION));
    QApplication::setDesktopFileName(QLatin1String(kAppStreamId));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tonavex.svg")));
    applyDarkTheme();
    const QString socket = instanceSocketPath();
    // An empty socket path counts as no running program.
    switch (socket.isEmpty() ? HandOver::NoProgram : handToRunningInstance(socket, photo)) {
        case HandOver::Delivered:
            return 0;
        case HandOver::NotAnswering:
            std::fprintf(stderr, "tonavex: the Tonavex already running does not answer; try again in a moment\n");
            return 1;
        case HandOver::NoProgram:
            break;
    }
    // Only a socket nobody answers on is removed: a busy program keeps its own.
    if (!socket.isEmpty()) QLocalServer::removeServer(socket);
    pruneSharedCopies(QDateTime::currentDateTime());
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    // Without a listening server the program still runs, only without the hand-over.
    if (socket.isEmpty() || !server.listen(socket))
        std::fprintf(stderr, "tonavex: no folder for the single-instance socket; a second start opens a second window\n");

    EditingState state;
    UserDefaults defaults(UserDefaults::standardPath(QStringLiteral("Tonavex")));
    AppDelegate delegate(state, defaults);
    QObject::connect(&server, &QLocalServer::newConnection, &delegate, [&server, &delegate] {
        QLocalSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, &delegate] {
            // One line per connection: the peer is disconnected after the first data, and an empty
            // line asks only to bring the windows forward.
            delegate.openFromOutside(QString::fromUtf8(peer->readLine()).trimmed());
            peer->disconnectFromServer();
        });
        // Each socket is freed once its peer is gone.
        QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    });
    delegate.applicationDidFinishLaunching(photo);
    return app.exec();
}
