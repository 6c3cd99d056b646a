/*
 * Renders a fixed synthetic chart through the enhancement chain, one slider at a time, and
 * measures how each slider moves a chosen statistic of the result. The chart lays out coloured,
 * skin, grey, hue-ramp and noise patches on a 32-pixel grid. Small measures (chroma, hue shift,
 * grey spread, edge energy, noise) read the inner part of those patches. sliders() pairs each
 * setting with its steps, measure, direction and invariant flags, and the parameterised test
 * renders every step. Further vibrance tests compare CIELAB hue and linear luminance on the
 * chain's float output and probe colours at the edges of the RGB cube.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "imaging/adjustment_chain.h"
#include "imaging/adjustment_parameters.h"
#include "imaging/filters/linear_light.h"
#include "imaging/utils.h"

// Every slider of the chain on one synthetic chart: its neutral value changes
// nothing, its main effect grows (or shrinks) with every step away from it,
// and the invariants that belong to it hold at every step.
namespace {

// Every cell is 32 pixels square; inner() keeps the central 16 by 16 so that blur or edge effects
// at cell borders stay out of the means.
constexpr int kPatch = 32;

using Rgb = cv::Vec3d;
Rgb rgb(int r, int g, int b) { return {double(r), double(g), double(b)}; }

// Pure and half-saturated red, green, blue, yellow, cyan and violet, in the
// order of the per-colour bands.
const std::array<Rgb, 6> kPure = {rgb(255, 0, 0), rgb(0, 255, 0),   rgb(0, 0, 255),
                                  rgb(255, 255, 0), rgb(0, 255, 255), rgb(255, 0, 255)};
const std::array<Rgb, 6> kMid = {rgb(200, 80, 80),  rgb(80, 200, 80),  rgb(80, 80, 200),
                                 rgb(200, 200, 80), rgb(80, 200, 200), rgb(200, 80, 200)};
// Skin tones, then colours of the same saturation and brightness at other hues.
const std::array<Rgb, 4> kSkin = {rgb(224, 172, 140), rgb(198, 134, 100), rgb(141, 85, 60), rgb(245, 210, 180)};
// Each twin holds its skin tone's channel values in another order, for instance 224, 172, 140
// becoming 140, 172, 224, so chroma and lightness match exactly.
const std::array<Rgb, 4> kSkinTwins = {rgb(140, 172, 224), rgb(100, 198, 134), rgb(60, 85, 141), rgb(180, 210, 245)};
// Greys with one channel one to three levels off, which makes their hue defined but fragile.
const std::array<Rgb, 4> kNearGreys = {rgb(130, 128, 128), rgb(128, 130, 128), rgb(128, 128, 131), rgb(250, 252, 252)};
// Greys run from 0 to 255 in eleven even steps, rounded: grey(1) is round(255 / 11) = 23.
constexpr int kGreys = 12;

// Row 0: pure then mid colours; row 1: skin, skin twins, near-greys; row 2:
// greys from black to white; row 3: a smooth ramp through every hue; row 4:
// grey with grey noise.
cv::Rect cell(int row, int column) { return {column * kPatch, row * kPatch, kPatch, kPatch}; }
cv::Rect inner(const cv::Rect& r) { return {r.x + 8, r.y + 8, r.width - 16, r.height - 16}; }
// The mid colours fill columns 6 to 11 of row 0, after the six pure ones.
cv::Rect mid(int band) { return cell(0, 6 + band); }
cv::Rect grey(int i) { return cell(2, i); }
const cv::Rect kRamp(0, 3 * kPatch, 12 * kPatch, kPatch), kNoise(0, 4 * kPatch, 12 * kPatch, kPatch);

cv::Mat makeChart() {
    // 5 rows by 12 columns of 32 pixels gives 160 by 384 RGBA, opaque black wherever nothing is
    // painted.
    cv::Mat chart(5 * kPatch, 12 * kPatch, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    auto paint = [&](const cv::Rect& r, const Rgb& c) { chart(r).setTo(cv::Scalar(c[0], c[1], c[2], 255)); };
    for (int i = 0; i < 6; ++i) {
        paint(cell(0, i), kPure[size_t(i)]);
        paint(mid(i), kMid[size_t(i)]);
    }
    for (int i = 0; i < 4; ++i) {
        paint(cell(1, i), kSkin[size_t(i)]);
        paint(cell(1, 4 + i), kSkinTwins[size_t(i)]);
        paint(cell(1, 8 + i), kNearGreys[size_t(i)]);
    }
    for (int i = 0; i < kGreys; ++i) paint(grey(i), Rgb::all(std::round(i * 255.0 / (kGreys - 1))));
    cv::Mat hsv(1, kRamp.width, CV_8UC3);
    // OpenCV's 8-bit hue runs from 0 to 179, so x * 180 / 384 sweeps it once; value climbs from
    // 120 to 120 + 383 / 4 = 215 across the strip.
    for (int x = 0; x < kRamp.width; ++x) hsv.at<cv::Vec3b>(0, x) = {uchar(x * 180 / kRamp.width), 140, uchar(120 + x / 4)};
    cv::Mat ramp;
    cv::cvtColor(hsv, ramp, cv::COLOR_HSV2RGB);
    cv::cvtColor(ramp, ramp, cv::COLOR_RGB2RGBA);
    // The one-row ramp is copied into all 32 rows of its strip.
    for (int y = 0; y < kRamp.height; ++y) ramp.copyTo(chart(cv::Rect(0, kRamp.y + y, kRamp.width, 1)));
    cv::Mat noise(kNoise.size(), CV_8UC1);
    // A fixed seed makes the noise identical on every run: normal with mean 128 and deviation 10,
    // saturated into 8 bits.
    cv::RNG(3).fill(noise, cv::RNG::NORMAL, 128, 10);
    cv::Mat noiseRgba;
    cv::cvtColor(noise, noiseRgba, cv::COLOR_GRAY2RGBA);
    noiseRgba.copyTo(chart(kNoise));
    return chart;
}

const cv::Mat& chart() {
    // Built on first use and shared by every measure and test afterwards.
    static const cv::Mat c = makeChart();
    return c;
}

Rgb meanOf(const cv::Mat& picture, const cv::Rect& r) {
    const cv::Scalar m = cv::mean(picture(inner(r)));
    return {m[0], m[1], m[2]};
}
// Chroma is max minus min; lightness is max plus min, twice the HSL lightness, kept unhalved since
// only comparisons use it.
double chroma(const Rgb& c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }
double lightness(const Rgb& c) { return std::max({c[0], c[1], c[2]}) + std::min({c[0], c[1], c[2]}); }
double hueDegrees(const Rgb& c) {
    // With float input from 0 to 1, OpenCV returns hue in degrees from 0 to 360.
    cv::Mat3f one(1, 1, cv::Vec3f(float(c[0] / 255), float(c[1] / 255), float(c[2] / 255))), hsv;
    cv::cvtColor(one, hsv, cv::COLOR_RGB2HSV);
    return hsv(0, 0)[0];
}
// The remainder wraps the difference into -180 to 180: a hue going from 350 to 10 degrees reads as
// +20, not -340.
double hueShift(const Rgb& before, const Rgb& after) { return std::remainder(hueDegrees(after) - hueDegrees(before), 360.0); }

// One measure of a rendered chart; `before` is the chart itself.
using Effect = std::function<double(const cv::Mat& out)>;

// Sums the three channel means over the whole picture, borders included.
double meanLevel(const cv::Mat& out) {
    const cv::Scalar m = cv::mean(out);
    return m[0] + m[1] + m[2];
}
// Averages a function of the grey patches with indices first up to last, excluding last.
double greysAverage(const cv::Mat& out, int first, int last, const std::function<double(const Rgb&)>& of) {
    double sum = 0;
    for (int i = first; i < last; ++i) sum += of(meanOf(out, grey(i)));
    return sum / (last - first);
}
// Standard deviation of the twelve greys' green levels; greater contrast spreads them further
// apart.
double greySpread(const cv::Mat& out) {
    std::vector<double> levels;
    for (int i = 0; i < kGreys; ++i) levels.push_back(meanOf(out, grey(i))[1]);
    cv::Scalar mean, sd;
    cv::meanStdDev(levels, mean, sd);
    return sd[0];
}
double midChroma(const cv::Mat& out) {
    double sum = 0;
    for (int band = 0; band < 6; ++band) sum += chroma(meanOf(out, mid(band)));
    return sum;
}
// Mean absolute Laplacian of the grey image, which rises with sharpening and falls with softening.
double edgeEnergy(const cv::Mat& out) {
    cv::Mat grey, laplacian;
    cv::cvtColor(out, grey, cv::COLOR_RGBA2GRAY);
    cv::Laplacian(grey, laplacian, CV_32F);
    return cv::mean(cv::abs(laplacian))[0];
}
double noiseLeft(const cv::Mat& out) {
    cv::Scalar mean, sd;
    // Only the first channel's deviation is used; on the untouched grey noise all three are equal.
    cv::meanStdDev(out(inner(kNoise)), mean, sd);
    return sd[0];
}
// Page 0 measures hue shift, page 1 chroma and any other page lightness, each on the mid patch of
// the band.
Effect bandEffect(int page, int band) {
    const Rgb before = meanOf(chart(), mid(band));
    if (page == 0) return [=](const cv::Mat& out) { return hueShift(before, meanOf(out, mid(band))); };
    if (page == 1) return [=](const cv::Mat& out) { return chroma(meanOf(out, mid(band))); };
    return [=](const cv::Mat& out) { return lightness(meanOf(out, mid(band))); };
}

// Bit flags combined into Slider::checks, choosing which invariants each step must keep.
enum Check : unsigned { kOrderKept = 1, kGreysKept = 2, kCentreKept = 4 };

struct Slider {
    std::string name;
    // Pointer to the member of EnhanceSettings that this slider sets.
    SettingNumber EnhanceSettings::*amount;
    std::vector<float> steps;  // offsets from the neutral value, ascending, 0 among them
    Effect effect;
    int direction;  // +1: the effect grows with the step; -1: it shrinks
    unsigned checks = 0;
    std::function<void(EnhanceSettings&)> base = nullptr;  // other values the slider needs to show
};
// Lets the test framework print a parameter by its name.
void PrintTo(const Slider& s, std::ostream* os) { *os << s.name; }

using S = EnhanceSettings;
// Offsets from the neutral value, ascending; settingsOf expects every one of them to stay within
// the parameter's range.
const std::vector<float> kBothWays = {-100, -50, 0, 50, 100}, kUpwards = {0, 25, 50, 100};

std::vector<Slider> sliders() {
    std::vector<Slider> rows = {
        {"softness", &S::softnessAmmount, {0, 50, 100}, edgeEnergy, -1},
        {"contrast", &S::contrastAmmount, kBothWays, greySpread, +1, kOrderKept},
        {"highlights", &S::highlightAmmount, {-100, -50, -20, 0},
         [](const cv::Mat& o) { return greysAverage(o, 7, kGreys, [](const Rgb& c) { return c[1]; }); }, +1, kOrderKept},
        {"shadows", &S::shadowAmmount, kBothWays,
         [](const cv::Mat& o) { return greysAverage(o, 1, 5, [](const Rgb& c) { return c[1]; }); }, +1, kOrderKept},
        {"exposure", &S::exposureAmmount, kBothWays, meanLevel, +1, kOrderKept},
        {"brightness", &S::brightnessAmmount, kBothWays, meanLevel, +1},
        {"sharpness", &S::sharpnessAmmount, kUpwards, edgeEnergy, +1},
        {"glow", &S::glowAmmount, kUpwards, meanLevel, +1},
        {"temperature", &S::tempAmount, kBothWays,
         [](const cv::Mat& o) { return greysAverage(o, 1, kGreys - 1, [](const Rgb& c) { return c[2] - c[0]; }); }, +1},
        {"tint", &S::tintAmount, kBothWays,
         [](const cv::Mat& o) { return greysAverage(o, 1, kGreys - 1, [](const Rgb& c) { return c[1] - (c[0] + c[2]) / 2; }); }, +1},
        {"vibrance", &S::vibranceAmmount, kBothWays, midChroma, +1, kOrderKept | kGreysKept},
        {"gamma", &S::gammaAmount, {-20, -10, 0, 10, 20}, meanLevel, -1},
        {"hue", &S::hueAmmount, kBothWays,
         [](const cv::Mat& o) { return hueShift(meanOf(chart(), mid(0)), meanOf(o, mid(0))); }, +1, kGreysKept},
        {"saturation", &S::saturateAmmount, {-50, -25, 0, 25, 50}, midChroma, +1, kOrderKept | kGreysKept},
        {"noise reduction", &S::denoiseAmmount, {0, 10, 20, 50, 100}, noiseLeft, -1},
        {"vignette amount", &S::vignetteAmount, kUpwards, meanLevel, -1, kOrderKept | kCentreKept},
        {"vignette size", &S::vignetteSizeAmmount, kUpwards, meanLevel, +1, kOrderKept | kCentreKept,
         [](EnhanceSettings& s) { s.vignetteAmount = 85.0f; }},
    };
    // One counter per colour page: the k-th parameter listed on a page is measured on mid patch k,
    // matching the band order of kPure and kMid.
    int band[3] = {0, 0, 0};
    for (const AdjustmentParameter& p : adjustmentParameters())
        if (p.colourPage >= 0)
            rows.push_back({p.key, p.setting, kBothWays, bandEffect(p.colourPage, band[p.colourPage]++), +1, kGreysKept});
    return rows;
}

Slider sliderNamed(const std::string& name) {
    for (const Slider& s : sliders())
        if (s.name == name) return s;
    // A name with no slider fails the test loudly rather than returning a default.
    throw std::logic_error("no slider " + name);
}

// A default-constructed EnhanceSettings holds each slider's neutral value.
float neutralOf(SettingNumber EnhanceSettings::*amount) { return (EnhanceSettings().*amount).floatValue(); }

EnhanceSettings settingsOf(const Slider& slider, float step) {
    const AdjustmentParameter& p = parameterOf(slider.amount);
    EnhanceSettings s;
    // HDR is switched off and only the slider's own group is switched on, so the effect measured
    // comes from that slider alone.
    s.applyHDR = false;
    s.*groupSwitch(p.group) = true;
    if (slider.base) slider.base(s);
    const float value = neutralOf(slider.amount) + step;
    EXPECT_TRUE(p.range.contains(value)) << value;
    s.*slider.amount = value;
    return s;
}

cv::Mat rendered(const Slider& slider, float step) {
    return Utils::sharedUtils().customEnhanceImageWithPresetObject(Image(chart()), "", "", settingsOf(slider, step)).pixels();
}

// The chain's output before it is rounded: encoded colours, 0 to 255 as floats.
cv::Mat renderedLevels(const Slider& slider, float step) {
    // The chain's result in linear light; encodedValue converts each colour channel back to
    // encoded 0 to 1, and scaling by 255 puts it on the chart's scale while leaving alpha alone.
    cv::Mat levels = adjustmentChain(Image(chart()), settingsOf(slider, step)).renderLinear();
    levels.forEach<cv::Vec4f>([](cv::Vec4f& p, const int*) {
        for (int c = 0; c < 3; ++c) p[c] = LinearLight::encodedValue(p[c]) * 255.0f;
    });
    return levels;
}

// Wherever one channel was above another, it is not below it after.
bool orderKept(const cv::Mat& before, const cv::Mat& after) {
    for (int y = 0; y < before.rows; ++y)
        for (int x = 0; x < before.cols; ++x) {
            const cv::Vec4b a = before.at<cv::Vec4b>(y, x), b = after.at<cv::Vec4b>(y, x);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    if (a[i] > a[j] && b[i] < b[j]) return false;
        }
    return true;
}

class EverySlider : public ::testing::TestWithParam<Slider> {};

TEST_P(EverySlider, NeutralIsIdentityEffectIsMonotoneInvariantsHold) {
    const Slider& slider = GetParam();
    std::vector<double> effects;
    for (const float step : slider.steps) {
        SCOPED_TRACE(step);
        const cv::Mat out = rendered(slider, step);
        // Multiplying by direction turns every slider's requirement into strictly increasing
        // values: softness, with -1, must lower edge energy at each step.
        effects.push_back(slider.direction * slider.effect(out));
        EXPECT_TRUE(cv::checkRange(renderedLevels(slider, step))) << "no NaN or infinity before rounding";
        // Only a zero step with no base values must give back the chart unchanged.
        if (step == 0.0f && !slider.base) {
            EXPECT_EQ(cv::norm(out, chart(), cv::NORM_INF), 0) << "neutral";
        }
        if (slider.checks & kOrderKept) {
            EXPECT_TRUE(orderKept(chart(), out));
        }
        if (slider.checks & kGreysKept) {
            for (int i = 0; i < kGreys; ++i) EXPECT_EQ(cv::norm(out(grey(i)), chart()(grey(i)), cv::NORM_INF), 0) << i;
        }
        if (slider.checks & kCentreKept) {
            const cv::Rect centre(chart().cols / 2 - 2, chart().rows / 2 - 2, 4, 4);
            EXPECT_EQ(cv::norm(out(centre), chart()(centre), cv::NORM_INF), 0);
            // Any step that is not neutral must darken the top-left pure red patch while the
            // centre stays as it was.
            if (step != 0.0f || slider.base) {
                EXPECT_LT(meanOf(out, cell(0, 0))[0], meanOf(chart(), cell(0, 0))[0]) << "a corner darkens";
            }
        }
    }
    // Strictly increasing: two equal neighbouring steps fail as well.
    for (size_t i = 1; i < effects.size(); ++i)
        EXPECT_LT(effects[i - 1], effects[i]) << "from step " << slider.steps[i - 1] << " to " << slider.steps[i];
}

INSTANTIATE_TEST_SUITE_P(Chart, EverySlider, ::testing::ValuesIn(sliders()), [](const auto& info) {
    std::string name = info.param.name;
    // Spaces are replaced because test names may not contain them.
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
});

cv::Mat labOf(const cv::Mat& rgba) {
    cv::Mat rgb, lab;
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    // Scaled to 0 to 1 as floats so that OpenCV applies the sRGB curve and yields L from 0 to 100
    // with a and b around 0.
    rgb.convertTo(rgb, CV_32FC3, 1.0 / 255);
    cv::cvtColor(rgb, lab, cv::COLOR_RGB2Lab);  // sRGB, D65
    return lab;
}

template <typename Pixel>
double linearLuminance(const Pixel& p) {
    // sRGB decoding followed by the Rec. 709 luminance weights, so luminance is compared in linear
    // light.
    auto decoded = [](double v) { v /= 255; return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * decoded(p[0]) + 0.7152 * decoded(p[1]) + 0.0722 * decoded(p[2]);
}

// Two channels within a few levels of each other. Fading such a colour at a
// constant CIELAB hue would carry one past the other; keeping their order
// holds it on the tie, whose hue drifts by a few degrees as it greys.
bool nearTie(const cv::Vec4b& p) {
    // A pair within 8 levels counts as a tie; these pixels are left out of the hue comparison.
    return std::min({std::abs(p[0] - p[1]), std::abs(p[1] - p[2]), std::abs(p[0] - p[2])}) <= 8;
}

template <typename Pixel>
bool clipped(const Pixel& p) { return std::min({p[0], p[1], p[2]}) < 0.5f || std::max({p[0], p[1], p[2]}) > 254.5f; }

// Vibrance changes colourfulness only: the CIELAB hue stays within 3 degrees
// and luminance within 2 % wherever no channel clips, on the chain's float output (hue where it is defined
// to better than a degree per level, away from channel ties).
TEST(Vibrance, KeepsHueAndLuminance) {
    const Slider vibrance = sliderNamed("vibrance");
    const cv::Mat before = labOf(chart());
    for (const float step : {-100.0f, -90.0f, -75.0f, -50.0f, 10.0f, 50.0f, 75.0f, 100.0f}) {
        // Float levels are compared, so rounding to 8 bits plays no part in the hue and luminance
        // limits.
        const cv::Mat out = renderedLevels(vibrance, step), after = labOf(out);
        double worstHue = 0, worstLuminance = 0;
        for (int y = 0; y < out.rows; ++y)
            for (int x = 0; x < out.cols; ++x) {
                const cv::Vec4b in = chart().at<cv::Vec4b>(y, x);
                const cv::Vec4f now = out.at<cv::Vec4f>(y, x);
                if (clipped(in) || clipped(now)) continue;
                // Relative change of linear luminance: 0.02 means 2 %.
                worstLuminance = std::max(worstLuminance, std::abs(linearLuminance(now) / linearLuminance(in) - 1));
                const cv::Vec3f a = before.at<cv::Vec3f>(y, x), b = after.at<cv::Vec3f>(y, x);
                // Below a chroma of 10 in a and b, a single level turns the hue by degrees, so
                // such pixels are skipped.
                if (std::hypot(a[1], a[2]) < 10 || std::hypot(b[1], b[2]) < 10) continue;  // one level turns it by degrees
                if (nearTie(in)) continue;
                // Difference of the angles in the a-b plane, wrapped to within half a turn and
                // then converted to degrees.
                const double turn = std::remainder(std::atan2(b[2], b[1]) - std::atan2(a[2], a[1]), 2 * CV_PI) * 180 / CV_PI;
                worstHue = std::max(worstHue, std::abs(turn));
            }
        EXPECT_LT(worstHue, 3.0) << step;
        EXPECT_LT(worstLuminance, 0.02) << step;
    }
}

// The boost favours pale colours and spares skin; nothing overshoots, and
// fading goes to the pixel's own grey, not towards its brightest channel.
TEST(Vibrance, SparesSkinAndNeverOvershoots) {
    const Slider vibrance = sliderNamed("vibrance");
    const cv::Mat boosted = rendered(vibrance, 50);
    for (int i = 0; i < 4; ++i) {
        // Skin and twin start with equal chroma, so comparing their gain ratios shows whether skin
        // is boosted less.
        const double skin = chroma(meanOf(boosted, cell(1, i))) / chroma(kSkin[size_t(i)]);
        const double twin = chroma(meanOf(boosted, cell(1, 4 + i))) / chroma(kSkinTwins[size_t(i)]);
        EXPECT_LT(skin, twin) << i;
        EXPECT_GT(skin, 1.0) << i;
    }
    for (int band = 0; band < 6; ++band) {
        // A pure colour already spans 0 to 255, so boosting must leave it exactly as it was.
        EXPECT_EQ(meanOf(boosted, cell(0, band)), kPure[size_t(band)]) << "a pure colour has nothing to gain";
        const Rgb faded = meanOf(rendered(vibrance, -50), cell(0, band));
        // Pure colours start with chroma 255; after -50 more than 40 must remain.
        EXPECT_GT(chroma(faded), 40) << band << ": half the colour is left";
    }
}

// Colours at the cube's edges, where a path of constant hue leaves it: bright
// yellows fade steadily and neighbours alike, and a colour with a channel at
// its end still gains colour like its neighbour a few levels below.
TEST(Vibrance, EdgeColoursFadeSteadilyAndGainLikeTheirNeighbours) {
    // Five yellows at or near the top of the cube (indices 0 to 4, with 3 and 4 neighbours), two
    // light blues a few levels apart (5 at 255, 6 just below), and a pale warm colour with its red
    // at 255.
    const std::vector<cv::Vec4b> edge = {{255, 255, 0, 255}, {255, 255, 40, 255}, {254, 254, 0, 255},
                                         {255, 250, 0, 255}, {255, 245, 0, 255}, {150, 200, 255, 255},
                                         {150, 200, 250, 255}, {255, 219, 190, 255}};
    cv::Mat patches(1, int(edge.size()), CV_8UC4);
    for (size_t i = 0; i < edge.size(); ++i) patches.at<cv::Vec4b>(0, int(i)) = edge[i];
    // Renders the patches with only the colour-mapping group on, at the given vibrance.
    const auto at = [&](float amount) {
        EnhanceSettings s;
        s.applyHDR = false;
        s.applyColorMapping = true;
        s.vibranceAmmount = amount;
        return Utils::sharedUtils().customEnhanceImageWithPresetObject(Image(patches), "", "", s).pixels();
    };
    const auto spread = [](const cv::Vec4b& p) { return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}); };
    std::vector<int> before(edge.size());
    for (size_t i = 0; i < edge.size(); ++i) before[i] = spread(edge[i]);
    // The amounts grow stronger in turn, and before is updated after each one, so every yellow
    // must lose spread at every further step.
    for (const float amount : {-10.0f, -25.0f, -50.0f, -60.0f, -70.0f, -75.0f, -90.0f, -100.0f}) {
        const cv::Mat out = at(amount);
        for (size_t i = 0; i < 5; ++i) {
            const int now = spread(out.at<cv::Vec4b>(0, int(i)));
            EXPECT_LT(now, before[i]) << "yellow " << i << " at " << amount;
            before[i] = now;
        }
        // The neighbouring yellows 3 and 4 stay within 12 levels of each other in every channel
        // while fading.
        EXPECT_LE(cv::norm(cv::Vec4i(out.at<cv::Vec4b>(0, 3)) - cv::Vec4i(out.at<cv::Vec4b>(0, 4)), cv::NORM_INF), 12) << amount;
    }
    const cv::Mat boosted = at(100);
    // At +100 the blue and the pale colour gain spread despite a channel at 255, and blue 5 stays
    // within 12 levels of its neighbour 6.
    for (const int i : {5, 7}) EXPECT_GT(spread(boosted.at<cv::Vec4b>(0, i)), spread(edge[size_t(i)])) << i;
    EXPECT_LE(cv::norm(cv::Vec4i(boosted.at<cv::Vec4b>(0, 5)) - cv::Vec4i(boosted.at<cv::Vec4b>(0, 6)), cv::NORM_INF), 12)
        << boosted.at<cv::Vec4b>(0, 5) << boosted.at<cv::Vec4b>(0, 6);
}

}  // namespace
