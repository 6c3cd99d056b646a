#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "imaging/result.h"

// The one table of the file types this program writes. A written file's type
// comes from the format asked for or from its name's suffix, never from a
// default: a name with any other suffix is refused.
struct WrittenFormat {
    QString name;            // what --format takes: "jpeg"
    QString typeIdentifier;  // ImageFileService::kUTType...
    QStringList suffixes;    // lower case; the first names new files
    QString mimeType;        // the content type of a file of this format
    // Whether common readers honour an orientation tag in it (JPEG, TIFF). In
    // the others (the desktop's own image loader ignores PNG's; BMP and GIF
    // have none; JPEG 2000 and WebP readers ignore EXIF) a picture is stored upright.
    bool keepsOrientation = false;
    // Whether it holds 16 bits per channel (PNG, TIFF).
    bool holdsSixteenBits = false;
    // Whether it holds metadata and a colour profile (not BMP and GIF).
    bool holdsMetadata = false;

    // `asked` when it is one of the suffixes ("jpg" for --format jpg), else the first.
    QString suffixFor(const QString& asked) const;
};

const std::vector<WrittenFormat>& writtenFormats();
// By name or suffix, ignoring case; null when there is none.
const WrittenFormat* writtenFormatNamed(const QString& nameOrSuffix);
const WrittenFormat* writtenFormatOfType(const QString& typeIdentifier);
// By a file name's suffix, or why no format can be written under that name.
Result<const WrittenFormat*> writtenFormatForName(const QString& fileName);
// "jpg, jpeg, jpe, png, tif, tiff, bmp, gif, jp2, webp"
QString writableSuffixes();
