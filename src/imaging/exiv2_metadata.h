#pragma once

#include <QByteArray>
#include <QString>
#include <exiv2/exiv2.hpp>
#include <memory>

#include "imaging/image_properties.h"

// Moves metadata between the metadata library's records and the groups of a
// properties dictionary. Only descriptive tags travel: the tags that describe
// a file's own layout (its size, strips, compression, thumbnail) belong to
// the file that is written, not to the one that was read.
namespace Exiv2Metadata {

// Makes the library safe to use from several threads; call before any other use.
void initialise();

void readGroups(const Exiv2::Image& image, ImageProperties& properties);
// Replaces the image's metadata by the groups of `properties`. Values the
// library cannot parse for their tag are left out.
void writeGroups(const ImageProperties& properties, Exiv2::Image& image);

int orientationOf(const Exiv2::Image& image);  // 0 when the file has none

// Opens the metadata of a file's bytes in memory, which must outlive the
// result; none for the video containers the library also reads, whose parsers
// trust sizes in the file (a 100-byte file asked for 2 GB). Throws as the
// library does for bytes it cannot open.
std::unique_ptr<Exiv2::Image> openPicture(const QByteArray& bytes);

}  // namespace Exiv2Metadata
