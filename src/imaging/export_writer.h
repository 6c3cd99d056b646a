#pragma once

#include <QString>

#include "imaging/image_properties.h"
#include "imaging/raster.h"
#include "imaging/result.h"

// How an enhanced picture made from an opened file is written: by the
// editor's export and sharing, the CLI and the extension's host alike.

// The colour profile an export embeds: sRGB, which the enhanced numbers are
// in, or the opened file's own, the numbers converted back into it.
enum class ExportProfile { Srgb, Source };

// The properties written: the opened file's, plus the type's encoder options,
// with the profile chosen.
ImageProperties exportProperties(const QString& type, const ImageProperties& opened, double jpegQuality,
                                 ExportProfile profile = ExportProfile::Srgb);
// Writes an upright picture made from the opened file as that file is stored:
// turned back by its orientation, with its properties and the type's options,
// where readers honour the orientation (JPEG, TIFF); elsewhere upright, with
// orientation 1 wherever the properties hold one.
Result<Done> writeLikeOpened(const QString& path, const QString& type, const Raster& upright, const ImageProperties& opened,
                             double jpegQuality, ExportProfile profile = ExportProfile::Srgb);
// Writes it upright in any type, with the opened file's properties and
// orientation 1: what a host that asked for a rendered result expects.
Result<Done> writeUpright(const QString& path, const QString& type, const Raster& upright, const ImageProperties& opened,
                          double jpegQuality, ExportProfile profile = ExportProfile::Srgb);
