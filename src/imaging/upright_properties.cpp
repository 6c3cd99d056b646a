/*
 * Returns the properties with each orientation entry that is present, at the top level or in the
 * TIFF or XMP dictionary, set to 1, adding none that is absent.
 */
#include "imaging/upright_properties.h"

#include <tuple>

ImageProperties uprightProperties(ImageProperties properties) {
    using namespace ImageProperty;
    if (properties.contains(kOrientation)) properties.insert(kOrientation, 1);
    for (const auto& [group, key, value] : {std::tuple{kTIFFDictionary, QStringLiteral("Orientation"), QVariant(QStringLiteral("1"))},
                                            std::tuple{kXMPDictionary, QStringLiteral("tiff.Orientation"), QVariant(QStringLiteral("1"))}}) {
        // value() returns a copy of the nested map, so it is changed and then inserted back.
        QVariantMap entries = properties.value(group).toMap();
        if (!entries.contains(key)) continue;
        entries.insert(key, value);
        properties.insert(group, entries);
    }
    return properties;
}
