/*
 * Writes records as CBOR maps through KeyedArchiver and reads them back with KeyedUnarchiver.
 * Numbers, strings and thumbnails each have a fixed encoding, and null stands for an absent value.
 * On reading, a missing or null value is absent, and any other unexpected kind sets a damaged flag
 * that callers check after decoding. Pictures travel as PNG bytes, except the shared placeholder,
 * which is written as a marker string and rebuilt on reading.
 */
#include "model/keyed_archive.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QLinearGradient>

#include "imaging/png_encoder.h"

namespace {

// Written where a thumbnail is the placeholder; pictures are byte strings.
const QString kPlaceholderMarker = QStringLiteral("place_holder.png");

// Thumbnails are rewritten on every rebuild of the lists: zlib's fastest level.
QByteArray pngOf(const Image& image) { return PngEncoder::encode(image.pixels(), 1, {}); }

// The data is read as PNG only; a picture that fails to decode gives an image made from a null
// QImage.
Image imageOf(const QByteArray& png) {
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "png");
    // QImageReader counts this limit in megabytes; a larger picture is refused and reads as
    // unreadable.
    reader.setAllocationLimit(64);  // thumbnails are small
    return Image::fromQImage(reader.read());
}

// A dark card with a soft lighter centre, the size of a preset thumbnail.
Image drawPlaceholder() {
    // Drawn at the preset thumbnail size; the ring's centre (125, 92) is half of 250 by 184.
    QImage card(250, 184, QImage::Format_RGBA8888_Premultiplied);
    QPainter painter(&card);
    QLinearGradient shade(0, 0, 0, card.height());
    shade.setColorAt(0, QColor(58, 54, 51));
    shade.setColorAt(1, QColor(36, 33, 31));
    painter.fillRect(card.rect(), shade);
    painter.setPen(QPen(QColor(90, 86, 82), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(125, 92), 26, 26);
    painter.end();
    return Image::fromQImage(card);
}

}  // namespace

void KeyedArchiver::encodeNumber(const QString& k, const SettingNumber& value) {
    key(k);
    switch (value.kind()) {
        case SettingNumber::Kind::Absent: writer_.append(nullptr); break;
        case SettingNumber::Kind::Boolean: writer_.append(value.boolValue()); break;
        case SettingNumber::Kind::Float: writer_.append(value.floatValue()); break;
        // Integers are widened to qint64 for the writer; decodeNumber() accepts them back only
        // within the 32-bit range.
        case SettingNumber::Kind::Integer: writer_.append(qint64(value.intValue())); break;
    }
}

void KeyedArchiver::encodeString(const QString& k, const std::optional<QString>& value) {
    key(k);
    if (value)
        writer_.append(*value);
    else
        writer_.append(nullptr);
}

void KeyedArchiver::encodeThumbnail(const QString& k, const Image& value) {
    key(k);
    // The placeholder test comes first so that the shared placeholder is written as the marker and
    // never as PNG bytes.
    if (isPlaceholder(value))
        writer_.append(kPlaceholderMarker);
    else if (value.isNull())
        writer_.append(nullptr);
    else
        writer_.append(pngOf(value));
}

SettingNumber KeyedUnarchiver::decodeNumber(const QString& key) {
    const QCborValue v = object_.value(key);
    if (v.isUndefined() || v.isNull()) return {};
    if (v.isBool()) return SettingNumber(v.toBool());
    // An integer outside 32 bits, such as 5000000000, is not a double either, so it falls through
    // to damage.
    if (v.isInteger() && v.toInteger() >= INT32_MIN && v.toInteger() <= INT32_MAX) return SettingNumber(int(v.toInteger()));
    // A double is narrowed to a 32-bit float, the kind that encodeNumber() wrote.
    if (v.isDouble()) return SettingNumber(float(v.toDouble()));
    markDamaged();
    return {};
}

std::optional<QString> KeyedUnarchiver::decodeString(const QString& key) {
    const QCborValue v = object_.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (v.isString()) return v.toString();
    markDamaged();
    return std::nullopt;
}

Image KeyedUnarchiver::decodeThumbnail(const QString& key) {
    const QCborValue v = object_.value(key);
    if (v.isUndefined() || v.isNull()) return {};
    // Any other string, or a marker under a different spelling, is damage.
    if (v.isString() && v.toString() == kPlaceholderMarker) return placeholderThumbnail();
    if (v.isByteArray()) return imageOf(v.toByteArray());  // an unreadable picture is re-rendered
    markDamaged();
    return {};
}

const Image& placeholderThumbnail() {
    // Drawn once, on the first call, and then shared by every caller.
    static const Image placeholder = drawPlaceholder();
    return placeholder;
}

// Compares the pixel buffers' addresses rather than their contents, so a separately drawn but
// identical picture is not the placeholder.
bool isPlaceholder(const Image& image) { return image.pixels().data == placeholderThumbnail().pixels().data; }
