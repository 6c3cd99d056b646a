#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The whole content of a small regular file. FIFOs, devices, sockets and
// directories are refused without opening them for reading (so a FIFO with no
// writer cannot block the caller), and so is a file of more than `limit`
// bytes, also one that grows past it while it is read. None, with the reason
// in `error`, when the file is refused or cannot be read.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit, QString& error);
