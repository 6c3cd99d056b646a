#pragma once

#include "imaging/colour/colour_profile.h"
#include "imaging/image_properties.h"

// The colour profile a properties dictionary gives a picture's numbers: its
// ICC profile, else a PNG's sRGB or gAMA/cHRM chunks; sRGB when it gives none.
namespace PictureProfile {

// A failure when the ICC profile cannot be used.
Result<ColourProfile> of(const ImageProperties& properties);

// The properties of a picture whose numbers were converted to sRGB: an sRGB
// profile in place of one that differs, no PNG gamma or chromaticities.
// Properties whose profile already is sRGB come back unchanged.
ImageProperties asSrgb(ImageProperties properties);

}  // namespace PictureProfile
