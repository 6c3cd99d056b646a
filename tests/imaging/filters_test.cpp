/*
 * Tests the named filter set in several ways. Neutral inputs must give back the input bytes.
 * Exposure, gamma, saturation, temperature, tint, hue, vignette and shadows must give known
 * results in linear light. Blurs must behave at edges, at large sizes and on parts of a photo, and
 * the filter API's names, defaults and clearing are checked. Pictures enter a filter through
 * FilterImage::fromImage and come back as 8-bit bytes via render8 or as linear floats via
 * renderLinear. The known-value tests compare the linear output against LinearLight::decode of the
 * source. filtered is the shared path: it builds a filter by name, sets the inputs, then the input
 * image, and returns the output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <opencv2/imgproc.hpp>

#include "imaging/filters/filter.h"
#include "imaging/filters/linear_light.h"
#include "imaging/filters/neighbourhood_ops.h"
#include "imaging/utils.h"
#include "support/synthetic.h"

namespace {

using Inputs = std::vector<std::pair<QString, FilterValue>>;

// Random colour noise, with the conversion setting every alpha to 255.
cv::Mat opaqueNoise(int rows, int cols) {
    cv::Mat rgb = fixtures::noise(rows, cols, CV_8UC3), rgba;
    cv::cvtColor(rgb, rgba, cv::COLOR_RGB2RGBA);
    return rgba;
}

FilterImage filtered(const QString& name, const Inputs& inputs, const cv::Mat& pixels) {
    auto filter = Filter::filterWithName(name);
    // Reports the unknown filter name in the failure message.
    EXPECT_TRUE(filter) << name.toStdString();
    for (const auto& [key, value] : inputs) filter->setValue(value, key);
    filter->setValue(FilterImage::fromImage(Image(pixels)), kCIInputImageKey);
    return filter->outputImage();
}

// One neutral case: a filter name and the inputs that should make it change nothing; an empty list
// relies on the filter's defaults.
struct NeutralCase {
    std::string name;
    QString filter;
    Inputs inputs;
};
void PrintTo(const NeutralCase& c, std::ostream* os) { *os << c.name; }

class Neutral : public ::testing::TestWithParam<NeutralCase> {};

TEST_P(Neutral, IsAnExactIdentityOnBytes) {
    const cv::Mat source = opaqueNoise(23, 31);
    const cv::Mat out = filtered(GetParam().filter, GetParam().inputs, source).render8();
    // Identity is required to the byte, with no tolerance.
    EXPECT_EQ(cv::norm(out, source, cv::NORM_INF), 0);
}

// A full hue turn of 2π must land back on the input exactly, as a turn of 0 does.
INSTANTIATE_TEST_SUITE_P(
    Filters, Neutral,
    ::testing::Values(
        NeutralCase{"blur_radius_0", "CIGaussianBlur", {{"inputRadius", 0.0f}}},
        NeutralCase{"color_controls", "CIColorControls", {}},
        NeutralCase{"highlight_shadow", "CIHighlightShadowAdjust", {}},
        NeutralCase{"highlight_shadow_radius", "CIHighlightShadowAdjust", {{"inputRadius", 4.0f}}},
        NeutralCase{"exposure", "CIExposureAdjust", {}},
        NeutralCase{"sharpen_0", "CISharpenLuminance", {{kCIInputSharpnessKey, 0.0f}}},
        NeutralCase{"temperature_equal", "CITemperatureAndTint",
                    {{"inputNeutral", FilterVector{5000, 10}}, {"inputTargetNeutral", FilterVector{5000, 10}}}},
        NeutralCase{"vibrance", "CIVibrance", {}},
        NeutralCase{"gamma", "CIGammaAdjust", {}},
        NeutralCase{"hue_0", "CIHueAdjust", {}},
        NeutralCase{"hue_2pi", "CIHueAdjust", {{kCIInputAngleKey, float(2 * std::numbers::pi)}}},
        NeutralCase{"noise_0", "CINoiseReduction", {{"inputNoiseLevel", 0.0f}, {kCIInputSharpnessKey, 0.0f}}},
        NeutralCase{"vignette_0", "CIVignetteEffect", {{"inputIntensity", 0.0f}}},
        NeutralCase{"source_over_clear_top", "CISourceOverCompositing", {}}),
    [](const auto& info) { return info.param.name; });

TEST(LinearLight, EveryOpaqueLevelComesBackAndTranslucentOnesWithinOne) {
    cv::Mat levels(1, 256, CV_8UC4);
    // Channel 0 runs through all 256 levels and channel 1 through them backwards, so the opaque
    // round trip covers every byte value.
    for (int i = 0; i < 256; ++i) levels.at<cv::Vec4b>(0, i) = {uchar(i), uchar(255 - i), uchar(i / 2), 255};
    EXPECT_EQ(cv::norm(LinearLight::encode(LinearLight::decode(levels)), levels, cv::NORM_INF), 0);
    cv::Mat translucent(1, 256, CV_8UC4);
    // Alpha is at least 1 and each colour value stays below it, so every pixel is a valid
    // translucent value; these may round by one.
    for (int i = 0; i < 256; ++i) translucent.at<cv::Vec4b>(0, i) = {uchar(i / 2), uchar(i / 3), 0, uchar(std::max(i, 1))};
    EXPECT_LE(cv::norm(LinearLight::encode(LinearLight::decode(translucent)), translucent, cv::NORM_INF), 1);
}

// Renders the whole picture to linear floats and reads one pixel.
cv::Vec4f linearAt(const FilterImage& image, int y, int x) { return image.renderLinear().at<cv::Vec4f>(y, x); }

TEST(KnownValues, ExposureGammaSaturation) {
    const cv::Mat source = opaqueNoise(8, 8);
    const cv::Vec4f base = linearAt(FilterImage::fromImage(Image(source)), 3, 4);
    const cv::Vec4f doubled = linearAt(filtered("CIExposureAdjust", {{kCIInputEVKey, 1.0f}}, source), 3, 4);
    const cv::Vec4f squared = linearAt(filtered("CIGammaAdjust", {{"inputPower", 2.0f}}, source), 3, 4);
    const cv::Vec4f grey = linearAt(filtered("CIColorControls", {{"inputSaturation", 0.0f}}, source), 3, 4);
    const cv::Vec4f vivid = linearAt(filtered("CIColorControls", {{"inputSaturation", 2.0f}}, source), 3, 4);
    // Rec. 709 luminance of the linear pixel, the grey that zero saturation should produce.
    const float y = 0.2126f * base[0] + 0.7152f * base[1] + 0.0722f * base[2];
    for (int c = 0; c < 3; ++c) {
        // One EV doubles linear values, power 2 squares them, and saturation 2 doubles each
        // channel's distance from luminance.
        EXPECT_FLOAT_EQ(doubled[c], 2 * base[c]);
        EXPECT_NEAR(squared[c], base[c] * base[c], 1e-6);
        EXPECT_NEAR(grey[c], y, 1e-6);
        EXPECT_NEAR(vivid[c] - y, 2 * (base[c] - y), 1e-5);
    }
    // Exposure leaves alpha at 1.
    EXPECT_EQ(doubled[3], 1.0f);
}

TEST(KnownValues, WarmTargetRaisesRedOverBlueAndCoolTargetTheOpposite) {
    const cv::Mat grey(4, 4, CV_8UC4, cv::Scalar(128, 128, 128, 255));
    // In RGBA order channel 0 is red and channel 2 is blue: a 4000 K target must warm mid grey,
    // and 9000 K must cool it.
    for (const auto& [kelvin, warmer] : {std::pair{4000.0, true}, std::pair{9000.0, false}}) {
        const cv::Vec4b p = filtered("CITemperatureAndTint", {{"inputTargetNeutral", FilterVector{kelvin, 0}}}, grey)
                                .render8()
                                .at<cv::Vec4b>(1, 1);
        EXPECT_EQ(p[0] > p[2], warmer) << kelvin << ": " << p;
    }
}

TEST(KnownValues, VignetteDarkensCornersMoreThanTheCentre) {
    const cv::Mat white(60, 80, CV_8UC4, cv::Scalar::all(255));
    const cv::Mat out = filtered("CIVignetteEffect",
                                 {{"inputCenter", FilterVector{40, 30}}, {"inputRadius", 30.0f}, {"inputIntensity", 0.8f}}, white)
                            .render8();
    // The centre pixel must stay white, a corner must lose more than 50 levels, and alpha must
    // stay opaque.
    const int centre = out.at<cv::Vec4b>(30, 40)[0], corner = out.at<cv::Vec4b>(0, 0)[0];
    EXPECT_EQ(centre, 255);
    EXPECT_LT(corner, centre - 50);
    EXPECT_EQ(out.at<cv::Vec4b>(0, 0)[3], 255);
}

// Negative shadow amounts mirror the lift: darker with every step, never
// black where the photo was not, the tones in their order, highlights
// (luminance above 0.75) within 1 %.
TEST(KnownValues, NegativeShadowsDarkenTheShadowsOnly) {
    cv::Mat ramp(1, 256, CV_8UC4);
    for (int i = 0; i < 256; ++i) ramp.at<cv::Vec4b>(0, i) = {uchar(i), uchar(i), uchar(i), 255};
    // Linear values of the grey ramp, the baseline the first amount is compared against.
    const cv::Mat source = LinearLight::decode(ramp);
    cv::Mat previous = source;
    for (const float amount : {-0.25f, -0.5f, -0.75f, -1.0f}) {
        const cv::Mat out = filtered("CIHighlightShadowAdjust", {{"inputShadowAmount", amount}}, ramp).renderLinear();
        for (int i = 1; i < 256; ++i) {
            const float was = source.at<cv::Vec4f>(0, i)[0], now = out.at<cv::Vec4f>(0, i)[0];
            // Each stronger amount must be no brighter than the previous one, stay above black,
            // and keep the ramp rising.
            EXPECT_LE(now, previous.at<cv::Vec4f>(0, i)[0]) << amount << " at " << i;
            EXPECT_GT(now, 0.0f) << amount << " at " << i;
            EXPECT_GT(now, out.at<cv::Vec4f>(0, i - 1)[0]) << amount << " at " << i;
            if (was > 0.75f) {
                EXPECT_NEAR(now, was, 0.01f * was) << i;
            }
        }
        previous = out;
    }
    // Level 60 is a shadow: at -1 it must fall below 60 % of its linear value, while +1 must lift
    // it above 140 %.
    const float dark = source.at<cv::Vec4f>(0, 60)[0];
    const float lifted = filtered("CIHighlightShadowAdjust", {{"inputShadowAmount", 1.0f}}, ramp).renderLinear().at<cv::Vec4f>(0, 60)[0];
    EXPECT_LT(previous.at<cv::Vec4f>(0, 60)[0], 0.6f * dark);
    EXPECT_GT(lifted, 1.4f * dark) << "-1 darkens about as strongly as +1 lifts";
}

TEST(KnownValues, HueTurnsRedTowardsGreen) {
    const cv::Mat red(2, 2, CV_8UC4, cv::Scalar(255, 0, 0, 255));
    // Pure red turned by half a radian must gain more green than blue.
    const cv::Vec4b p = filtered("CIHueAdjust", {{kCIInputAngleKey, 0.5f}}, red).render8().at<cv::Vec4b>(0, 0);
    EXPECT_GT(p[1], p[2]);
}

// Blurs read the edge pixels beyond the edge: no dark or transparent frame.
TEST(Blurs, KeepEdgesOpaqueAndConstantsConstant) {
    const cv::Mat flat(40, 50, CV_8UC4, cv::Scalar(200, 120, 40, 255));
    // A flat colour comes back unchanged at every radius only if the blur reads replicated edge
    // pixels beyond the border.
    for (const float radius : {1.0f, 2.5f, 6.0f, 17.0f}) {
        EXPECT_EQ(cv::norm(filtered("CIGaussianBlur", {{"inputRadius", radius}}, flat).render8(), flat, cv::NORM_INF), 0)
            << radius;
    }
    // Default sharpening and noise reduction must also leave a flat picture alone.
    for (const QString& name : {QString("CISharpenLuminance"), QString("CINoiseReduction")})
        EXPECT_EQ(cv::norm(filtered(name, {}, flat).render8(), flat, cv::NORM_INF), 0) << name.toStdString();
}

// Large blurs work on a reduced copy; they stay close to the exact kernel.
TEST(Blurs, LargeSigmaStaysCloseToTheExactGaussian) {
    cv::Mat source = opaqueNoise(200, 260);
    // Pre-blurring smooths the noise; alpha is then reset to opaque.
    cv::GaussianBlur(source, source, cv::Size(0, 0), 3.0);  // photo-like, not pure noise
    source.forEach<cv::Vec4b>([](cv::Vec4b& p, const int*) { p[3] = 255; });
    for (const double sigma : {4.0, 9.0, 17.0}) {
        const cv::Mat fast = filtered("CIGaussianBlur", {{"inputRadius", float(sigma)}}, source).renderLinear();
        cv::Mat exact = LinearLight::decode(source);
        // The exact kernel spans 3σ on each side with replicated borders: σ = 4 gives half 12 and
        // a 25 × 25 kernel.
        const int half = int(std::ceil(3 * sigma));
        cv::GaussianBlur(exact, exact, cv::Size(2 * half + 1, 2 * half + 1), sigma, sigma, cv::BORDER_REPLICATE);
        // The mean absolute difference per channel value, in linear units, must stay under 0.004.
        EXPECT_LT(cv::norm(fast, exact, cv::NORM_L1) / double(exact.total() * 4), 0.004) << sigma;
    }
}

// A part of a photo whose corner lies on the reduction's grid blurs like the
// whole photo, farther than the reach from the part's border: the preview of a
// part can then be the export's pixels.
TEST(Blurs, APartOnTheGridBlursLikeTheWholeBeyondTheReach) {
    cv::Mat photo(701, 937, CV_32FC4);
    cv::randu(photo, 0.0f, 1.0f);
    for (const double sigma : {2.0, 9.0, 40.0}) {
        const int grid = NeighbourhoodOps::reductionOf(sigma), reach = NeighbourhoodOps::reachOf(sigma);
        // The left edge is the first multiple of grid above 64, and the top is one grid step down:
        // with a grid of 8 the part starts at (72, 8). It runs to the photo's right edge.
        const cv::Rect part(grid * (64 / grid + 1), grid, photo.cols - grid * (64 / grid + 1), 600);  // reaching the right edge
        const cv::Mat whole = NeighbourhoodOps::gaussian(photo.clone(), sigma);
        const cv::Mat blurred = NeighbourhoodOps::gaussian(photo(part).clone(), sigma);
        // Trims reach on the left, top and bottom but not on the right, where the part ends with
        // the photo; the intersection keeps the rectangle inside the part.
        const cv::Rect inside = cv::Rect(reach, reach, part.width - reach, part.height - 2 * reach) & cv::Rect(0, 0, part.width, part.height);
        ASSERT_FALSE(inside.empty()) << sigma;
        // The comparison is exact, so the part's pixels can stand in for the whole photo's.
        EXPECT_EQ(cv::norm(blurred(inside), whole(part)(inside), cv::NORM_INF), 0) << sigma;
    }
}

TEST(FilterApi, NamesDefaultsAttributesAndClearing) {
    // Exactly twelve named filters exist, and an unknown name yields no filter.
    EXPECT_EQ(Filter::filterNames().size(), 12);
    EXPECT_EQ(Filter::filterWithName("CINoSuchFilter"), nullptr);
    auto blur = Filter::filterWithName("CIGaussianBlur");
    EXPECT_EQ(blur->number("inputRadius"), 10.0f);
    blur->setValue(3.0f, "inputRadius");
    // A value for an unknown key is ignored and reads back as an empty variant.
    blur->setValue(7.0f, "inputNotAKey");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(blur->valueForKey("inputNotAKey")));
    // setDefaults brings back the radius of 10 that was changed above.
    blur->setDefaults();
    EXPECT_EQ(blur->number("inputRadius"), 10.0f);
    EXPECT_TRUE(blur->outputImage().isNull()) << "no input image";
    const auto vignette = Filter::filterWithName("CIVignetteEffect");
    EXPECT_EQ(vignette->vector("inputCenter"), (FilterVector{150, 150}));
    EXPECT_EQ(vignette->number("inputFalloff"), 0.5f);
    EXPECT_EQ(Filter::filterWithName("CINoiseReduction")->number(kCIInputSharpnessKey), 0.4f);
    EXPECT_EQ(Filter::filterWithName("CISharpenLuminance")->number("inputRadius"), 1.69f);

    auto over = Filter::filterWithName("CISourceOverCompositing");
    const FilterImage picture = FilterImage::fromImage(Image(opaqueNoise(4, 4)));
    over->setValue(picture, kCIInputImageKey);
    over->setValue(picture, kCIInputBackgroundImageKey);
    EXPECT_TRUE(over->attributes().contains(kCIInputBackgroundImageKey));
    // Clearing removes both the input image and the background image.
    Utils::sharedUtils().clearAllInPutParametersFromcurrentFilter(*over);
    EXPECT_TRUE(over->image(kCIInputImageKey).isNull());
    EXPECT_TRUE(over->image(kCIInputBackgroundImageKey).isNull());
}

TEST(SourceOver, TopOverBackgroundByAlpha) {
    const cv::Mat background(3, 3, CV_8UC4, cv::Scalar(0, 0, 255, 255));
    const cv::Mat clear(3, 3, CV_8UC4, cv::Scalar::all(0)), opaque(3, 3, CV_8UC4, cv::Scalar(255, 0, 0, 255));
    // A fully clear top shows the background; an opaque top hides it.
    for (const auto& [top, expected] : {std::pair{clear, background}, std::pair{opaque, opaque}}) {
        auto over = Filter::filterWithName("CISourceOverCompositing");
        over->setValue(FilterImage::fromImage(Image(top)), kCIInputImageKey);
        over->setValue(FilterImage::fromImage(Image(background)), kCIInputBackgroundImageKey);
        EXPECT_EQ(cv::norm(over->outputImage().render8(), expected, cv::NORM_INF), 0);
    }
}

TEST(DrawedImage, NoneForNoImageAndPlacesTheSourceRectangle) {
    Utils& utils = Utils::sharedUtils();
    EXPECT_TRUE(utils.getDrawedImage(FilterImage(), QSizeF(4, 4), QPointF(0, 0), QRectF(0, 0, 4, 4)).isNull());
    const cv::Mat source = opaqueNoise(6, 8);
    // The source rectangle (2, 1, 4, 3) is drawn with its corner at (1, 2), so drawn row y, column
    // x reads source row y - 1, column x + 1: (2, 1) takes (1, 2) and (4, 4) takes (3, 5). (5, 5)
    // would need source row 4, outside the rectangle, so it stays transparent.
    const Image drawn = utils.getDrawedImage(FilterImage::fromImage(Image(source)), QSizeF(10, 10), QPointF(1, 2),
                                             QRectF(2, 1, 4, 3));
    ASSERT_EQ(drawn.pixelSize(), QSize(10, 10));
    EXPECT_EQ(drawn.pixels().at<cv::Vec4b>(2, 1), source.at<cv::Vec4b>(1, 2));
    EXPECT_EQ(drawn.pixels().at<cv::Vec4b>(4, 4), source.at<cv::Vec4b>(3, 5));
    EXPECT_EQ(drawn.pixels().at<cv::Vec4b>(5, 5), cv::Vec4b(0, 0, 0, 0));
}

}  // namespace

namespace {

// A target white shifted towards green makes the picture greener.
TEST(KnownValues, PositiveTintTargetsGreen) {
    const cv::Mat grey(4, 4, CV_8UC4, cv::Scalar(128, 128, 128, 255));
    // A tint of 200 in the target neutral must lift green above both red and blue on mid grey.
    const cv::Vec4b p = filtered("CITemperatureAndTint", {{"inputTargetNeutral", FilterVector{6500, 200}}}, grey)
                            .render8()
                            .at<cv::Vec4b>(1, 1);
    EXPECT_GT(p[1], p[0]);
    EXPECT_GT(p[1], p[2]);
}

}  // namespace
