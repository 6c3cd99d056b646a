#pragma once

#include <QUrl>

// Opens an address or a file with the desktop's handler for it. A web
// address always has one (the browser); for a file or another scheme
// (appstream:) the desktop is asked first whether anything handles its type,
// so that "nothing opened" can be told to the user instead of passing in
// silence. False when nothing opened it.
bool openWithDesktop(const QUrl& url);

// Starts a mail with `file` attached in the desktop's mail program, the one
// that handles mailto:. False when there is none, or it could not start.
bool mailWithDesktop(const QString& file);
