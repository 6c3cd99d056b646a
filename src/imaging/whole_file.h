#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` to `path` through a temporary file beside it that replaces
// the destination only when every byte is on disk; a short write (a full
// disk) abandons it and leaves the destination alone. False when nothing was
// written.
bool writeWholeFile(const QString& path, const QByteArray& bytes);
