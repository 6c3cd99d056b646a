#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <memory>

#include "imaging/exiv2_metadata.h"
#include "imaging/image_file_service.h"
#include "imaging/image_orientation.h"
#include "imaging/jpeg_codec.h"
#include "imaging/png_decoder.h"

namespace {

// The orientation value comes from the metadata library for every format,
// the same source the properties dictionary reads, so that a picture loads
// upright exactly when its "Orientation" says how it is stored.
template <typename Open>
int storedOrientation(Open open) {
    Exiv2Metadata::initialise();
    try {
        auto image = open();
        image->readMetadata();
        return Exiv2Metadata::orientationOf(*image);
    } catch (const std::exception&) {
        return 0;
    }
}

int storedOrientation(const QByteArray& file) {
    return storedOrientation([&] {
        return Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(file.constData()), long(file.size()));
    });
}

int storedOrientation(const QString& path) {
    return storedOrientation([&] { return Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString()); });
}

void configure(QImageReader& reader) {
    reader.setAutoTransform(false);  // orientation applied by us, see storedOrientation
    reader.setAllocationLimit(ImageFileService::kAllocationLimitMB);
}

// Other types go through Qt's readers and plug-ins.
cv::Mat decodeWithQt(QByteArray& file) {
    QBuffer buffer(&file);
    QImageReader reader(&buffer);
    configure(reader);
    QImage decoded;
    if (!reader.read(&decoded)) return {};
    const Image image = Image::fromQImage(decoded);
    return image.pixels();
}

cv::Mat decode(QByteArray& file) {
    constexpr size_t kLimitBytes = size_t(ImageFileService::kAllocationLimitMB) << 20;
    cv::Mat rgba;
    if (PngDecoder::isPng(file)) {
        PngDecoder::decode(file, rgba, kLimitBytes);
        return rgba;
    }
    switch (JpegCodec::decode(file, rgba, kLimitBytes)) {
        case JpegCodec::Decoded::Ok: return rgba;
        case JpegCodec::Decoded::Damaged:
            // Not a JPEG at all is also reported here; only a real JPEG is damaged.
            if (file.startsWith("\xFF\xD8\xFF")) return {};
            break;
        case JpegCodec::Decoded::NotHandled: break;
    }
    return decodeWithQt(file);
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The content decides; the name only when the content says nothing.
QMimeType mimeTypeOf(const QString& path) {
    const QMimeDatabase database;
    const QMimeType byContent = database.mimeTypeForFile(path, QMimeDatabase::MatchContent);
    return byContent.isDefault() ? database.mimeTypeForFile(path) : byContent;
}

}  // namespace

namespace ImageFileService {

Image load(const QString& path) {
    QByteArray file = contentOf(path);
    if (file.isEmpty()) return {};
    const cv::Mat stored = decode(file);
    if (stored.empty()) return {};
    return Image(ImageOrientation::uprightFromStored(stored, storedOrientation(file)));
}

QList<QSize> bitmapRepresentations(const QString& path) {
    QImageReader reader(path);
    configure(reader);
    const int orientation = storedOrientation(path);
    QList<QSize> sizes;
    const int count = std::max(reader.imageCount(), 1);
    for (int i = 0; i < count && (i == 0 || reader.jumpToImage(i)); ++i) {
        const QSize size = reader.size();
        if (size.isValid()) sizes.append(ImageOrientation::uprightSize(size, orientation));
    }
    return sizes;
}

QStringList readableExtensions() {
    QStringList extensions;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) extensions.append(QString::fromLatin1(format));
    return extensions;
}

QStringList readableMimeTypes() {
    QStringList types;
    for (const QByteArray& type : QImageReader::supportedMimeTypes()) types.append(QString::fromLatin1(type));
    return types;
}

QString typeOfFile(const QString& path) { return mimeTypeOf(path).name(); }

bool isImageFile(const QString& path) {
    const QMimeType type = mimeTypeOf(path);
    return type.name().startsWith(QLatin1String("image/")) ||
           std::any_of(type.parentMimeTypes().begin(), type.parentMimeTypes().end(),
                       [](const QString& parent) { return parent.startsWith(QLatin1String("image/")); });
}

}  // namespace ImageFileService
