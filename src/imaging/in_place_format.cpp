/*
 * Decides whether a photo's result may overwrite it. Non-regular files and camera raw files are
 * refused, and the written format is found by matching the content's detected MIME type. The
 * name's suffix must then agree with that format. Extra full pictures cause a refusal: TIFF pages,
 * or GIF and WebP frames beyond the first. TIFF reduced pages and a JPEG's MPF block only add
 * lines to the dropped list.
 */
#include "imaging/in_place_format.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

#include "imaging/file_checks.h"
#include "imaging/image_file_service.h"
#include "imaging/intake/raw_intake.h"
#include "imaging/read_warnings.h"
#include "imaging/tiff_file.h"

namespace {

// The defaults (one full, none reduced) stand for a TIFF that libtiff could not open, so such a
// file raises no page refusal.
struct Pictures {
    int full = 1;
    int reduced = 0;  // thumbnails and previews of the full pictures
};

// Directories flagged as reduced-resolution images are previews, not pages.
Pictures tiffPictures(const QString& path) {
    const TiffFile tiff = openTiffQuietly(path);
    if (!tiff) return {};
    Pictures pictures{0, 0};
    do {
        uint32_t kind = 0;
        const bool reduced = TIFFGetField(tiff.get(), TIFFTAG_SUBFILETYPE, &kind) && (kind & FILETYPE_REDUCEDIMAGE);
        // A directory without a SUBFILETYPE tag counts as a full page.
        ++(reduced ? pictures.reduced : pictures.full);
    } while (TIFFReadDirectory(tiff.get()));
    return pictures;
}

int frameCount(const QString& path) {
    const ReadWarnings quiet;
    QImageReader reader(path);
    // Qt reports 0 or -1 where it cannot count frames; either is taken as one frame.
    return std::max(reader.imageCount(), 1);
}

// A Multi-Picture Format block (APP2 "MPF") before the scan holds further pictures.
bool hasSecondaryPictures(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(1 << 20);
    // Only the first MiB is searched. The walk starts just after the SOI marker and stops at a
    // byte that is not 0xFF, or when fewer than nine bytes remain.
    for (qsizetype at = 2; at + 8 < head.size() && uchar(head[at]) == 0xFF;) {
        const uchar marker = uchar(head[at + 1]);
        if (marker == 0xDA) break;  // start of scan: no more headers
        const int length = (uchar(head[at + 2]) << 8) | uchar(head[at + 3]);
        if (marker == 0xE2 && head.mid(at + 4, 4) == QByteArrayLiteral("MPF\0")) return true;
        // The segment length counts its own two bytes but not the marker's, so the next marker is
        // 2 + length on: a length of 16 at offset 2 moves to offset 20.
        at += 2 + length;
    }
    return false;
}

std::optional<QString> pagesProblem(const WrittenFormat& format, const QString& path, QStringList& dropped) {
    if (format.name == QLatin1String("tiff")) {
        const Pictures pictures = tiffPictures(path);
        if (pictures.full > 1)
            return QStringLiteral("it holds %1 pages and the result would keep only the first").arg(pictures.full);
        if (pictures.reduced > 0) dropped << QStringLiteral("its %1 reduced-resolution page(s) are not kept").arg(pictures.reduced);
    } else if (format.name == QLatin1String("gif") || format.name == QLatin1String("webp")) {
        if (const int frames = frameCount(path); frames > 1)
            return QStringLiteral("it is an animation of %1 frames and the result would keep only the first").arg(frames);
    } else if (format.name == QLatin1String("jpeg") && hasSecondaryPictures(path)) {
        dropped << QStringLiteral("its secondary pictures (MPF: previews, depth or gain maps) are not kept");
    }
    return std::nullopt;
}

}  // namespace

Result<InPlaceFormat> inPlaceFormatOf(const QString& path) {
    if (const auto problem = notARegularFile(path)) return Failure{*problem};
    // The raw file is the photographer's negative: results go beside it.
    if (const Result<QByteArray> bytes = readRegularFile(path, ImageFileService::kAllocationLimitBytes);
        bytes && RawIntake::holds(*bytes))
        return Failure{QStringLiteral("it is a camera raw file, which is never written; write the result to another file")};
    const QString type = ImageFileService::typeOfFile(path);
    const WrittenFormat* format = nullptr;
    for (const WrittenFormat& candidate : writtenFormats())
        if (candidate.mimeType == type) format = &candidate;
    if (!format)
        return Failure{QStringLiteral("its format (%1) cannot be written; in place works on %2")
                           .arg(QMimeDatabase().mimeTypeForName(type).comment(), writableSuffixes())};
    const QString suffix = QFileInfo(path).suffix();
    // A name without a suffix passes. The suffix is lower-cased before the lookup, so .JPG matches
    // a listed jpg.
    if (!suffix.isEmpty() && !format->suffixes.contains(suffix.toLower()))
        return Failure{QStringLiteral("its content is %1 but its name ends in .%2; rename it to match")
                           .arg(format->name.toUpper(), suffix)};
    InPlaceFormat result{format, {}};
    if (const auto problem = pagesProblem(*format, path, result.dropped)) return Failure{*problem};
    return result;
}
