/*
 * Sends the programs' diagnostics to a log file by reopening standard error and installing a Qt
 * message handler. The file-scope `routing` holds the two streams and the echo rule that
 * writeLine() follows for every message. startLogging() sends everything to the log only;
 * startQuietLogging() also keeps the old standard error as a terminal stream for failures, or for
 * every message when verbose. Either function must run before the messages it is meant to capture.
 */
#include "model/log_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "model/user_directories.h"

namespace {

// Where the log's dated lines go (the reopened standard error, or nowhere),
// and which messages are also written bare to the terminal.
struct Routing {
    // Null when no log could be opened.
    FILE* log = nullptr;
    FILE* terminal = nullptr;
    bool echoEverything = false;
};
// Shared by each call of writeLine(), and replaced as a whole by the two start functions.
Routing routing;

void writeLine(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (routing.log) {
        const QByteArray line = logLine(QDateTime::currentDateTime(), ::getpid(), quint64(::syscall(SYS_gettid)), message).toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), routing.log);
        std::fputc('\n', routing.log);
        // Flushed after each line so the log is complete even if the process ends abruptly.
        std::fflush(routing.log);
    }
    // Without echoEverything, only critical and fatal messages reach the terminal, and they arrive
    // without a date or ids.
    if (routing.terminal && (routing.echoEverything || type == QtCriticalMsg || type == QtFatalMsg)) {
        std::fprintf(routing.terminal, "%s\n", message.toLocal8Bit().constData());
        std::fflush(routing.terminal);
    }
}

// Standard error onto the log, its old target kept apart (close-on-exec);
// null, with standard error untouched, when the log cannot be opened.
FILE* redirectStandardError(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int log = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (log < 0) return nullptr;
    // Buffered output is flushed while descriptor 2 still points at its old target, so none of it
    // lands in the log.
    std::fflush(stderr);
    // The old target is copied to a descriptor numbered 3 or higher, so it takes none of the
    // standard slots and closes on exec.
    const int terminal = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    // dup2 points descriptor 2 at the log file; if either the copy or dup2 fails, standard error
    // keeps its old target.
    FILE* kept = terminal >= 0 && ::dup2(log, STDERR_FILENO) >= 0 ? ::fdopen(terminal, "w") : nullptr;
    if (!kept && terminal >= 0) ::close(terminal);
    ::close(log);
    return kept;
}

}  // namespace

QString logFilePath() {
    const std::optional<QString> state = userStateHome();
    // Without a state folder the result is empty and no path is built.
    return state ? *state + QStringLiteral("/Tonavex/Tonavex.log") : QString();
}

void startLogging(const QString& path) {
    // Written before the reopen, so this line still reaches the original standard error.
    std::fprintf(stderr, "LogPath %s\n", qPrintable(path));
    QDir().mkpath(QFileInfo(path).absolutePath());
    // If the reopen fails, the function returns before the handler is installed, so Qt's default
    // handling stays in place.
    if (!std::freopen(QFile::encodeName(path).constData(), "a", stderr)) return;
    routing = {stderr, nullptr, false};
    qInstallMessageHandler(writeLine);
}

void startQuietLogging(const QString& path, bool verbose) {
    FILE* terminal = redirectStandardError(path);
    // Without a log, the lines still reach the old standard error through the terminal stream,
    // following the same echo rule.
    routing = terminal ? Routing{stderr, terminal, verbose} : Routing{nullptr, stderr, verbose};
    qInstallMessageHandler(writeLine);
}

QString logLine(const QDateTime& when, qint64 pid, quint64 thread, const QString& message) {
    // The format string produces the header's layout; a pid of 1234 and a thread of 1240, for
    // example, give "Tonavex[1234:1240] " after the time.
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral(" Tonavex[%1:%2] ").arg(pid).arg(thread) +
           message;
}
