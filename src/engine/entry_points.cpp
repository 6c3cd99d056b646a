#include "slrmsr.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "read_image.h"
#include "sprays_retinex.h"
#include "tone_adjust.h"

using slrmsr::readImageOrEmpty;

namespace {

// OpenCV builds its Lab conversion tables on first use without a lock: two
// conversions starting at once (preset thumbnails, photos side by side) would
// both build them and lose one set. The first conversion builds them alone.
void buildLabTablesOnce() {
    static std::once_flag built;
    std::call_once(built, [] {
        cv::Mat pixel(1, 1, CV_8UC3, cv::Scalar(0, 0, 0));
        cv::cvtColor(pixel, pixel, cv::COLOR_BGR2Lab);
        cv::cvtColor(pixel, pixel, cv::COLOR_Lab2BGR);
    });
}

// CLAHE on the L plane of Lab, and on a and b too with `colourPlanes`.
void equaliseLab(const char* inputPath, const char* outputPath, double clipLimit, bool colourPlanes) {
    cv::Mat image = readImageOrEmpty(inputPath, cv::IMREAD_COLOR);
    if (image.empty()) return;
    buildLabTablesOnce();
    cv::cvtColor(image, image, cv::COLOR_BGR2Lab);
    std::vector<cv::Mat> planes;
    cv::split(image, planes);
    cv::Ptr<cv::CLAHE> clahe = cv::createCLAHE(40.0, cv::Size(8, 8));
    clahe->setClipLimit(clipLimit);
    for (int p = 0; p < (colourPlanes ? 3 : 1); ++p) clahe->apply(planes[p], planes[p]);
    cv::merge(planes, image);
    cv::cvtColor(image, image, cv::COLOR_Lab2BGR);
    cv::imwrite(outputPath, image);
}

}  // namespace

int applySlrmsr(const char* inputPath, const char* outputPath, int level) {
    cv::Mat source = readImageOrEmpty(inputPath, cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR);
    if (source.total() == 0) return 0;
    // Larger sprays would overrun the window buffers.
    const int spraySize = std::min((9 - level) / 2, slrmsr::kSprayWindowCapacity);
    cv::Mat result;
    slrmsr::Adjust(source, result, true, false, spraySize, false, 0.55, 25, 5, 255.0);
    source.release();
    result.convertTo(result, CV_8U);
    cv::imwrite(outputPath, result);
    return 0;
}

int applyHDRalgoUsingOpenCv(const char* inputPath, const char* outputPath, int clipLimit, int allChannels) {
    equaliseLab(inputPath, outputPath, double(clipLimit), allChannels == 1);
    return 0;
}

int applyHistogramEqualization(const char* inputPath, const char* outputPath, int) {
    equaliseLab(inputPath, outputPath, 4.0, false);
    return 0;
}

bool resizeImage(const char* inputPath, const char* outputPath, cv::Size size) {
    cv::Mat image = readImageOrEmpty(inputPath, cv::IMREAD_COLOR);
    if (image.empty()) return true;
    cv::Mat resized;
    cv::resize(image, resized, size, 0, 0, cv::INTER_LINEAR);
    cv::imwrite(outputPath, resized);
    return true;
}
