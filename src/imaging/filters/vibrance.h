#pragma once

#include <opencv2/core.hpp>

namespace Vibrance {

// One colour (linear RGB, without alpha) with its CIELAB chroma changed at
// its own lightness and hue by `amount`, -1..1. Positive amounts boost pale
// colours more than vivid ones and skin tones half as much, and stop before
// a channel inside [0, 1] would leave it; negative ones fade evenly to the
// colour's grey at -1. Greys come back unchanged and channels keep their order.
cv::Vec3f apply(const cv::Vec3f& rgb, float amount);

}  // namespace Vibrance
