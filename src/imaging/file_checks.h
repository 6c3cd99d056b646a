#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/types.h>

#include "imaging/result.h"

// What the program opens as a photo, a settings or a preset file must be a
// regular file: a FIFO or a device would block or never end, a folder is not
// a file. Nothing when `path` names a regular file (after following links),
// else why not ("does not exist", "is a folder", "is a named pipe, not a
// file", ...).
std::optional<QString> notARegularFile(const QString& path);

// Opens a regular file for reading without blocking on anything else: the
// file descriptor, or why not. The caller closes it.
Result<int> openRegularFile(const QString& path);

// The whole content of a small regular file: refused, as above, when it is
// not one, and when it has more than `limit` bytes (also when it grows past
// that while it is read).
Result<QByteArray> readRegularFile(const QString& path, qint64 limit);

// Which file a path names: device and inode when it exists (links
// followed), else the canonical folder and the name it would get. Two paths
// with equal identities are one file; `folded` compares new names ignoring
// case, as a memory card's file system does.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    QString newPath;  // canonical folder + name, for a file that does not exist yet

    bool exists() const { return newPath.isEmpty(); }
    bool sameAs(const FileIdentity& other, bool folded = false) const;
};
FileIdentity fileIdentity(const QString& path);
