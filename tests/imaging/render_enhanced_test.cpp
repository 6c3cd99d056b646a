#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "imaging/hdr_of_image.h"
#include "imaging/render_enhanced.h"
#include "support/synthetic.h"

namespace {

Image photo() {
    cv::Mat rgb = fixtures::gradientWithShadow(40, 60), rgba;
    cv::cvtColor(rgb, rgba, cv::COLOR_BGR2RGBA);
    return Image(rgba).withSize(QSizeF(60, 40));
}

TEST(HdrSigma, AmountTruncatedThenDividedByTen) {
    const struct { float amount; int sigma; } cases[] = {{10, 1}, {19.5f, 1}, {19.99f, 1}, {20, 2}, {15, 1}, {100, 10}};
    for (const auto& c : cases) EXPECT_EQ(hdrSigmaOf(c.amount), c.sigma) << c.amount;
}

TEST(HdrSigma, StepTakesTheSettingsSwitchesAndAmount) {
    EnhanceSettings s;
    s.HdrAmount = 47.0f;
    s.applyHDR = false;
    s.applyColorCorrection = true;
    s.applyContrastCorrection = true;
    const slrmsr::HdrStepSwitches step = hdrStepOf(s);
    EXPECT_EQ(step.sigma, 4);
    EXPECT_FALSE(step.hdr);
    EXPECT_TRUE(step.colourCorrection);
    EXPECT_TRUE(step.contrastEnhance);
}

// The editor keeps the HDR step's result and re-runs only the chain: the two
// halves must give what the whole render gives.
TEST(RenderEnhanced, HalvesComposeToTheWhole) {
    EnhanceSettings s;
    s.HdrAmount = 30.0f;
    s.applyVignette = true;
    s.vignetteAmount = 60.0f;
    s.vignetteSizeAmmount = 80.0f;
    const Image image = photo();
    const Result<Image> whole = renderEnhanced(image, s, "a.png");
    ASSERT_TRUE(whole) << whole.reason().toStdString();
    const Result<Image> hdr = runHdrStep(image, "a.png", hdrStepOf(s));
    ASSERT_TRUE(hdr);
    const Result<Image> chained = renderChain(*hdr, s);
    ASSERT_TRUE(chained);
    EXPECT_EQ(cv::norm(whole->pixels(), chained->pixels(), cv::NORM_INF), 0);
    EXPECT_GT(cv::norm(whole->pixels(), image.pixels(), cv::NORM_INF), 0);
}

// A render that gives nothing says which step gave nothing.
TEST(RenderEnhanced, FailureNamesTheStep) {
    EnhanceSettings engine;
    const Result<Image> noPicture = renderEnhanced(Image(), engine, "a.png");
    ASSERT_FALSE(noPicture);
    EXPECT_TRUE(noPicture.reason().contains("HDR step")) << noPicture.reason().toStdString();
    EnhanceSettings chainOnly;
    chainOnly.applyHDR = false;  // no engine: the chain is the first to see the missing picture
    const Result<Image> noChain = renderEnhanced(Image(), chainOnly, "a.png");
    ASSERT_FALSE(noChain);
    EXPECT_TRUE(noChain.reason().contains("adjustments")) << noChain.reason().toStdString();
}

}  // namespace
