#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <stdexcept>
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

const HdrSettingObject& presetTitled(const std::vector<std::shared_ptr<HdrSettingObject>>& presets, const QString& title) {
    const auto found = std::find_if(presets.begin(), presets.end(), [&](const auto& p) { return p->strPresetTitle() == title; });
    if (found == presets.end()) throw std::logic_error("no preset " + title.toStdString());
    return **found;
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
    const Image photo = warmPhoto();
    const Result<Image> out = renderChain(photo, presetTitled(builtInPresets(), "Basic B/W").enhanceSettings());
    ASSERT_TRUE(out) << out.reason().toStdString();
    EXPECT_NEAR(meanLightness(*out), meanLightness(photo), 0.1 * meanLightness(photo));
    cv::Mat channels[4];
    cv::split(out->pixels(), channels);
    EXPECT_EQ(cv::norm(channels[0], channels[2], cv::NORM_INF), 0) << "grey";
}

// A sky as the HDR step hands it over: 8 bits, every level of a wide range
// present in each channel, changing slowly across the frame.
Image skyGradient() {
    cv::Mat rgba(256, 1024, CV_8UC4);
    rgba.forEach<cv::Vec4b>([&](cv::Vec4b& p, const int* at) {
        const double x = at[1] / 1023.0, y = at[0] / 255.0;
        p = cv::Vec4b(cv::saturate_cast<uchar>(30 + 170 * x + 20 * y), cv::saturate_cast<uchar>(50 + 160 * x),
                      cv::saturate_cast<uchar>(110 + 140 * x - 30 * y), 255);
    });
    return Image(rgba);
}

int distinctColours(const cv::Mat& rgba) {
    std::vector<uint32_t> colours;
    colours.reserve(rgba.total());
    for (int y = 0; y < rgba.rows; ++y)
        for (int x = 0; x < rgba.cols; ++x) {
            const cv::Vec4b p = rgba.at<cv::Vec4b>(y, x);
            colours.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    std::sort(colours.begin(), colours.end());
    return int(std::unique(colours.begin(), colours.end()) - colours.begin());
}

// The most empty levels in a row between a channel's lowest and highest.
int widestGap(const cv::Mat& channel) {
    std::array<bool, 256> used{};
    for (int y = 0; y < channel.rows; ++y)
        for (int x = 0; x < channel.cols; ++x) used[channel.at<uchar>(y, x)] = true;
    const auto first = std::find(used.begin(), used.end(), true), last = std::find(used.rbegin(), used.rend(), true).base();
    int widest = 0, gap = 0;
    for (auto v = first; v != last; ++v) {
        gap = *v ? 0 : gap + 1;
        widest = std::max(widest, gap);
    }
    return widest;
}

// A narrow grey ramp, as a hazy sky: few levels, each many pixels wide.
Image greyRamp() {
    cv::Mat rgba(64, 1024, CV_8UC4);
    rgba.forEach<cv::Vec4b>([](cv::Vec4b& p, const int* at) {
        const uchar v = uchar(100 + at[1] * 61 / 1024);
        p = cv::Vec4b(v, v, v, 255);
    });
    return Image(rgba);
}

// Rounding once at the end, with a dither, keeps a sky's gradations, and no
// step of a filter draws a contour across it: no level inside a channel's
// range goes missing and few colours merge.
TEST(BuiltInLooks, GradientsKeepTheirLevels) {
    const auto presets = builtInPresets();
    for (const Image& sky : {skyGradient(), greyRamp()})
        for (const QString title : {"HDR Look", "Warm Sunset"}) {
            SCOPED_TRACE(title.toStdString() + " on " + std::to_string(sky.pixelSize().height()) + " rows");
            const Result<Image> out = renderChain(sky, presetTitled(presets, title).enhanceSettings());
            ASSERT_TRUE(out) << out.reason().toStdString();
            cv::Mat channels[4];
            cv::split(out->pixels(), channels);
            for (int c = 0; c < 3; ++c) EXPECT_LE(widestGap(channels[c]), 1) << "channel " << c;
            EXPECT_GE(distinctColours(out->pixels()), 0.8 * distinctColours(sky.pixels()));
        }
}

}  // namespace
