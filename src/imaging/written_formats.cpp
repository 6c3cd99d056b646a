/*
 * Maps format names, type identifiers and file-name suffixes to the one table of writable formats
 * that writtenFormats() holds. Each lookup walks that table in order and returns the first match,
 * so the table's order settles ties. writtenFormatForName() is the path that refuses a name: its
 * failure text ends with the list that writableSuffixes() builds from the same table.
 */
#include "imaging/written_formats.h"

#include <QFileInfo>

#include "imaging/image_file_service.h"

using namespace ImageFileService;

QString WrittenFormat::suffixFor(const QString& asked) const {
    // Membership is tested in lower case, but a match returns `asked` unchanged, so "JPG" gives
    // "JPG"; a suffix of another format, such as "png" for JPEG, gives the first suffix, "jpg".
    return suffixes.contains(asked.toLower()) ? asked : suffixes.front();
}

const std::vector<WrittenFormat>& writtenFormats() {
    // The trailing booleans are keepsOrientation, holdsSixteenBits and holdsMetadata, in that
    // order; BMP and GIF leave all three at false.
    static const std::vector<WrittenFormat> formats = {
        {"jpeg", kUTTypeJPEG, {"jpg", "jpeg", "jpe"}, "image/jpeg", true, false, true},
        {"png", kUTTypePNG, {"png"}, "image/png", false, true, true},
        {"tiff", kUTTypeTIFF, {"tif", "tiff"}, "image/tiff", true, true, true},
        {"bmp", kUTTypeBMP, {"bmp"}, "image/bmp"},
        {"gif", kUTTypeGIF, {"gif"}, "image/gif"},
        {"jp2", kUTTypeJPEG2000, {"jp2"}, "image/jp2", false, false, true},
        {"webp", kUTTypeWebP, {"webp"}, "image/webp", false, false, true},
    };
    return formats;
}

const WrittenFormat* writtenFormatNamed(const QString& nameOrSuffix) {
    const QString wanted = nameOrSuffix.toLower();
    for (const WrittenFormat& format : writtenFormats())
        if (format.name == wanted || format.suffixes.contains(wanted)) return &format;
    return nullptr;
}

const WrittenFormat* writtenFormatOfType(const QString& typeIdentifier) {
    for (const WrittenFormat& format : writtenFormats())
        if (format.typeIdentifier == typeIdentifier) return &format;
    return nullptr;
}

Result<const WrittenFormat*> writtenFormatForName(const QString& fileName) {
    // QFileInfo::suffix() takes what follows the last dot, so "a.tar.jpg" gives "jpg" and "README"
    // gives an empty suffix, which matches no entry.
    const QString suffix = QFileInfo(fileName).suffix();
    for (const WrittenFormat& format : writtenFormats())
        if (format.suffixes.contains(suffix.toLower())) return &format;
    const QString what = suffix.isEmpty() ? QStringLiteral("a name without a suffix does not say which format to write")
                                          : QStringLiteral("\".%1\" is not a format that can be written").arg(suffix);
    return Failure{QStringLiteral("%1; formats that can be written: %2").arg(what, writableSuffixes())};
}

QString writableSuffixes() {
    QStringList all;
    // Suffixes are listed in table order, and within each entry in its own order, which gives the
    // list that the header shows.
    for (const WrittenFormat& format : writtenFormats()) all << format.suffixes;
    return all.join(QStringLiteral(", "));
}
