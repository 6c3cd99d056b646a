#pragma once

#include <opencv2/core.hpp>

// Filter steps that read neighbouring pixels. Beyond the picture's edge they
// read the edge pixels, so edges keep their colour and their opacity.
namespace NeighbourhoodOps {

// Gaussian of standard deviation `sigma` pixels, any number of channels. Its
// cost does not grow with sigma: large ones blur a reduced copy.
cv::Mat gaussian(cv::Mat picture, double sigma);
// The block size gaussian() reduces a picture by for `sigma` (1: none). A part
// of a photo whose top left corner lies on a grid of this size blurs like the
// whole photo, farther than reachOf(sigma) from the part's border.
int reductionOf(double sigma);
int reachOf(double sigma);

// Unsharp mask of the luminance: every channel gains sharpness * (Y - blur(Y)).
cv::Mat sharpenLuminance(cv::Mat linear, float sharpness, float radius);

// Luminance of premultiplied linear RGBA, one float channel.
cv::Mat luminanceOf(const cv::Mat& linear);

}  // namespace NeighbourhoodOps
