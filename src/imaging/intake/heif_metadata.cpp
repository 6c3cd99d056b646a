/*
 * Pulls the EXIF and XMP blocks out of a HEIF image handle through libheif and feeds them to the
 * metadata library's parsers, which fill an in-memory exv image. Exiv2Metadata::readGroups then
 * copies the parsed groups into the properties. Any exception from the metadata library is
 * swallowed, so a failed parse never fails the picture.
 */
#include "imaging/intake/heif_metadata.h"

#include <cstring>

#include "imaging/exiv2_metadata.h"

namespace {

// The first block of the type (and, for "mime", of the content type).
QByteArray metadataBlock(const heif_image_handle* handle, const char* type, const char* contentType = nullptr) {
    // Only the first 16 block IDs of the type are listed. The call returns how many it wrote, so a
    // handle with no such block gives zero and an empty result.
    heif_item_id ids[16];
    const int count = heif_image_handle_get_list_of_metadata_block_IDs(handle, type, ids, 16);
    for (int i = 0; i < count; ++i) {
        // With a content type asked for, blocks of other content types are skipped; without one,
        // the first block of the type is taken.
        if (contentType && std::strcmp(heif_image_handle_get_metadata_content_type(handle, ids[i]), contentType) != 0) continue;
        QByteArray block(qsizetype(heif_image_handle_get_metadata_size(handle, ids[i])), '\0');
        // The first matching block decides: if reading it fails, the result is empty and no later
        // block is tried.
        return heif_image_handle_get_metadata(handle, ids[i], block.data()).code == heif_error_Ok ? block : QByteArray();
    }
    return {};
}

}  // namespace

namespace HeifMetadata {

void add(const heif_image_handle* handle, ImageProperties& properties) {
    Exiv2Metadata::initialise();
    try {
        // The exv image only holds the parsed data in memory; no file is read through it.
        auto holder = Exiv2::ImageFactory::create(Exiv2::ImageType::exv);
        // More than four bytes are needed, because the first four are the big-endian offset to the
        // TIFF header. For example, 00 00 00 06 gives offset 6, so parsing starts at byte 10.
        if (const QByteArray exif = metadataBlock(handle, "Exif"); exif.size() > 4) {
            const quint32 offset = quint32(quint8(exif[0])) << 24 | quint32(quint8(exif[1])) << 16 | quint32(quint8(exif[2])) << 8 | quint8(exif[3]);
            // The offset must leave at least one byte of TIFF data after the four-byte prefix.
            if (offset < quint32(exif.size() - 4))
                Exiv2::ExifParser::decode(holder->exifData(), reinterpret_cast<const Exiv2::byte*>(exif.constData()) + 4 + offset,
                                          uint32_t(exif.size() - 4 - offset));
        }
        if (const QByteArray xmp = metadataBlock(handle, "mime", "application/rdf+xml"); !xmp.isEmpty())
            Exiv2::XmpParser::decode(holder->xmpData(), xmp.toStdString());
        Exiv2Metadata::readGroups(*holder, properties);
    } catch (const std::exception&) {
        // The picture matters more than its metadata.
    }
}

}  // namespace HeifMetadata
