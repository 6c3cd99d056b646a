#pragma once

#include "imaging/image_properties.h"

// The properties of a picture stored upright: every place that holds the
// orientation says 1.
ImageProperties uprightProperties(ImageProperties properties);
