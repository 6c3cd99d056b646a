#include "imaging/image_effects.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <initializer_list>

#include "imaging/filters/filter.h"
#include "imaging/filters/linear_light.h"
#include "imaging/filters/pixel_ops.h"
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

// The layer that glows: brightened copies of the bright pixels, opaque, on
// transparency. The exposed copy is needed at the bright pixels only, so it
// is computed there alone, with the same steps as rendering it whole.
cv::Mat glowLayer(const cv::Mat& source, float amount) {
    const PixelOp exposure = PixelOps::exposure(amount / 10);
    cv::Mat canvas(source.size(), CV_8UC4, cv::Scalar::all(0));
    LinearLight::forRowBlocks(source.rows, [&](int first, int last) {
        std::vector<int> bright;
        std::vector<float> steps;
        std::vector<uchar> exposed;
        for (int y = first; y < last; ++y) {
            const uchar* o = source.ptr(y);
            bright.clear();
            steps.clear();
            for (int x = 0; x < source.cols; ++x) {
                float lightness = 0;
                PerColour::RGB2HSL(o[4 * x], o[4 * x + 1], o[4 * x + 2], nullptr, nullptr, &lightness);
                const float m = glowStep(amount, lightness);
                if (!(m > 0)) continue;
                bright.push_back(x);
                steps.push_back(m);
            }
            const int n = int(bright.size());
            PixelOps::applyAt(o, bright, exposure, y, exposed);
            uchar* c = canvas.ptr(y);
            for (int i = 0; i < n; ++i) {
                const float f = std::exp2(steps[i]);
                for (int k = 0; k < 3; ++k) c[4 * bright[i] + k] = uchar(std::min(exposed[4 * i + k] * f, 255.0f));
                c[4 * bright[i] + 3] = 255;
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
    Utils& utils = Utils::sharedUtils();
    const FilterImage source = utils.getCIImageFromNSImage(image);
    if (source.isNull()) return {};
    const Image layer(glowLayer(source.render8(), amount), image.size());
    const float radius = float(double(float(float(image.size().width() / 700.0) * amount)) * 0.6);
    // The blurred layer goes over the source as it is, without a round to bytes between.
    const auto blur = Filter::filterWithName("CIGaussianBlur");
    blur->setValue(radius, "inputRadius");
    blur->setValue(utils.getCIImageFromNSImage(layer), kCIInputImageKey);
    const auto over = Filter::filterWithName("CISourceOverCompositing");
    over->setValue(blur->outputImage(), kCIInputImageKey);
    over->setValue(source, kCIInputBackgroundImageKey);
    const Image drawn = drawnAtSourceSize(over->outputImage(), image);
    utils.clearAllInPutParametersFromcurrentFilter(*blur);
    utils.clearAllInPutParametersFromcurrentFilter(*over);
    return drawn;
}

}  // namespace ImageEffects
