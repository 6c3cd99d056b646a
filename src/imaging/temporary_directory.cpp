/*
 * Gives the process one private folder under the system temporary path, made on the first call to
 * temporaryDirectory and removed when its static holder is destroyed at exit. Before the folder is
 * made, folders of this user named after a process that no longer exists are deleted.
 * removeTemporaryDirectoriesOfThisProcess renames this process's folders with "-gone" before
 * deleting them, so a deletion that is cut short leaves a name the next sweep still removes.
 */
#include "imaging/temporary_directory.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folders of this user's earlier runs that were killed before they could
// clean up: named after a process that no longer exists.
void sweepAbandonedDirectories(const QDir& temp) {
    // "-gone": a folder an interrupted run had moved aside to empty it.
    static const QRegularExpression name(QStringLiteral("^tonavex-(\\d+)-[A-Za-z0-9]{6}(-gone)?$"));
    for (const QString& entry : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QRegularExpressionMatch match = name.match(entry);
        if (!match.hasMatch()) continue;
        struct stat info {};
        const QByteArray path = QFile::encodeName(temp.filePath(entry));
        // lstat does not follow a symlink with a matching name, and the checks leave alone
        // anything that is not a directory or belongs to another user.
        if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) continue;
        // Signal 0 only probes the process; only ESRCH counts as dead, so a live process of
        // another user (EPERM) keeps its folder.
        if (::kill(pid_t(match.captured(1).toLongLong()), 0) == 0 || errno != ESRCH) continue;
        QDir(temp.filePath(entry)).removeRecursively();
    }
}

class PrivateDirectory {
public:
    PrivateDirectory() {
        const QDir temp(QDir::tempPath());
        sweepAbandonedDirectories(temp);
        QByteArray pattern = QFile::encodeName(temp.filePath(QStringLiteral("tonavex-%1-XXXXXX").arg(::getpid())));
        // mkdtemp replaces XXXXXX with six characters, which the sweep's pattern matches; on
        // failure path_ stays empty and callers get an empty path.
        if (::mkdtemp(pattern.data())) path_ = QFile::decodeName(pattern);
    }
    ~PrivateDirectory() {
        if (!path_.isEmpty()) QDir(path_).removeRecursively();
    }
    const QString& path() const { return path_; }

private:
    QString path_;
};

}  // namespace

QString temporaryDirectory() {
    // Made once on first use, thread-safely as a function-local static, and destroyed at normal
    // exit.
    static const PrivateDirectory directory;
    return directory.path();
}

void removeTemporaryDirectoriesOfThisProcess() {
    const QDir temp(QDir::tempPath());
    const QRegularExpression ours(QStringLiteral("^tonavex-%1-[A-Za-z0-9]{6}$").arg(::getpid()));
    for (const QString& entry : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!ours.match(entry).hasMatch()) continue;
        const QString aside = temp.filePath(entry + QStringLiteral("-gone"));
        const bool moved = std::rename(QFile::encodeName(temp.filePath(entry)).constData(), QFile::encodeName(aside).constData()) == 0;
        // When the rename fails, the folder is removed where it is.
        QDir(moved ? aside : temp.filePath(entry)).removeRecursively();
    }
}
