#include "imaging/image_effects.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "imaging/filters/filter.h"
#include "imaging/filters/linear_light.h"
#include "imaging/filters/pixel_ops.h"
#include "imaging/utils.h"

namespace {

Image drawnAtSourceSize(const FilterImage& output, const Image& source) {
    const QSizeF size = source.size();
    return Utils::sharedUtils().getDrawedImage(output, size, QPointF(0, 0), QRectF(QPointF(0, 0), size));
}

Image applyFilter(const Image& image, const QString& name, std::initializer_list<std::pair<QString, FilterValue>> inputs) {
    Utils& utils = Utils::sharedUtils();
    const auto filter = Filter::filterWithName(name);
    for (const auto& [key, value] : inputs) filter->setValue(value, key);
    filter->setValue(utils.getCIImageFromNSImage(image), kCIInputImageKey);
    const Image drawn = drawnAtSourceSize(filter->outputImage(), image);
    utils.clearAllInPutParametersFromcurrentFilter(*filter);
    return drawn;
}

// How far a pixel of `lightness` is into the step at `threshold`: fully at
// and above it, easing in over the 0.05 below it. A step taken at once would
// draw a contour across every sky that crosses the threshold.
float into(float threshold, float lightness) { return PixelOps::smoothstep(threshold - 0.05f, threshold, lightness); }

// Step of the glow for a pixel of the given lightness: amount / 60 stops from
// 0.7, / 40 from 0.8, / 20 from 0.9.
float glowStep(float amount, float lightness) {
    return amount / 60 * into(0.7f, lightness) + (amount / 40 - amount / 60) * into(0.8f, lightness) +
           (amount / 20 - amount / 40) * into(0.9f, lightness);
}

// The layer that glows: brightened copies of the bright pixels on
// transparency, opaque from lightness 0.7 and fading out below it. A pixel's
// lightness is judged on its encoded colour.
PixelOp glowLayer(float amount) {
    return [exposure = PixelOps::exposure(amount / 10), amount](float* rgba, int pixels, int y) {
        for (float* p = rgba; p < rgba + 4 * pixels; p += 4) {
            const float lightness = (LinearLight::encodedValue(std::max({p[0], p[1], p[2]})) +
                                     LinearLight::encodedValue(std::min({p[0], p[1], p[2]}))) / 2;
            const float m = glowStep(amount, lightness), cover = into(0.7f, lightness);
            if (!(m > 0) || !(cover > 0)) {
                std::fill_n(p, 4, 0.0f);
                continue;
            }
            exposure(p, 1, y);
            const float f = std::exp2(m);
            for (int c = 0; c < 3; ++c) p[c] = cover * LinearLight::decodedValue(LinearLight::encodedValue(p[c]) * f);
            p[3] = cover;
        }
    };
}

}  // namespace

namespace ImageEffects {

Image saturateImage(const Image& image, float amount) {
    return applyFilter(image, "CIColorControls",
                       {{"inputBrightness", 0.0f}, {"inputContrast", 1.0f}, {"inputSaturation", amount}});
}

Image hueImage(const Image& image, float radians) { return applyFilter(image, "CIHueAdjust", {{kCIInputAngleKey, radians}}); }

Image adjustExposureOfImage(const Image& image, float ev) {
    return applyFilter(image, "CIExposureAdjust", {{kCIInputEVKey, ev}});
}

Image getGaussianBlurredImage(const Image& image, float radius) {
    return applyFilter(image, "CIGaussianBlur", {{"inputRadius", radius}});
}

Image vignetteWithCenter(const Image& image, double x, double y, float radius, float intensity) {
    return applyFilter(image, "CIVignetteEffect",
                       {{"inputIntensity", intensity}, {"inputRadius", radius}, {"inputCenter", FilterVector{x, y}}});
}

Image blendImage(const Image& background, const QString&, const Image& top) {
    Utils& utils = Utils::sharedUtils();
    const auto filter = Filter::filterWithName("CISourceOverCompositing");
    filter->setValue(utils.getCIImageFromNSImage(top), kCIInputImageKey);
    filter->setValue(utils.getCIImageFromNSImage(background), kCIInputBackgroundImageKey);
    const Image drawn = drawnAtSourceSize(filter->outputImage(), background);
    utils.clearAllInPutParametersFromcurrentFilter(*filter);
    return drawn;
}

float glowRadius(float amount, float photoWidth) { return float(double(float(float(photoWidth / 700.0) * amount)) * 0.6); }

FilterImage glow(const FilterImage& source, float amount, float photoWidth) {
    if (source.isNull()) return {};
    // The source is read twice, under the halo and into it: once is enough.
    const FilterImage base = FilterImage::fromLinear(source.renderLinear());
    const auto blur = Filter::filterWithName("CIGaussianBlur");
    blur->setValue(glowRadius(amount, photoWidth > 0 ? photoWidth : float(base.extent().width())), "inputRadius");
    blur->setValue(base.applying(glowLayer(amount)), kCIInputImageKey);
    const auto over = Filter::filterWithName("CISourceOverCompositing");
    over->setValue(blur->outputImage(), kCIInputImageKey);
    over->setValue(base, kCIInputBackgroundImageKey);
    return over->outputImage();
}

Image glowImageWithAmount(const Image& image, float amount) {
    if (image.isNull()) return {};
    return drawnAtSourceSize(glow(Utils::sharedUtils().getCIImageFromNSImage(image), amount), image);
}

}  // namespace ImageEffects
