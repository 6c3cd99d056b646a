/*
 * Turns an HDR step's result into the enhanced picture: renderEnhanced and renderEnhancedRaster
 * run the HDR step with switches taken from the settings, then pass its result to renderChain or
 * renderChainRaster. A photo at its own pixel size goes through renderChainView, which cuts the
 * region into bands of rows and renders each with renderChainPart; any other image runs the
 * adjustment chain whole. renderChainPart widens its region by the chain's footprint and snaps the
 * corner to the footprint's grid, so each band equals the whole photo's render there. Failures
 * come back as kNoPicture or kChainStopped.
 */
#include "imaging/render_enhanced.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "imaging/adjustment_chain.h"
#include "imaging/hdr_of_image.h"

// The cast truncates toward zero before the integer division: 15.7 gives 15, then 1; 9 gives 0.
int hdrSigmaOf(float amount) { return int(qint64(amount) / 10); }

// Brace initialisation fills HdrStepSwitches in member order: the sigma, then the HDR, colour and
// contrast switches.
slrmsr::HdrStepSwitches hdrStepOf(const EnhanceSettings& settings) {
    return {hdrSigmaOf(settings.HdrAmount.floatValue()), settings.applyHDR.boolValue(),
            settings.applyColorCorrection.boolValue(), settings.applyContrastCorrection.boolValue()};
}

namespace {

const QString kNoPicture = QStringLiteral("the adjustments gave no picture");

}  // namespace

Result<Image> renderChain(const Image& hdrResult, const EnhanceSettings& settings) {
    const QSize pixels = hdrResult.pixelSize();
    // Banding is chosen only when the image's size equals its pixel count, which means a photo at
    // its own pixels; a null image or a preview falls through to the whole render.
    if (!hdrResult.isNull() && hdrResult.size() == QSizeF(pixels))
        return renderChainView(hdrResult, settings, QRect(QPoint(0, 0), pixels), pixels);
    const FilterImage output = adjustmentChain(hdrResult, settings);
    if (output.isNull()) return Failure{kNoPicture};
    // The dither starts at the origin, and the result keeps hdrResult's size.
    return Image(output.renderDithered({0, 0}), hdrResult.size());
}

const QString kChainStopped = QStringLiteral("the adjustments were stopped");

Result<Image> renderChainPart(const Image& hdrWhole, const EnhanceSettings& settings, QRect region,
                              const std::stop_token& stop) {
    const QSize whole = hdrWhole.pixelSize();
    // The region is clipped first, so a region partly outside the photo renders only its inside
    // part.
    region &= QRect(QPoint(0, 0), whole);
    if (hdrWhole.isNull() || region.isEmpty()) return Failure{kNoPicture};
    const ChainFootprint footprint = adjustmentFootprint(settings, whole);
    // Example: with reach 20 and grid 8, region corner (100,50) widens to (80,30), which clipping
    // to the photo pulls back to 0 at an edge.
    QRect part = region.adjusted(-footprint.reach, -footprint.reach, footprint.reach, footprint.reach) & QRect(QPoint(0, 0), whole);
    // Snapping moves the corner only up and left: (80,30) becomes (80,24), so the part still
    // covers the whole margin.
    part.setTopLeft(QPoint(part.left() / footprint.grid * footprint.grid, part.top() / footprint.grid * footprint.grid));
    const cv::Rect cut(part.x(), part.y(), part.width(), part.height());
    // A deep photo's chain reads its 16 bits, as the whole photo's does.
    const Image partImage =
        hdrWhole.deepPixels().empty() ? Image(hdrWhole.pixels()(cut)) : Image::fromDeep(hdrWhole.deepPixels()(cut));
    // The part's corner and the whole size let position-dependent filters work as they would over
    // the whole photo.
    const FilterImage output = adjustmentChain(partImage, settings, {part.topLeft(), whole});
    if (output.isNull()) return Failure{kNoPicture};
    cv::Mat rendered;
    try {
        // The dither origin at the part's corner lines the pattern up with the whole photo's.
        rendered = output.renderDithered({part.x(), part.y()}, stop);
    } catch (const RenderStopped&) {
        return Failure{kChainStopped};
    }
    // Continuing the example, the region starts at (20,26) inside the rendered part.
    const QPoint at = region.topLeft() - part.topLeft();
    // The crop shares the larger render's buffer, and clone copies out just the region.
    return Image(rendered(cv::Rect(at.x(), at.y(), region.width(), region.height())).clone());
}

