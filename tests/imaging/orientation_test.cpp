/*
 * Tests EXIF orientation handling for values 1 to 8. kStored tells, for each value, whether the
 * stored raster has width and height swapped and which upright pixel each stored pixel holds;
 * storedFor builds the stored raster from it. RotateWithEXIF must match storedFor exactly, and
 * files stored turned and tagged through withOrientation must load upright through
 * ImageFileService. A turned raster written with its orientation property must load upright with
 * the value kept. Other values return the raster itself, and a 3000 x 4000 photo must turn a
 * quarter either way.
 */
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>
#include <functional>
#include <opencv2/imgproc.hpp>

#include "imaging/image_file_service.h"
#include "imaging/image_orientation.h"
#include "support/image_files.h"
#include "support/temp_dir.h"

namespace {

using ImageOrientation::RotateWithEXIF;

// How each EXIF value stores an upright W x H picture: stored(row, col) = upright(...).
using Mapping = std::function<cv::Point(int row, int col, int W, int H)>;  // returns (x, y) in upright
// Example for 6: stored is W rows by H columns and stored(r, c) is the upright pixel at column W -
// 1 - r, row c, so stored row 0 is the upright last column read top to bottom.
const std::map<int, std::pair<bool, Mapping>> kStored{
    {1, {false, [](int r, int c, int, int) { return cv::Point(c, r); }}},
    {2, {false, [](int r, int c, int W, int) { return cv::Point(W - 1 - c, r); }}},
    {3, {false, [](int r, int c, int W, int H) { return cv::Point(W - 1 - c, H - 1 - r); }}},
    {4, {false, [](int r, int c, int, int H) { return cv::Point(c, H - 1 - r); }}},
    {5, {true, [](int r, int c, int, int) { return cv::Point(r, c); }}},
    {6, {true, [](int r, int c, int W, int) { return cv::Point(W - 1 - r, c); }}},
    {7, {true, [](int r, int c, int W, int H) { return cv::Point(W - 1 - r, H - 1 - c); }}},
    {8, {true, [](int r, int c, int, int H) { return cv::Point(r, H - 1 - c); }}},
};

cv::Mat storedFor(const cv::Mat& upright, int orientation) {
    const auto& [turns, from] = kStored.at(orientation);
    // Turned values swap the dimensions: a 5-row, 7-column upright becomes 7 rows by 5 columns.
    cv::Mat stored(turns ? upright.cols : upright.rows, turns ? upright.rows : upright.cols, upright.type());
    for (int r = 0; r < stored.rows; ++r)
        for (int c = 0; c < stored.cols; ++c) stored.at<cv::Vec4b>(r, c) = upright.at<cv::Vec4b>(from(r, c, upright.cols, upright.rows));
    return stored;
}

// Sets the orientation tag in an encoded file held in memory and returns the rewritten bytes.
std::string withOrientation(const std::string& file, int orientation) {
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(file.data()), long(file.size()));
    image->readMetadata();
    image->exifData()["Exif.Image.Orientation"] = uint16_t(orientation);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    // Rewinding first makes the read return the whole rewritten file.
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf bytes = io.read(io.size());
    return std::string(reinterpret_cast<const char*>(bytes.pData_), size_t(bytes.size_));
}

cv::Mat bgr(const cv::Mat& rgba) {
    cv::Mat out;
    cv::cvtColor(rgba, out, cv::COLOR_RGBA2BGR);
    return out;
}

class Orientation : public ::testing::TestWithParam<int> {};

TEST_P(Orientation, RotateWithExifStoresAsTheValueSays) {
    const cv::Mat upright = fixtures::asymmetricRgba(5, 7);
    const cv::Mat stored = RotateWithEXIF(upright, GetParam());
    EXPECT_EQ(cv::norm(stored, storedFor(upright, GetParam()), cv::NORM_INF), 0);
}

