#include "imaging/image_effects.h"

#include <cmath>
#include <initializer_list>

#include "imaging/filters/filter.h"
#include "imaging/filters/linear_light.h"
#include "imaging/per_colour.h"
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

// Step of the glow for a pixel of the given lightness.
float glowStep(float amount, float lightness) {
    if (double(lightness) >= 0.9) return amount / 20;
    if (double(lightness) >= 0.8) return amount / 40;
    if (double(lightness) >= 0.7) return amount / 60;
    return 0;
}

// The layer that glows: brightened copies of the bright pixels, opaque, on transparency.
cv::Mat glowLayer(const cv::Mat& source, const cv::Mat& exposed, float amount) {
    cv::Mat canvas(source.size(), CV_8UC4, cv::Scalar::all(0));
    LinearLight::forRowBlocks(source.rows, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uchar* o = source.ptr(y);
            const uchar* e = exposed.ptr(y);
            uchar* c = canvas.ptr(y);
            for (int x = 0; x < source.cols * 4; x += 4) {
                float lightness = 0;
                PerColour::RGB2HSL(o[x], o[x + 1], o[x + 2], nullptr, nullptr, &lightness);
                const float m = glowStep(amount, lightness);
                if (!(m > 0)) continue;
                const float f = std::exp2(m);
                for (int k = 0; k < 3; ++k) c[x + k] = uchar(std::min(e[x + k] * f, 255.0f));
                c[x + 3] = 255;
            }
        }
    });
    return canvas;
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

Image glowImageWithAmount(const Image& image, float amount) {
    if (image.isNull()) return {};
    const Image exposed = adjustExposureOfImage(image, amount / 10);
    if (exposed.isNull()) return {};
    // The source as drawn at its point size, like the exposed copy.
    const cv::Mat source = Utils::sharedUtils().getCIImageFromNSImage(image).render8();
    const Image layer(glowLayer(source, exposed.pixels(), amount), image.size());
    const float radius = float(double(float(float(image.size().width() / 700.0) * amount)) * 0.6);
    return blendImage(image, QString(), getGaussianBlurredImage(layer, radius));
}

}  // namespace ImageEffects
