#pragma once

#include <QSize>

#include "imaging/raster.h"

// EXIF orientation values (1 to 8) between how a file stores its pixels and
// how they are displayed.
namespace ImageOrientation {

// The upright raster turned back into the orientation `orientation` stores:
// written with that value, the file displays upright again. Values other than
// 2 to 8 return `raster` itself.
Raster RotateWithEXIF(const Raster& raster, int orientation);
// Turns the raster counter-clockwise by `angle` degrees (truncated) about its
// centre onto a canvas that holds it, then mirrors the canvas. Right angles
// copy pixels; other angles take the nearest source pixel.
Raster RotateImageWithFlip(const Raster& raster, bool flipHorizontal, bool flipVertical, float angle);

// The inverse of RotateWithEXIF: stored pixels as they are displayed.
cv::Mat uprightFromStored(const cv::Mat& stored, int orientation);
// Displayed size of a stored size.
QSize uprightSize(QSize stored, int orientation);

}  // namespace ImageOrientation
