#pragma once

#include <QString>
#include <QStringList>

#include "imaging/image.h"
#include "imaging/image_properties.h"

// The formats the export offers, the opened file's own first.
struct ExportFormats {
    QStringList keys;    // "jpg" or "jpeg", "tiff", "bmp", "gif", "png"
    QStringList titles;  // "JPEG (*.jpg)", ... the i-th title belongs to the i-th key
};
ExportFormats exportFormatsFor(const QString& openedExtension);

// The properties written: the opened file's, plus the type's encoder options.
ImageProperties exportProperties(const QString& type, const ImageProperties& opened, double jpegQuality);
bool showsQuality(const QString& key);
// Writes an upright picture made from the opened file as that file is stored:
// turned back by its orientation, with its properties and the type's options,
// where readers honour the orientation (JPEG, TIFF); elsewhere upright, with
// orientation 1 wherever the properties hold one.
bool writeLikeOpened(const QString& path, const QString& type, const Image& upright, const ImageProperties& opened,
                     double jpegQuality);
// Writes it upright in any type, with the opened file's properties and
// orientation 1: what a host that asked for a rendered result expects.
bool writeUpright(const QString& path, const QString& type, const Image& upright, const ImageProperties& opened,
                  double jpegQuality);
