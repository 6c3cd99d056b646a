#include <gtest/gtest.h>

#include "imaging/image_file_service.h"
#include "imaging/image_orientation.h"
#include "support/image_files.h"
#include "support/temp_dir.h"

namespace {

using namespace ImageProperty;

QString group(const ImageProperties& p, const QString& dictionary, const QString& key) {
    return p.value(dictionary).toMap().value(key).toString();
}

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
    ASSERT_EQ(upright.pixelSize(), QSize(30, 40));
    for (const QString& type : {ImageFileService::kUTTypeJPEG, ImageFileService::kUTTypePNG, ImageFileService::kUTTypeTIFF}) {
        const QString out = QString::fromStdString(dir.file("export-" + type.toStdString()));
        ASSERT_TRUE(ImageFileService::writeRaster(out, type, ImageOrientation::RotateWithEXIF(upright.pixels(), 6),
                                                  sourceProperties));
        const ImageProperties written = ImageFileService::properties(out);
        expectCameraFacts(written, type.toStdString());
        EXPECT_EQ(written.value(kProfileName), sourceProperties.value(kProfileName));
        EXPECT_EQ(written.value(kICCProfile), sourceProperties.value(kICCProfile));
        EXPECT_EQ(ImageFileService::load(out).pixelSize(), QSize(30, 40)) << type.toStdString();
    }
}

TEST(Properties, FormatsWithoutMetadataStillWrite) {
    TempDir dir;
    const ImageProperties withGroups{{kOrientation, 1}, {kTIFFDictionary, QVariantMap{{"Model", "X"}}}};
    for (const QString& type : {ImageFileService::kUTTypeBMP, ImageFileService::kUTTypeGIF}) {
        const QString out = QString::fromStdString(dir.file("plain"));
        EXPECT_TRUE(ImageFileService::writeRaster(out, type, fixtures::asymmetricRgba(6, 6), withGroups));
        EXPECT_EQ(ImageFileService::load(out).pixelSize(), QSize(6, 6));
    }
}

TEST(Properties, NoneForAFileThatIsNoPicture) {
    TempDir dir;
    fixtures::writeFile(dir.file("a.jpg"), "hello");
    EXPECT_TRUE(ImageFileService::properties(QString::fromStdString(dir.file("a.jpg"))).isEmpty());
    EXPECT_TRUE(ImageFileService::properties(QString::fromStdString(dir.file("missing.jpg"))).isEmpty());
}

}  // namespace
