#pragma once

#include "imaging/enhance_settings.h"
#include "imaging/filters/filter_image.h"
#include "imaging/image.h"

// The adjustment chain over a picture (the HDR step's result) in linear
// light, never rounded between its filters: whoever renders its output
// rounds it once, to dithered bytes or to 16 bits. No picture in, none out.
FilterImage adjustmentChain(const Image& image, const EnhanceSettings& settings);
