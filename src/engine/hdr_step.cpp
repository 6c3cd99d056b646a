#include "hdr_step.h"

#include <opencv2/imgproc.hpp>

#include "slrmsr.h"

namespace slrmsr {

void runHdrEngine(const char* inputPath, const char* outputPath, const HdrStepSwitches& switches) {
    if (switches.hdr) {
        applyHDRalgoUsingOpenCv(inputPath, outputPath, switches.sigma, switches.colourCorrection ? 1 : 0);
        if (switches.contrastEnhance) applySlrmsr(outputPath, outputPath, 0);
    } else if (switches.contrastEnhance) {
        applySlrmsr(inputPath, outputPath, 0);
    }
}

}  // namespace slrmsr

void slrmsr::prepareForParallelRuns() {
    cv::Mat pixel(1, 1, CV_8UC3, cv::Scalar(0, 0, 0));
    cv::cvtColor(pixel, pixel, cv::COLOR_BGR2Lab);
    cv::cvtColor(pixel, pixel, cv::COLOR_Lab2BGR);
}
