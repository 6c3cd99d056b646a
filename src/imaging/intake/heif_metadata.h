#pragma once

#include <libheif/heif.h>

#include "imaging/image_properties.h"

namespace HeifMetadata {

// The EXIF block starts with the offset of its TIFF header; the XMP packet is
// the "mime" block of type application/rdf+xml. The metadata library parses
// both from memory: its own HEIF parser stays off.
void add(const heif_image_handle* handle, ImageProperties& properties);

}  // namespace HeifMetadata
