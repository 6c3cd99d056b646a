#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

#include "imaging/enhance_settings.h"
#include "imaging/filters/filter.h"
#include "imaging/image.h"
#include "imaging/raster.h"
#include "imaging/result.h"

// The shared image utility service: raster operations used throughout the
// editor and the writer of its temporary files. Rectangles are in the
// source's points with the origin at its top left.
class Utils {
public:
    static Utils& sharedUtils();

    // The adjustment chain: tone, detail and colour filters rendered once,
    // then per-colour hue, saturation and luminance, glow and vignette. The
    // URL and name are not used. Every switch off gives a re-rendered copy.
    Image customEnhanceImageWithPresetObject(const Image& image, const QString& ImageURL, const QString& FilterName,
                                             const EnhanceSettings& FilterParameters) const;
    // The image as a filter image whose extent is its point size.
    FilterImage getCIImageFromNSImage(const Image& image) const;
    // Detaches the image inputs of a filter after use.
    void clearAllInPutParametersFromcurrentFilter(Filter& filter) const;
    // Renders `sourceRect` of the filter image, unscaled, at `point` on a
    // transparent canvas of `size`. No image for no filter image or an empty one.
    Image getDrawedImage(const FilterImage& image, QSizeF size, QPointF point, QRectF sourceRect) const;

    // The image's pixels as writers take them; no raster for no image.
    Raster getCgiImageRef(const Image& image) const;
    // A copy of the pixels, RGBA premultiplied, rows packed.
    std::vector<unsigned char> NSImageToCharByteArray(const Image& image) const;
    // The image drawn over transparency with opacity `factor`; an empty image is returned as it is.
    Image getTransparentImageFromImage(const Image& image, float factor) const;
    // The image redrawn at `newSize`, resampled with area averaging when it
    // shrinks and bicubically when it grows. As drawing it at another size
    // would, this also gives `image` (the caller's own variable, not other
    // copies of the picture) the new point size. The same image when the size
    // is already `newSize`; no image for no image.
    Image scaleImage(Image& image, QSizeF newSize) const;
    // The part of the image inside `rect` on a canvas of the rectangle's size;
    // what lies outside the image stays transparent.
    Image cropImage(const Image& image, QRectF rect) const;
    // As cropImage, checking only that the rectangle is not empty.
    Image cropImageWithCropRect(const Image& image, QRectF rect) const;
    // The image scaled to the width of `size` and cut to the middle band of its height.
    Image getScaleToCenterImageFormImage(const Image& image, QSizeF size) const;

    // Writes a temporary file: 0 JPEG (quality 0.7), 1 TIFF (LZW), 2 BMP,
    // 3 GIF, 4 PNG (stored, these files live for one step), 5 JPEG 2000.
    // Any other code writes nothing. Says why when the file was not written.
    Result<Done> saveImageInSelectedFormat(int code, const QString& path, const Raster& raster) const;

private:
    Utils() = default;
};
