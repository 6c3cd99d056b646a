#pragma once

#include <QByteArray>
#include <optional>

#include "imaging/result.h"

// What a TIFF-based camera raw's directories say before anything is
// decoded: where its pictures lie and how large they are.
namespace RawLayout {

// Whether a TIFF holds a camera's sensor data (a colour filter array or
// linear raw samples in any directory, as DNGs do; a CR2), as opposed to a
// picture a TIFF decoder shows.
bool holdsSensorData(const QByteArray& bytes);

// Why the raw cannot be decoded, as far as its directories tell: cut short,
// claiming more pixels than may be decoded, or unreadable. None for a raw
// that is no TIFF or whose directories are sound.
std::optional<Failure> problem(const QByteArray& bytes);

}  // namespace RawLayout
