#pragma once

#include <QString>
#include <QStringList>

#include "imaging/result.h"
#include "imaging/written_formats.h"

// How a photo's result is written when it replaces the photo: in the photo's
// own format, judged by its content, with one line for each part of the file
// the result does not keep (a TIFF's reduced-resolution pages, a JPEG's
// secondary pictures). It cannot replace a photo whose format cannot be
// written, whose name's suffix says another format, or that holds several
// full pictures (pages, animation frames): only the first would be kept.
struct InPlaceFormat {
    const WrittenFormat* format = nullptr;
    QStringList dropped;
};
Result<InPlaceFormat> inPlaceFormatOf(const QString& path);
