#include "imaging/whole_file.h"

#include <QSaveFile>

#include "imaging/interruption.h"

bool writeWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Unbuffered: a write the disk cannot take fails there and then, not in a flush whose failure goes unseen.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    interruptionPoint("temporary-created");
    const qsizetype half = bytes.size() / 2;
    const bool whole = file.write(bytes.constData(), half) == half &&
                       (interruptionPoint("mid-write"), file.write(bytes.constData() + half, bytes.size() - half) == bytes.size() - half);
    if (!whole) {
        file.cancelWriting();
        return false;
    }
    interruptionPoint("before-rename");
    return file.commit();
}
