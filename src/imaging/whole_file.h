#pragma once

#include <QByteArray>
#include <QString>

#include "imaging/result.h"

// Writes `bytes` to `path` through a temporary file beside it that replaces
// the destination only when every byte is on disk; a short write (a full
// disk) abandons it and leaves the destination alone. The temporary has no
// name while it is written (or a short hidden one of its own where the file
// system cannot do that), so a destination whose name uses all 255 bytes is
// replaced as well. A link is followed to the file it names (a dangling one
// is refused); a replaced file keeps its permissions, and a write-protected
// one is not replaced, not even for root. When nothing was written, the reason.
Result<Done> writeWholeFile(const QString& path, const QByteArray& bytes);
