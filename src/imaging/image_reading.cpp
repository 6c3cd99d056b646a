#include <QImageReader>
#include <QMimeDatabase>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "imaging/colour/picture_profile.h"
#include "imaging/exiv2_metadata.h"
#include "imaging/file_checks.h"
#include "imaging/image_file_service.h"
#include "imaging/image_orientation.h"
#include "imaging/intake/heif_intake.h"
#include "imaging/intake/raw_intake.h"
#include "imaging/jpeg_codec.h"
#include "imaging/picture_reader.h"
#include "imaging/pixel_limit.h"
#include "imaging/png_ancillary.h"
#include "imaging/png_chunks.h"
#include "imaging/png_decoder.h"
#include "imaging/read_warnings.h"
#include "imaging/tiff_decoder.h"
#include "imaging/tiff_file.h"

namespace {

// The orientation value and the colour profile come from the metadata
// library for every format, the same source the properties dictionary reads,
// so that a picture loads upright exactly when its "Orientation" says how it
// is stored, and in the colours its profile says.
ImageProperties storedLayout(const QByteArray& bytes) {
    using namespace ImageProperty;
    ImageProperties layout;
    Exiv2Metadata::initialise();
    try {
        auto image = Exiv2Metadata::openPicture(bytes);
        if (!image) return layout;
        image->readMetadata();
        layout.insert(kOrientation, Exiv2Metadata::orientationOf(*image));
        if (image->iccProfileDefined())
            layout.insert(kICCProfile, QByteArray(reinterpret_cast<const char*>(image->iccProfile()->pData_),
                                                  qsizetype(image->iccProfile()->size_)));
    } catch (const std::exception&) {
    }
    if (PngChunks::declaredSize(bytes)) {
        PngAncillary colour = PngChunks::read(bytes);
        colour.texts.clear();  // only the colour chunks say how to read the pixels
        PngAncillaryProperties::add(colour, layout);
    }
    return layout;
}

int storedOrientation(const QByteArray& bytes) { return storedLayout(bytes).value(ImageProperty::kOrientation).toInt(); }

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng and libjpeg read through a FILE; this one reads the bytes in memory.
File inMemory(const QByteArray& bytes) {
    return File(::fmemopen(const_cast<char*>(bytes.constData()), size_t(bytes.size()), "rb"));
}

// Other types go through Qt's readers and plug-ins, their declared size checked first.
cv::Mat decodeWithQt(const QByteArray& bytes, PixelLimit& limit) {
    QImage decoded;
    {
        // The reader goes first: some handlers keep a frame of their own as large as the picture.
        PictureReader picture(bytes);
        QImageReader& reader = picture.reader();
        const QSize size = reader.size();
        if (size.isValid() && !limit.admits(size.width(), size.height())) return {};
        if (!reader.read(&decoded)) return {};
    }
    return Image::fromQImage(std::move(decoded)).pixels();
}

bool startsWith(const QByteArray& bytes, const char* signature, size_t length) {
    return size_t(bytes.size()) >= length && std::memcmp(bytes.constData(), signature, length) == 0;
}

bool isTiff(const QByteArray& bytes) { return startsWith(bytes, "II*\0", 4) || startsWith(bytes, "MM\0*", 4); }

quint32 littleEndian32(const QByteArray& bytes, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// An icon or cursor file may hold whole PNGs, which its reader hands to
// libpng as they are: each must pass the same chunk check as a PNG file.
bool embeddedPngsFit(const QByteArray& bytes) {
    if (!startsWith(bytes, "\0\0\1\0", 4) && !startsWith(bytes, "\0\0\2\0", 4)) return true;
    if (bytes.size() < 6) return true;
    const int count = quint8(bytes[4]) | quint8(bytes[5]) << 8;
    for (int i = 0; i < count && 6 + 16 * qsizetype(i + 1) <= bytes.size(); ++i) {
        const qsizetype entry = 6 + 16 * qsizetype(i);
        const QByteArray image = bytes.mid(qsizetype(littleEndian32(bytes, entry + 12)), qsizetype(littleEndian32(bytes, entry + 8)));
        if (image.size() >= 8 && PngDecoder::isPng(reinterpret_cast<const unsigned char*>(image.constData())) &&
            !PngChunks::fit(image))
            return false;
    }
    return true;
}

// PNG, JPEG and TIFF, the formats of nearly every photo and of the HDR step's
// own files, are decoded straight into RGBA in one pass; a damaged one is no
// image rather than a picture with a grey part.
cv::Mat decode(const QByteArray& bytes, PixelLimit& limit) {
    cv::Mat rgba;
    if (bytes.size() >= 8 && PngDecoder::isPng(reinterpret_cast<const unsigned char*>(bytes.constData()))) {
        if (!PngChunks::fit(bytes)) {
            ReadWarnings::collect(QStringLiteral("cut short"), true);
            return rgba;
        }
        const File file = inMemory(bytes);
        if (file) PngDecoder::decode(file.get(), rgba, limit);
        return rgba;
    }
    if (startsWith(bytes, "\xFF\xD8\xFF", 3)) {
        const File file = inMemory(bytes);
        if (file && JpegCodec::decode(file.get(), rgba, limit) != JpegCodec::Decoded::NotHandled) return rgba;
    }
    if (isTiff(bytes)) {
        if (tiffDirectoryInside(bytes)) return TiffDecoder::decode(bytes, limit);
        ReadWarnings::collect(QStringLiteral("cut short"), true);
        return rgba;
    }
    if (!embeddedPngsFit(bytes)) {
        ReadWarnings::collect(QStringLiteral("cut short"), true);
        return rgba;
    }
    return decodeWithQt(bytes, limit);
}

bool isPicture(const QByteArray& bytes) { return !QImageReader::imageFormat(PictureReader(bytes).reader().device()).isEmpty(); }

// The first thing a library said was wrong, if it said anything.
Failure damaged(const ReadWarnings& warnings) {
    if (warnings.problems().isEmpty()) return Failure{QStringLiteral("is damaged (cut short, or its data cannot be decoded)")};
    return Failure{QStringLiteral("is damaged (%1)").arg(warnings.problems().front())};
}

Result<cv::Mat> decodeStored(const QByteArray& bytes) {
    if (bytes.isEmpty()) return Failure{QStringLiteral("is empty")};
    const ReadWarnings warnings;
    PixelLimit limit(ImageFileService::kAllocationLimitBytes);
    const cv::Mat stored = decode(bytes, limit);
    if (limit.refusal()) return *limit.refusal();
    if (!warnings.problems().isEmpty() || stored.empty())
        return isPicture(bytes) ? damaged(warnings) : Failure{QStringLiteral("is not a picture in a format that can be read")};
    return stored;
}

// The content decides; the name only when the content says nothing.
QMimeType mimeTypeOf(const QString& path) {
    const QMimeDatabase database;
    const QMimeType byContent = database.mimeTypeForFile(path, QMimeDatabase::MatchContent);
    return byContent.isDefault() ? database.mimeTypeForFile(path) : byContent;
}

// Qt's TGA reader takes the TrueVision 2.0 form only, and its ICO reader
// claims the other TGAs by their content: offered, they would be refused.
bool offered(const QByteArray& formatOrType) { return !formatOrType.contains("tga"); }

}  // namespace

namespace ImageFileService {

Result<Image> read(const QString& path) {
    const Result<QByteArray> bytes = readRegularFile(path, ImageFileService::kAllocationLimitBytes);
    if (!bytes) return Failure{bytes.reason()};
    if (RawIntake::holds(*bytes)) return RawIntake::read(*bytes);
    if (HeifIntake::holds(*bytes)) return HeifIntake::read(*bytes);
    const ImageProperties layout = storedLayout(*bytes);
    const Result<ColourProfile> profile = PictureProfile::of(layout);
    if (!profile) return Failure{profile.reason()};
    Result<cv::Mat> stored = decodeStored(*bytes);
    if (!stored && RawIntake::isNamedAsRaw(path) && !bytes->isEmpty())
        if (Result<Image> raw = RawIntake::read(*bytes)) return raw;
    if (!stored) return Failure{stored.reason()};
    cv::Mat upright = ImageOrientation::uprightFromStored(*std::move(stored), layout.value(ImageProperty::kOrientation).toInt());
    profile->convertToSrgb(upright);
    return upright.depth() == CV_16U ? Image::fromDeep(std::move(upright)) : Image(std::move(upright));
}

Image load(const QString& path) {
    Result<Image> image = read(path);
    return image ? *std::move(image) : Image();
}

QList<QSize> bitmapRepresentations(const QString& path) {
    const Result<QByteArray> bytes = readRegularFile(path, ImageFileService::kAllocationLimitBytes);
    if (!bytes) return {};
    const ReadWarnings quiet;
    const auto only = [](QSize size) { return size.isEmpty() ? QList<QSize>() : QList<QSize>{size}; };
    if (RawIntake::holds(*bytes)) return only(RawIntake::uprightSize(*bytes));
    if (HeifIntake::holds(*bytes)) return only(HeifIntake::uprightSize(*bytes));
    if (RawIntake::isNamedAsRaw(path) && !storedPictureSize(*bytes).isValid()) return only(RawIntake::uprightSize(*bytes));
    const int orientation = storedOrientation(*bytes);
    if (const std::optional<QSize> png = PngChunks::declaredSize(*bytes))
        return {ImageOrientation::uprightSize(*png, orientation)};
    if (isTiff(*bytes)) {
        QList<QSize> pages = TiffDecoder::pageSizes(*bytes);
        for (QSize& page : pages) page = ImageOrientation::uprightSize(page, orientation);
        return pages;
    }
    PictureReader picture(*bytes);
    QImageReader& reader = picture.reader();
    QList<QSize> sizes;
    const int count = std::max(reader.imageCount(), 1);
    for (int i = 0; i < count && (i == 0 || reader.jumpToImage(i)); ++i) {
        const QSize size = reader.size();
        if (size.isValid()) sizes.append(ImageOrientation::uprightSize(size, orientation));
    }
    return sizes;
}

QStringList readableExtensions() {
    QStringList extensions = RawIntake::kSuffixes;
    extensions << QStringLiteral("heic") << QStringLiteral("heif") << QStringLiteral("avif");
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        if (offered(format)) extensions.append(QString::fromLatin1(format));
    return extensions;
}

QStringList readableMimeTypes() {
    QStringList types{QStringLiteral("image/heic"), QStringLiteral("image/heif"), QStringLiteral("image/avif")};
    const QMimeDatabase database;
    for (const QString& suffix : RawIntake::kSuffixes)
        if (const QMimeType type = database.mimeTypeForFile(QStringLiteral("photo.") + suffix, QMimeDatabase::MatchExtension);
            !type.isDefault() && !types.contains(type.name()))
            types.append(type.name());
    for (const QByteArray& type : QImageReader::supportedMimeTypes())
        if (offered(type)) types.append(QString::fromLatin1(type));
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
