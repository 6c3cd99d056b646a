#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPluginLoader>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "extension/host/edit_session.h"
#include "imaging/interruption.h"
#include "model/user_directories.h"

namespace {

// Beside this program in a build, in the library folder once installed.
// Beside this program in a build; installed, in the library folder reached
// from this program's folder, else in the one configured. All when none has it.
QStringList extensionPlaces() {
    const QString program = QCoreApplication::applicationDirPath();
    return {program + QStringLiteral("/TonavexExtension.so"),
            QDir::cleanPath(program + QStringLiteral("/" TONAVEX_EXTENSION_RELATIVE_DIR "/TonavexExtension.so")),
            QStringLiteral(TONAVEX_EXTENSION_DIR "/TonavexExtension.so")};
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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TonavexExtension"));
    const auto parsed = parseHostOptions(QApplication::arguments().mid(1));
    if (const QString* error = std::get_if<QString>(&parsed)) {
        std::fprintf(stderr, "tonavex-edit: %s\n%s\n", qPrintable(*error), kHostUsage);
        return 2;
    }
    const HostOptions& options = std::get<HostOptions>(parsed);
    for (const QString& note : options.notes) std::fprintf(stderr, "tonavex-edit: %s\n", qPrintable(note));
    if (const std::optional<QString> problem = userHomeProblem()) {
        std::fprintf(stderr, "tonavex-edit: %s\n", qPrintable(*problem));
        return 2;
    }
    const QStringList places = extensionPlaces();
    const auto found = std::find_if(places.begin(), places.end(), [](const QString& p) { return QFileInfo::exists(p); });
    if (found == places.end()) {
        std::fprintf(stderr, "tonavex-edit: the extension TonavexExtension.so is in none of: %s\n",
                     qPrintable(places.join(QStringLiteral(", "))));
        return 2;
    }
    QPluginLoader loader(*found);
    auto* plugin = qobject_cast<ContentEditingExtension*>(loader.instance());
    QObject* controller = plugin ? plugin->createContentEditingController(&app) : nullptr;
    auto* extension = qobject_cast<ContentEditingController*>(controller);
    if (!extension) {
        std::fprintf(stderr, "tonavex-edit: cannot load the extension %s: %s\n", qPrintable(*found), qPrintable(loader.errorString()));
        return 2;
    }
    EditSession session(extension, controller, options);
    int code = 0;
    QObject::connect(&session, &EditSession::finished, &app, [&code](int c) {
        code = c;
        QCoreApplication::exit(c);
    });
    if (!session.start()) return code;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    session.resize(std::max(1100, screen.width() * 4 / 5), std::max(700, screen.height() * 4 / 5));
    session.show();
    app.exec();
    return code;
}
