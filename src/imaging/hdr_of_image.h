#pragma once

#include <QString>

#include "engine/hdr_step.h"
#include "imaging/image.h"
#include "imaging/result.h"

// The HDR step of a processing run: the picture goes to the engine through a
// PNG file "InputForHDRAlgo_<fileName>" and comes back from
// "OutputtForHDRAlgo_<base name>.png", both in a directory of their own inside
// the private temporary directory (so that steps may run side by side) and
// both deleted afterwards. With neither the HDR switch nor contrast
// enhancement on, the picture is returned as it is.
struct HdrStepFiles {
    QString input;   // "InputForHDRAlgo_<file name>", PNG whatever its extension
    QString output;  // "OutputtForHDRAlgo_<base name>.png"
};
HdrStepFiles hdrStepFileNames(const QString& fileName);

// The step, or why it gave no picture. A stop requested through `stop` ends
// it at its next stage (writing the input, each engine call, reading the
// output) with kStepStopped.
Result<Image> runHdrStep(const Image& image, const QString& fileName, const slrmsr::HdrStepSwitches& step,
                         const std::stop_token& stop = {});
extern const QString kStepStopped;
// The step with its switches spelled out; no image when it fails.
Image getHDROfImage(const Image& image, const QString& fileName, qint64 sigma, bool isHdrOn, bool isColorCorrectionOn,
                    bool isContrastEnhanceOn);
