#include "imaging/render_enhanced.h"

#include "imaging/adjustment_chain.h"
#include "imaging/hdr_of_image.h"

int hdrSigmaOf(float amount) { return int(qint64(amount) / 10); }

slrmsr::HdrStepSwitches hdrStepOf(const EnhanceSettings& settings) {
    return {hdrSigmaOf(settings.HdrAmount.floatValue()), settings.applyHDR.boolValue(),
            settings.applyColorCorrection.boolValue(), settings.applyContrastCorrection.boolValue()};
}

namespace {

const QString kNoPicture = QStringLiteral("the adjustments gave no picture");

}  // namespace

Result<Image> renderChain(const Image& hdrResult, const EnhanceSettings& settings, QPoint origin) {
    const FilterImage output = adjustmentChain(hdrResult, settings);
    if (output.isNull()) return Failure{kNoPicture};
    return Image(output.renderDithered({origin.x(), origin.y()}), hdrResult.size());
}

Result<Raster> renderChainRaster(const Image& hdrResult, const EnhanceSettings& settings, int bitsPerChannel) {
    if (bitsPerChannel != 16) {
        const Result<Image> bytes = renderChain(hdrResult, settings);
        if (!bytes) return Failure{bytes.reason()};
        return bytes->pixels();
    }
    const FilterImage output = adjustmentChain(hdrResult, settings);
    if (output.isNull()) return Failure{kNoPicture};
    return output.render16();
}

Result<Image> renderEnhanced(const Image& image, const EnhanceSettings& settings, const QString& stepName) {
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
