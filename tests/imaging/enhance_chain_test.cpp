/*
 * Checks that the adjustment chain, driven by EnhanceSettings, gives exactly the bytes of the
 * single effect or named filter each setting maps to. Each test starts from allOff, switches one
 * group on and demands a NORM_INF difference of 0. chain renders the whole chain at 8 bits.
 * viaFilter runs one named filter and draws its output back at the picture's size.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "imaging/adjustment_chain.h"
#include "imaging/filters/filter.h"
#include "imaging/image_effects.h"
#include "imaging/per_colour.h"
#include "imaging/utils.h"
#include "support/synthetic.h"

namespace {

// Shared instance that viaFilter uses to convert images and draw filter output.
Utils& utils = Utils::sharedUtils();

Image photo(int rows, int cols) {
    cv::Mat rgb = fixtures::gradientWithShadow(rows, cols), rgba;
    cv::cvtColor(rgb, rgba, cv::COLOR_BGR2RGBA);
    return Image(rgba);
}

// Default settings with the HDR group switched off; the tests switch single groups on from here.
EnhanceSettings allOff() {
    EnhanceSettings s;
    s.applyHDR = false;
    return s;
}

// Rounded plainly, as the filters' own pictures are: the dither has its own tests.
Image chain(const Image& image, const EnhanceSettings& s) { return Image(adjustmentChain(image, s).render8(), image.size()); }

// Inputs are set before the image; the output is drawn at the origin over the whole picture's
// rectangle, so it returns at the input's size.
Image viaFilter(const Image& image, const QString& name, std::vector<std::pair<QString, FilterValue>> inputs) {
    auto filter = Filter::filterWithName(name);
    for (const auto& [key, value] : inputs) filter->setValue(value, key);
    filter->setValue(utils.getCIImageFromNSImage(image), kCIInputImageKey);
    return utils.getDrawedImage(filter->outputImage(), image.size(), QPointF(0, 0), QRectF(QPointF(0, 0), image.size()));
}

double difference(const Image& a, const Image& b) { return cv::norm(a.pixels(), b.pixels(), cv::NORM_INF); }

TEST(Chain, EverySwitchOffGivesTheInputBack) {
    const Image image = photo(30, 40).withSize(QSizeF(40, 30));
    EnhanceSettings s = allOff();
    // These groups stay off, so even large amounts must leave the picture untouched.
    s.contrastAmmount = 40.0f;  // values of groups that are off do nothing
    s.glowAmmount = 70.0f;
    const Image out = chain(image, s);
    EXPECT_EQ(out.size(), image.size());
    EXPECT_EQ(difference(out, image), 0);
    EXPECT_EQ(difference(chain(image, EnhanceSettings()), image), 0) << "the defaults change nothing";
}

TEST(Chain, SoftnessRadiusFollowsTheWidth) {
    for (const int width : {700, 1400}) {
        const Image image = photo(24, width);
        EnhanceSettings s = allOff();
        s.applyHDR = true;
        s.softnessAmmount = 50.0f;
        // Blur radius is width / 700: 1 at 700 pixels wide, 2 at 1400.
        EXPECT_EQ(difference(chain(image, s), ImageEffects::getGaussianBlurredImage(image, width / 700.0f)), 0) << width;
        s.softnessAmmount = 0.0f;
        EXPECT_EQ(difference(chain(image, s), image), 0);
    }
}

TEST(Chain, ColourMappingValues) {
    const Image image = photo(20, 30);
    EnhanceSettings s = allOff();
    s.applyColorMapping = true;
    s.tempAmount = 10.0f;
    // Both cases fit a target of 6500 + 25 × tempAmount: 10 gives 6750 and -100 gives 4000.
    EXPECT_EQ(difference(chain(image, s), viaFilter(image, "CITemperatureAndTint",
                                                     {{"inputNeutral", FilterVector{6500, 0}},
                                                      {"inputTargetNeutral", FilterVector{6750, 0}}})), 0);
    s.tempAmount = -100.0f;
    EXPECT_EQ(difference(chain(image, s), viaFilter(image, "CITemperatureAndTint",
                                                     {{"inputTargetNeutral", FilterVector{4000, 0}}})), 0);
    s.tempAmount = 0.0f;
    // The saturation factor is the amount divided by 50: 0 gives grey, 50 keeps the picture, 100
    // doubles saturation.
    for (const auto& [saturate, factor] : {std::pair{50, 1.0f}, std::pair{0, 0.0f}, std::pair{100, 2.0f}}) {
        s.saturateAmmount = saturate;
        EXPECT_EQ(difference(chain(image, s), ImageEffects::saturateImage(image, factor)), 0) << saturate;
    }
}

TEST(Chain, HighlightsRunWithHalf) {
    cv::Mat bright(20, 30, CV_8UC4);
    cv::randu(bright, 190, 256);  // highlights act on bright tones only
    bright.forEach<cv::Vec4b>([](cv::Vec4b& p, const int*) { p[3] = 255; });
    const Image image(bright);
    EnhanceSettings s = allOff();
    s.applySmartTone = true;
    EXPECT_EQ(difference(chain(image, s), image), 0) << "100 and 0 skip it";
    s.highlightAmmount = 50.0f;
    // An amount of 50 becomes highlight amount 0.5 with no shadow change.
    const Image expected = viaFilter(image, "CIHighlightShadowAdjust", {{"inputHighlightAmount", 0.5f}, {"inputShadowAmount", 0.0f}});
    EXPECT_EQ(difference(chain(image, s), expected), 0);
    // Makes sure the equality above did not pass because the filter did nothing.
    EXPECT_GT(difference(expected, image), 0);
}

TEST(Chain, GlowBelongsToImageRadiance) {
    const Image image = photo(20, 30);
    EnhanceSettings s = allOff();
    s.glowAmmount = 70.0f;
    // Glow is ignored until image radiance is on; then 70 becomes a glow amount of 7.
    EXPECT_EQ(difference(chain(image, s), image), 0);
    s.applyImageRadiance = true;
    EXPECT_EQ(difference(chain(image, s), ImageEffects::glowImageWithAmount(image, 7.0f)), 0);
}

TEST(Chain, VignetteCentreAndRadiusFromTheSize) {
    const Image image = photo(600, 800);
    EnhanceSettings s = allOff();
    s.applyVignette = true;
    s.vignetteSizeAmmount = 100.0f;
    EXPECT_EQ(difference(chain(image, s), image), 0) << "amount 0 draws none";
    s.vignetteAmount = 85.0f;
    // On 800 × 600 the centre is (400, 300), the radius is half the width, and 85 becomes
    // intensity 0.85.
    EXPECT_EQ(difference(chain(image, s), ImageEffects::vignetteWithCenter(image, 400, 300, 400, 0.85f)), 0);
}

TEST(Chain, PerColourOrderIsHueThenSaturationThenLuminanceRedFirst) {
    const Image image = photo(40, 60);
    EnhanceSettings s = allOff();
    s.applyColorFilter = true;
    s.colorFilterMode = 2;  // the page shown plays no part
    s.violetColorAmmountHue = 40.0f;
    s.redColorAmmountHue = 60.0f;
    s.redColorAmmountSaturation = -50.0f;
    s.yellowColorAmmountLuminance = 30.0f;
    // The violet band the expected steps use for the violet hue setting.
    const BandColour violet = BandColour::calibrated(255, 0, 1, 1);
    using Kind = PerColour::Step::Kind;
    FilterImage expected = FilterImage::fromImage(image);
    // Expected order: red hue, violet hue, red saturation, yellow luminance, each applied as its
    // own step.
    for (const PerColour::Step& step : {PerColour::Step{Kind::Hue, &BandColour::red(), 60}, PerColour::Step{Kind::Hue, &violet, 40},
                                        PerColour::Step{Kind::Saturation, &BandColour::red(), -50},
                                        PerColour::Step{Kind::Luminance, &BandColour::yellow(), 30}})
        expected = expected.applying(PerColour::stepsOp({step}));
    EXPECT_EQ(difference(chain(image, s), Image(expected.render8())), 0);
}

}  // namespace
