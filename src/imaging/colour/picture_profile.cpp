/*
 * Decides which colour profile a picture's properties describe, and rewrites those properties once
 * the pixels have been converted to sRGB. An embedded ICC profile wins. Without one, PNG gAMA and
 * cHRM values build a profile, unless an sRGB chunk is present or the values only restate sRGB.
 * Anything else falls back to sRGB. asSrgb calls of, so both agree on what counts as sRGB.
 */
#include "imaging/colour/picture_profile.h"

#include "imaging/png_ancillary.h"

namespace {

using namespace ImageProperty;

// Tools that mean sRGB often write gAMA 1/2.2 alone or with sRGB's own
// chromaticities; converting those as a pure power curve would darken every
// shadow of pictures that were sRGB all along.
bool meansSrgb(const PngAncillary& png) {
    // PNG stores gamma times 100000: a tagged 1/2.2 is 45455, inside this band, while 1/1.8,
    // stored as 55556, falls outside it.
    constexpr uint32_t kLowest = 45000, kHighest = 46000;
    if (!png.gamma || *png.gamma < kLowest || *png.gamma > kHighest) return false;
    if (!png.chromaticities) return true;
    const ColourProfile::Primaries& srgb = ColourProfile::kSrgbPrimaries;
    const double expected[8] = {srgb.white[0], srgb.white[1], srgb.red[0],  srgb.red[1],
                                srgb.green[0], srgb.green[1], srgb.blue[0], srgb.blue[1]};
    for (int i = 0; i < 8; ++i)
        if (std::abs((*png.chromaticities)[i] / 100000.0 - expected[i]) > 0.001) return false;
    return true;
}

ColourProfile::Primaries primariesOf(const std::array<uint32_t, 8>& chunk) {
    const auto xy = [&](int i) { return std::array<double, 2>{chunk[i] / 100000.0, chunk[i + 1] / 100000.0}; };
    return {xy(0), xy(2), xy(4), xy(6)};
}

std::optional<ColourProfile> pngProfile(const PngAncillary& png) {
    if (png.srgbIntent || meansSrgb(png)) return std::nullopt;
    if (!png.gamma && !png.chromaticities) return std::nullopt;
    const ColourProfile::Primaries primaries = png.chromaticities ? primariesOf(*png.chromaticities) : ColourProfile::kSrgbPrimaries;
    const QString own = png.chromaticities ? QStringLiteral(" with its own primaries") : QString();
    // Chromaticities without a usable gamma keep the sRGB curve but use their own primaries.
    if (!png.gamma || *png.gamma == 0)
        return ColourProfile::fromPrimaries(primaries, QStringLiteral("PNG sRGB curve") + own, ColourProfile::Transfer::Srgb);
    // The stored value is the encoding gamma, so its inverse is the decoding power: 55556 gives
    // 1.79998, which is named "PNG gamma 1.8" at three significant digits.
    const double exponent = 100000.0 / *png.gamma;
    return ColourProfile::fromPrimaries(primaries, QStringLiteral("PNG gamma %1").arg(exponent, 0, 'g', 3) + own,
                                        ColourProfile::Transfer::Power, exponent);
}

}  // namespace

namespace PictureProfile {

Result<ColourProfile> of(const ImageProperties& properties) {
    const QByteArray icc = properties.value(kICCProfile).toByteArray();
    if (!icc.isEmpty()) return ColourProfile::fromIcc(icc);
    if (std::optional<ColourProfile> png = pngProfile(PngAncillaryProperties::from(properties))) return *std::move(png);
    return ColourProfile::srgb();
}

ImageProperties asSrgb(ImageProperties properties) {
    const Result<ColourProfile> profile = of(properties);
    // A profile that fails to read falls through here as well, so its bytes are replaced by sRGB
    // along with the PNG values.
    if (profile && profile->matchesSrgb()) return properties;
    properties.insert(kICCProfile, ColourProfile::srgb().icc());
    properties.remove(kProfileName);
    QVariantMap png = properties.value(kPNGDictionary).toMap();
    png.remove(kPNGGamma);
    png.remove(kPNGChromaticities);
    if (png.isEmpty()) properties.remove(kPNGDictionary);
    else properties.insert(kPNGDictionary, png);
    return properties;
}

}  // namespace PictureProfile
