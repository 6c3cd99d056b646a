#pragma once

#include <algorithm>
#include <opencv2/core.hpp>

#include "imaging/filters/filter_image.h"

// The per-pixel steps of the filters, on linear premultiplied RGBA floats.
// Colour steps work on the colour without its alpha; scalings work directly.
// Each step is built only for a value that changes something, so a neutral
// input is an exact identity by construction.
namespace PixelOps {

// Rec. 709 weights: the luminance of linear sRGB.
inline float luminance(float r, float g, float b) { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }

// 0 below edge0, 1 from edge1, a smooth ramp between (a step at edge0 when
// the edges meet).
inline float smoothstep(float edge0, float edge1, float x) {
    if (edge1 <= edge0) return x < edge0 ? 0.0f : 1.0f;
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

PixelOp saturation(float amount);   // grey (0) .. original (1) .. beyond
PixelOp brightness(float amount);   // added to every channel
PixelOp contrast(float amount);     // around 0.5
PixelOp exposure(float ev);         // times 2^ev
PixelOp gamma(float power);         // sign(x) |x|^power
PixelOp vibrance(float amount);  // -1..1, as Vibrance::apply
PixelOp colourMatrix(const cv::Matx33f& m);  // rgb' = m rgb
// Tone curves of the highlight and shadow adjustment; the mask luminance is
// the pixel's own, or the row of `mask` (same size as the picture) if given.
// `shadow` -1..1 darkens (below 0) or lifts the shadows and leaves
// luminances above about 0.35 alone; `highlight` 0..1 pulls bright tones down.
PixelOp highlightShadow(float highlight, float shadow, cv::Mat mask = {});
// Darkens towards the periphery: `centre` in pixels with the origin at the
// bottom left, for a picture `height` pixels high.
PixelOp vignette(cv::Point2d centre, float radius, float intensity, float falloff, int height);

cv::Matx33f hueRotation(float radians);

}  // namespace PixelOps
