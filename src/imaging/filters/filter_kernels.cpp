/*
 * Implements each named filter as a function from a Filter's inputs and input image to a new
 * FilterImage, and lists the filters in specs with their default inputs. Per-pixel adjustments are
 * appended with applying(PixelOp), so several in a row fuse into one pass. Steps that need
 * neighbours wrap a NeighbourhoodOps or NoiseReduction call in a PictureOp. Most kernels return
 * the input unchanged when their amounts are at the neutral value, so a neutral filter adds no
 * node.
 */
#include "imaging/filters/filter_kernels.h"

#include <algorithm>

#include "imaging/filters/linear_light.h"
#include "imaging/filters/neighbourhood_ops.h"
#include "imaging/filters/noise_reduction.h"
#include "imaging/filters/pixel_ops.h"
#include "imaging/filters/white_point.h"

namespace {

const QString kRadius = QStringLiteral("inputRadius");

FilterImage gaussianBlur(const Filter& f, const FilterImage& input) {
    const double sigma = f.number(kRadius);
    // The negated test also returns the input unchanged for a NaN radius.
    if (!(sigma > 0.0)) return input;
    return input.applying(PictureOp([sigma](cv::Mat linear) { return NeighbourhoodOps::gaussian(std::move(linear), sigma); }));
}

FilterImage colorControls(const Filter& f, const FilterImage& input) {
    const float saturation = f.number("inputSaturation"), brightness = f.number("inputBrightness"),
                contrast = f.number("inputContrast");
    // Steps are appended in the order saturation, brightness, contrast, each only when it is off
    // its neutral value.
    FilterImage out = input;
    if (saturation != 1.0f) out = out.applying(PixelOps::saturation(saturation));
    if (brightness != 0.0f) out = out.applying(PixelOps::brightness(brightness));
    if (contrast != 1.0f) out = out.applying(PixelOps::contrast(contrast));
    return out;
}

FilterImage highlightShadowAdjust(const Filter& f, const FilterImage& input) {
    const float highlight = f.number("inputHighlightAmount"), shadow = f.number("inputShadowAmount");
    const double radius = f.number(kRadius);
    // Highlight 1 with shadow 0 is the neutral pair and matches the defaults.
    if (highlight == 1.0f && shadow == 0.0f) return input;
    if (!(radius > 0.0)) return input.applying(PixelOps::highlightShadow(highlight, shadow));
    // Tones follow the local mean luminance, so fine detail is kept.
    return input.applying(PictureOp([=](cv::Mat linear) {
        // The mask is the picture's luminance blurred by the radius, and it goes to the curves
        // together with the picture.
        const cv::Mat mask = NeighbourhoodOps::gaussian(NeighbourhoodOps::luminanceOf(linear), radius);
        const PixelOp curves = PixelOps::highlightShadow(highlight, shadow, mask);
        // The curves change the matrix in place, block by block, and that same matrix is returned.
        LinearLight::forRowBlocks(linear.rows, [&](int first, int last) {
            for (int y = first; y < last; ++y) curves(linear.ptr<float>(y), linear.cols, y);
        });
        return linear;
    }));
}

FilterImage exposureAdjust(const Filter& f, const FilterImage& input) {
    const float ev = f.number(kCIInputEVKey);
    return ev == 0.0f ? input : input.applying(PixelOps::exposure(ev));
}

FilterImage sharpenLuminance(const Filter& f, const FilterImage& input) {
    const float sharpness = f.number(kCIInputSharpnessKey), radius = f.number(kRadius);
    // Only the sharpness decides whether to skip; a zero radius is still passed to
    // sharpenLuminance.
    if (sharpness == 0.0f) return input;
    return input.applying(PictureOp([=](cv::Mat linear) {
        return NeighbourhoodOps::sharpenLuminance(std::move(linear), sharpness, radius);
    }));
}

FilterImage temperatureAndTint(const Filter& f, const FilterImage& input) {
    const FilterVector neutral = f.vector("inputNeutral"), target = f.vector("inputTargetNeutral");
    // Equal neutral and target, as in the defaults of 6500, 0, give no change.
    if (neutral == target) return input;
    return input.applying(PixelOps::colourMatrix(
        WhitePoint::adaptation(cv::Vec2d(neutral.x, neutral.y), cv::Vec2d(target.x, target.y))));
}

FilterImage vibrance(const Filter& f, const FilterImage& input) {
    const float amount = f.number("inputAmount");
    return amount == 0.0f ? input : input.applying(PixelOps::vibrance(amount));
}

FilterImage gammaAdjust(const Filter& f, const FilterImage& input) {
    const float power = f.number("inputPower");
    return power == 1.0f ? input : input.applying(PixelOps::gamma(power));
}

FilterImage hueAdjust(const Filter& f, const FilterImage& input) {
    const float angle = f.number(kCIInputAngleKey);
    return angle == 0.0f ? input : input.applying(PixelOps::colourMatrix(PixelOps::hueRotation(angle)));
}

FilterImage noiseReduction(const Filter& f, const FilterImage& input) {
    const float level = f.number("inputNoiseLevel"), sharpness = f.number(kCIInputSharpnessKey);
    // The step is skipped only when both the level and the sharpness are 0.
    if (level == 0.0f && sharpness == 0.0f) return input;
    return input.applying(PictureOp([=](cv::Mat linear) {
        return NoiseReduction::reduceNoise(std::move(linear), level, sharpness);
    }));
}

FilterImage sourceOverCompositing(const Filter& f, const FilterImage& input) {
    // With no background set, image gives no image, and sourceOver then returns the input
    // unchanged.
    return FilterImage::sourceOver(input, f.image(kCIInputBackgroundImageKey));
}

FilterImage vignetteEffect(const Filter& f, const FilterImage& input) {
    const float intensity = f.number("inputIntensity");
    if (intensity == 0.0f) return input;
    const FilterVector centre = f.vector("inputCenter");
    const QRectF extent = input.extent();
    // A vignette never reaches its centre: below a tenth of the shorter side
    // the ramp would start at the centre, and at 0 it would cover the frame.
    const float radius = std::max(f.number(kRadius), 0.1f * float(std::min(extent.width(), extent.height())));
    return input.applying(PixelOps::vignette(cv::Point2d(centre.x, centre.y), radius, intensity,
                                             f.number("inputFalloff"), int(extent.height())));
}

}  // namespace

