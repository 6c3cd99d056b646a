#pragma once

#include "imaging/enhance_settings.h"
#include "imaging/filters/filter_image.h"
#include "imaging/image.h"

#include <QPoint>
#include <QSize>

// Where the picture a chain runs on lies in the photo. A part of the photo at
// full resolution takes its radii, its vignette and its glow from the whole
// photo, so that it comes out as the whole photo's pixels there (farther than
// the chain's reach from the part's border).
struct PhotoFrame {
    QPoint origin;  // the picture's top left corner in the photo
    QSize whole;    // the photo's size; empty: the picture is the whole photo
};

// How far the chain's filters read around a pixel, and the grid a part's
// corner must lie on for its large blurs to match the whole photo's.
struct ChainFootprint {
    int reach = 0;
    int grid = 1;
};

// The adjustment chain over a picture (the HDR step's result) in linear
// light, never rounded between its filters: whoever renders its output
// rounds it once, to dithered bytes or to 16 bits. No picture in, none out.
FilterImage adjustmentChain(const Image& image, const EnhanceSettings& settings, const PhotoFrame& frame = {});
// The footprint of the chain `settings` make for a photo of `whole` pixels.
ChainFootprint adjustmentFootprint(const EnhanceSettings& settings, QSize whole);
