#include "imaging/regular_file.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Why a file of this kind and size is refused; empty when it is not.
QString refusal(const struct stat& status, qint64 limit) {
    const mode_t mode = status.st_mode;
    if (S_ISDIR(mode)) return QStringLiteral("is a directory, not a file");
    if (S_ISFIFO(mode)) return QStringLiteral("is a FIFO, not a regular file");
    if (S_ISSOCK(mode)) return QStringLiteral("is a socket, not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("is a device, not a regular file");
    if (!S_ISREG(mode)) return QStringLiteral("is not a regular file");
    if (status.st_size > limit) return QStringLiteral("is larger than %1 bytes").arg(limit);
    return {};
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { if (fd_ >= 0) ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads at most limit + 1 bytes, so that a file that grew is noticed.
std::optional<QByteArray> readUpTo(int fd, qint64 limit, QString& error) {
    QByteArray bytes;
    char chunk[65536];
    while (bytes.size() <= limit) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = systemError();
            return std::nullopt;
        }
        if (got == 0) return bytes;
        bytes.append(chunk, qsizetype(got));
    }
    error = QStringLiteral("is larger than %1 bytes").arg(limit);
    return std::nullopt;
}

}  // namespace

std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit, QString& error) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0) {
        error = systemError();
        return std::nullopt;
    }
    if (error = refusal(status, limit); !error.isEmpty()) return std::nullopt;
    // Non-blocking, and checked again once open: the path may have been
    // replaced by a FIFO or a device between the two looks.
    const Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        error = systemError();
        return std::nullopt;
    }
    if (::fstat(file.get(), &status) != 0) {
        error = systemError();
        return std::nullopt;
    }
    if (error = refusal(status, limit); !error.isEmpty()) return std::nullopt;
    return readUpTo(file.get(), limit, error);
}
