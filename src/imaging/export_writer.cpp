/*
 * Builds the properties and the picture that an export writes from an opened file.
 * exportProperties starts from the chosen profile's copy of the opened properties and adds the
 * type's encoder options. writeUpright writes the picture as given, with uprightProperties applied
 * to the opened properties first. writeLikeOpened looks up the written format and either hands
 * over to writeUpright or turns the picture back by the opened orientation and keeps the opened
 * properties.
 */
#include "imaging/export_writer.h"

#include "imaging/colour/picture_profile.h"
#include "imaging/image_file_service.h"
#include "imaging/image_orientation.h"
#include "imaging/upright_properties.h"
#include "imaging/written_formats.h"

ImageProperties exportProperties(const QString& type, const ImageProperties& opened, double jpegQuality,
                                 ExportProfile profile) {
    using namespace ImageProperty;
    // Srgb takes what PictureProfile::asSrgb gives for the opened properties; Source keeps them as
    // they were opened.
    ImageProperties properties = profile == ExportProfile::Srgb ? PictureProfile::asSrgb(opened) : opened;
    if (type == ImageFileService::kUTTypeJPEG) properties.insert(kCGImageDestinationLossyCompressionQuality, jpegQuality);
    if (type == ImageFileService::kUTTypeBMP || type == ImageFileService::kUTTypeGIF)
        properties.insert(kCGImageDestinationLossyCompressionQuality, 1.0);
    if (type == ImageFileService::kUTTypeTIFF) {
        // toMap returns a copy, so the changed dictionary has to be put back under
        // kTIFFDictionary.
        QVariantMap tiff = properties.value(kTIFFDictionary).toMap();
        tiff.insert(kCGImagePropertyTIFFCompression, kTIFFCompressionLZW);
        properties.insert(kTIFFDictionary, tiff);
    }
    return properties;
}


Result<Done> writeUpright(const QString& path, const QString& type, const Raster& upright, const ImageProperties& opened,
                          double jpegQuality, ExportProfile profile) {
    return ImageFileService::writeRaster(path, type, upright,
                                         exportProperties(type, uprightProperties(opened), jpegQuality, profile));
}

Result<Done> writeLikeOpened(const QString& path, const QString& type, const Raster& upright, const ImageProperties& opened,
                             double jpegQuality, ExportProfile profile) {
    const WrittenFormat* format = writtenFormatOfType(type);
    if (!format) return Failure{QStringLiteral("%1 is not a type that can be written").arg(type)};
    // Formats whose readers do not apply the orientation get the upright picture instead.
    if (!format->keepsOrientation) return writeUpright(path, type, upright, opened, jpegQuality, profile);
    // A file with no orientation property gives 0 here.
    const int orientation = opened.value(ImageProperty::kOrientation).toInt();
    const Raster stored = ImageOrientation::RotateWithEXIF(upright, orientation);
    return ImageFileService::writeRaster(path, type, stored, exportProperties(type, opened, jpegQuality, profile));
}
