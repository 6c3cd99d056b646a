#pragma once

#include <QString>

#include "imaging/image.h"

// The HDR step of a processing run: the picture goes to the engine through a
// PNG file "InputForHDRAlgo_<fileName>" and comes back from
// "OutputtForHDRAlgo_<base name>.png", both in a directory of their own inside
// the private temporary directory (so that steps may run side by side) and
// both deleted afterwards. With neither `isHdrOn` nor `isContrastEnhanceOn`
// the picture is returned as it is. No image when the engine fails.
struct HdrStepFiles {
    QString input;   // "InputForHDRAlgo_<file name>", PNG whatever its extension
    QString output;  // "OutputtForHDRAlgo_<base name>.png"
};
HdrStepFiles hdrStepFileNames(const QString& fileName);

Image getHDROfImage(const Image& image, const QString& fileName, qint64 sigma, bool isHdrOn, bool isColorCorrectionOn,
                    bool isContrastEnhanceOn);