namespace FilterKernels {

// Each entry gives the name, the defaults, the output function and, where listed, the image keys;
// attributes lists the image keys first, then the defaults in this order. CISourceOverCompositing
// has no number inputs and takes two images.
std::vector<FilterSpec> specs() {
    return {
        {"CIGaussianBlur", {{kRadius, 10.0f}}, gaussianBlur},
        {"CIColorControls", {{"inputSaturation", 1.0f}, {"inputBrightness", 0.0f}, {"inputContrast", 1.0f}}, colorControls},
        {"CIHighlightShadowAdjust",
         {{kRadius, 0.0f}, {"inputShadowAmount", 0.0f}, {"inputHighlightAmount", 1.0f}},
         highlightShadowAdjust},
        {"CIExposureAdjust", {{kCIInputEVKey, 0.0f}}, exposureAdjust},
        {"CISharpenLuminance", {{kCIInputSharpnessKey, 0.4f}, {kRadius, kSharpenRadius}}, sharpenLuminance},
        {"CITemperatureAndTint",
         {{"inputNeutral", FilterVector{6500, 0}}, {"inputTargetNeutral", FilterVector{6500, 0}}},
         temperatureAndTint},
        {"CIVibrance", {{"inputAmount", 0.0f}}, vibrance},
        {"CIGammaAdjust", {{"inputPower", 1.0f}}, gammaAdjust},
        {"CIHueAdjust", {{kCIInputAngleKey, 0.0f}}, hueAdjust},
        {"CINoiseReduction", {{"inputNoiseLevel", 0.02f}, {kCIInputSharpnessKey, 0.4f}}, noiseReduction},
        {"CISourceOverCompositing", {}, sourceOverCompositing, {kCIInputImageKey, kCIInputBackgroundImageKey}},
        {"CIVignetteEffect",
         {{"inputCenter", FilterVector{150, 150}}, {kRadius, 150.0f}, {"inputIntensity", 1.0f}, {"inputFalloff", 0.5f}},
         vignetteEffect},
    };
}

}  // namespace FilterKernels
