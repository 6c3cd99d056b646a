#include "imaging/intake/heif_colour.h"

#include "imaging/intake/heif_handles.h"

namespace {

using HeifHandles::Nclx;

std::optional<ColourProfile::Transfer> transferOf(int code) {
    using T = ColourProfile::Transfer;
    switch (code) {
    case 1: case 6: case 14: case 15: return T::Bt709;
    case 8: return T::Linear;
    case 16: case 18: return std::nullopt;  // PQ and HLG: light levels beyond a display's white
    default: return T::Srgb;                // sRGB, and what leaves the curve unspecified
    }
}

// The usual names of the primaries an nclx description codes (ITU-T H.273).
QString nameOf(int primaries) {
    switch (primaries) {
    case 1: return QStringLiteral("BT.709");
    case 9: return QStringLiteral("BT.2020");
    case 11: return QStringLiteral("DCI-P3");
    case 12: return QStringLiteral("Display P3");
    default: return QStringLiteral("Colour primaries %1").arg(primaries);
    }
}

// The ICC profile, or the one an nclx description amounts to; none for sRGB.
}  // namespace

namespace HeifColour {

Result<std::optional<ColourProfile>> profileOf(const heif_image_handle* handle) {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)), '\0');
        if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok)
            return Failure{QStringLiteral("its colour profile cannot be read")};
        Result<ColourProfile> profile = ColourProfile::fromIcc(icc);
        if (!profile) return Failure{profile.reason()};
        return std::optional<ColourProfile>(*std::move(profile));
    }
    if (type != heif_color_profile_type_nclx) return std::optional<ColourProfile>();
    heif_color_profile_nclx* described = nullptr;
    const heif_error error = heif_image_handle_get_nclx_color_profile(handle, &described);
    const Nclx nclx(described);  // allocated even when libheif then finds a value it does not know
    if (error.code != heif_error_Ok || !nclx) return std::optional<ColourProfile>();
    const std::optional<ColourProfile::Transfer> transfer = transferOf(nclx->transfer_characteristics);
    if (!transfer) return Failure{QStringLiteral("is an HDR video picture (PQ or HLG light levels), which cannot be shown yet")};
    const ColourProfile::Primaries primaries{{nclx->color_primary_white_x, nclx->color_primary_white_y},
                                             {nclx->color_primary_red_x, nclx->color_primary_red_y},
                                             {nclx->color_primary_green_x, nclx->color_primary_green_y},
                                             {nclx->color_primary_blue_x, nclx->color_primary_blue_y}};
    return std::optional<ColourProfile>(ColourProfile::fromPrimaries(primaries, nameOf(nclx->color_primaries), *transfer));
}

}  // namespace HeifColour
