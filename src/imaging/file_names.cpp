/*
 * Fits a stem and a whole tail into kMaxFileNameBytes of UTF-8 by cutting only the stem.
 */
#include "imaging/file_names.h"

FittedName fittedFileName(const QString& stem, const QString& tail) {
    const QByteArray whole = stem.toUtf8();
    const qsizetype room = kMaxFileNameBytes - tail.toUtf8().size();
    if (whole.size() <= room) return {stem + tail, false};
    qsizetype cut = std::max<qsizetype>(room, 0);
    while (cut > 0 && (uchar(whole[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    return {QString::fromUtf8(whole.left(cut)) + tail, true};
}
