#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QString>
#include <optional>

#include "imaging/enhance_settings.h"
#include "imaging/image.h"

// The keyed archive records are stored in: CBOR, one map per object with its
// keys in the order they are written, numbers keeping their kind (boolean,
// 32-bit float, integer), absent values as null, pictures as PNG bytes and
// the placeholder thumbnail as a marker.
class KeyedArchiver {
public:
    explicit KeyedArchiver(QByteArray* out) : writer_(out) {}

    void beginObject(qsizetype keys) { writer_.startMap(keys); }
    void endObject() { writer_.endMap(); }
    void beginList(qsizetype count) { writer_.startArray(count); }
    void endList() { writer_.endArray(); }
    void key(const QString& key) { writer_.append(key); }

    void encodeNumber(const QString& key, const SettingNumber& value);
    void encodeString(const QString& key, const std::optional<QString>& value);
    void encodeThumbnail(const QString& key, const Image& value);  // no image: null
    QCborStreamWriter& writer() { return writer_; }

private:
    QCborStreamWriter writer_;
};

// Reads an object written by KeyedArchiver. A key that is missing reads as
// absent; a value of the wrong kind makes the whole archive damaged.
class KeyedUnarchiver {
public:
    explicit KeyedUnarchiver(QCborMap object) : object_(std::move(object)) {}

    SettingNumber decodeNumber(const QString& key);
    std::optional<QString> decodeString(const QString& key);
    Image decodeThumbnail(const QString& key);
    QCborValue value(const QString& key) const { return object_.value(key); }

    bool damaged() const { return damaged_; }
    void markDamaged() { damaged_ = true; }

private:
    QCborMap object_;
    bool damaged_ = false;
};

// The picture standing for "no thumbnail rendered yet": one shared object,
// recognised by identity, and written to archives as a marker.
const Image& placeholderThumbnail();
bool isPlaceholder(const Image& image);
