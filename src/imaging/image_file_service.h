#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include "imaging/image.h"
#include "imaging/image_properties.h"
#include "imaging/raster.h"
#include "imaging/result.h"

// Reads and writes image files for the editor. Reads never change a file;
// writes go to a temporary file next to the destination that replaces it only
// once every byte is on disk, so a failed write leaves no truncated file and
// harms no existing one.
namespace ImageFileService {

// Type identifiers a raster can be written as.
inline const QString kUTTypePNG = QStringLiteral("public.png");
inline const QString kUTTypeJPEG = QStringLiteral("public.jpeg");
inline const QString kUTTypeTIFF = QStringLiteral("public.tiff");
inline const QString kUTTypeGIF = QStringLiteral("com.compuserve.gif");
inline const QString kUTTypeJPEG2000 = QStringLiteral("public.jpeg-2000");
inline const QString kUTTypeBMP = QStringLiteral("com.microsoft.bmp");
inline const QString kUTTypeWebP = QStringLiteral("org.webmproject.webp");

// Largest picture a file may make us decode: room for 100-megapixel photos in
// 16 bits per channel, while a small file claiming billions of pixels is refused.
inline constexpr int kAllocationLimitMB = 1024;
// The same in bytes: also the largest file a read takes into memory.
inline constexpr qint64 kAllocationLimitBytes = qint64(kAllocationLimitMB) << 20;
// The JPEG quality where nobody chose one.
inline constexpr double kDefaultJpegQuality = 0.9;

// The picture upright (its orientation value applied), or why there is none:
// the path is not a regular file, cannot be read, is not a picture, is too
// large or is damaged (cut short, or its decoder complained). Only regular
// files are opened, never blocking; the decoder's messages are not printed.
Result<Image> read(const QString& path);
// The same, with no image for every failure.
Image load(const QString& path);
// Pixel size of each frame or page, upright; empty when the file is no image.
QList<QSize> bitmapRepresentations(const QString& path);
// Properties of the first picture; empty when the file cannot be read.
ImageProperties properties(const QString& path);

QStringList readableExtensions();  // lower case, without dot
QStringList readableMimeTypes();
// MIME type judged by content (then by name), and whether it is a picture.
QString typeOfFile(const QString& path);
bool isImageFile(const QString& path);

// Writes one picture of the given type; a 16-bit raster only where the
// format holds 16 bits (WrittenFormat::holdsSixteenBits). Options in `properties`: the lossy
// compression quality (0.0 to 1.0), the TIFF compression in the TIFF group
// (5 is LZW, anything else writes uncompressed), the PNG compression level;
// the metadata groups, the orientation and the ICC profile are written into
// every type that can hold them. When nothing was written, the reason.
// A Synced file is on disk before it replaces the destination; a Temporary
// one, which lives for one step, skips waiting for the disk.
enum class Durability { Synced, Temporary };
Result<Done> writeRaster(const QString& path, const QString& typeIdentifier, const Raster& raster,
                         const ImageProperties& properties, Durability durability = Durability::Synced);

}  // namespace ImageFileService
