#pragma once

#include <QString>

#include "imaging/filters/filter_image.h"
#include "imaging/image.h"

// Effects on a whole picture, each a named filter drawn back at the source's
// size, and the glow built from them. No image in gives no image out.
namespace ImageEffects {

// Bright regions radiate a soft halo: pixels of lightness 0.7 and above are
// brightened in steps of amount / 60, / 40, / 20 stops, blurred and laid over.
// On the filters' pictures, so that nothing is rounded on the way.
// The glow of a photo `photoWidth` pixels wide (its extent's width when 0):
// a part of a photo glows with the whole photo's radius.
FilterImage glow(const FilterImage& source, float amount, float photoWidth = 0);
float glowRadius(float amount, float photoWidth);
Image glowImageWithAmount(const Image& image, float amount);
// Centre in points with the origin at the bottom left.
Image vignetteWithCenter(const Image& image, double x, double y, float radius, float intensity);
Image saturateImage(const Image& image, float amount);
Image hueImage(const Image& image, float radians);
Image getGaussianBlurredImage(const Image& image, float radius);
Image adjustExposureOfImage(const Image& image, float ev);
// `top` over `background`, drawn at the background's size; the mode is not used.
Image blendImage(const Image& background, const QString& mode, const Image& top);

}  // namespace ImageEffects
