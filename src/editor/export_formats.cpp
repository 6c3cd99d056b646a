/*
 * Builds the save panel's list of formats with the opened file's own format moved to the front,
 * and answers, for a format key, whether the panel shows quality, 16 bits or the profile choice by
 * looking the key up among the written formats. A key that names no written format gets false from
 * all three questions.
 */
#include "editor/export_formats.h"

#include "imaging/image_file_service.h"
#include "imaging/written_formats.h"

namespace {

const QStringList kKeys = {"jpeg", "tiff", "bmp", "gif", "png"};
const QStringList kTitles = {"JPEG (*.jpg)", "Tiff (*.tiff)", "BMP (*.bmp)", "GIF (*.gif)", "PNG (*.png)"};

}  // namespace

ExportFormats exportFormatsFor(const QString& ext) {
    ExportFormats f{kKeys, kTitles};
    // Moves the entry for `key` to the front under the name `as`, keeping its title. For example,
    // ext "JPG" gives keys "jpg", "tiff", "bmp", "gif", "png", with "JPEG (*.jpg)" as the first
    // title. An extension matching none of the branches, such as "webp", keeps the listed order
    // with "jpeg" first.
    const auto first = [&](const QString& key, const QString& as) {
        const int at = int(f.keys.indexOf(key));
        const QString title = f.titles.takeAt(at);
        f.keys.removeAt(at);
        f.keys.prepend(as);
        f.titles.prepend(title);
    };
    // Compared with the lower- and upper-case forms only, as written.
    if (ext == "png" || ext == "PNG") first("png", "png");
    else if (ext == "jpeg" || ext == "JPEG") first("jpeg", "jpeg");
    else if (ext == "jpg" || ext == "JPG") first("jpeg", "jpg");
    else if (ext == "bmp" || ext == "BMP") first("bmp", "bmp");
    else if (ext == "tiff" || ext == "TIFF") first("tiff", "tiff");
    else if (ext == "gif" || ext == "GIF") first("gif", "gif");
    return f;
}

bool offersSixteenBits(const QString& key) {
    const WrittenFormat* format = writtenFormatNamed(key);
    return format && format->holdsSixteenBits;
}

bool holdsProfile(const QString& key) {
    const WrittenFormat* format = writtenFormatNamed(key);
    return format && format->holdsMetadata;
}

bool showsQuality(const QString& key) {
    const WrittenFormat* format = writtenFormatNamed(key);
    // Only a format whose type identifier is JPEG's shows the slider, whatever key reached it.
    return format && format->typeIdentifier == ImageFileService::kUTTypeJPEG;
}
