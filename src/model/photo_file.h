#pragma once

#include <QString>
#include <QtGlobal>

#include "imaging/image_properties.h"

// The record of one image file, built from its path and never changed.
struct PhotoFile {
    QString filePath;
    QString fileURL;        // the same path (a path, not a URL)
    QString fileName;       // last component, extension included
    QString fileExtension;  // as written in the name, case kept
    qint64 width = 0;       // pixels, upright, of the file's last frame that has them
    qint64 height = 0;
    QString fileSize;       // bytes, decimal
    ImageProperties metaInfoDict;  // empty when the file has none that can be read

    static PhotoFile initWithFileUrl(const QString& path);
};

// The properties of the file's first picture; empty when it cannot be read.
ImageProperties exifDict(const QString& path);
