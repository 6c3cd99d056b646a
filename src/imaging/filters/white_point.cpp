/*
 * Turns a colour temperature and tint into a CIE 1931 xy white point, and builds the linear sRGB
 * matrix that carries colours seen under one such white to another. chromaticity follows the
 * black-body fit and, for a tint, steps across it in CIE 1960 uv. adaptation converts both whites
 * to XYZ with Y = 1, scales one into the other in Bradford cone space, and wraps that scale
 * between sRGB-to-XYZ and its inverse.
 */
#include "imaging/filters/white_point.h"

#include <algorithm>
#include <cmath>

namespace {

// Kim et al.'s cubic fit of the black-body locus, 1667 K to 25000 K.
cv::Vec2d planckian(double kelvin) {
    // Temperatures outside the fit's range are held at its ends, so 1000 K gives the 1667 K white.
    const double t = std::clamp(kelvin, 1667.0, 25000.0);
    const double t2 = t * t, t3 = t2 * t;
    // x comes from one cubic in 1/T up to 4000 K and another above it; y is then a cubic in x, in
    // three pieces split at 2222 K and 4000 K.
    const double x = t <= 4000.0 ? -0.2661239e9 / t3 - 0.2343589e6 / t2 + 0.8776956e3 / t + 0.179910
                                 : -3.0258469e9 / t3 + 2.1070379e6 / t2 + 0.2226347e3 / t + 0.240390;
    const double x2 = x * x, x3 = x2 * x;
    const double y = t <= 2222.0   ? -1.1063814 * x3 - 1.34811020 * x2 + 2.18555832 * x - 0.20219683
                     : t <= 4000.0 ? -0.9549476 * x3 - 1.37418593 * x2 + 2.09137015 * x - 0.16748867
                                   : 3.0817580 * x3 - 5.87338670 * x2 + 3.75112997 * x - 0.37001483;
    return {x, y};
}

// CIE 1960 uv and back.
cv::Vec2d toUv(cv::Vec2d xy) {
    const double d = -2.0 * xy[0] + 12.0 * xy[1] + 3.0;
    return {4.0 * xy[0] / d, 6.0 * xy[1] / d};
}

cv::Vec2d toXy(cv::Vec2d uv) {
    const double d = 2.0 * uv[0] - 8.0 * uv[1] + 4.0;
    return {3.0 * uv[0] / d, 2.0 * uv[1] / d};
}

// A tint of 100 moves the white point by 0.01 in uv, across the locus.
constexpr double kUvPerTint = 1e-4;

// With Y fixed at 1, both whites have the same luminance, so the adaptation maps the source white
// onto the target white at unchanged Y.
cv::Vec3d whiteXyz(cv::Vec2d neutral) {
    const cv::Vec2d xy = WhitePoint::chromaticity(neutral[0], neutral[1]);
    return {xy[0] / xy[1], 1.0, (1.0 - xy[0] - xy[1]) / xy[1]};
}

const cv::Matx33d kBradford(0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296);
const cv::Matx33d kRgbToXyz(0.4124564, 0.3575761, 0.1804375, 0.2126729, 0.7151522, 0.0721750, 0.0193339, 0.1191920,
                            0.9503041);

}  // namespace

namespace WhitePoint {

cv::Vec2d chromaticity(double kelvin, double tint) {
    if (tint == 0.0) return planckian(kelvin);
    const cv::Vec2d uv = toUv(planckian(kelvin));
    // The direction of the locus at `kelvin` is a central difference over ±1 K in uv, normalised
    // to unit length.
    cv::Vec2d along = toUv(planckian(kelvin + 1.0)) - toUv(planckian(kelvin - 1.0));
    along /= cv::norm(along);
    // Above the locus (larger v) lies green, below it magenta.
    cv::Vec2d towardsGreen(-along[1], along[0]);
    // The perpendicular is flipped when needed so that it points to larger v; a tint of 50 then
    // moves the white 0.005 in uv towards green.
    if (towardsGreen[1] < 0) towardsGreen = -towardsGreen;
    return toXy(uv + towardsGreen * (tint * kUvPerTint));
}

cv::Matx33f adaptation(cv::Vec2d neutral, cv::Vec2d target) {
    const cv::Vec3d source = kBradford * whiteXyz(neutral), destination = kBradford * whiteXyz(target);
    const cv::Matx33d scale = cv::Matx33d::diag(cv::Vec3d(destination[0] / source[0], destination[1] / source[1],
                                                          destination[2] / source[2]));
    // Read right to left: sRGB to XYZ, into cone space, each cone scaled by target over source,
    // then back the same way; computed in double and narrowed to float only at the end.
    const cv::Matx33d m = kRgbToXyz.inv() * kBradford.inv() * scale * kBradford * kRgbToXyz;
    return cv::Matx33f(m);
}

}  // namespace WhitePoint
