#pragma once

#include <QString>

#include "model/photo_file.h"

// The one-line description under the preview: name, size in decimal units, dimensions.
QString imageInfoLine(const PhotoFile& file);
