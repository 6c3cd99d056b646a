#pragma once

#include <opencv2/core.hpp>

// White points given as colour temperature (kelvin, on the black-body locus)
// and tint (offset across the locus: positive towards green, as the tint
// slider's track shows).
namespace WhitePoint {

cv::Vec2d chromaticity(double kelvin, double tint);  // CIE 1931 xy

// The linear sRGB transform that adapts colours seen under `neutral` to
// `target` (Bradford): a target below the neutral temperature warms the
// picture, above it cools it.
cv::Matx33f adaptation(cv::Vec2d neutral, cv::Vec2d target);

}  // namespace WhitePoint
