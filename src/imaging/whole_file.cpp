#include "imaging/whole_file.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "imaging/interruption.h"

namespace {

// The file a write to `path` replaces: a link's target; nothing for a dangling link.
QByteArray destinationOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink()) return QFile::encodeName(path);
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? QByteArray() : QFile::encodeName(target);
}

bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

// A temporary in `folder` with a short hidden name, or with none at all.
struct Temporary {
    int fd = -1;
    QByteArray name;  // empty while it has none

    explicit Temporary(const QByteArray& folder) {
        // Naming an unnamed file later goes through /proc, which a container may lack.
        if (::access("/proc/self/fd", F_OK) == 0) fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) return;
        name = folder + "/.tonavex-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) name.clear();
    }
    ~Temporary() {
        if (!name.isEmpty()) ::unlink(name.constData());
        if (fd >= 0) ::close(fd);
    }
    // Gives the unnamed file a name, so that it can be renamed over the destination.
    bool named(const QByteArray& folder) {
        if (!name.isEmpty()) return true;
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray candidate = folder + "/.tonavex-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) == 0) {
                name = candidate;
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }
};

// The reason a system call just gave, after what it was doing.
Failure failed(const char* doing) { return Failure{QStringLiteral("%1 (%2)").arg(QLatin1String(doing), qt_error_string(errno))}; }

}  // namespace

Result<Done> writeWholeFile(const QString& path, const QByteArray& bytes) {
    const QByteArray destination = destinationOf(path);
    if (destination.isEmpty()) return Failure{QStringLiteral("it is a link to a file that does not exist")};
    struct stat existing {};
    const bool replaces = ::stat(destination.constData(), &existing) == 0;
    if (replaces && !S_ISREG(existing.st_mode)) return Failure{QStringLiteral("it is not a regular file")};
    if (replaces && ((existing.st_mode & 0222) == 0 || ::access(destination.constData(), W_OK) != 0))
        return Failure{QStringLiteral("the file is write-protected")};
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = replaces ? existing.st_mode & 07777 : 0666 & ~mask;
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(destination)).absolutePath());
    Temporary temporary(folder);
    if (temporary.fd < 0)
        return errno == ENOENT ? Failure{QStringLiteral("its folder does not exist")} : failed("no file can be made in its folder");
    const InterruptionGuard guard(temporary.name);
    interruptionPoint("temporary-created");
    const qsizetype half = bytes.size() / 2;
    if (!writeAll(temporary.fd, bytes.constData(), half)) return failed("it could not be written");
    interruptionPoint("mid-write");
    if (!writeAll(temporary.fd, bytes.constData() + half, bytes.size() - half) || ::fchmod(temporary.fd, mode) != 0 ||
        ::fdatasync(temporary.fd) != 0)
        return failed("it could not be written");
    interruptionPoint("before-rename");
    const InterruptionGuard named(temporary.named(folder) ? temporary.name : QByteArray());
    if (temporary.name.isEmpty() || std::rename(temporary.name.constData(), destination.constData()) != 0)
        return failed("it could not take the file's place");
    temporary.name.clear();  // it is the destination now
    return Done{};
}
