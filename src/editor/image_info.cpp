/*
 * Puts name, size and dimensions on one line. For example, 1500000 bytes shows as "1.50 MB" and
 * 999999 bytes as "1000 KB".
 */
#include "editor/image_info.h"

QString imageInfoLine(const PhotoFile& file) {
    const QString dimensions = QString::asprintf("%lld x %lld", file.width, file.height);
    const double bytes = file.fileSize.toDouble();
    const QString size = bytes < 1000000 ? QString::asprintf("%.0f KB", bytes / 1000) : QString::asprintf("%.2f MB", bytes / 1000000);
    return QStringLiteral("%1  %2  |  %3 ").arg(file.fileName, size, dimensions);
}
