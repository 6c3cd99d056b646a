#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>

// Opens an address or a file with the desktop's handler for it. A web
// address always has one (the browser); for a file or another scheme
// (appstream:) the desktop is asked first whether anything handles its type,
// so that "nothing opened" can be told to the user instead of passing in
// silence. False when nothing opened it.
bool openWithDesktop(const QUrl& url);

// Starts a desktop helper (xdg-open FILE, xdg-email --attach FILE) without
// waiting for it; `failed` is called when it cannot start or ends in error,
// which is how those helpers say that nothing took the file. The process
// belongs to `owner`.
void startDesktopHelper(const QString& program, const QStringList& arguments, QObject* owner,
                        std::function<void()> failed);
