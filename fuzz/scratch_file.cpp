/*
 * Gives each ScratchFile its own folder, under /dev/shm when it exists and the system temporary
 * folder otherwise, removed together with the object; every write replaces the one file in it.
 */
#include "scratch_file.h"

#include <QDir>
#include <QFile>
#include <cstdlib>

ScratchFile::ScratchFile(const QString& name) {
    QByteArray pattern = (QDir("/dev/shm").exists() ? QByteArray("/dev/shm") : QDir::tempPath().toLocal8Bit()) + "/tonavex-fuzz-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so the pattern becomes the folder's name.
    if (!::mkdtemp(pattern.data())) std::abort();
    folder_ = QString::fromLocal8Bit(pattern);
    path_ = sibling(name);
}

ScratchFile::~ScratchFile() { QDir(folder_).removeRecursively(); }

QString ScratchFile::sibling(const QString& name) const { return folder_ + QLatin1Char('/') + name; }

void ScratchFile::write(const uint8_t* data, size_t size) const {
    QFile file(path_);
    // Truncate drops the tail left by a longer earlier input.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
}

void writeSeed(const QString& name, const QByteArray& bytes) {
    const QString folder = qEnvironmentVariable("TONAVEX_FUZZ_SEEDS");
    if (folder.isEmpty()) return;
    QFile file(folder + QLatin1Char('/') + name);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}
