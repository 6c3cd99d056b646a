/*
 * Gathers a raw file's photographic metadata into image properties. Exiv2 reads the file where it
 * can, and the main directory's tags are then cut down to a photographic few. When it cannot, or
 * finds no EXIF, the values LibRaw parsed are written under the same group and tag names in the
 * same text notation. cameraModel reuses the Exiv2 path only to name a camera.
 */
#include "imaging/intake/raw_metadata.h"

#include <QDateTime>
#include <QStringList>

#include "imaging/exiv2_metadata.h"

namespace {

using namespace ImageProperty;

// The main directory of a raw holds the sensor's layout and colour tags
// (strips, sub-directories, bit depths, DNG matrices): of it only what
// describes the photograph travels.
void keepPhotographicMainTags(ImageProperties& properties) {
    static const QStringList kPhotographic{"Make", "Model", "DateTime", "Artist", "Copyright", "ImageDescription", "Software"};
    QVariantMap main = properties.value(kTIFFDictionary).toMap();
    // erase returns the following entry, so the iterator advances by itself only when an entry is
    // kept.
    for (auto it = main.begin(); it != main.end();) it = kPhotographic.contains(it.key()) ? std::next(it) : main.erase(it);
    // A group emptied by the filter is removed rather than left as an empty map.
    if (main.isEmpty()) properties.remove(kTIFFDictionary);
    else properties.insert(kTIFFDictionary, main);
}

bool readWithExiv2(const QByteArray& bytes, ImageProperties& properties) {
    Exiv2Metadata::initialise();
    try {
        auto image = Exiv2Metadata::openPicture(bytes);
        if (!image) return false;
        image->readMetadata();
        // An empty EXIF result counts as a failure, so add falls back to LibRaw's values.
        if (image->exifData().empty()) return false;
        Exiv2Metadata::readGroups(*image, properties);
        keepPhotographicMainTags(properties);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// What a damaged file claims may lie beyond any integer; a value outside what
// a camera records says nothing (NaN included).
bool within(float value, float least, float most) { return value >= least && value <= most; }

// Rounds to a fraction over `denominator`: 2.8 with 10 gives "28/10".
QString rational(double value, int denominator) { return QStringLiteral("%1/%2").arg(qRound64(value * denominator)).arg(denominator); }

void insertText(QVariantMap& group, const QString& key, const char* text) {
    const QString value = QString::fromUtf8(text).trimmed();
    // Blank or whitespace-only fields are left out.
    if (!value.isEmpty()) group.insert(key, value);
}

// What LibRaw itself read, in the metadata library's notation.
void readFromLibRaw(const libraw_data_t& raw, ImageProperties& properties) {
    QVariantMap main, exif;
    insertText(main, QStringLiteral("Make"), raw.idata.make);
    insertText(main, QStringLiteral("Model"), raw.idata.model);
    insertText(main, QStringLiteral("Artist"), raw.other.artist);
    insertText(main, QStringLiteral("ImageDescription"), raw.other.desc);
    // Under one second the time is written as 1/n, so 0.004 s gives "1/250". Longer times are
    // written in tenths, so 2.5 s gives "25/10".
    if (within(raw.other.shutter, 1e-6f, 1e6f))
        exif.insert(QStringLiteral("ExposureTime"), raw.other.shutter < 1 ? QStringLiteral("1/%1").arg(qRound(1 / raw.other.shutter))
                                                                          : rational(raw.other.shutter, 10));
    if (within(raw.other.aperture, 0.1f, 1e4f))
        exif.insert(QStringLiteral("FNumber"), rational(raw.other.aperture, 10));
    if (within(raw.other.focal_len, 0.1f, 1e5f))
        exif.insert(QStringLiteral("FocalLength"), rational(raw.other.focal_len, 10));
    // iso_speed is a float; it is rounded to a whole number such as "100".
    if (within(raw.other.iso_speed, 1, 1e7f))
        exif.insert(QStringLiteral("ISOSpeedRatings"), QString::number(qRound(raw.other.iso_speed)));
    // A timestamp of zero or less means none. The seconds are turned into local time, in EXIF's
    // date notation.
    if (const QDateTime taken = QDateTime::fromSecsSinceEpoch(raw.other.timestamp);
        raw.other.timestamp > 0 && taken.isValid())
        exif.insert(QStringLiteral("DateTimeOriginal"), taken.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")));
    insertText(exif, QStringLiteral("LensModel"), raw.lens.Lens);
    if (!main.isEmpty()) properties.insert(kTIFFDictionary, main);
    if (!exif.isEmpty()) properties.insert(kExifDictionary, exif);
}

}  // namespace

namespace RawMetadata {

void add(const QByteArray& bytes, const libraw_data_t& raw, ImageProperties& properties) {
    // LibRaw's values are used only when Exiv2 gives nothing, so the two sources never mix.
    if (!readWithExiv2(bytes, properties)) readFromLibRaw(raw, properties);
}

QString cameraModel(const QByteArray& bytes) {
    ImageProperties properties;
    // The success flag is not needed here: a failed read leaves no Model, so the result is empty.
    readWithExiv2(bytes, properties);
    return properties.value(kTIFFDictionary).toMap().value(QStringLiteral("Model")).toString();
}

}  // namespace RawMetadata
