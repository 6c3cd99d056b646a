#include "imaging/exiv2_metadata.h"

#include <QStringList>
#include <array>
#include <mutex>
#include <optional>
#include <set>

#include "imaging/repeated_texts.h"

namespace {

using namespace ImageProperty;

struct ExifGroup {
    const QString& dictionary;
    const char* libraryGroup;  // as Exiv2 names the IFD
};
const std::array<ExifGroup, 3> kExifGroups{{
    {kTIFFDictionary, "Image"},
    {kExifDictionary, "Photo"},
    {kGPSDictionary, "GPSInfo"},
}};

// Layout tags of the main and Exif IFDs, and the pointers and blobs that the
// library manages itself (EXIF/GPS pointers, XMP and IPTC blocks, the ICC
// profile, the maker note whose inner offsets cannot travel).
bool isLayoutTag(uint16_t tag) {
    static const std::set<uint16_t> kTags{
        0x00fe, 0x00ff, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x010a, 0x0111, 0x0115, 0x0116, 0x0117,
        0x011c, 0x013d, 0x0142, 0x0143, 0x0144, 0x0145, 0x014a, 0x0152, 0x0153, 0x015b, 0x0201, 0x0202,
        0x02bc, 0x83bb, 0x8649, 0x8769, 0x8773, 0x8825, 0x927c, 0xa005};
    return kTags.count(tag) != 0;
}

QVariant textOrList(const QStringList& texts) { return texts.size() == 1 ? QVariant(texts.front()) : QVariant(texts); }

// An array is marked with its kind, in the library's type names, only where
// the library would not derive that kind from the property's name: a
// property of a namespace it does not describe.
QString kindMarker(Exiv2::TypeId kind) {
    return QStringLiteral("type=\"%1\"").arg(QString::fromLatin1(Exiv2::TypeInfo::typeName(kind)));
}

std::optional<Exiv2::TypeId> markedKind(const QString& text) {
    for (const Exiv2::TypeId kind : {Exiv2::xmpBag, Exiv2::xmpSeq, Exiv2::xmpAlt, Exiv2::langAlt})
        if (text == kindMarker(kind)) return kind;
    return std::nullopt;
}

QStringList arrayItems(const Exiv2::Xmpdatum& datum) {
    QStringList texts;
    if (datum.typeId() == Exiv2::langAlt) {
        const auto& alt = dynamic_cast<const Exiv2::LangAltValue&>(datum.value());
        for (const auto& [language, text] : alt.value_)
            texts.append(QString::fromStdString("lang=\"" + language + "\" " + text));
    } else {
        for (long i = 0; i < datum.count(); ++i) texts.append(QString::fromStdString(datum.toString(i)));
    }
    return texts;
}

// A simple text (or a struct or container, in the library's `type="…"`
// notation) is one text; an array the list of its items, or its only item.
QVariant xmpValue(const Exiv2::Xmpdatum& datum) {
    if (dynamic_cast<const Exiv2::XmpTextValue*>(&datum.value())) return QString::fromStdString(datum.toString());
    QStringList items = arrayItems(datum);
    if (datum.typeId() == Exiv2::XmpProperties::propertyType(Exiv2::XmpKey(datum.key()))) return textOrList(items);
    items.prepend(kindMarker(datum.typeId()));
    return items;
}

// The type an entry is written with, and its texts without a kind marker.
Exiv2::TypeId xmpTypeOf(const Exiv2::XmpKey& key, const QVariant& value, QStringList& texts) {
    if (value.typeId() != QMetaType::QStringList)
        return texts.front().startsWith(QLatin1String("type=\"")) ? Exiv2::xmpText
                                                                   : Exiv2::XmpProperties::propertyType(key);
    if (const auto kind = markedKind(texts.value(0))) {
        texts.removeFirst();
        return *kind;
    }
    const Exiv2::TypeId known = Exiv2::XmpProperties::propertyType(key);
    return known == Exiv2::xmpText ? Exiv2::xmpBag : known;
}

// One entry; a value the library rejects for its tag is skipped, not fatal.
template <typename Key, typename Data>
void put(Data& data, const Key& key, Exiv2::TypeId type, const QStringList& texts) {
    try {
        Exiv2::Value::AutoPtr value = Exiv2::Value::create(type);
        for (const QString& text : texts)
            if (value->read(text.toStdString()) != 0) return;
        data.add(key, value.get());
    } catch (const std::exception&) {
    }
}

void writeExif(const ImageProperties& properties, Exiv2::ExifData& exif) {
    for (const ExifGroup& group : kExifGroups) {
        const QVariantMap tags = properties.value(group.dictionary).toMap();
        for (auto it = tags.begin(); it != tags.end(); ++it) {
            try {
                const Exiv2::ExifKey key(std::string("Exif.") + group.libraryGroup + "." + it.key().toStdString());
                if (!isLayoutTag(key.tag())) put(exif, key, key.defaultTypeId(), {it.value().toString()});
            } catch (const std::exception&) {
            }
        }
    }
}

void writeIptc(const ImageProperties& properties, Exiv2::IptcData& iptc) {
    const QVariantMap records = properties.value(kIPTCDictionary).toMap();
    for (auto it = records.begin(); it != records.end(); ++it) {
        try {
            const Exiv2::IptcKey key("Iptc." + it.key().toStdString());
            const auto type = Exiv2::IptcDataSets::dataSetType(key.tag(), key.record());
            for (const QString& text : textsOf(it.value())) put(iptc, key, type, {text});
        } catch (const std::exception&) {
        }
    }
}

void writeXmp(const ImageProperties& properties, Exiv2::XmpData& xmp) {
    const QVariantMap entries = properties.value(kXMPDictionary).toMap();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        try {
            const Exiv2::XmpKey key("Xmp." + it.key().toStdString());
            QStringList texts = textsOf(it.value());
            const Exiv2::TypeId type = xmpTypeOf(key, it.value(), texts);
            put(xmp, key, type, texts);
        } catch (const std::exception&) {
        }
    }
}

}  // namespace

