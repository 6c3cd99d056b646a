#pragma once

#include <QByteArray>
#include <QString>
#include <libraw/libraw_types.h>

#include "imaging/image_properties.h"

// The photographic metadata of a camera raw file, as it travels to the
// pictures made from it: read with the metadata library where it parses the
// raw (the TIFF-based ones), from LibRaw's own reading otherwise (CR3).
namespace RawMetadata {

void add(const QByteArray& bytes, const libraw_data_t& raw, ImageProperties& properties);
// The camera's model as the metadata library reads it; empty when it cannot.
QString cameraModel(const QByteArray& bytes);

}  // namespace RawMetadata
