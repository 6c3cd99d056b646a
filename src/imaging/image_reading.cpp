#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>
#include <memory>
#include <utility>

#include "imaging/exiv2_metadata.h"
#include "imaging/file_checks.h"
#include "imaging/float_tiff.h"
#include "imaging/image_file_service.h"
#include "imaging/image_orientation.h"
#include "imaging/jpeg_codec.h"
#include "imaging/png_decoder.h"
#include "imaging/read_warnings.h"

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

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

constexpr qint64 kLimitBytes = qint64(ImageFileService::kAllocationLimitMB) << 20;

// What the header declares, before a pixel is decoded: a small file may
// claim billions of pixels.
std::optional<Failure> headerProblem(std::FILE* file) {
    QFile device;
    if (!device.open(file, QIODevice::ReadOnly)) return Failure{QStringLiteral("cannot be read")};
    QImageReader reader(&device);
    configure(reader);
    const QSize size = reader.size();
    const bool readable = reader.canRead();
    device.close();
    std::rewind(file);
    if (!readable) return Failure{QStringLiteral("is not a picture in a format that can be read")};
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > kLimitBytes)
        return Failure{QStringLiteral("is too large (%1 × %2 pixels)").arg(size.width()).arg(size.height())};
    return std::nullopt;
}

// Other types go through Qt's readers and plug-ins.
cv::Mat decodeWithQt(std::FILE* file) {
    QImage decoded;
    {
        // The reader goes first: some handlers keep a frame of their own as large as the picture.
        QFile device;
        if (!device.open(file, QIODevice::ReadOnly)) return {};
        QImageReader reader(&device);
        configure(reader);
        if (!reader.read(&decoded)) return {};
    }
    return Image::fromQImage(std::move(decoded)).pixels();
}

// PNG and JPEG, the formats of nearly every photo and of the HDR step's own
// files, are decoded straight from the file into RGBA in one pass; a damaged
// one is no image rather than a picture with a grey part.
cv::Mat decode(std::FILE* file, const QString& path) {
    unsigned char signature[8] = {};
    const bool complete = std::fread(signature, 1, sizeof signature, file) == sizeof signature;
    std::rewind(file);
    cv::Mat rgba;
    if (complete && PngDecoder::isPng(signature)) {
        PngDecoder::decode(file, rgba, size_t(kLimitBytes));
        return rgba;
    }
    if (complete && signature[0] == 0xFF && signature[1] == 0xD8 && signature[2] == 0xFF) {
        const JpegCodec::Decoded result = JpegCodec::decode(file, rgba, size_t(kLimitBytes));
        if (result != JpegCodec::Decoded::NotHandled) return rgba;
        std::rewind(file);
    }
    const bool tiff = complete && (std::memcmp(signature, "II*\0", 4) == 0 || std::memcmp(signature, "MM\0*", 4) == 0);
    if (tiff && isFloatTiff(path)) return decodeFloatTiff(path);
    return decodeWithQt(file);
}

Result<cv::Mat> decodeStored(const QString& path) {
    const Result<int> fd = openRegularFile(path);
    if (!fd) return Failure{fd.reason()};
    const File file(::fdopen(*fd, "rb"));
    if (!file) {
        ::close(*fd);
        return Failure{QStringLiteral("cannot be read")};
    }
    if (std::fgetc(file.get()) == EOF) return Failure{QStringLiteral("is empty")};
    std::rewind(file.get());
    const ReadWarnings warnings;
    if (const std::optional<Failure> problem = headerProblem(file.get())) return *problem;
    const cv::Mat stored = decode(file.get(), path);
    if (!warnings.problems().isEmpty())
        return Failure{QStringLiteral("is damaged or stored in a way that cannot be read (%1)").arg(warnings.problems().front())};
    if (stored.empty()) return Failure{QStringLiteral("is damaged (cut short, or its data cannot be decoded)")};
    return stored;
}

// The content decides; the name only when the content says nothing.
QMimeType mimeTypeOf(const QString& path) {
    const QMimeDatabase database;
    const QMimeType byContent = database.mimeTypeForFile(path, QMimeDatabase::MatchContent);
    return byContent.isDefault() ? database.mimeTypeForFile(path) : byContent;
}

}  // namespace

namespace ImageFileService {

Result<Image> read(const QString& path) {
    Result<cv::Mat> stored = decodeStored(path);
    if (!stored) return Failure{stored.reason()};
    return Image(ImageOrientation::uprightFromStored(*std::move(stored), storedOrientation(path)));
}

Image load(const QString& path) {
    Result<Image> image = read(path);
    return image ? *std::move(image) : Image();
}

QList<QSize> bitmapRepresentations(const QString& path) {
    if (notARegularFile(path)) return {};
    const ReadWarnings quiet;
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
