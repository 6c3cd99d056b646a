#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "imaging/filters/filter_image.h"
#include "imaging/filters/linear_light.h"
#include "imaging/render_enhanced.h"
#include "support/synthetic.h"

namespace {

// Every byte value at every place of the dither's pattern.
cv::Mat everyByteEverywhere() {
    cv::Mat rgba(256, 256, CV_8UC4);
    rgba.forEach<cv::Vec4b>([](cv::Vec4b& p, const int* at) {
        p = cv::Vec4b(uchar(at[1]), uchar(255 - at[1]), uchar((at[0] + at[1]) % 256), 255);
    });
    return rgba;
}

TEST(OutputRounding, BytesComeBackAsTheyWere) {
    const cv::Mat bytes = everyByteEverywhere();
    const FilterImage floats = FilterImage::fromLinear(LinearLight::decode(bytes));
    EXPECT_EQ(cv::norm(floats.renderDithered({3, 7}), bytes, cv::NORM_INF), 0);
    cv::Mat wide;
    bytes.convertTo(wide, CV_16UC4, 257);
    EXPECT_EQ(cv::norm(floats.render16(), wide, cv::NORM_INF), 0) << "16 bits: each byte times 257";
}

// A flat colour between two levels comes out as a mix of those two levels
// only, in the proportion of its place between them; a grey stays grey.
TEST(OutputRounding, InBetweenValuesMixTheirTwoLevels) {
    for (const float level : {20.1f, 20.25f, 127.5f, 254.9f}) {
        SCOPED_TRACE(level);
        const float linear = LinearLight::decodedValue(level / 255.0f);
        const cv::Mat flat(32, 32, CV_32FC4, cv::Scalar(linear, linear, linear, 1.0f));
        const cv::Mat out = FilterImage::fromLinear(flat).renderDithered({5, 11});
        cv::Mat channels[4];
        cv::split(out, channels);
        double lowest, highest;
        cv::minMaxLoc(channels[0], &lowest, &highest);
        EXPECT_GE(lowest, std::floor(level));
        EXPECT_LE(highest, std::ceil(level));
        EXPECT_NEAR(cv::mean(channels[0])[0], level, 1.0 / 256 + 1e-3);
        EXPECT_EQ(cv::norm(channels[0], channels[1], cv::NORM_INF), 0);
        EXPECT_EQ(cv::norm(channels[0], channels[2], cv::NORM_INF), 0);
    }
}

// The dither belongs to the photo's pixels, not to the buffer: a part of the
// photo rendered on its own gives the same bytes as the whole, cut.
TEST(OutputRounding, APartDithersLikeTheWhole) {
    cv::Mat rgb = fixtures::gradientWithShadow(90, 120), rgba;
    cv::cvtColor(rgb, rgba, cv::COLOR_BGR2RGBA);
    EnhanceSettings s;
    s.applyHDR = false;
    s.applyImageRadiance = true;
    s.exposureAmmount = 37.0f;
    s.applyColorMapping = true;
    s.saturateAmmount = 61.0f;
    const Result<Image> whole = renderChain(Image(rgba), s);
    ASSERT_TRUE(whole);
    for (const cv::Rect part : {cv::Rect(0, 5, 40, 30), cv::Rect(13, 29, 51, 37), cv::Rect(77, 60, 43, 30)}) {
        const Result<Image> cut = renderChainPart(Image(rgba), s, QRect(part.x, part.y, part.width, part.height));
        ASSERT_TRUE(cut);
        EXPECT_EQ(cv::norm(cut->pixels(), whole->pixels()(part), cv::NORM_INF), 0) << part;
        const Result<Image> misplaced = renderChain(Image(rgba(part).clone()), s);
        EXPECT_GT(cv::norm(misplaced->pixels(), whole->pixels()(part), cv::NORM_INF), 0) << "the place matters " << part;
    }
}

}  // namespace
