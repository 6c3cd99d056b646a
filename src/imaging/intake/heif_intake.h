#pragma once

#include <QByteArray>
#include <QSize>

#include "imaging/image.h"
#include "imaging/image_properties.h"
#include "imaging/result.h"

// HEIF and AVIF pictures (phones' HEIC among them), read with libheif: the
// primary image, turned and mirrored as its transform properties say (which
// replace any EXIF orientation: the picture is upright and says 1), at 16
// bits where it has more than 8, and converted from its colour profile to sRGB.
namespace HeifIntake {

// Whether the bytes begin as a HEIF or AVIF file.
bool holds(const QByteArray& bytes);
Result<Image> read(const QByteArray& bytes);
// The upright size of the primary image; empty when it cannot be read.
QSize uprightSize(const QByteArray& bytes);
// Its size, EXIF, XMP and colour profile (an nclx description as the ICC
// profile it amounts to), orientation 1; empty when it cannot be read.
ImageProperties properties(const QByteArray& bytes);

}  // namespace HeifIntake
