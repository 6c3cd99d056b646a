/*
 * Checks that a path names a regular file and turns stat and errno results into short reasons for
 * messages. openRegularFile checks the name, opens it without blocking, then checks the opened
 * descriptor again. readRegularFile builds on it to read a whole file under a byte limit.
 * fileIdentity and FileIdentity::sameAs tell whether two paths name one file: by device and inode
 * when the file exists, by a canonical path when it does not.
 */
#include "imaging/file_checks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// nullopt only for a regular file; each other kind stat reports gets its own reason, and anything
// else gets the general one.
std::optional<QString> kindProblem(mode_t mode) {
    if (S_ISREG(mode)) return std::nullopt;
    if (S_ISDIR(mode)) return QStringLiteral("is a folder, not a file");
    if (S_ISFIFO(mode)) return QStringLiteral("is a named pipe, not a file");
    if (S_ISSOCK(mode)) return QStringLiteral("is a socket, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("is a device, not a file");
    return QStringLiteral("is not a regular file");
}

QString errnoReason(int error) {
    if (error == ENOENT) return QStringLiteral("does not exist");
    // EPERM gets the same wording as EACCES; other codes carry the system's own text.
    if (error == EACCES || error == EPERM) return QStringLiteral("cannot be read (permission denied)");
    return QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
}

}  // namespace

std::optional<QString> notARegularFile(const QString& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file passes.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return errnoReason(errno);
    return kindProblem(info.st_mode);
}

Result<int> openRegularFile(const QString& path) {
    if (const auto problem = notARegularFile(path)) return Failure{*problem};
    // O_NONBLOCK keeps the open from waiting on a FIFO that took the name after the check;
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Failure{errnoReason(errno)};
    // Something else may have taken the name between the look and the opening.
    struct stat info {};
    // Repeating the check on the descriptor covers the file that will actually be read.
    if (::fstat(fd, &info) != 0 || kindProblem(info.st_mode)) {
        ::close(fd);
        return Failure{kindProblem(info.st_mode).value_or(QStringLiteral("is not a regular file"))};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

Result<QByteArray> readRegularFile(const QString& path, qint64 limit) {
    const Result<int> fd = openRegularFile(path);
    if (!fd) return Failure{fd.reason()};
    const auto tooLarge = [limit] { return Failure{QStringLiteral("is larger than %1 bytes").arg(limit)}; };
    QFile file;
    // AutoCloseHandle gives the descriptor to QFile, which closes it on every later return; only a
    // failed open leaves it to be closed here.
    if (!file.open(*fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(*fd);
        return Failure{QStringLiteral("cannot be read")};
    }
    const qint64 size = file.size();
    if (size > limit) return tooLarge();
    // Asked for the size it has: Qt sets aside what is asked for before it reads.
    QByteArray bytes = file.read(size + 1);  // one byte more tells a file that grew
    if (file.error() != QFileDevice::NoError) return Failure{QStringLiteral("cannot be read (%1)").arg(file.errorString())};
    // Reading size + 1 bytes means a 100-byte file that gained bytes returns 101 here and is
    // refused.
    if (bytes.size() > size) return Failure{QStringLiteral("changed while it was read")};
    return bytes;
}

bool FileIdentity::sameAs(const FileIdentity& other, bool folded) const {
    if (exists() != other.exists()) return false;
    if (exists()) return device == other.device && inode == other.inode;
    // An existing path and a missing one are never the same; two missing ones are compared by the
    // path each would get.
    return QString::compare(newPath, other.newPath, folded ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

FileIdentity fileIdentity(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) return {info.st_dev, info.st_ino, {}};
    const QFileInfo file(path);
    // canonicalFilePath is empty when the folder itself does not exist, and then the absolute path
    // is used.
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return {0, 0, (folder.isEmpty() ? file.absolutePath() : folder) + QLatin1Char('/') + file.fileName()};
}
