/*
 * Opens an address through QDesktopServices, first asking xdg-mime for a default handler when the
 * scheme is neither http nor https.
 */
#include "app/desktop_opener.h"

#include <QDesktopServices>
#include <QProcess>

namespace {

bool somethingHandles(const QString& scheme) {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("x-scheme-handler/") + scheme});
    // Handled only if xdg-mime ends within five seconds, exits 0 and prints a handler name.
    return query.waitForFinished(5000) && query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

bool openWithDesktop(const QUrl& url) {
    const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    return (web || somethingHandles(url.scheme())) && QDesktopServices::openUrl(url);
}
