#pragma once

#include <QUrl>

// Opens an address with the desktop's handler for it. A web address always
// has one (the browser); for another scheme (appstream:) the desktop is
// asked first whether anything handles it, so that "nothing opened" can be
// told to the user instead of passing in silence. False when nothing opened it.
bool openWithDesktop(const QUrl& url);
