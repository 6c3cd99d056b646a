/*
 * Moves PNG ancillary data between a PngAncillary and image properties. add puts gamma,
 * chromaticities, sRGB intent and texts into a group under kPNGDictionary, and the resolution into
 * separate DPI entries. from reads the group back, with the ICC profile from its own key. Texts
 * pass through addRepeatedText and textsOf. An iTXt language is folded into the text as a lang="…"
 * prefix and split out again by languageNotation, so a round trip keeps it.
 */
#include "imaging/png_ancillary.h"

#include <QRegularExpression>
#include <QStringList>

#include "imaging/repeated_texts.h"

namespace {

using namespace ImageProperty;

const QRegularExpression& languageNotation() {
    // DotMatchesEverything lets the text after the prefix run across line breaks.
    static const QRegularExpression kNotation(QStringLiteral(R"re(^lang="([^"]*)" (.*)$)re"),
                                              QRegularExpression::DotMatchesEverythingOption);
    return kNotation;
}

QString withLanguage(const PngAncillary::Text& text) {
    // Language "de" and text "Hallo" become lang="de" Hallo; an empty language leaves the text
    // bare.
    return text.language.isEmpty() ? text.text : QStringLiteral("lang=\"%1\" %2").arg(text.language, text.text);
}

PngAncillary::Text textOf(const QString& keyword, const QString& entry) {
    const QRegularExpressionMatch match = languageNotation().match(entry);
    // An entry without the prefix keeps its whole text and gets an empty language.
    return match.hasMatch() ? PngAncillary::Text{keyword, match.captured(2), match.captured(1)}
                            : PngAncillary::Text{keyword, entry, {}};
}

QVariantMap textsGroup(const std::vector<PngAncillary::Text>& texts) {
    QVariantMap group;
    for (const PngAncillary::Text& text : texts) addRepeatedText(group, text.keyword, withLanguage(text));
    return group;
}

std::vector<PngAncillary::Text> textsOfGroup(const QVariantMap& group) {
    std::vector<PngAncillary::Text> texts;
    for (auto it = group.begin(); it != group.end(); ++it)
        for (const QString& entry : textsOf(it.value())) texts.push_back(textOf(it.key(), entry));
    return texts;
}

std::optional<std::array<uint32_t, 8>> chromaticitiesOf(const QVariant& value) {
    const QVariantList numbers = value.toList();
    // A list of any other length leaves chromaticities out entirely.
    if (numbers.size() != 8) return std::nullopt;
    std::array<uint32_t, 8> chromaticities{};
    for (size_t i = 0; i < chromaticities.size(); ++i) chromaticities[i] = numbers[qsizetype(i)].toUInt();
    return chromaticities;
}

template <typename T>
std::optional<T> numberOf(const QVariant& value) {
    // An absent key gives none; a present value is read as unsigned and converted to T.
    return value.isValid() ? std::optional<T>(T(value.toUInt())) : std::nullopt;
}

}  // namespace

namespace PngAncillaryProperties {

void add(const PngAncillary& ancillary, ImageProperties& properties) {
    QVariantMap group;
    if (ancillary.gamma) group.insert(kPNGGamma, uint(*ancillary.gamma));
    if (ancillary.chromaticities) {
        QVariantList numbers;
        for (const uint32_t number : *ancillary.chromaticities) numbers.append(uint(number));
        group.insert(kPNGChromaticities, numbers);
    }
    if (ancillary.srgbIntent) group.insert(kPNGsRGBIntent, uint(*ancillary.srgbIntent));
    if (!ancillary.texts.empty()) group.insert(kPNGText, textsGroup(ancillary.texts));
    // An empty group is not inserted, so a PNG with none of these chunks adds no PNG group.
    if (!group.isEmpty()) properties.insert(kPNGDictionary, group);
    // An empty dotsPerInch, from a pHYs without a unit or with no pHYs, writes no DPI.
    if (ancillary.dotsPerInch.isEmpty()) return;
    properties.insert(kDPIWidth, ancillary.dotsPerInch.width());
    properties.insert(kDPIHeight, ancillary.dotsPerInch.height());
}

PngAncillary from(const ImageProperties& properties) {
    const QVariantMap group = properties.value(kPNGDictionary).toMap();
    PngAncillary ancillary;
    ancillary.iccProfile = properties.value(kICCProfile).toByteArray();
    ancillary.gamma = numberOf<uint32_t>(group.value(kPNGGamma));
    ancillary.chromaticities = chromaticitiesOf(group.value(kPNGChromaticities));
    ancillary.srgbIntent = numberOf<uint8_t>(group.value(kPNGsRGBIntent));
    // A missing group gives an empty map here, and so no texts.
    ancillary.texts = textsOfGroup(group.value(kPNGText).toMap());
    return ancillary;
}

}  // namespace PngAncillaryProperties
