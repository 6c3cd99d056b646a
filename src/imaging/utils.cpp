/*
 * Implements Utils' raster helpers on the OpenCV matrices held by Image, and the writing of
 * temporary files. Cropping, fading and centring go through drawRegion, which copies pixels when
 * the region maps one to one and otherwise resamples with warpAffine. scaleImage splits large
 * reductions into two resize passes. getDrawedImage renders a filter image and moves a whole-pixel
 * region of it onto a canvas. saveImageInSelectedFormat looks a code up in a fixed table of types
 * and write options.
 */
#include "imaging/utils.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "imaging/image_file_service.h"
#include "imaging/image_properties.h"

namespace {

using namespace ImageProperty;

// Rounds to the nearest pixel, with halves going away from zero.
cv::Size pixelsFor(QSizeF points) { return {int(std::lround(points.width())), int(std::lround(points.height()))}; }

bool isIntegral(double v) { return v == std::floor(v); }

// Draws the part `rect` (in the source's points) of `source` onto a
// transparent canvas of `canvasPoints`, at the source's pixel density (a
// high-density picture stays sharp). Whole-pixel offsets at the source's own
// scale copy pixels; anything else is resampled bilinearly.
Image drawRegion(const Image& source, QRectF rect, QSizeF canvasPoints) {
    // The density comes from the widths alone, and a null source counts as density 1.
    const double density = source.isNull() ? 1.0 : source.pixelSize().width() / source.size().width();
    const cv::Size canvasSize = pixelsFor(canvasPoints * density);
    // A canvas smaller than one pixel gives no image.
    if (canvasSize.width <= 0 || canvasSize.height <= 0) return {};
    cv::Mat canvas(canvasSize, CV_8UC4, cv::Scalar::all(0));
    if (source.isNull()) return Image(canvas, canvasPoints);
    const double pixelsPerPointX = source.pixelSize().width() / source.size().width();
    const double pixelsPerPointY = source.pixelSize().height() / source.size().height();
    // Source pixels per canvas pixel. A rect 100 points wide at density 2 on a 100-point canvas
    // has a canvas 200 pixels wide, so the scale is 100 × 2 / 200 = 1.
    const double scaleX = rect.width() * pixelsPerPointX / canvasSize.width;
    const double scaleY = rect.height() * pixelsPerPointY / canvasSize.height;
    const double left = rect.x() * pixelsPerPointX, top = rect.y() * pixelsPerPointY;
    // When copying, the source rectangle may stick out of the source. Only its part inside the
    // source is copied, shifted into canvas coordinates, and the rest stays transparent.
    if (scaleX == 1.0 && scaleY == 1.0 && isIntegral(left) && isIntegral(top)) {
        const cv::Rect from(int(left), int(top), canvasSize.width, canvasSize.height);
        const cv::Rect inside = from & cv::Rect(0, 0, source.pixels().cols, source.pixels().rows);
        if (!inside.empty()) source.pixels()(inside).copyTo(canvas(inside - from.tl()));
        return Image(canvas, canvasPoints);
    }
    // Canvas pixel centres mapped onto source pixel centres.
    const cv::Matx23d toSource(scaleX, 0, left + 0.5 * scaleX - 0.5, 0, scaleY, top + 0.5 * scaleY - 0.5);
    // WARP_INVERSE_MAP is needed because the matrix maps the canvas onto the source. Points
    // outside the source read as transparent zero.
    cv::warpAffine(source.pixels(), canvas, toSource, canvasSize, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_CONSTANT, cv::Scalar::all(0));
    return Image(canvas, canvasPoints);
}

struct TemporaryFormat {
    QString type;
    ImageProperties options;
};

// Codes outside 0 to 5 give null. PNG level 0 means the data is stored uncompressed.
const TemporaryFormat* temporaryFormat(int code) {
    static const TemporaryFormat kFormats[] = {
        {ImageFileService::kUTTypeJPEG, {{kCGImageDestinationLossyCompressionQuality, 0.7}}},
        {ImageFileService::kUTTypeTIFF,
         {{kTIFFDictionary, QVariantMap{{kCGImagePropertyTIFFCompression, kTIFFCompressionLZW}}}}},
        {ImageFileService::kUTTypeBMP, {{kCGImageDestinationLossyCompressionQuality, 1.0}}},
        {ImageFileService::kUTTypeGIF, {{kCGImageDestinationLossyCompressionQuality, 1.0}}},
        {ImageFileService::kUTTypePNG, {{kPNGCompressionLevel, 0}}},
        {ImageFileService::kUTTypeJPEG2000, {}},
    };
    return code >= 0 && code < int(std::size(kFormats)) ? &kFormats[code] : nullptr;
}

}  // namespace

Utils& Utils::sharedUtils() {
    static Utils utils;
    return utils;
}

Raster Utils::getCgiImageRef(const Image& image) const { return image.pixels(); }

std::vector<unsigned char> Utils::NSImageToCharByteArray(const Image& image) const {
    // A matrix with gaps between its rows is cloned so that datastart to dataend holds only
    // pixels.
    const cv::Mat packed = image.pixels().isContinuous() ? image.pixels() : image.pixels().clone();
    return std::vector<unsigned char>(packed.datastart, packed.dataend);
}

