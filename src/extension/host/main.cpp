/*
 * Runs one edit as a program of its own. It reads the options, starts the log, loads the extension
 * plug-in, and shows an EditSession until that session reports finished. The order matters: --help
 * is answered before any QApplication exists, and logging starts before the application is built.
 * Every later failure goes through fail, which reports it and gives exit code 2. The process exits
 * with the session's finished code, or with 2 when it fails before the session starts.
 */
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPluginLoader>
#include <QScreen>
#include <QtDebug>
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "extension/host/edit_failure.h"
#include "extension/host/edit_session.h"
#include "imaging/interruption.h"
#include "model/log_file.h"
#include "model/user_directories.h"
#include "widgets/dark_theme.h"

namespace {

// Beside this program in a build; installed, in the library folder reached
// from this program's folder, else in the one configured. All when none has it.
QStringList extensionPlaces() {
    // The places are tried in this order, and the first that exists is the one loaded, even if it
    // then fails to load.
    const QString program = QCoreApplication::applicationDirPath();
    return {program + QStringLiteral("/TonavexExtension.so"),
            QDir::cleanPath(program + QStringLiteral("/" TONAVEX_EXTENSION_RELATIVE_DIR "/TonavexExtension.so")),
            QStringLiteral(TONAVEX_EXTENSION_DIR "/TonavexExtension.so")};
}

// Every failure the same way, whatever stage it happens at: exit 2 once told.
int fail(const QString& message, bool accept) {
    // With --accept no user is there to answer, so the report is told not to ask.
    reportEditFailure(message, !accept);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Usage needs no window, nor a display to make one.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            std::printf("%s\n", kHostUsage);
            return 0;
        }
    installInterruptionCleanup();
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const auto parsed = parseHostOptions(arguments);
    const HostOptions* taken = std::get_if<HostOptions>(&parsed);
    // Logging starts only when the options parsed and the home directory has no problem; otherwise
    // the failure is reported without a log file.
    const std::optional<QString> homeProblem = userHomeProblem();
    // Before the application exists, so that what Qt says while setting up is logged too.
    if (taken && !homeProblem) startQuietLogging(logFilePath(), taken->verbose);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TonavexExtension"));
    applyDarkTheme();
    if (!taken) {
        // The options could not be parsed, so --accept is read from the raw arguments; the usage
        // text follows the message on standard error.
        const int code = fail(std::get<QString>(parsed), asksToAccept(arguments));
        std::fprintf(stderr, "%s\n", kHostUsage);
        return code;
    }
    const HostOptions& options = *taken;
    if (homeProblem) return fail(*homeProblem, options.accept);
    // Notes, such as a shortened output name, are logged through qInfo rather than printed.
    for (const QString& note : options.notes) qInfo().noquote() << "tonavex-edit:" << note;
    const QStringList places = extensionPlaces();
    const auto found = std::find_if(places.begin(), places.end(), [](const QString& p) { return QFileInfo::exists(p); });
    if (found == places.end())
        return fail(QStringLiteral("the extension TonavexExtension.so is in none of: %1").arg(places.join(QStringLiteral(", "))),
                    options.accept);
    QPluginLoader loader(*found);
    // A null at any step (no plug-in instance, or a controller of another interface) ends in the
    // same failure below.
    auto* plugin = qobject_cast<ContentEditingExtension*>(loader.instance());
    QObject* controller = plugin ? plugin->createContentEditingController(&app) : nullptr;
    auto* extension = qobject_cast<ContentEditingController*>(controller);
    if (!extension)
        return fail(QStringLiteral("cannot load the extension %1: %2").arg(*found, loader.errorString()), options.accept);
    // The same object is handed over twice: as the editing interface and as a QObject.
    EditSession session(extension, controller, options);
    int code = 0;
    // The session's code becomes the exit code, and exiting the event loop ends app.exec() below.
    QObject::connect(&session, &EditSession::finished, &app, [&code](int c) {
        code = c;
        QCoreApplication::exit(c);
    });
    // A failed start has already sent finished, so code holds its code; exit() did nothing then,
    // since no event loop was running.
    if (!session.start()) return code;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Four fifths of the available screen, at least 1100 by 700: 1920x1080 gives 1536x864, and
    // 1280x800 gives 1100x700.
    session.resize(std::max(1100, screen.width() * 4 / 5), std::max(700, screen.height() * 4 / 5));
    session.show();
    app.exec();
    // The code EditSession sent with finished: 0, 1 or 2.
    return code;
}
