/*
 * Checks that ImageFileService::properties reads camera, GPS, XMP, IPTC and colour-profile facts
 * from a file. It also checks that writeRaster carries those properties into JPEG, PNG and TIFF
 * output, so that a second read gives the same facts. Sources come from fixture writers, and each
 * test writes into its own TempDir. XMP is compared both through the property dictionaries and
 * through fixtures::xmpEntries on the raw file bytes. Recorded dimensions are expected to follow
 * the pixels actually written, not the values handed in.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <fstream>

#include "imaging/image_file_service.h"
#include "imaging/image_orientation.h"
#include "support/image_files.h"
#include "support/temp_dir.h"

namespace {

using namespace ImageProperty;

// A missing dictionary or key gives an empty string through QVariant's conversions, so an absent
// fact shows up as a failed comparison.
QString group(const ImageProperties& p, const QString& dictionary, const QString& key) {
    return p.value(dictionary).toMap().value(key).toString();
}

// Each value is what the jpegWithMetadata fixture puts in, so the same check serves the source and
// every export; a GPS rational triple is kept as text, and an XMP language alternative as its
// lang= prefix followed by the text.
void expectCameraFacts(const ImageProperties& p, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(p.value(kOrientation).toInt(), 6);
    EXPECT_EQ(group(p, kTIFFDictionary, "Model"), "Fixture Camera 9");
    EXPECT_EQ(group(p, kExifDictionary, "DateTimeOriginal"), "2021:06:05 14:03:59");
    EXPECT_EQ(group(p, kGPSDictionary, "GPSLatitudeRef"), "N");
    EXPECT_EQ(group(p, kGPSDictionary, "GPSLatitude"), "51/1 30/1 1234/100");
    EXPECT_EQ(group(p, kXMPDictionary, "xmp.Rating"), "4");
    EXPECT_EQ(group(p, kXMPDictionary, "dc.title"), "lang=\"x-default\" Harbour at dusk");
    EXPECT_FALSE(p.value(kProfileName).toString().isEmpty());
}

TEST(Properties, ReadFromAJpegSource) {
    TempDir dir;
    const std::string path = dir.file("source.jpg");
    fixtures::writeFile(path, fixtures::jpegWithMetadata(cv::Mat(30, 40, CV_8UC3, cv::Scalar(20, 90, 160)), 6));
    const ImageProperties p = ImageFileService::properties(QString::fromStdString(path));
    expectCameraFacts(p, "source");
    // Orientation 6 does not swap the reported size: the Mat is 30 rows by 40 columns, so the
    // stored width stays 40.
    EXPECT_EQ(p.value(kPixelWidth).toInt(), 40);  // as stored
    EXPECT_EQ(p.value(kPixelHeight).toInt(), 30);
    EXPECT_EQ(p.value(kDPIWidth).toDouble(), 72.0);
}

// What an export does: the upright result turned back to the stored
// orientation and written with the source's properties.
TEST(Properties, SurviveExportToEveryMetadataFormat) {
    TempDir dir;
    const QString source = QString::fromStdString(dir.file("source.jpg"));
    fixtures::writeFile(source.toStdString(), fixtures::jpegWithMetadata(cv::Mat(30, 40, CV_8UC3, cv::Scalar(20, 90, 160)), 6));
    const ImageProperties sourceProperties = ImageFileService::properties(source);
    const Image upright = ImageFileService::load(source);
    // load applies orientation 6, turning the stored 40 by 30 picture upright to 30 wide and 40
    // high.
    ASSERT_EQ(upright.pixelSize(), QSize(30, 40));
    for (const QString& type : {ImageFileService::kUTTypeJPEG, ImageFileService::kUTTypePNG, ImageFileService::kUTTypeTIFF}) {
        const QString out = QString::fromStdString(dir.file("export-" + type.toStdString()));
        // RotateWithEXIF with 6 turns the upright pixels back to the stored 40 by 30 layout, so
        // the orientation 6 written with them makes load give 30 by 40 again, as the loop's last
        // check expects.
        ASSERT_TRUE(ImageFileService::writeRaster(out, type, ImageOrientation::RotateWithEXIF(upright.pixels(), 6),
                                                  sourceProperties));
        const ImageProperties written = ImageFileService::properties(out);
        expectCameraFacts(written, type.toStdString());
        // Profile name and ICC bytes must pass through all three formats unchanged.
        EXPECT_EQ(written.value(kProfileName), sourceProperties.value(kProfileName));
        EXPECT_EQ(written.value(kICCProfile), sourceProperties.value(kICCProfile));
        EXPECT_EQ(ImageFileService::load(out).pixelSize(), QSize(30, 40)) << type.toStdString();
    }
}

std::string contents(const QString& path) {
    // encodeName gives the local 8-bit file name that std::ifstream needs.
    std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A simple text is one text, however long; arrays are their items; language
// alternatives their languages and texts.
TEST(Properties, XmpValuesKeepTheirShape) {
    TempDir dir;
    const std::string path = dir.file("source.jpg");
    fixtures::writeFile(path, fixtures::photoWithRichMetadata(cv::Mat(20, 24, CV_8UC3, cv::Scalar(20, 90, 160)), 1, "jpg"));
    const QVariantMap xmp = ImageFileService::properties(QString::fromStdString(path)).value(kXMPDictionary).toMap();
    EXPECT_EQ(xmp.value("photoshop.City"), QVariant(QStringLiteral("Saint-Malo")));
    EXPECT_EQ(xmp.value("xmp.CreateDate"), QVariant(QStringLiteral("2021-06-05T14:03:59")));
    EXPECT_EQ(xmp.value("dc.subject").toStringList(), QStringList({"harbour", "boats", "dusk"}));
    EXPECT_EQ(xmp.value("dc.creator").toStringList(), QStringList({"Ann Fixture", "Ben Fixture"}));
    EXPECT_EQ(xmp.value("dc.description").toStringList(),
              QStringList({"lang=\"x-default\" Boats coming in", "lang=\"fr-FR\" Les bateaux rentrent"}));
    EXPECT_EQ(xmp.value("lr.hierarchicalSubject"), QVariant(QStringLiteral("places|harbour")));  // a bag by its name
}

// Every writer from every source format that holds metadata: the XMP entries
// come back with the same kind, count and items, and the repeated IPTC and
// multi-valued EXIF entries with the same values.
TEST(Properties, MetadataRoundTripsExactlyThroughEveryWriter) {
    TempDir dir;
    const cv::Mat picture(20, 24, CV_8UC3, cv::Scalar(20, 90, 160));
    const std::map<std::string, QString> types{
        {"jpg", ImageFileService::kUTTypeJPEG}, {"png", ImageFileService::kUTTypePNG}, {"tif", ImageFileService::kUTTypeTIFF}};
    // Three sources by three writers make nine round trips, and each source's own XMP entries are
    // the reference for all its outputs.
    for (const auto& [sourceFormat, sourceType] : types) {
        const QString source = QString::fromStdString(dir.file("source." + sourceFormat));
        fixtures::writeFile(source.toStdString(), fixtures::photoWithRichMetadata(picture, 1, sourceFormat));
        const auto expected = fixtures::xmpEntries(contents(source));
        // A floor of 12 entries keeps the equality below from passing trivially when parsing finds
        // nothing.
        ASSERT_GE(expected.size(), 12u) << sourceFormat;
        const ImageProperties properties = ImageFileService::properties(source);
        for (const auto& [format, type] : types) {
            SCOPED_TRACE(sourceFormat + " to " + format);
            const QString out = QString::fromStdString(dir.file(sourceFormat + "-written." + format));
            // The pixels are loaded afresh for each writer, while the properties read once from
            // the source are reused.
            ASSERT_TRUE(ImageFileService::writeRaster(out, type, ImageFileService::load(source).pixels(), properties));
            EXPECT_EQ(fixtures::xmpEntries(contents(out)), expected);
            const ImageProperties written = ImageFileService::properties(out);
            EXPECT_EQ(written.value(kIPTCDictionary).toMap().value("Application2.Keywords").toStringList(),
                      QStringList({"harbour", "boats", "dusk"}));
            // The multi-valued EXIF entry reads back as its values joined by spaces.
            EXPECT_EQ(group(written, kExifDictionary, "SubjectArea"), "40 30 20 10");
        }
    }
}

// The recorded pixel dimensions describe the picture written, in EXIF and XMP.
TEST(Properties, PixelDimensionsDescribeTheWrittenPicture) {
    TempDir dir;
    // These properties claim 64 by 48, while the picture below is 64 rows by 48 columns, so every
    // writer must record 48 wide and 64 high instead.
    const ImageProperties turned{{kExifDictionary, QVariantMap{{"PixelXDimension", "64"}, {"PixelYDimension", "48"}}},
                                 {kXMPDictionary, QVariantMap{{"exif.PixelXDimension", "64"}, {"exif.PixelYDimension", "48"},
                                                              {"tiff.ImageWidth", "64"}, {"tiff.ImageLength", "48"}}}};
    for (const QString& type : {ImageFileService::kUTTypeJPEG, ImageFileService::kUTTypePNG, ImageFileService::kUTTypeTIFF}) {
        const QString out = QString::fromStdString(dir.file("upright-" + type.toStdString()));
        ASSERT_TRUE(ImageFileService::writeRaster(out, type, fixtures::asymmetricRgba(64, 48), turned));  // 48 wide
        const ImageProperties written = ImageFileService::properties(out);
        EXPECT_EQ(group(written, kExifDictionary, "PixelXDimension"), "48") << type.toStdString();
        for (const auto& [key, value] : {std::pair{"exif.PixelXDimension", "48"}, std::pair{"exif.PixelYDimension", "64"},
                                         std::pair{"tiff.ImageWidth", "48"}, std::pair{"tiff.ImageLength", "64"}})
            EXPECT_EQ(group(written, kXMPDictionary, key), value) << type.toStdString() << " " << key;
    }
}

TEST(Properties, FormatsWithoutMetadataStillWrite) {
    TempDir dir;
    const ImageProperties withGroups{{kOrientation, 1}, {kTIFFDictionary, QVariantMap{{"Model", "X"}}}};
    // BMP and GIF have no place for these properties, yet the write must still succeed and read
    // back at 6 by 6; both types share one path, so the second write replaces the first.
    for (const QString& type : {ImageFileService::kUTTypeBMP, ImageFileService::kUTTypeGIF}) {
        const QString out = QString::fromStdString(dir.file("plain"));
        EXPECT_TRUE(ImageFileService::writeRaster(out, type, fixtures::asymmetricRgba(6, 6), withGroups));
        EXPECT_EQ(ImageFileService::load(out).pixelSize(), QSize(6, 6));
    }
}

TEST(Properties, NoneForAFileThatIsNoPicture) {
    // Bytes that are no picture and a path that does not exist both give an empty property map.
    TempDir dir;
    fixtures::writeFile(dir.file("a.jpg"), "hello");
    EXPECT_TRUE(ImageFileService::properties(QString::fromStdString(dir.file("a.jpg"))).isEmpty());
    EXPECT_TRUE(ImageFileService::properties(QString::fromStdString(dir.file("missing.jpg"))).isEmpty());
}

}  // namespace
