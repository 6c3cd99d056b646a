/*
 * Exercises the Image value type and the shared Utils raster helpers. It covers pixel sharing
 * between copies and QImage views, scaling that changes only the drawing size, and centred
 * thumbnails. It also covers crops that reach past the source, opacity scaling, packed byte
 * copies, the numbered temporary writer and the OpenCV bridge. Pixels are four-channel 8-bit Mats
 * throughout, and a transparent area is checked as bytes that are all zero.
 */
#include <gtest/gtest.h>

#include "imaging/image_file_service.h"
#include "imaging/image_matrix_bridge.h"
#include "imaging/utils.h"
#include "support/image_files.h"
#include "support/temp_dir.h"

namespace {

Utils& utils = Utils::sharedUtils();

Image opaque(int rows, int cols) { return Image(fixtures::asymmetricRgba(rows, cols)); }
// Channel 3 of the four-channel pixel is alpha.
int alphaAt(const Image& image, int row, int col) { return image.pixels().at<cv::Vec4b>(row, col)[3]; }

TEST(ImageValue, CopiesAndDisplayViewsShareThePixels) {
    const Image image = opaque(6, 9);
    const Image copy = image;
    // A copy shares the pixel buffer, and toQImage is a view over that same buffer; QSize is width
    // first, so 6 rows by 9 columns is 9 by 6.
    EXPECT_EQ(copy.pixels().data, image.pixels().data);
    const QImage view = image.toQImage();
    EXPECT_EQ(view.constBits(), image.pixels().data);
    EXPECT_EQ(view.size(), QSize(9, 6));
    EXPECT_EQ(Image::fromQImage(view).pixels().at<cv::Vec4b>(5, 8), image.pixels().at<cv::Vec4b>(5, 8));
    EXPECT_TRUE(Image().isNull());
    EXPECT_TRUE(Image::fromQImage(QImage()).isNull());
}

TEST(ScaleImage, SameSizeIsTheSameImageAndOtherSizesResizeTheCallersImage) {
    Image image = opaque(40, 60);
    const Image other = image;
    // Asking for the current drawing size returns an image over the same pixels; a different size
    // returns resized pixels and also sets the caller's drawing size, while the caller's pixels
    // and other copies keep theirs.
    const Image same = utils.scaleImage(image, QSizeF(60, 40));
    EXPECT_EQ(same.pixels().data, image.pixels().data);
    EXPECT_EQ(image.size(), QSizeF(60, 40));
    const Image half = utils.scaleImage(image, QSizeF(30, 20));
    EXPECT_EQ(half.pixelSize(), QSize(30, 20));
    EXPECT_EQ(image.size(), QSizeF(30, 20));
    EXPECT_EQ(image.pixelSize(), QSize(60, 40)) << "the pixels stay; only the drawing size changes";
    EXPECT_EQ(other.size(), QSizeF(60, 40)) << "other copies are not touched";
    Image none;
    EXPECT_TRUE(utils.scaleImage(none, QSizeF(3, 3)).isNull());
}

TEST(ScaleImage, ShrinkingAveragesAreas) {
    cv::Mat checker(4, 4, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    for (int y = 0; y < 4; ++y)
        for (int x = (y % 2); x < 4; x += 2) checker.at<cv::Vec4b>(y, x) = {200, 100, 50, 255};
    Image image(checker);
    const cv::Mat half = utils.scaleImage(image, QSizeF(2, 2)).pixels();
    EXPECT_EQ(half.at<cv::Vec4b>(0, 0), cv::Vec4b(100, 50, 25, 255));
}

TEST(ScaleToCenter, WideImageLeavesTransparentBandsAboveAndBelow) {
    // 1000 by 500 fitted into 250 by 184 becomes 250 by 125, leaving 59 rows split 29.5 above and
    // below; the probes avoid rows 29, 30, 154 and 155, where rounding decides.
    const Image thumbnail = utils.getScaleToCenterImageFormImage(Image(cv::Mat(500, 1000, CV_8UC4, cv::Scalar::all(255))),
                                                                 QSizeF(250, 184));
    ASSERT_EQ(thumbnail.pixelSize(), QSize(250, 184));
    EXPECT_EQ(alphaAt(thumbnail, 10, 100), 0);
    EXPECT_EQ(alphaAt(thumbnail, 28, 100), 0);
    EXPECT_EQ(alphaAt(thumbnail, 31, 100), 255);
    EXPECT_EQ(alphaAt(thumbnail, 92, 100), 255);
    EXPECT_EQ(alphaAt(thumbnail, 153, 100), 255);
    EXPECT_EQ(alphaAt(thumbnail, 156, 100), 0);
    EXPECT_EQ(alphaAt(thumbnail, 183, 100), 0);
}

TEST(CropImage, PartOutsideTheSourceStaysTransparent) {
    const Image source = opaque(10, 10);
    // The rect at (5, 5) covers only the source's bottom-right 5 by 5, which lands at the crop's
    // top-left.
    const Image crop = utils.cropImage(source, QRectF(5, 5, 10, 10));
    ASSERT_EQ(crop.pixelSize(), QSize(10, 10));
    EXPECT_EQ(cv::norm(crop.pixels()(cv::Rect(0, 0, 5, 5)), source.pixels()(cv::Rect(5, 5, 5, 5)), cv::NORM_INF), 0);
    // reshape(1) makes each row 40 bytes, four per pixel, so columns 20 to 39 are pixels 5 to 9;
    // the next region is rows 5 to 9, and every channel there, alpha included, must be zero.
    EXPECT_EQ(cv::countNonZero(crop.pixels().reshape(1)(cv::Rect(20, 0, 20, 10))), 0);
    EXPECT_EQ(cv::countNonZero(crop.pixels().reshape(1)(cv::Rect(0, 5, 40, 5))), 0);
}

TEST(CropImage, EmptyInputsComeBackUnchanged) {
    const Image source = opaque(4, 4);
    EXPECT_TRUE(utils.cropImage(Image(), QRectF(0, 0, 2, 2)).isNull());
    // A zero-width rect returns the source itself, sharing its buffer.
    EXPECT_EQ(utils.cropImageWithCropRect(source, QRectF(1, 1, 0, 3)).pixels().data, source.pixels().data);
    EXPECT_EQ(utils.getTransparentImageFromImage(Image(), 0.5f).pixels().data, nullptr);
}

TEST(TransparentImage, FactorScalesEveryPremultipliedChannel) {
    const Image source(cv::Mat(3, 3, CV_8UC4, cv::Scalar(200, 100, 50, 255)));
    EXPECT_EQ(utils.getTransparentImageFromImage(source, 0.0f).pixels().at<cv::Vec4b>(1, 1), cv::Vec4b(0, 0, 0, 0));
    // Premultiplied, so all four channels scale: 255 times 0.5 is 127.5, rounded to 128.
    EXPECT_EQ(utils.getTransparentImageFromImage(source, 0.5f).pixels().at<cv::Vec4b>(1, 1), cv::Vec4b(100, 50, 25, 128));
    EXPECT_EQ(utils.getTransparentImageFromImage(source, 1.0f).pixels().at<cv::Vec4b>(1, 1), cv::Vec4b(200, 100, 50, 255));
}

TEST(ByteArray, PackedCopyOfThePixels) {
    const Image source = opaque(3, 5);
    const std::vector<unsigned char> bytes = utils.NSImageToCharByteArray(source);
    ASSERT_EQ(bytes.size(), 3u * 5 * 4);
    // Row 1, column 2 of a 5-wide picture is pixel 7, so its channel 2 is byte 4 * 7 + 2.
    EXPECT_EQ(bytes[4 * 7 + 2], source.pixels().at<cv::Vec4b>(1, 2)[2]);
    EXPECT_EQ(utils.getCgiImageRef(Image()).data, nullptr);
}

TEST(TemporaryWriter, CodesZeroToFiveWriteAndOthersWriteNothing) {
    TempDir dir;
    const cv::Mat raster = fixtures::asymmetricRgba(36, 48);  // JPEG 2000 needs 32 pixels a side
    for (int code = -1; code <= 6; ++code) {
        // Code c writes to t followed by c + 1, so code 4's output is t5 and no name holds a minus
        // sign.
        const std::string path = dir.file(std::string("t").append(std::to_string(code + 1)));
        utils.saveImageInSelectedFormat(code, QString::fromStdString(path), raster);
        EXPECT_EQ(exists(path), code >= 0 && code <= 5) << code;
    }
    // The step's own PNG comes back exactly, stored without compression.
    const std::string png = dir.file("t5");
    EXPECT_EQ(cv::norm(ImageFileService::load(QString::fromStdString(png)).pixels(), raster, cv::NORM_INF), 0);
    // 36 * 48 * 3 is 5184, the size of the raw RGB samples.
    EXPECT_GT(readBytes(png).size(), 36u * 48 * 3);
}

TEST(MatrixBridge, ChannelLayouts) {
    const cv::Mat grey(2, 3, CV_8UC1, cv::Scalar(77));
    // Grey is copied into the three colour channels with alpha 255, three channels keep their
    // order and gain alpha 255, and four-channel input to initWithCVMatImage gives a null image.
    EXPECT_EQ(ImageMatrixBridge::initWithCVMatImage(grey).pixels().at<cv::Vec4b>(1, 2), cv::Vec4b(77, 77, 77, 255));
    const cv::Mat rgb(2, 3, CV_8UC3, cv::Scalar(1, 2, 3));
    EXPECT_EQ(ImageMatrixBridge::imageWithCVMat(rgb).pixels().at<cv::Vec4b>(0, 0), cv::Vec4b(1, 2, 3, 255));
    EXPECT_TRUE(ImageMatrixBridge::initWithCVMatImage(cv::Mat(2, 3, CV_8UC4)).isNull());
    const Image image = opaque(7, 9);
    EXPECT_EQ(cv::norm(ImageMatrixBridge::CVMat(image), image.pixels(), cv::NORM_INF), 0);
    const Image highDensity = Image(fixtures::asymmetricRgba(40, 60)).withSize(QSizeF(30, 20));
    // CVMat follows the drawing size, so 60 by 40 pixels drawn at 30 by 20 come out 30 by 20.
    EXPECT_EQ(ImageMatrixBridge::CVMat(highDensity).size(), cv::Size(30, 20));
}

}  // namespace
