/*
 * Decodes camera raw files with LibRaw. openRaw first lets RawLayout check a TIFF-based raw's
 * directories, then opens the bytes in a fresh LibRaw set for 16-bit sRGB output with the camera's
 * white balance and matrix, the sRGB curve and no automatic brightening. read checks the sensor
 * size against the allocation limit, then unpacks, applies the DNG baseline exposure and develops
 * into a 16-bit RGBA matrix. uprightSize and properties only ask their object for sizes, which
 * spoils it for developing, so each public call opens the bytes anew.
 */
#include "imaging/intake/raw_intake.h"

#include <libraw/libraw.h>

#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>

#include "imaging/exiv2_metadata.h"
#include "imaging/image_file_service.h"
#include "imaging/intake/raw_layout.h"
#include "imaging/intake/raw_metadata.h"
#include "imaging/pixel_limit.h"
#include "imaging/upright_properties.h"

namespace {

// This is true only when the file is long enough to hold the whole signature at `at`, so short
// files are never read past their end.
bool startsWith(const QByteArray& bytes, qsizetype at, const char* signature, size_t length) {
    return size_t(bytes.size()) >= size_t(at) + length && std::memcmp(bytes.constData() + at, signature, length) == 0;
}

// LibRaw keeps large buffers in its object: one lives on the heap per read.
std::unique_ptr<LibRaw> opened(const QByteArray& bytes, int& status) {
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    libraw_output_params_t& params = raw->imgdata.params;
    params.output_bps = 16;
    params.output_color = 1;  // sRGB
    params.use_camera_wb = 1;
    params.use_camera_matrix = 1;
    params.no_auto_bright = 1;
    // Exponent 1/2.4 and toe slope 12.92 are the sRGB transfer curve's parameters.
    params.gamm[0] = 1 / 2.4;
    params.gamm[1] = 12.92;
    // LibRaw refuses raw data that would need more memory than the service's allocation limit.
    params.max_raw_memory_mb = unsigned(ImageFileService::kAllocationLimitMB);
    // LibRaw reads from the buffer in place, so the caller's bytes must outlive the returned
    // object.
    status = raw->open_buffer(const_cast<char*>(bytes.constData()), size_t(bytes.size()));
    return raw;
}

QString unsupported(const LibRaw& raw, const QByteArray& bytes) {
    QString model = QString::fromLatin1(raw.imgdata.idata.model).trimmed();
    // When LibRaw names no model, the metadata library may still read one, so the message can name
    // the camera.
    if (model.isEmpty()) model = RawMetadata::cameraModel(bytes);
    if (model.isEmpty()) return QStringLiteral("is not a picture in a format that can be read");
    return QStringLiteral("camera model %1 is not supported").arg(model);
}

Result<std::unique_ptr<LibRaw>> openRaw(const QByteArray& bytes) {
    // Layout problems (cut short, too many pixels, unreadable colour filter pattern) are reported
    // before LibRaw sees the bytes.
    if (std::optional<Failure> problem = RawLayout::problem(bytes)) return *std::move(problem);
    int status = LIBRAW_SUCCESS;
    std::unique_ptr<LibRaw> raw = opened(bytes, status);
    // opened returns the object even on failure, so its model can be asked for the message.
    if (status == LIBRAW_FILE_UNSUPPORTED) return Failure{unsupported(*raw, bytes)};
    if (status != LIBRAW_SUCCESS) return Failure{QStringLiteral("is damaged (%1)").arg(QString::fromLatin1(libraw_strerror(status)))};
    return raw;
}

// DNG's BaselineExposure says how much the camera underexposed on purpose;
// the photo is shown as it was meant to be.
void applyBaselineExposure(LibRaw& raw) {
    const float stops = raw.imgdata.color.dng_levels.baseline_exposure;
    // Zero stops needs no change. A NaN or infinite value from a damaged file is ignored.
    if (stops == 0 || !std::isfinite(stops)) return;
    raw.imgdata.params.exp_correc = 1;
    // exp_shift is a linear factor: 1 stop gives 2.0 and -1 stop gives 0.5. The clamp keeps it
    // between 0.25 and 8, which is -2 to +3 stops.
    raw.imgdata.params.exp_shift = std::clamp(std::exp2(stops), 0.25f, 8.0f);
    // A value of 0 means no highlight preservation while shifting.
    raw.imgdata.params.exp_preser = 0;
}

Result<cv::Mat> developed(LibRaw& raw) {
    const auto failed = [](int status) {
        return Failure{QStringLiteral("is damaged (%1)").arg(QString::fromLatin1(libraw_strerror(status)))};
    };
    if (const int status = raw.unpack(); status != LIBRAW_SUCCESS) return failed(status);
    // This runs before dcraw_process, which is the step that applies the exposure settings.
    applyBaselineExposure(raw);
    if (const int status = raw.dcraw_process(); status != LIBRAW_SUCCESS) return failed(status);
    int status = LIBRAW_SUCCESS;
    libraw_processed_image_t* image = raw.dcraw_make_mem_image(&status);
    if (!image) return failed(status);
    // dcraw_clear_mem frees LibRaw's image on every return below.
    const std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> owner(image, LibRaw::dcraw_clear_mem);
    // Only a three-colour, 16-bit bitmap fits the CV_16UC3 header; anything else is refused rather
    // than misread.
    if (image->type != LIBRAW_IMAGE_BITMAP || image->colors != 3 || image->bits != 16)
        return Failure{QStringLiteral("is damaged (its developed picture is not RGB)")};
    // This wraps LibRaw's buffer without copying. The RGBA copy made by cvtColor is what outlives
    // it.
    const cv::Mat rgb(int(image->height), int(image->width), CV_16UC3, image->data);
    cv::Mat rgba;
    cv::cvtColor(rgb, rgba, cv::COLOR_RGB2RGBA);
    return rgba;
}

// Leaves the object unfit for developing.
QSize developedSize(LibRaw& raw) {
    // adjust_sizes_info_only fills iwidth and iheight with the developed, upright size without
    // decoding any pixels.
    raw.adjust_sizes_info_only();
    return {int(raw.imgdata.sizes.iwidth), int(raw.imgdata.sizes.iheight)};
}

}  // namespace

