#include "imaging/render_enhanced.h"

#include "imaging/hdr_of_image.h"
#include "imaging/utils.h"

int hdrSigmaOf(float amount) { return int(qint64(amount) / 10); }

slrmsr::HdrStepSwitches hdrStepOf(const EnhanceSettings& settings) {
    return {hdrSigmaOf(settings.HdrAmount.floatValue()), settings.applyHDR.boolValue(),
            settings.applyColorCorrection.boolValue(), settings.applyContrastCorrection.boolValue()};
}

Result<Image> renderChain(const Image& hdrResult, const EnhanceSettings& settings) {
    Image result = Utils::sharedUtils().customEnhanceImageWithPresetObject(hdrResult, QString(), QString(), settings);
    if (result.isNull()) return Failure{QStringLiteral("the adjustments gave no picture")};
    return result;
}

Result<Image> renderEnhanced(const Image& image, const EnhanceSettings& settings, const QString& stepName) {
    const Result<Image> hdr = runHdrStep(image, stepName, hdrStepOf(settings));
    if (!hdr) return hdr;
    return renderChain(*hdr, settings);
}
