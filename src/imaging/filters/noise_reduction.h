#pragma once

#include <opencv2/core.hpp>

namespace NoiseReduction {

// Edge-preserving smoothing of premultiplied linear RGBA. `noiseLevel` is
// the standard deviation of the noise to remove, in display-encoded units
// (0.02 is about 5 levels of 255): luminance differences well below it are
// smoothed, larger ones kept, and chroma is smoothed mildly away from edges.
// Where a real edge stands (a smoothed gradient well above the noise) the
// luminance is sharpened by `sharpness` as an unsharp mask would. Level 0
// and sharpness 0 give the picture back; a constant picture never changes.
cv::Mat reduceNoise(cv::Mat linear, float noiseLevel, float sharpness);

// How far the filter reads around a pixel: the bilateral filter's radius,
// then the smoothing's and the edge test's.
int reach();

}  // namespace NoiseReduction
