#include <gtest/gtest.h>

#include "imaging/image_matrix_bridge.h"

namespace {

using Rgb = cv::Vec4b;
const Rgb kBackground{40, 35, 32, 255}, kBlue{0, 0, 230, 255}, kGreen{0, 230, 0, 255}, kRed{230, 0, 0, 255},
    kGrey{150, 150, 150, 255};

// Expected canvas: background, then full-height columns of the given colours.
cv::Mat canvasWithColumns(const std::vector<std::pair<int, Rgb>>& columns) {
    cv::Mat canvas(100, 256, CV_8UC4, cv::Scalar(kBackground));
    for (const auto& [column, colour] : columns) canvas.col(column).setTo(cv::Scalar(colour));
    return canvas;
}

struct HistogramCase {
    std::string name;
    cv::Scalar pixel;
    cv::Mat expected;
};
void PrintTo(const HistogramCase& c, std::ostream* os) { *os << c.name; }

class Histogram : public ::testing::TestWithParam<HistogramCase> {};

TEST_P(Histogram, PixelForPixel) {
    const Image picture(cv::Mat(12, 17, CV_8UC4, GetParam().pixel));
    const Image histogram = ImageMatrixBridge::histogramImage(picture);
    ASSERT_EQ(histogram.pixelSize(), QSize(256, 100));
    cv::Mat difference;
    cv::compare(histogram.pixels(), GetParam().expected, difference, cv::CMP_NE);
    EXPECT_EQ(cv::countNonZero(difference.reshape(1)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Histogram,
    ::testing::Values(
        // Blue and green both fill bin 0, green drawn later; luminance 76; red 255.
        HistogramCase{"pure_red", cv::Scalar(255, 0, 0, 255),
                      canvasWithColumns({{0, kGreen}, {1, kGreen}, {76, kGrey}, {77, kGrey}, {255, kRed}})},
        HistogramCase{"black", cv::Scalar(0, 0, 0, 255), canvasWithColumns({{0, kGrey}, {1, kGrey}})}),
    [](const auto& info) { return info.param.name; });

// Two black pixels make the largest bin; one white and one mid-grey reach half way.
TEST(HistogramBars, BarsScaleToTheLargestBin) {
    cv::Mat pixels(2, 2, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    pixels.at<cv::Vec4b>(1, 0) = {255, 255, 255, 255};
    pixels.at<cv::Vec4b>(1, 1) = {128, 128, 128, 255};
    const cv::Mat h = ImageMatrixBridge::histogramImage(Image(pixels)).pixels();
    EXPECT_EQ(h.at<Rgb>(0, 0), kGrey);
    for (const int column : {128, 255}) {
        EXPECT_EQ(h.at<Rgb>(49, column), kBackground) << column;
        EXPECT_EQ(h.at<Rgb>(50, column), kGrey) << column;
        EXPECT_EQ(h.at<Rgb>(99, column), kGrey) << column;
    }
}

// Three quarters of the picture clipped to black: scaled by the inner bins,
// the rest keeps its height while the black pile is capped and its corner
// marked; scaled by the largest bin, the rest is a third as tall.
TEST(HistogramBars, AClippedEndNeitherFlattensTheRestNorGoesUnmarked) {
    cv::Mat pixels(10, 20, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    pixels.colRange(15, 20).setTo(cv::Scalar(128, 128, 128, 255));
    using ImageMatrixBridge::HistogramScale;
    const cv::Mat readable = ImageMatrixBridge::histogramImage(Image(pixels), HistogramScale::InnerBins).pixels();
    const cv::Mat whole = ImageMatrixBridge::histogramImage(Image(pixels)).pixels();
    const Rgb kMark{235, 235, 235, 255};
    EXPECT_EQ(readable.at<Rgb>(0, 128), kGrey);
    EXPECT_EQ(readable.at<Rgb>(50, 0), kGrey) << "the pile is drawn up to the top";
    EXPECT_EQ(readable.at<Rgb>(1, 1), kMark);
    EXPECT_EQ(readable.at<Rgb>(1, 254), kBackground) << "white is not clipped";
    EXPECT_EQ(whole.at<Rgb>(66, 128), kBackground);
    EXPECT_EQ(whole.at<Rgb>(67, 128), kGrey);
    EXPECT_EQ(whole.at<Rgb>(1, 1), kGrey) << "the picture other callers know has no mark";

    // Nothing inside: both scales give the same picture, unmarked.
    const Image black(cv::Mat(4, 4, CV_8UC4, cv::Scalar(0, 0, 0, 255)));
    EXPECT_EQ(cv::norm(ImageMatrixBridge::histogramImage(black, HistogramScale::InnerBins).pixels(),
                       ImageMatrixBridge::histogramImage(black).pixels(), cv::NORM_INF), 0);
}

TEST(HistogramBars, EmptyImageShowsTheBackground) {
    const cv::Mat h = ImageMatrixBridge::histogramImage(Image()).pixels();
    ASSERT_EQ(h.size(), cv::Size(256, 100));
    EXPECT_EQ(cv::norm(h, cv::Mat(100, 256, CV_8UC4, cv::Scalar(kBackground)), cv::NORM_INF), 0);
}

}  // namespace
