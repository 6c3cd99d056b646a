/*
 * Tests for the per-colour hue, saturation and luminance adjustments: the RGB-to-HSL helper, the
 * hue window of each band colour, which pixels each band touches, and whether a chain of steps run
 * in one pass matches the steps run one at a time through FilterImage. Band colours are told apart
 * by address, so the named colours come from their accessors and the extra test colour is one
 * static instance. The inputs are uniform images made by solid(), so each check reads only the
 * first pixel of the result.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "imaging/per_colour.h"
#include "support/synthetic.h"

namespace {

using namespace PerColour;

// A single instance for the whole run, so the pointer allBands() hands out stays the same between
// calls and the address comparisons in the tests hold.
const BandColour& violet() {
    static const BandColour colour = BandColour::calibrated(255, 0, 1, 1);
    return colour;
}

// The five named bands plus the calibrated violet, as pointers, so that a test can pick out the
// red band by address.
std::vector<const BandColour*> allBands() {
    return {&BandColour::red(), &BandColour::yellow(), &BandColour::green(), &BandColour::cyan(), &BandColour::blue(), &violet()};
}

// A 3 by 4 RGBA image filled with one pixel, its channels in the order the Vec4b gives them.
Image solid(cv::Vec4b pixel) { return Image(cv::Mat(3, 4, CV_8UC4, cv::Scalar(pixel[0], pixel[1], pixel[2], pixel[3]))); }
cv::Vec4b first(const Image& image) { return image.pixels().at<cv::Vec4b>(0, 0); }

// Pure red reports hue 1.0 rather than 0. Grey and black report hue 0 with saturation 0, and a
// null output pointer skips that component.
TEST(RGB2HSL, RedGreyAndBlack) {
    float h = -1, s = -1, l = -1;
    RGB2HSL(255, 0, 0, &h, &s, &l);
    EXPECT_EQ(h, 1.0f);
    EXPECT_EQ(s, 1.0f);
    EXPECT_EQ(l, 0.5f);
    RGB2HSL(90, 90, 90, &h, &s, nullptr);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(s, 0.0f);
    RGB2HSL(0, 0, 0, &h, nullptr, &l);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(l, 0.0f);
}

// Pins the numeric limits of two windows, and decides which window owns a hue that lies exactly on
// a limit shared by two of them.
TEST(Windows, LimitsAndBoundaries) {
    EXPECT_EQ(getMinHueLimitForColor(BandColour::blue()), 0.55f);
    EXPECT_EQ(getMaxHueLimitForColor(violet()), 0.95f);
    EXPECT_TRUE(inWindow(BandColour::green(), 0.2f)) << "a hue on a limit belongs to the upper window";
    EXPECT_FALSE(inWindow(BandColour::yellow(), 0.2f));
    EXPECT_TRUE(inWindow(BandColour::red(), 1.0f));
    EXPECT_FALSE(inWindow(BandColour::red(), 0.95f)) << "0.95f is below 0.95 in double";
    EXPECT_FALSE(inWindow(violet(), 0.95f) && inWindow(BandColour::red(), 0.95f));
    // Calibrated colours outside the named set: purple's maximum hue limit comes out as 0, and a
    // colour built from red's numbers does not take red's window.
    const BandColour purple = BandColour::calibrated(200, 0, 200, 1), redLookalike = BandColour::calibrated(255, 0, 0, 1);
    EXPECT_EQ(getMaxHueLimitForColor(purple), 0.0f);
    EXPECT_FALSE(inWindow(redLookalike, 0.0f)) << "named colours count by identity only";
}

// For every band, each of the three adjustments must change a pure red pixel exactly when the band
// is red, so no other window reaches red's hue of 1.0.
TEST(PerColour, PureRedIsChangedByTheRedBandOnly) {
    const Image red = solid({255, 0, 0, 255});
    for (const BandColour* band : allBands()) {
        const bool isRed = band == &BandColour::red();
        EXPECT_EQ(first(LuminanceAdjustWithColor(red, *band, 40)) != first(red), isRed);
        EXPECT_EQ(first(hueAdjustWithColor(red, *band, 60)) != first(red), isRed);
        EXPECT_EQ(first(saturationAdjustWithColor(red, *band, -100)) != first(red), isRed);
    }
}

// Greys have hue 0, inside the red window: only colourfulness keeps them out.
TEST(PerColour, StepsFollowColourfulnessSoGreysNeverChange) {
    // Each kind of step at full strength on the red band, with luminance tried in both directions.
    const std::vector<Step> everything = {{Step::Kind::Hue, &BandColour::red(), 100},
                                          {Step::Kind::Saturation, &BandColour::red(), 100},
                                          {Step::Kind::Luminance, &BandColour::red(), 100},
                                          {Step::Kind::Luminance, &BandColour::red(), -100}};
    for (const Step& step : everything) {
        for (const uchar level : {0, 1, 128, 254, 255}) {
            const Image grey = solid({level, level, level, 255});
            EXPECT_EQ(first(applySteps(grey, {step})), first(grey)) << int(level) << " kind " << int(step.kind);
        }
        // A pixel two levels off grey has almost no colourfulness, so even a full step may move
        // each channel by at most one level.
        const cv::Vec4b nearGrey(130, 128, 128, 255), out = first(applySteps(solid(nearGrey), {step}));
        EXPECT_LE(cv::norm(cv::Vec4i(out) - cv::Vec4i(nearGrey), cv::NORM_INF), 1) << "kind " << int(step.kind);
    }
    // A full-colour red pixel lifted by 40 keeps its red channel at 255 and raises the other two
    // channels from 0 to 13.
    EXPECT_EQ(first(LuminanceAdjustWithColor(solid({255, 0, 0, 255}), BandColour::red(), 40)), cv::Vec4b(255, 13, 13, 255))
        << "a pure colour takes the whole step";
}

TEST(PerColour, SaturationMinusHundredGreysPureColoursAndFadesPaleOnesInProportion) {
    const cv::Vec4b pure = first(saturationAdjustWithColor(solid({0, 0, 255, 255}), BandColour::blue(), -100));
    EXPECT_LE(std::abs(pure[0] - pure[2]), 1);
    EXPECT_LE(std::abs(pure[1] - pure[2]), 1);
    // Blue leads red by 200 − 40 = 160 here. After a full desaturation the gap must lie strictly
    // between 20 and 140, so a paler colour loses only part of its colour.
    const cv::Vec4b pale = first(saturationAdjustWithColor(solid({40, 60, 200, 255}), BandColour::blue(), -100));
    EXPECT_GT(pale[2] - pale[0], 20) << "part of the way only";
    EXPECT_LT(pale[2] - pale[0], 160 - 20);
}

TEST(PerColour, AnUnknownColourChangesNothing) {
    cv::Mat rgb = fixtures::noise(16, 16, CV_8UC3), rgba;
    cv::cvtColor(rgb, rgba, cv::COLOR_RGB2RGBA);
    const Image image(rgba);
    // Made with calibrated(), so it is none of the named bands, and both adjustments must return
    // the noise image byte for byte.
    const BandColour other = BandColour::calibrated(10, 200, 30, 1);
    EXPECT_EQ(cv::norm(hueAdjustWithColor(image, other, 80).pixels(), rgba, cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(LuminanceAdjustWithColor(image, other, 80).pixels(), rgba, cv::NORM_INF), 0);
}

// The chain's single pass gives what the passes one after the other give.
TEST(PerColour, OnePassEqualsOneAfterTheOther) {
    cv::Mat rgb = fixtures::noise(40, 50, CV_8UC3), rgba;
    cv::cvtColor(rgb, rgba, cv::COLOR_RGB2RGBA);
    const Image image(rgba);
    using Kind = Step::Kind;
    const std::vector<Step> steps = {{Kind::Hue, &BandColour::red(), 70},         {Kind::Hue, &BandColour::cyan(), -40},
                                     {Kind::Saturation, &BandColour::green(), 100}, {Kind::Saturation, &violet(), -60},
                                     {Kind::Saturation, &BandColour::yellow(), 30}, {Kind::Luminance, &BandColour::blue(), 50},
                                     {Kind::Luminance, &BandColour::red(), -30}};
    // Each step is applied as its own stepsOp on a FilterImage, and the result is rendered to
    // bytes once at the end.
    FilterImage sequential = FilterImage::fromImage(image);
    for (const Step& step : steps) sequential = sequential.applying(stepsOp({step}));
    // The single pass must match exactly. The next check makes sure the steps changed something,
    // so that an adjustment doing nothing cannot pass.
    EXPECT_EQ(cv::norm(applySteps(image, steps).pixels(), sequential.render8(), cv::NORM_INF), 0);
    EXPECT_GT(cv::norm(sequential.render8(), rgba, cv::NORM_INF), 0);
}

}  // namespace