TEST_P(Orientation, StoredFilesLoadUpright) {
    TempDir dir;
    const cv::Mat upright = fixtures::smoothRgba(16, 24);
    const cv::Mat stored = bgr(storedFor(upright, GetParam()));
    // Lossless PNG and TIFF must match exactly; JPEG may differ by up to 10 per sample.
    const struct { const char* extension; double tolerance; } kinds[] = {{".png", 0}, {".tiff", 0}, {".jpg", 10}};
    for (const auto& kind : kinds) {
        const std::string path = dir.file(std::string("stored") + kind.extension);
        fixtures::writeFile(path, withOrientation(fixtures::encoded(stored, kind.extension), GetParam()));
        const Image loaded = ImageFileService::load(QString::fromStdString(path));
        // The loaded size is the upright 24 x 16 whatever the stored shape.
        ASSERT_EQ(loaded.pixelSize(), QSize(24, 16)) << kind.extension;
        EXPECT_LE(cv::norm(loaded.pixels(), upright, cv::NORM_INF), kind.tolerance) << kind.extension;
        // Only one representation is reported, with the upright size too.
        EXPECT_EQ(ImageFileService::bitmapRepresentations(QString::fromStdString(path)), QList<QSize>{QSize(24, 16)});
    }
}

// Writing the turned-back picture with the same value displays upright again.
TEST_P(Orientation, WrittenWithItsValueLoadsUprightAgain) {
    TempDir dir;
    const cv::Mat upright = fixtures::asymmetricRgba(9, 14);
    const ImageProperties properties{{ImageProperty::kOrientation, GetParam()}};
    for (const QString& type : {ImageFileService::kUTTypePNG, ImageFileService::kUTTypeTIFF}) {
        const QString path = QString::fromStdString(dir.file("export"));
        // The raster is turned into its stored form and written with the same value, so the
        // loader's turn undoes it.
        ASSERT_TRUE(ImageFileService::writeRaster(path, type, RotateWithEXIF(upright, GetParam()), properties));
        const Image loaded = ImageFileService::load(path);
        ASSERT_FALSE(loaded.isNull()) << type.toStdString();
        EXPECT_EQ(cv::norm(loaded.pixels(), upright, cv::NORM_INF), 0) << type.toStdString();
        // The value written is read back among the file's properties.
        EXPECT_EQ(ImageFileService::properties(path).value(ImageProperty::kOrientation).toInt(), GetParam());
    }
}

// Range's end is exclusive, giving values 1 to 8.
INSTANTIATE_TEST_SUITE_P(ExifValues, Orientation, ::testing::Range(1, 9));

TEST(RotateWithEXIF, OtherValuesReturnTheRasterItself) {
    const cv::Mat raster = fixtures::asymmetricRgba(3, 4);
    // Same data pointer: 1 and values outside 1 to 8 return the input, not a copy.
    for (const int value : {1, 0, -3, 9}) EXPECT_EQ(RotateWithEXIF(raster, value).data, raster.data) << value;
}

TEST(RotateWithEXIF, LargePhotoTurnsAQuarter) {
    cv::Mat raster(3000, 4000, CV_8UC4);
    cv::randu(raster, 0, 256);
    const cv::Mat six = RotateWithEXIF(raster, 6), eight = RotateWithEXIF(raster, 8);
    // cv::Size is width then height: the 4000-wide, 3000-tall raster comes back 3000 wide and 4000
    // tall.
    ASSERT_EQ(six.size(), cv::Size(3000, 4000));
    ASSERT_EQ(eight.size(), cv::Size(3000, 4000));
    // The 3000 x 1 column becomes a 1 x 3000 row of four-channel pixels, comparable with a row of
    // the result.
    cv::Mat lastColumn = raster.col(3999).clone().reshape(4, 1);
    EXPECT_EQ(cv::norm(six.row(0), lastColumn, cv::NORM_INF), 0) << "6: last column read top to bottom";
    cv::Mat firstColumnUp;
    // Flipping around the vertical axis reverses the row, giving the first column read bottom to
    // top.
    cv::flip(raster.col(0).clone().reshape(4, 1), firstColumnUp, 1);
    EXPECT_EQ(cv::norm(eight.row(0), firstColumnUp, cv::NORM_INF), 0) << "8: first column read bottom to top";
}

}  // namespace
