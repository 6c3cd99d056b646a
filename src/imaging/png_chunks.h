#pragma once

#include <QByteArray>
#include <QSize>
#include <optional>

#include "imaging/png_ancillary.h"

namespace PngChunks {

// The ancillary chunks of a PNG's bytes, walked chunk by chunk without
// decoding the samples: libpng hands over the chunks that follow the samples
// only after decoding them all. A damaged chunk is left out; nothing for
// bytes that are no PNG.
PngAncillary read(const QByteArray& bytes);

// True when every chunk of a PNG's bytes lies within them; false for bytes
// that are no PNG. libpng sets aside what a chunk declares before reading it
// (2 GB for a 276-byte file), so a file whose chunks claim more than it holds
// goes no further.
bool fit(const QByteArray& bytes);

// The size a PNG's header chunk declares; none for other bytes. Read from
// the header alone: a full header read (Qt's) reads every chunk before the
// pixels, and with them what a chunk claims.
std::optional<QSize> declaredSize(const QByteArray& bytes);

}  // namespace PngChunks
