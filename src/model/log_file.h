#pragma once

#include <QDateTime>
#include <QString>

// The programs' log: `$XDG_STATE_HOME/Tonavex/Tonavex.log` (default
// `~/.local/state`), which standard error is reopened onto in append mode, so
// that every diagnostic line lands there, dated, for support and for the
// feedback form's extract. Empty when the user has no state folder
// (userStateHome()); the programs refuse to start then.
QString logFilePath();

// Prints "LogPath <path>" on the original standard error, reopens standard
// error onto the log and routes Qt's messages to it as dated lines.
void startLogging(const QString& path);

// For a program another one starts (a photo manager's editor): everything
// goes to the log as with startLogging(), libraries' own lines included, and
// nothing to the terminal but failures (Qt's critical messages), bare; with
// `verbose`, every message. Without a log that can be opened, the terminal
// gets the same lines and no more.
void startQuietLogging(const QString& path, bool verbose);

// "YYYY-MM-DD HH:MM:SS.mmm Tonavex[pid:tid] message"
QString logLine(const QDateTime& when, qint64 pid, quint64 thread, const QString& message);
