#pragma once

#include <QString>
#include <QVariantMap>

// The properties dictionary of an image file, as read from the file and as
// passed to a writer. Top-level entries describe the picture; the metadata
// groups map tag names to values (text in the metadata library's notation,
// or a list of texts for repeated or array values) and are written back
// unchanged into every format that can hold them.
using ImageProperties = QVariantMap;

namespace ImageProperty {

inline const QString kOrientation = QStringLiteral("Orientation");            // int, EXIF 1 to 8
inline const QString kPixelWidth = QStringLiteral("PixelWidth");              // int
inline const QString kPixelHeight = QStringLiteral("PixelHeight");            // int
inline const QString kDPIWidth = QStringLiteral("DPIWidth");                  // double
inline const QString kDPIHeight = QStringLiteral("DPIHeight");                // double
inline const QString kProfileName = QStringLiteral("ProfileName");            // ICC description
inline const QString kICCProfile = QStringLiteral("ICCProfile");              // ICC bytes, kept on export

// Metadata groups. EXIF holds the Exif sub-IFD, TIFF the main IFD of the EXIF
// block, GPS the GPS IFD; IPTC and XMP are keyed "Record.Tag" and "prefix.Property".
inline const QString kExifDictionary = QStringLiteral("{Exif}");
inline const QString kTIFFDictionary = QStringLiteral("{TIFF}");
inline const QString kGPSDictionary = QStringLiteral("{GPS}");
inline const QString kIPTCDictionary = QStringLiteral("{IPTC}");
inline const QString kXMPDictionary = QStringLiteral("{XMP}");

// A PNG's ancillary chunks, written again unchanged into a PNG: gAMA as an int
// (100000 times the gamma), cHRM as a list of its 8 ints, sRGB as its
// rendering intent, and Text mapping each keyword to its text (a list of
// texts for a repeated keyword; an iTXt's language as `lang="…" text`).
inline const QString kPNGDictionary = QStringLiteral("{PNG}");
inline const QString kPNGGamma = QStringLiteral("gAMA");
inline const QString kPNGChromaticities = QStringLiteral("cHRM");
inline const QString kPNGsRGBIntent = QStringLiteral("sRGB");
inline const QString kPNGText = QStringLiteral("Text");

// Writer options.
inline const QString kCGImageDestinationLossyCompressionQuality =
    QStringLiteral("kCGImageDestinationLossyCompressionQuality");  // double, 0.0 to 1.0
inline const QString kCGImagePropertyTIFFCompression = QStringLiteral("Compression");  // in {TIFF}; 5 is LZW
inline constexpr int kTIFFCompressionLZW = 5;
// zlib level for PNG (0 to 9). Files that live for one step are stored without
// compression: writing and reading them back is then bound by memory speed.
inline const QString kPNGCompressionLevel = QStringLiteral("PNGCompressionLevel");

}  // namespace ImageProperty
