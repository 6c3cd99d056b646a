#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/image_properties.h"

// What a PNG says beside its samples and a written PNG says again: the colour
// chunks as they were (nothing is converted), its texts and its resolution.
struct PngAncillary {
    struct Text {
        QString keyword;
        QString text;
        QString language;  // an iTXt's; empty for tEXt and zTXt
    };

    QByteArray iccProfile;                               // iCCP
    std::optional<uint32_t> gamma;                       // gAMA: 100000 times the file's gamma
    std::optional<std::array<uint32_t, 8>> chromaticities;  // cHRM: white, red, green, blue x and y, times 100000
    std::optional<uint8_t> srgbIntent;                   // sRGB
    std::vector<Text> texts;                             // tEXt, zTXt, iTXt, in file order
    QSizeF dotsPerInch;                                  // pHYs in metres; empty when it has no unit
};

namespace PngAncillaryProperties {

// The {PNG} group, and the resolution as DPI, which is the PNG's own where it
// has one. The ICC profile is left to the metadata library's reading.
void add(const PngAncillary& ancillary, ImageProperties& properties);

// The colour chunks and texts of the {PNG} group, and the ICC profile.
PngAncillary from(const ImageProperties& properties);

}  // namespace PngAncillaryProperties
