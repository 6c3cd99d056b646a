#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <tiffio.h>

using TiffFile = std::unique_ptr<TIFF, void (*)(TIFF*)>;

// A TIFF opened for reading with libtiff directly, its errors and warnings
// kept quiet (the caller asks only about its structure); null when it is none.
TiffFile openTiffQuietly(const QString& path);

// A TIFF read from `bytes`, which must outlive it; its messages go to
// libtiff's handlers (a read's collector). Null when it is none.
TiffFile openTiffInMemory(const QByteArray& bytes);

// Whether the first directory of a TIFF's bytes lies inside them: writers put
// it after the data, so a file cut short loses it.
bool tiffDirectoryInside(const QByteArray& bytes);
