#include <QColorSpace>

#include "imaging/exiv2_metadata.h"
#include "imaging/file_checks.h"
#include "imaging/image_file_service.h"
#include "imaging/intake/heif_intake.h"
#include "imaging/intake/raw_intake.h"
#include "imaging/picture_reader.h"
#include "imaging/png_chunks.h"
#include "imaging/read_warnings.h"

namespace {

using namespace ImageProperty;

double rational(const Exiv2::ExifData& exif, const char* key) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it != exif.end() && it->count() > 0 ? double(it->toFloat()) : 0.0;
}

// Resolution as dots per inch; files without one are taken as 72 dpi.
void addResolution(const Exiv2::ExifData& exif, ImageProperties& properties) {
    const auto unit = exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
    const double perInch = unit != exif.end() && unit->toLong() == 3 ? 2.54 : 1.0;
    const double x = rational(exif, "Exif.Image.XResolution"), y = rational(exif, "Exif.Image.YResolution");
    properties.insert(kDPIWidth, x > 0 ? x * perInch : 72.0);
    properties.insert(kDPIHeight, y > 0 ? y * perInch : 72.0);
}

void addProfile(Exiv2::Image& image, ImageProperties& properties) {
    if (!image.iccProfileDefined()) return;
    const Exiv2::DataBuf* icc = image.iccProfile();
    const QByteArray bytes(reinterpret_cast<const char*>(icc->pData_), qsizetype(icc->size_));
    properties.insert(kICCProfile, bytes);
    const QString name = QColorSpace::fromIccProfile(bytes).description();
    if (!name.isEmpty()) properties.insert(kProfileName, name);
}

// After the metadata library's own reading, so that the PNG's own
// resolution is the one taken.
void addPngChunks(const QByteArray& bytes, const Exiv2::Image& image, ImageProperties& properties) {
    if (image.mimeType() != "image/png") return;
    PngAncillaryProperties::add(PngChunks::read(bytes),
                                properties);
}

void addMetadata(const QByteArray& bytes, ImageProperties& properties) {
    Exiv2Metadata::initialise();
    try {
        auto image = Exiv2Metadata::openPicture(bytes);
        if (!image) return;
        image->readMetadata();
        const int orientation = Exiv2Metadata::orientationOf(*image);
        if (orientation > 0) properties.insert(kOrientation, orientation);
        addResolution(image->exifData(), properties);
        addProfile(*image, properties);
        Exiv2Metadata::readGroups(*image, properties);
        addPngChunks(bytes, *image, properties);
    } catch (const std::exception&) {
        // A format the library does not know still has its size.
    }
}

}  // namespace

namespace ImageFileService {

// One read of the file, whose bytes both the picture's reader and the
// metadata library parse; what they say about a damaged file is not printed
// (reading the picture says why it cannot be used).
ImageProperties properties(const QString& path) {
    const Result<QByteArray> bytes = readRegularFile(path, kAllocationLimitBytes);
    if (!bytes) return {};
    const ReadWarnings quiet;
    if (RawIntake::holds(*bytes)) return RawIntake::properties(*bytes);
    if (HeifIntake::holds(*bytes)) return HeifIntake::properties(*bytes);
    const QSize stored = storedPictureSize(*bytes);
    if (!stored.isValid()) return RawIntake::isNamedAsRaw(path) ? RawIntake::properties(*bytes) : ImageProperties();
    ImageProperties properties{{kPixelWidth, stored.width()}, {kPixelHeight, stored.height()}};
    addMetadata(*bytes, properties);
    return properties;
}

}  // namespace ImageFileService
