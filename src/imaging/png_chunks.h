#pragma once

#include <cstddef>

#include "imaging/png_ancillary.h"

namespace PngChunks {

// The ancillary chunks of a PNG's bytes, walked chunk by chunk without
// decoding the samples: libpng hands over the chunks that follow the samples
// only after decoding them all. A damaged chunk is left out; nothing for
// bytes that are no PNG.
PngAncillary read(const unsigned char* data, size_t size);

}  // namespace PngChunks
