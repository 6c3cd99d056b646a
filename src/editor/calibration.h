#pragma once

#include <QtGlobal>

#include "imaging/image.h"

// The calibration picture "noisy": grain over soft gradients, 640 x 480.
const Image& noisyCalibrationImage();

// Pixels per second the engine processes with these settings, measured on
// the calibration picture ("outTestImg.png" in the private temporary
// directory, deleted afterwards). With neither engine step on nothing runs
// and the rate is very high. Never 0.
qint64 calculatePixelPerSecondProcessedwithSigmaLevel(qint64 sigma, bool hdr, bool colourEnhance, bool ace);
