#pragma once

#include <libheif/heif.h>

#include <optional>

#include "imaging/colour/colour_profile.h"
#include "imaging/result.h"

namespace HeifColour {

// A HEIF image's ICC profile, or the profile its nclx colour description
// amounts to; none where it describes nothing (sRGB). A failure for a
// profile that cannot be used and for the HDR video curves (PQ, HLG).
Result<std::optional<ColourProfile>> profileOf(const heif_image_handle* handle);

}  // namespace HeifColour
