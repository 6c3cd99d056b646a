#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "imaging/colour/picture_profile.h"
#include "imaging/exiv2_metadata.h"
#include "imaging/gif_encoder.h"
#include "imaging/image_file_service.h"
#include "imaging/jpeg_codec.h"
#include "imaging/pixel_layout.h"
#include "imaging/png_encoder.h"
#include "imaging/whole_file.h"
#include "imaging/written_formats.h"

namespace {

using namespace ImageFileService;
using namespace ImageProperty;

constexpr int kDefaultPngLevel = 6;

double qualityOf(const ImageProperties& properties) {
    return properties.value(kCGImageDestinationLossyCompressionQuality, ImageFileService::kDefaultJpegQuality).toDouble();
}

// The source's resolution, which every writer stores in its format's own
// field; empty where the properties hold none, or none a field can hold.
QSizeF dotsPerInchOf(const ImageProperties& properties) {
    constexpr double kMostAFieldHolds = 65535;  // JFIF's; the others hold more
    const auto usable = [](double dpi) { return dpi > 0 && dpi <= kMostAFieldHolds ? dpi : 0.0; };
    return {usable(properties.value(kDPIWidth).toDouble()), usable(properties.value(kDPIHeight).toDouble())};
}

// The layout Qt's writers take a raster in: opaque pixels as RGBX, so that
// writers store three channels.
QImage::Format qtLayoutOf(const Raster& raster) {
    const bool opaque = PixelLayout::isOpaque(raster);
    if (raster.depth() == CV_16U) return opaque ? QImage::Format_RGBX64 : QImage::Format_RGBA64;
    return opaque ? QImage::Format_RGBX8888 : QImage::Format_RGBA8888_Premultiplied;
}

// Qt's writers store the picture's own resolution and colour profile.
QByteArray encodeWithQt(const Raster& raster, const ImageProperties& properties, const char* format, int compression,
                        int quality = -1) {
    const QImage::Format layout = qtLayoutOf(raster);
    QImage view(static_cast<const uchar*>(raster.data), raster.cols, raster.rows, qsizetype(raster.step), layout);
    constexpr double kInchesPerMetre = 1 / 0.0254;
    if (const QSizeF dpi = dotsPerInchOf(properties); !dpi.isEmpty()) {
        view.setDotsPerMeterX(qRound(dpi.width() * kInchesPerMetre));
        view.setDotsPerMeterY(qRound(dpi.height() * kInchesPerMetre));
    }
    if (const QByteArray icc = properties.value(kICCProfile).toByteArray(); !icc.isEmpty())
        view.setColorSpace(QColorSpace::fromIccProfile(icc));  // a tag only: the samples stay as they are
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QImageWriter writer(&buffer, format);
    writer.setCompression(compression);
    writer.setQuality(quality);
    return writer.write(view) ? bytes : QByteArray();
}

QByteArray encodeJpeg2000(const Raster& raster) {
    cv::Mat bgr;
    if (PixelLayout::isOpaque(raster))
        cv::cvtColor(raster, bgr, cv::COLOR_RGBA2BGR);
    else
        cv::cvtColor(PixelLayout::unpremultiplied(raster), bgr, cv::COLOR_RGBA2BGRA);
    std::vector<uchar> bytes;
    try {
        if (!cv::imencode(".jp2", bgr, bytes)) return {};
    } catch (const cv::Exception&) {
        return {};
    }
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

QByteArray encode(const QString& type, const Raster& raster, const ImageProperties& properties) {
    if (type == kUTTypePNG) {
        const int level = properties.value(kPNGCompressionLevel, kDefaultPngLevel).toInt();
        PngAncillary ancillary = PngAncillaryProperties::from(properties);
        ancillary.dotsPerInch = dotsPerInchOf(properties);
        const QByteArray png = PngEncoder::encode(raster, level, ancillary);
        // What libpng rejects (a profile, a keyword) is dropped; the picture matters more.
        return png.isEmpty() ? PngEncoder::encode(raster, level, {.dotsPerInch = ancillary.dotsPerInch}) : png;
    }
    if (type == kUTTypeJPEG) return JpegCodec::encode(raster, qualityOf(properties), dotsPerInchOf(properties));
    if (type == kUTTypeTIFF) {
        const int compression = properties.value(kTIFFDictionary).toMap().value(kCGImagePropertyTIFFCompression).toInt();
        return encodeWithQt(raster, properties, "tiff", compression == kTIFFCompressionLZW ? 1 : 0);
    }
    if (type == kUTTypeBMP) return encodeWithQt(raster, properties, "bmp", 0);
    if (type == kUTTypeGIF) return GifEncoder::encode(raster);
    if (type == kUTTypeJPEG2000) return encodeJpeg2000(raster);
    if (type == kUTTypeWebP) return encodeWithQt(raster, properties, "webp", 0, int(qualityOf(properties) * 100));
    return {};
}

bool carriesMetadata(const ImageProperties& properties) {
    for (const QString& key : {kOrientation, kICCProfile, kExifDictionary, kTIFFDictionary, kGPSDictionary,
                               kIPTCDictionary, kXMPDictionary})
        if (properties.contains(key)) return true;
    return false;
}

void writeLayout(const ImageProperties& properties, QSize size, Exiv2::Image& image) {
    Exiv2::ExifData& exif = image.exifData();
    const int orientation = properties.value(kOrientation).toInt();
    if (orientation > 0) exif["Exif.Image.Orientation"] = uint16_t(orientation);
    // The dimensions the source recorded would now describe another picture,
    // in EXIF and in XMP alike.
    if (properties.value(kExifDictionary).toMap().contains(QStringLiteral("PixelXDimension"))) {
        exif["Exif.Photo.PixelXDimension"] = uint32_t(size.width());
        exif["Exif.Photo.PixelYDimension"] = uint32_t(size.height());
    }
    Exiv2::XmpData& xmp = image.xmpData();
    for (const auto& [width, height] : {std::pair{"Xmp.exif.PixelXDimension", "Xmp.exif.PixelYDimension"},
                                        std::pair{"Xmp.tiff.ImageWidth", "Xmp.tiff.ImageLength"}}) {
        if (xmp.findKey(Exiv2::XmpKey(width)) == xmp.end()) continue;
        xmp[width] = std::to_string(size.width());
        xmp[height] = std::to_string(size.height());
    }
    // An encoder that embedded the profile itself also named it properly.
    const QByteArray icc = properties.value(kICCProfile).toByteArray();
    if (!icc.isEmpty() && !image.iccProfileDefined()) {
        Exiv2::DataBuf profile(reinterpret_cast<const Exiv2::byte*>(icc.constData()), long(icc.size()));
        image.setIccProfile(profile, false);
    }
}

// Metadata is written into the encoded bytes in memory, so that the file on
// disk is written once, whole.
QByteArray withMetadata(const QByteArray& encoded, const ImageProperties& properties, QSize size) {
    Exiv2Metadata::initialise();
    try {
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(encoded.constData()), long(encoded.size()));
        image->readMetadata();
        Exiv2Metadata::writeGroups(properties, *image);
        writeLayout(properties, size, *image);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf bytes = io.read(io.size());
        return QByteArray(reinterpret_cast<const char*>(bytes.pData_), qsizetype(bytes.size_));
    } catch (const std::exception&) {
        return encoded;  // the picture matters more than its metadata
    }
}

bool holdsMetadata(const QString& type) {
    const WrittenFormat* format = writtenFormatOfType(type);
    return format && format->holdsMetadata;
}

// Rasters hold sRGB: a file that names another profile gets its numbers in
// that profile, and a profile that cannot be used is left out.
Raster inWrittenProfile(const QString& type, const Raster& raster, ImageProperties& properties) {
    if (!holdsMetadata(type)) return raster;
    const Result<ColourProfile> target = PictureProfile::of(properties);
    if (!target) {
        properties.remove(kICCProfile);
        properties.remove(kProfileName);
        return raster;
    }
    if (target->matchesSrgb()) return raster;
    Raster converted = raster.clone();
    target->convertFromSrgb(converted);
    return converted;
}

Result<Done> saveTemporary(const QString& path, const QByteArray& bytes) {
    // A short name of its own: the destination's name may already use every byte a name can have.
    QTemporaryFile file(QFileInfo(path).dir().filePath(QStringLiteral(".write-XXXXXX")));
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) {
        // A short write leaves Qt's error unset; the system's reason is still in errno.
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : QString::fromLocal8Bit(std::strerror(errno));
        return Failure{QStringLiteral("the step's file could not be written (%1)").arg(reason)};
    }
    file.close();
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return Failure{QStringLiteral("the step's file could not be named (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)))};
    file.setAutoRemove(false);
    return Done{};
}

}  // namespace

namespace ImageFileService {

Result<Done> writeRaster(const QString& path, const QString& typeIdentifier, const Raster& raster,
                         const ImageProperties& properties, Durability durability) {
    if (raster.empty() || (raster.type() != CV_8UC4 && raster.type() != CV_16UC4))
        return Failure{QStringLiteral("there is no picture to write")};
    const WrittenFormat* format = writtenFormatOfType(typeIdentifier);
    if (raster.depth() == CV_16U && !(format && format->holdsSixteenBits))
        return Failure{QStringLiteral("16 bits per channel are written as PNG or TIFF only, not as %1")
                           .arg(format ? format->name : typeIdentifier)};
    ImageProperties written = properties;
    const Raster pixels = inWrittenProfile(typeIdentifier, raster, written);
    QByteArray bytes = encode(typeIdentifier, pixels, written);
    if (bytes.isEmpty()) return Failure{QStringLiteral("the picture could not be encoded as %1").arg(typeIdentifier)};
    if (holdsMetadata(typeIdentifier) && carriesMetadata(written))
        bytes = withMetadata(bytes, written, QSize(pixels.cols, pixels.rows));
    if (durability == Durability::Synced) return writeWholeFile(path, bytes);
    return saveTemporary(path, bytes);
}

}  // namespace ImageFileService
