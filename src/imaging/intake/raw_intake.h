#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include "imaging/image.h"
#include "imaging/image_properties.h"
#include "imaging/result.h"

// Camera raw files, read with LibRaw: the whole sensor picture (never its
// embedded preview), demosaiced at 16 bits with the camera's white balance
// and colour matrix, in sRGB, with no automatic brightening and the DNG
// baseline exposure applied, turned upright as the raw file says.
namespace RawIntake {

// The suffixes of camera raw files, lower case.
inline const QStringList kSuffixes{"3fr", "arw", "cr2", "cr3", "crw", "dcr", "dng", "erf", "iiq", "kdc", "mef", "mos", "mrw",
                                   "nef", "nrw", "orf", "pef", "ptx", "raf", "raw", "rw2", "rwl", "sr2", "srf", "srw", "x3f"};

// Whether the bytes are a camera raw by their content: the signatures of
// RAF, CR3, ORF and RW2, sensor data in a TIFF-based raw.
bool holds(const QByteArray& bytes);
// Whether the name says camera raw: asked only of bytes that no reader
// takes for a picture (the content decides; the name when it says nothing).
bool isNamedAsRaw(const QString& path);
Result<Image> read(const QByteArray& bytes);
// The upright size of the developed picture; empty when it cannot be read.
QSize uprightSize(const QByteArray& bytes);
// Its size and photographic metadata (exposure, lens, GPS, IPTC, XMP), never
// the tags that describe the raw file's own layout and colour; orientation 1.
ImageProperties properties(const QByteArray& bytes);

}  // namespace RawIntake
