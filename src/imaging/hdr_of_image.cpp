#include "imaging/hdr_of_image.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <exception>
#include <opencv2/core/utility.hpp>

#include "engine/hdr_step.h"
#include "imaging/file_names.h"
#include "imaging/image_file_service.h"
#include "imaging/interruption.h"
#include "imaging/pixel_layout.h"
#include "imaging/temporary_directory.h"
#include "imaging/utils.h"

HdrStepFiles hdrStepFileNames(const QString& fileName) {
    const QFileInfo name(QFileInfo(fileName).fileName());
    // The photo's name may use every byte a name can have: the base name gives
    // way. The input is PNG whatever its name says, so a suffix too long to
    // keep is left out.
    const QString suffix = name.suffix().isEmpty() || name.suffix().size() > 16 ? QString() : QLatin1Char('.') + name.suffix();
    return {fittedFileName(QStringLiteral("InputForHDRAlgo_") + name.completeBaseName(), suffix).name,
            fittedFileName(QStringLiteral("OutputtForHDRAlgo_") + name.completeBaseName(), QStringLiteral(".png")).name};
}

namespace {

// The engine sees colour only: a transparent picture gets its alpha back on
// the engine's result, or its transparent areas would turn black.
Image withAlphaOf(const Image& source, const Image& result) {
    if (PixelLayout::isOpaque(source.pixels()) || result.pixels().size() != source.pixels().size()) return result;
    cv::Mat rgba = result.pixels().clone();  // opaque, so straight
    cv::Mat alpha;
    cv::extractChannel(source.pixels(), alpha, 3);
    cv::insertChannel(alpha, rgba, 3);
    PixelLayout::premultiply(rgba);
    return Image(std::move(rgba), source.size());
}

// The engine sees 8 bits. A deeper picture gets back, on the step's result,
// what rounding it to 8 bits took away: the look is the step's, and a
// gradient keeps the levels between its bytes.
Image withDepthOf(const Image& source, const Image& result) {
    const cv::Mat& deep = source.deepPixels();
    if (deep.empty() || result.pixels().size() != deep.size()) return result;
    const cv::Mat stepped = PixelLayout::unpremultiplied(result.pixels());
    cv::Mat out(deep.size(), CV_16UC4);
    cv::parallel_for_(cv::Range(0, deep.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const auto* in = deep.ptr<cv::Vec4w>(y);
            const auto* step = stepped.ptr<cv::Vec4b>(y);
            auto* to = out.ptr<cv::Vec4w>(y);
            for (int x = 0; x < deep.cols; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const int rounded = cvRound(in[x][c] / 257.0) * 257;
                    to[x][c] = cv::saturate_cast<uint16_t>(step[x][c] * 257 + (in[x][c] - rounded));
                }
                to[x][3] = in[x][3];
            }
        }
    });
    return Image::fromDeep(std::move(out));
}

}  // namespace

const QString kStepStopped = QStringLiteral("the HDR step was stopped");

Result<Image> runHdrStep(const Image& image, const QString& fileName, const slrmsr::HdrStepSwitches& step,
                         const std::stop_token& stop) {
    if (!step.runsEngine()) return image;
    if (image.isNull()) return Failure{QStringLiteral("there is no picture for the HDR step")};
    if (stop.stop_requested()) return Failure{kStepStopped};
    QTemporaryDir directory(temporaryDirectory() + QStringLiteral("/step-XXXXXX"));
    if (!directory.isValid()) return Failure{QStringLiteral("the HDR step has no temporary folder (%1)").arg(directory.errorString())};
    const HdrStepFiles names = hdrStepFileNames(fileName);
    const QString input = directory.filePath(names.input), output = directory.filePath(names.output);
    if (const Result<Done> written = Utils::sharedUtils().saveImageInSelectedFormat(4, input, Utils::sharedUtils().getCgiImageRef(image));
        !written)
        return Failure{QStringLiteral("the HDR step's input could not be written (%1)").arg(written.reason())};
    interruptionPoint("engine");
    QString engineError;
    try {
        if (!stop.stop_requested())
            slrmsr::runHdrEngine(QFile::encodeName(input).constData(), QFile::encodeName(output).constData(), step,
                                 stop);
    } catch (const std::exception& error) {
        engineError = QString::fromLocal8Bit(error.what());
    }
    const Image result = stop.stop_requested() ? Image() : ImageFileService::load(output);
    QFile::remove(input);
    QFile::remove(output);
    if (stop.stop_requested()) return Failure{kStepStopped};
    if (!engineError.isEmpty()) return Failure{QStringLiteral("the HDR step failed (%1)").arg(engineError)};
    if (result.isNull()) return Failure{QStringLiteral("the HDR step gave no picture")};
    return withDepthOf(image, withAlphaOf(image, result));
}

Image getHDROfImage(const Image& image, const QString& fileName, qint64 sigma, bool isHdrOn, bool isColorCorrectionOn,
                    bool isContrastEnhanceOn) {
    const Result<Image> result = runHdrStep(image, fileName, {int(sigma), isHdrOn, isColorCorrectionOn, isContrastEnhanceOn});
    return result ? *result : Image();
}
