#include "imaging/export_writer.h"

#include <tuple>

#include "imaging/image_file_service.h"
#include "imaging/image_orientation.h"
#include "imaging/written_formats.h"

ImageProperties exportProperties(const QString& type, const ImageProperties& opened, double jpegQuality) {
    using namespace ImageProperty;
    ImageProperties properties = opened;
    if (type == ImageFileService::kUTTypeJPEG) properties.insert(kCGImageDestinationLossyCompressionQuality, jpegQuality);
    if (type == ImageFileService::kUTTypeBMP || type == ImageFileService::kUTTypeGIF)
        properties.insert(kCGImageDestinationLossyCompressionQuality, 1.0);
    if (type == ImageFileService::kUTTypeTIFF) {
        QVariantMap tiff = properties.value(kTIFFDictionary).toMap();
        tiff.insert(kCGImagePropertyTIFFCompression, kTIFFCompressionLZW);
        properties.insert(kTIFFDictionary, tiff);
    }
    return properties;
}

namespace {

// The opened file's properties for a picture stored upright: every place
// that holds the orientation says 1.
ImageProperties uprightProperties(ImageProperties properties) {
    using namespace ImageProperty;
    if (properties.contains(kOrientation)) properties.insert(kOrientation, 1);
    for (const auto& [group, key, value] : {std::tuple{kTIFFDictionary, QStringLiteral("Orientation"), QVariant(QStringLiteral("1"))},
                                            std::tuple{kXMPDictionary, QStringLiteral("tiff.Orientation"), QVariant(QStringLiteral("1"))}}) {
        QVariantMap entries = properties.value(group).toMap();
        if (!entries.contains(key)) continue;
        entries.insert(key, value);
        properties.insert(group, entries);
    }
    return properties;
}

}  // namespace

Result<Done> writeUpright(const QString& path, const QString& type, const Raster& upright, const ImageProperties& opened,
                          double jpegQuality) {
    return ImageFileService::writeRaster(path, type, upright,
                                         exportProperties(type, uprightProperties(opened), jpegQuality));
}

Result<Done> writeLikeOpened(const QString& path, const QString& type, const Raster& upright, const ImageProperties& opened,
                             double jpegQuality) {
    const WrittenFormat* format = writtenFormatOfType(type);
    if (!format) return Failure{QStringLiteral("%1 is not a type that can be written").arg(type)};
    if (!format->keepsOrientation) return writeUpright(path, type, upright, opened, jpegQuality);
    const int orientation = opened.value(ImageProperty::kOrientation).toInt();
    const Raster stored = ImageOrientation::RotateWithEXIF(upright, orientation);
    return ImageFileService::writeRaster(path, type, stored, exportProperties(type, opened, jpegQuality));
}
