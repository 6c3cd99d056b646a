#pragma once

#include <QDateTime>
#include <QString>

#include "imaging/image.h"
#include "imaging/image_properties.h"
#include "imaging/result.h"

// The copy of an edited photo that is handed to a viewer or a mail: upright,
// in the opened file's format where that can be written (JPEG otherwise),
// with the file's metadata, or without its location when asked. Copies live
// in the user's cache ($XDG_CACHE_HOME/Tonavex/Shared), so that a viewer or
// a mail still has them after the program ended; a day later they go.
struct ShareRequest {
    QString openedFileName;  // "IMG_1.JPG"
    ImageProperties opened;  // its properties
    bool withoutLocation = false;
};
Result<QString> writeSharedCopy(const Image& upright, const ShareRequest& request);

QString sharedCopiesFolder();
// Removes copies older than a day before `now`.
void pruneSharedCopies(const QDateTime& now);