namespace Exiv2Metadata {

void initialise() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize();
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}

void readGroups(const Exiv2::Image& image, ImageProperties& properties) {
    QVariantMap groups[kExifGroups.size()];
    for (const Exiv2::Exifdatum& datum : image.exifData()) {
        for (size_t g = 0; g < kExifGroups.size(); ++g) {
            if (datum.groupName() != kExifGroups[g].libraryGroup || isLayoutTag(datum.tag())) continue;
            if (datum.tagName().rfind("0x", 0) == 0) continue;  // unknown to the library: type not recoverable
            groups[g].insert(QString::fromStdString(datum.tagName()), QString::fromStdString(datum.toString()));
        }
    }
    for (size_t g = 0; g < kExifGroups.size(); ++g)
        if (!groups[g].isEmpty()) properties.insert(kExifGroups[g].dictionary, groups[g]);

    QVariantMap iptc;
    for (const Exiv2::Iptcdatum& datum : image.iptcData())
        addRepeatedText(iptc, QString::fromStdString(datum.key().substr(5)), QString::fromStdString(datum.toString()));
    if (!iptc.isEmpty()) properties.insert(kIPTCDictionary, iptc);

    QVariantMap xmp;
    for (const Exiv2::Xmpdatum& datum : image.xmpData())
        xmp.insert(QString::fromStdString(datum.key().substr(4)), xmpValue(datum));
    if (!xmp.isEmpty()) properties.insert(kXMPDictionary, xmp);
}

void writeGroups(const ImageProperties& properties, Exiv2::Image& image) {
    Exiv2::ExifData exif;
    writeExif(properties, exif);
    Exiv2::IptcData iptc;
    writeIptc(properties, iptc);
    Exiv2::XmpData xmp;
    writeXmp(properties, xmp);
    image.setExifData(exif);
    image.setIptcData(iptc);
    image.setXmpData(xmp);
}

int orientationOf(const Exiv2::Image& image) {
    const auto exif = image.exifData().findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (exif != image.exifData().end() && exif->count() > 0) return int(exif->toLong());
    const auto xmp = image.xmpData().findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
    if (xmp != image.xmpData().end() && xmp->count() > 0) return int(xmp->toLong());
    return 0;
}

}  // namespace Exiv2Metadata

namespace {

// The video types of the library's riffvideo, matroskavideo, quicktimevideo
// and asfvideo headers, which do not compile on their own.
bool isVideo(int type) {
    constexpr int kRiff = 20, kMatroska = 21, kQuickTime = 22, kAsf = 24;
    return type == kRiff || type == kMatroska || type == kQuickTime || type == kAsf;
}

}  // namespace

std::unique_ptr<Exiv2::Image> Exiv2Metadata::openPicture(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const Exiv2::byte*>(bytes.constData());
    if (isVideo(Exiv2::ImageFactory::getType(data, long(bytes.size())))) return nullptr;
    return std::unique_ptr<Exiv2::Image>(Exiv2::ImageFactory::open(data, long(bytes.size())).release());
}
