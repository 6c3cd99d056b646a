#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "imaging/render_enhanced.h"
#include "model/built_in_presets.h"
#include "support/synthetic.h"

namespace {

// A warm scene: the textured picture under orange light.
Image warmPhoto() {
    cv::Mat bgr = fixtures::texturedScene(300, 400), scaled, rgba;
    bgr.convertTo(scaled, CV_32FC3);
    cv::multiply(scaled, cv::Scalar(0.55, 0.8, 1.15), scaled);
    scaled.convertTo(bgr, CV_8UC3);
    cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
    return Image(rgba);
}

double meanLightness(const Image& image) {
    cv::Mat rgb, lab;
    cv::cvtColor(image.pixels(), rgb, cv::COLOR_RGBA2RGB);
    rgb.convertTo(rgb, CV_32FC3, 1.0 / 255);
    cv::cvtColor(rgb, lab, cv::COLOR_RGB2Lab);
    return cv::mean(lab)[0];
}

// Fading the colour first and then taking the saturation to 0 gives greys of
// each pixel's own lightness, not a washed-out white. The preset's chain is
// measured without the HDR step, whose local contrast lifts the mean
// lightness of most photos on its own.
TEST(BuiltInLooks, BlackAndWhiteKeepsTheMeanLightness) {
    const auto presets = builtInPresets();
    const auto bw = std::find_if(presets.begin(), presets.end(), [](const auto& p) { return p->strPresetTitle() == "Basic B/W"; });
    ASSERT_NE(bw, presets.end());
    const Image photo = warmPhoto();
    const Result<Image> out = renderChain(photo, (*bw)->enhanceSettings());
    ASSERT_TRUE(out) << out.reason().toStdString();
    EXPECT_NEAR(meanLightness(*out), meanLightness(photo), 0.1 * meanLightness(photo));
    cv::Mat channels[4];
    cv::split(out->pixels(), channels);
    EXPECT_EQ(cv::norm(channels[0], channels[2], cv::NORM_INF), 0) << "grey";
}

}  // namespace
