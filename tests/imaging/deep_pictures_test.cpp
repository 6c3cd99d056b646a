/*
 * Checks that 16-bit PNGs go through the enhancement render the same way their 8-bit copies do,
 * while keeping more tonal levels. readPng writes a picture with OpenCV and loads it back through
 * the image file service. enhanced16 renders it at 16 bits for each entry of lookTable, which
 * holds one default look and one strong look.
 */
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <set>

#include "imaging/image_file_service.h"
#include "imaging/render_enhanced.h"
#include "support/synthetic.h"
#include "support/temp_dir.h"

namespace {

Image readPng(TempDir& dir, const std::string& name, const cv::Mat& bgr) {
    const std::string path = dir.file(name);
    cv::imwrite(path, bgr);
    return ImageFileService::load(QString::fromStdString(path));
}

// A failed render fails the test with its reason and returns an empty matrix, so the caller's
// comparisons still run.
cv::Mat enhanced16(const Image& image, const EnhanceSettings& settings) {
    const Result<Raster> raster = renderEnhancedRaster(image, settings, QStringLiteral("photo.png"), 16);
    EXPECT_TRUE(raster) << (raster ? std::string() : raster.reason().toStdString());
    return raster ? *raster : cv::Mat();
}

std::vector<EnhanceSettings> lookTable() {
    // plain keeps every default; strong adds HDR amount 55, colour correction and a vignette.
    EnhanceSettings plain, strong;
    strong.HdrAmount = 55.0f;
    strong.applyColorCorrection = true;
    strong.applyVignette = true;
    return {plain, strong};
}

// The engine runs on 8 bits; a deep photo must look as its 8-bit self does.
TEST(DeepPictures, ASixteenBitCopyOfAPhotoLooksAsThePhotoDoes) {
    TempDir dir;
    const cv::Mat scene = fixtures::texturedScene(96, 128);
    cv::Mat deepScene;
    // Scaling by 257 maps 0..255 onto 0..65535 exactly (255 × 257 = 65535), so the deep copy holds
    // the same tones.
    scene.convertTo(deepScene, CV_16U, 257);
    const Image eight = readPng(dir, "eight.png", scene), deep = readPng(dir, "deep.png", deepScene);
    ASSERT_TRUE(eight.deepPixels().empty());
    ASSERT_EQ(deep.deepPixels().type(), CV_16UC4);
    for (const EnhanceSettings& settings : lookTable()) {
        const cv::Mat a = enhanced16(eight, settings), b = enhanced16(deep, settings);
        ASSERT_EQ(a.size(), b.size());
        // 2 × 257 in 16-bit units equals two 8-bit steps.
        EXPECT_LE(cv::norm(a, b, cv::NORM_INF), 2 * 257);
        const Result<Raster> bytes = renderEnhancedRaster(deep, settings, QStringLiteral("photo.png"), 8);
        cv::Mat a8;
        a.convertTo(a8, CV_8U, 1.0 / 257);
        ASSERT_TRUE(bytes);
        // The deep file rendered at 8 bits must also match the 8-bit file's 16-bit render within
        // two levels.
        EXPECT_LE(cv::norm(a8, *bytes, cv::NORM_INF), 2);
    }
}

// Counts the distinct values in the second channel of a four-channel 16-bit picture.
size_t distinctGreens(const cv::Mat& rgba16) {
    std::set<uint16_t> levels;
    for (int y = 0; y < rgba16.rows; ++y)
        for (int x = 0; x < rgba16.cols; ++x) levels.insert(rgba16.at<cv::Vec4w>(y, x)[1]);
    return levels.size();
}

// A sky's gradient from a deep file keeps the levels between its bytes.
TEST(DeepPictures, AGradientThroughTheDeepPathKeepsTwiceTheLevels) {
    TempDir dir;
    // Each column gets one grey between 257 × 90 and 257 × 150, so the 8-bit copy holds only the
    // 61 levels 90..150, while the deep ramp spreads across 2048 columns.
    cv::Mat ramp(16, 2048, CV_16UC3);
    for (int x = 0; x < ramp.cols; ++x)
        ramp.col(x).setTo(cv::Scalar::all(257.0 * (90 + 60.0 * x / (ramp.cols - 1))));
    cv::Mat bytes;
    ramp.convertTo(bytes, CV_8U, 1.0 / 257);
    for (const EnhanceSettings& settings : lookTable()) {
        const size_t eight = distinctGreens(enhanced16(readPng(dir, "eight.png", bytes), settings));
        const size_t deep = distinctGreens(enhanced16(readPng(dir, "deep.png", ramp), settings));
        EXPECT_GE(deep, 2 * eight) << eight << " levels from 8 bits";
    }
}

}  // namespace
