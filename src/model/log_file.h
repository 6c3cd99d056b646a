#pragma once

#include <QDateTime>
#include <QString>

// The application's log: `$XDG_STATE_HOME/Tonavex/Tonavex.log` (default
// `~/.local/state`), which standard error is reopened onto in append mode, so
// that every diagnostic line lands there, dated, for support and for the
// feedback form's extract. Empty when the user has no state folder
// (userStateHome()); the program refuses to start then.
QString logFilePath();

// Prints "LogPath <path>" on the original standard error, reopens standard
// error onto the log and routes Qt's messages to it as dated lines.
void startLogging(const QString& path);

// "YYYY-MM-DD HH:MM:SS.mmm Tonavex[pid:tid] message"
QString logLine(const QDateTime& when, qint64 pid, quint64 thread, const QString& message);
