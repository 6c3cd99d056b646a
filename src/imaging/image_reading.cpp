#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <cstdio>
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
int storedOrientation(const QString& path) {
    Exiv2Metadata::initialise();
    try {
        auto image = Exiv2Metadata::openPicture(path);
        if (!image) return 0;
        image->readMetadata();
        return Exiv2Metadata::orientationOf(*image);
    } catch (const std::exception&) {
        return 0;
    }
}

void configure(QImageReader& reader) {
    reader.setAutoTransform(false);  // orientation applied by us, see storedOrientation
    reader.setAllocationLimit(ImageFileService::kAllocationLimitMB);
}

// Other types go through Qt's readers and plug-ins.
cv::Mat decodeWithQt(const QString& path) {
    QImageReader reader(path);
    configure(reader);
    QImage decoded;
    if (!reader.read(&decoded)) return {};
    return Image::fromQImage(decoded).pixels();
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// PNG and JPEG, the formats of nearly every photo and of the HDR step's own
// files, are decoded straight from the file into RGBA in one pass; a damaged
// one is no image rather than a picture with a grey part.
cv::Mat decode(const QString& path) {
    constexpr size_t kLimitBytes = size_t(ImageFileService::kAllocationLimitMB) << 20;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(QFile::encodeName(path).constData(), "rb"));
    if (!file) return {};
    unsigned char signature[8] = {};
    const bool complete = std::fread(signature, 1, sizeof signature, file.get()) == sizeof signature;
    std::rewind(file.get());
    cv::Mat rgba;
    if (complete && PngDecoder::isPng(signature)) {
        PngDecoder::decode(file.get(), rgba, kLimitBytes);
        return rgba;
    }
    if (complete && signature[0] == 0xFF && signature[1] == 0xD8 && signature[2] == 0xFF) {
        const JpegCodec::Decoded result = JpegCodec::decode(file.get(), rgba, kLimitBytes);
        if (result != JpegCodec::Decoded::NotHandled) return rgba;
    }
    return decodeWithQt(path);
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
    const cv::Mat stored = decode(path);
    if (stored.empty()) return {};
    return Image(ImageOrientation::uprightFromStored(stored, storedOrientation(path)));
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
    const QStringList parents = type.parentMimeTypes();
    const auto isImage = [](const QString& name) { return name.startsWith(QLatin1String("image/")); };
    return isImage(type.name()) || std::any_of(parents.begin(), parents.end(), isImage);
}

}  // namespace ImageFileService