Image Utils::getTransparentImageFromImage(const Image& image, float factor) const {
    if (image.size().width() <= 0 || image.size().height() <= 0) return image;
    const Image drawn = drawRegion(image, QRectF(QPointF(0, 0), image.size()), image.size());
    cv::Mat faded;
    // convertTo multiplies every channel, alpha included, so premultiplied pixels stay consistent.
    // A factor outside 0 to 1 is clamped.
    drawn.pixels().convertTo(faded, CV_8UC4, std::clamp(double(factor), 0.0, 1.0));
    return Image(faded, image.size());
}

Image Utils::scaleImage(Image& image, QSizeF newSize) const {
    if (image.isNull()) return {};
    if (image.size() == newSize) return image;
    // The caller's image takes the new size before the pixel size is checked, so a target below
    // one pixel still changes it.
    image = image.withSize(newSize);
    const cv::Size target = pixelsFor(newSize);
    if (target.width <= 0 || target.height <= 0) return {};
    cv::Mat pixels = image.pixels();
    // Counts as a shrink only when neither side grows.
    const bool shrinks = target.width <= pixels.cols && target.height <= pixels.rows;
    // A large reduction first averages whole blocks of pixels (OpenCV's fast
    // path, for a block size that divides both sides) and finishes with the rest.
    int block = shrinks ? std::min(pixels.cols / target.width, pixels.rows / target.height) : 1;
    while (block >= 2 && (pixels.cols % block != 0 || pixels.rows % block != 0)) --block;
    if (block >= 2) cv::resize(pixels, pixels, cv::Size(pixels.cols / block, pixels.rows / block), 0, 0, cv::INTER_AREA);
    cv::Mat scaled;
    cv::resize(pixels, scaled, target, 0, 0, shrinks ? cv::INTER_AREA : cv::INTER_CUBIC);
    return Image(scaled, newSize);
}

Image Utils::cropImage(const Image& image, QRectF rect) const {
    if (image.isNull() || image.size().width() <= 0 || image.size().height() <= 0) return image;
    return drawRegion(image, rect, rect.size());
}

Image Utils::cropImageWithCropRect(const Image& image, QRectF rect) const {
    if (rect.width() <= 0 || rect.height() <= 0) return image;
    return drawRegion(image, rect, rect.size());
}

Image Utils::getScaleToCenterImageFormImage(const Image& image, QSizeF size) const {
    // The scale comes from the widths alone. When the scaled image is shorter than `size`, the
    // crop's top is negative and transparent bands fill the top and bottom.
    const float s = float(size.width() / image.size().width());
    Image source = image;
    const Image scaled = scaleImage(source, QSizeF(image.size().width() * s, image.size().height() * s));
    return cropImageWithCropRect(scaled, QRectF(0, (scaled.size().height() - size.height()) * 0.5, size.width(), size.height()));
}

Result<Done> Utils::saveImageInSelectedFormat(int code, const QString& path, const Raster& raster) const {
    const TemporaryFormat* format = temporaryFormat(code);
    // An unknown code is reported without touching the path.
    if (!format) return Failure{QStringLiteral("no temporary format has the code %1").arg(code)};
    return ImageFileService::writeRaster(path, format->type, raster, format->options, ImageFileService::Durability::Temporary);
}

FilterImage Utils::getCIImageFromNSImage(const Image& image) const { return FilterImage::fromImage(image); }

void Utils::clearAllInPutParametersFromcurrentFilter(Filter& filter) const {
    // The main input is always detached. The other image inputs are detached only when the filter
    // has them, since setting an unknown key is avoided.
    filter.setValue(FilterValue(), kCIInputImageKey);
    const QStringList keys = filter.attributes();
    for (const QString& key : {kCIInputBackgroundImageKey, kCIInputTargetImageKey, kCIInputMaskImageKey})
        if (keys.contains(key)) filter.setValue(FilterValue(), key);
}

Image Utils::getDrawedImage(const FilterImage& image, QSizeF size, QPointF point, QRectF sourceRect) const {
    const QRectF extent = image.extent();
    if (image.isNull() || extent.width() <= 0 || extent.height() <= 0) return {};
    const cv::Mat drawn = image.render8();
    const QRectF whole(QPointF(0, 0), size);
    // The whole render drawn at the origin onto its own extent is returned as rendered.
    if (point == QPointF(0, 0) && sourceRect == extent && whole == extent) return Image(drawn, size);
    const cv::Size canvasSize = pixelsFor(size);
    if (canvasSize.width <= 0 || canvasSize.height <= 0) return {};
    cv::Mat canvas(canvasSize, CV_8UC4, cv::Scalar::all(0));
    // Whole pixels: drawing is never scaled, only moved.
    const cv::Rect from(int(std::lround(sourceRect.x())), int(std::lround(sourceRect.y())),
                        int(std::lround(sourceRect.width())), int(std::lround(sourceRect.height())));
    const cv::Point to(int(std::lround(point.x())), int(std::lround(point.y())));
    const cv::Rect readable = from & cv::Rect(0, 0, drawn.cols, drawn.rows);
    // The readable part is moved to canvas coordinates and clipped to the canvas. Subtracting `to`
    // and adding from.tl() maps that target back into the render.
    const cv::Rect target = (readable - from.tl() + to) & cv::Rect(0, 0, canvas.cols, canvas.rows);
    if (!target.empty()) drawn(target - to + from.tl()).copyTo(canvas(target));
    return Image(canvas, size);
}
