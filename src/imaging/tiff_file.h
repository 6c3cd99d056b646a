#pragma once

#include <QString>
#include <memory>
#include <tiffio.h>

// A TIFF opened for reading with libtiff directly, its errors and warnings
// kept quiet (the caller asks only about its structure); null when it is none.
using TiffFile = std::unique_ptr<TIFF, void (*)(TIFF*)>;
TiffFile openTiffQuietly(const QString& path);