// The chain over a whole photo in floats holds several full-size pictures at
// once (1.5 GB for a 24 MP one): a view renders its part in bands of rows,
// each with the margin its filters read, tall enough that the margins cost
// little. Each band is the whole photo's render there, so the bands join
// without a seam.
Result<Image> renderChainView(const Image& hdrWhole, const EnhanceSettings& settings, QRect region, QSize pixels,
                              const std::stop_token& stop) {
    region &= QRect(QPoint(0, 0), hdrWhole.pixelSize());
    if (region.isEmpty()) return Failure{kNoPicture};
    const ChainFootprint footprint = adjustmentFootprint(settings, hdrWhole.pixelSize());
    // Example: reach 20 and grid 8 give 448, so 512; reach 60 gives 1088. Each band re-renders at
    // most about an eighth of its height as margin.
    const int band = std::max(512, 16 * (footprint.reach + footprint.grid));
    cv::Mat rendered(region.height(), region.width(), CV_8UC4);
    for (int top = 0; top < region.height(); top += band) {
        // A stop is checked between bands as well as inside each part's render.
        if (stop.stop_requested()) return Failure{kChainStopped};
        const QRect rows(region.x(), region.y() + top, region.width(), std::min(band, region.height() - top));
        const Result<Image> part = renderChainPart(hdrWhole, settings, rows, stop);
        if (!part) return part;
        // Each band is region.width wide and rows.height tall, filling exactly its row range.
        part->pixels().copyTo(rendered.rowRange(top, top + rows.height()));
    }
    // No resize when the screen asks for the region's own pixels.
    if (rendered.cols == pixels.width() && rendered.rows == pixels.height()) return Image(std::move(rendered));
    cv::Mat shown;
    cv::resize(rendered, shown, cv::Size(pixels.width(), pixels.height()), 0, 0, cv::INTER_AREA);
    return Image(std::move(shown));
}

Result<Raster> renderChainRaster(const Image& hdrResult, const EnhanceSettings& settings, int bitsPerChannel) {
    // Any depth other than 16 takes the dithered 8-bit path, so these bytes match what renderChain
    // shows.
    if (bitsPerChannel != 16) {
        const Result<Image> bytes = renderChain(hdrResult, settings);
        if (!bytes) return Failure{bytes.reason()};
        return bytes->pixels();
    }
    // At 16 bits the chain runs over the whole photo without bands, and render16 rounds once.
    const FilterImage output = adjustmentChain(hdrResult, settings);
    if (output.isNull()) return Failure{kNoPicture};
    return output.render16();
}

Result<Image> renderEnhanced(const Image& image, const EnhanceSettings& settings, const QString& stepName) {
    // The HDR step runs before the chain, and its failure is returned unchanged.
    const Result<Image> hdr = runHdrStep(image, stepName, hdrStepOf(settings));
    if (!hdr) return hdr;
    return renderChain(*hdr, settings);
}

Result<Raster> renderEnhancedRaster(const Image& image, const EnhanceSettings& settings, const QString& stepName,
                                    int bitsPerChannel) {
    const Result<Image> hdr = runHdrStep(image, stepName, hdrStepOf(settings));
    if (!hdr) return Failure{hdr.reason()};
    return renderChainRaster(*hdr, settings, bitsPerChannel);
}
