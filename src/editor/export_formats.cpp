#include "editor/export_formats.h"

#include <tuple>

#include "imaging/image_file_service.h"
#include "imaging/image_orientation.h"
#include "imaging/utils.h"
#include "imaging/written_formats.h"

namespace {

const QStringList kKeys = {"jpeg", "tiff", "bmp", "gif", "png"};
const QStringList kTitles = {"JPEG (*.jpg)", "Tiff (*.tiff)", "BMP (*.bmp)", "GIF (*.gif)", "PNG (*.png)"};

}  // namespace

ExportFormats exportFormatsFor(const QString& ext) {
    ExportFormats f{kKeys, kTitles};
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

bool showsQuality(const QString& key) { return key.toLower() == "jpg" || key.toLower() == "jpeg"; }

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

bool writeUpright(const QString& path, const QString& type, const Image& upright, const ImageProperties& opened,
                  double jpegQuality) {
    return ImageFileService::writeRaster(path, type, Utils::sharedUtils().getCgiImageRef(upright),
                                         exportProperties(type, uprightProperties(opened), jpegQuality));
}

bool writeLikeOpened(const QString& path, const QString& type, const Image& upright, const ImageProperties& opened,
                     double jpegQuality) {
    const WrittenFormat* format = writtenFormatOfType(type);
    if (!format) return false;
    if (!format->keepsOrientation) return writeUpright(path, type, upright, opened, jpegQuality);
    const int orientation = opened.value(ImageProperty::kOrientation).toInt();
    const Raster stored = ImageOrientation::RotateWithEXIF(Utils::sharedUtils().getCgiImageRef(upright), orientation);
    return ImageFileService::writeRaster(path, type, stored, exportProperties(type, opened, jpegQuality));
}
