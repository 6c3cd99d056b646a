#pragma once

#include <QString>
#include <QStringList>

// The save panel's choice of formats, the opened file's own first.
struct ExportFormats {
    QStringList keys;    // "jpg" or "jpeg", "tiff", "bmp", "gif", "png"
    QStringList titles;  // "JPEG (*.jpg)", ... the i-th title belongs to the i-th key
};
ExportFormats exportFormatsFor(const QString& openedExtension);
// Whether the save panel shows the quality slider for the chosen key.
bool showsQuality(const QString& key);
// Whether the save panel offers 16 bits per channel for the format.
bool offersSixteenBits(const QString& key);
// Whether a format's files carry a colour profile (all but BMP and GIF).
bool holdsProfile(const QString& key);
