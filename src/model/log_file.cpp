#include "app/log_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <sys/syscall.h>
#include <unistd.h>

#include "model/user_directories.h"

namespace {

void writeLine(QtMsgType, const QMessageLogContext&, const QString& message) {
    const QByteArray line = logLine(QDateTime::currentDateTime(), ::getpid(), quint64(::syscall(SYS_gettid)), message).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace

QString logFilePath() {
    const std::optional<QString> state = userStateHome();
    return state ? *state + QStringLiteral("/Tonavex/Tonavex.log") : QString();
}

void startLogging(const QString& path) {
    std::fprintf(stderr, "LogPath %s\n", qPrintable(path));
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (std::freopen(QFile::encodeName(path).constData(), "a", stderr)) qInstallMessageHandler(writeLine);
}

QString logLine(const QDateTime& when, qint64 pid, quint64 thread, const QString& message) {
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral(" Tonavex[%1:%2] ").arg(pid).arg(thread) +
           message;
}