namespace RawIntake {

bool holds(const QByteArray& bytes) {
    // The checks cover RAF's text at the start, CR3's ftyp brand at byte 4, ORF's and RW2's
    // byte-order markers, and then TIFF-based raws that hold sensor data.
    return startsWith(bytes, 0, "FUJIFILMCCD-RAW", 15) || startsWith(bytes, 4, "ftypcrx ", 8) || startsWith(bytes, 0, "IIRO", 4) ||
           startsWith(bytes, 0, "IIRS", 4) || startsWith(bytes, 0, "MMOR", 4) || startsWith(bytes, 0, "IIU\0", 4) ||
           RawLayout::holdsSensorData(bytes);
}

// The suffix is compared in lower case, so "NEF" and "nef" both match; a path with no suffix never
// does.
bool isNamedAsRaw(const QString& path) { return kSuffixes.contains(QFileInfo(path).suffix().toLower()); }

Result<Image> read(const QByteArray& bytes) {
    Result<std::unique_ptr<LibRaw>> raw = openRaw(bytes);
    if (!raw) return Failure{raw.reason()};
    // Sizes before the turn: asking for the upright ones would spoil the object for developing.
    const libraw_image_sizes_t& sizes = (*raw)->imgdata.sizes;
    PixelLimit limit(ImageFileService::kAllocationLimitBytes);
    // The check uses the unturned sensor size and happens before developing allocates anything.
    if (!limit.admits(sizes.width, sizes.height, 12)) return *limit.refusal();
    Result<cv::Mat> rgba = developed(**raw);
    if (!rgba) return Failure{rgba.reason()};
    return Image::fromDeep(*std::move(rgba));
}

QSize uprightSize(const QByteArray& bytes) {
    const Result<std::unique_ptr<LibRaw>> raw = openRaw(bytes);
    return raw ? developedSize(**raw) : QSize();
}

ImageProperties properties(const QByteArray& bytes) {
    using namespace ImageProperty;
    const Result<std::unique_ptr<LibRaw>> raw = openRaw(bytes);
    if (!raw) return {};
    const QSize size = developedSize(**raw);
    // Orientation is 1 because developing already turns the picture upright.
    ImageProperties properties{{kPixelWidth, size.width()}, {kPixelHeight, size.height()}, {kOrientation, 1}};
    RawMetadata::add(bytes, (*raw)->imgdata, properties);
    return uprightProperties(properties);
}

}  // namespace RawIntake
