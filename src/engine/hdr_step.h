#pragma once

#include <stop_token>

namespace slrmsr {

// The engine's part of the editor's HDR step: CLAHE with clip limit `sigma`
// (colour planes too with `colourCorrection`), then the retinex when
// `contrastEnhance` is on; the retinex alone when `hdr` is off.
struct HdrStepSwitches {
    int sigma = 1;
    bool hdr = true;
    bool colourCorrection = false;
    bool contrastEnhance = false;

    // With neither step on, the HDR step keeps its input and runs no engine call.
    bool runsEngine() const { return hdr || contrastEnhance; }
    bool operator==(const HdrStepSwitches&) const = default;
};

// Runs the engine calls of the step from `inputPath` to `outputPath`. As with
// the entry points, a missing output file means the input could not be read.
// A stop requested through `stop` ends the calls between two of them, and
// the output is then not the step's: the caller drops it.
void runHdrEngine(const char* inputPath, const char* outputPath, const HdrStepSwitches& switches,
                  const std::stop_token& stop = {});

}  // namespace slrmsr
