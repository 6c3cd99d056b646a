#include "imaging/intake/heif_intake.h"

#include <libheif/heif.h>

#include <QRegularExpression>
#include <memory>
#include <opencv2/imgproc.hpp>

#include "imaging/intake/heif_colour.h"
#include "imaging/intake/heif_handles.h"
#include "imaging/intake/heif_metadata.h"
#include "imaging/image_file_service.h"
#include "imaging/pixel_layout.h"
#include "imaging/pixel_limit.h"
#include "imaging/upright_properties.h"

namespace {

using namespace HeifHandles;

// libheif sets aside a grid image of the size its grid declares, before any
// tile is decoded and whatever the image's size property says: a 500-byte
// file made it take 3 GB. A side of 16384 bounds that, and holds every
// camera's and phone's pictures.
constexpr int kLargestSide = 16384;

// libheif ends some messages with a line break: a reason is one line.
QString messageOf(const heif_error& error) { return QString::fromUtf8(error.message).simplified(); }

// The file stays open with its primary image: what every question about it needs.
struct Opened {
    Context context;
    Handle primary;
};

// In the words of the other formats' refusals where libheif names the size.
Failure tooLarge(const QString& message) {
    static const QRegularExpression size(QStringLiteral("(\\d+)x(\\d+)"));
    const QRegularExpressionMatch match = size.match(message);
    if (!match.hasMatch()) return Failure{QStringLiteral("is too large (%1)").arg(message)};
    return Failure{QStringLiteral("is too large (%1 × %2 pixels)").arg(match.captured(1), match.captured(2))};
}

// A reason in the words the other decoders' reasons use, where libheif's
// error says as much; its own words otherwise.
Failure failureOf(const heif_error& error) {
    if (error.subcode == heif_suberror_End_of_data) return Failure{QStringLiteral("is damaged (cut short)")};
    if (error.subcode == heif_suberror_Security_limit_exceeded) return tooLarge(messageOf(error));
    if (error.code == heif_error_Invalid_input) return Failure{QStringLiteral("is damaged (%1)").arg(messageOf(error))};
    return Failure{QStringLiteral("cannot be decoded (%1)").arg(messageOf(error))};
}

quint64 bigEndian(const QByteArray& bytes, qsizetype at, int length) {
    quint64 value = 0;
    for (int i = 0; i < length; ++i) value = value << 8 | quint8(bytes[at + i]);
    return value;
}

// Every top-level box within the file: a box that claims more than is left
// means the file was cut short, whichever box libheif would stumble on.
bool boxesFit(const QByteArray& bytes) {
    for (quint64 at = 0; at + 8 <= quint64(bytes.size());) {
        quint64 size = bigEndian(bytes, qsizetype(at), 4);
        if (size == 1 && at + 16 <= quint64(bytes.size())) size = bigEndian(bytes, qsizetype(at + 8), 8);
        if (size == 0) return true;  // to the end of the file
        if (size < 8) return true;  // malformed rather than cut: libheif says what is wrong
        if (size > quint64(bytes.size()) - at) return false;
        at += size;
    }
    return true;
}

Result<Opened> open(const QByteArray& bytes) {
    if (!boxesFit(bytes)) return Failure{QStringLiteral("is damaged (cut short)")};
    Context context(heif_context_alloc());
    heif_context_set_maximum_image_size_limit(context.get(), kLargestSide);
    heif_error error = heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()), nullptr);
    if (error.code != heif_error_Ok) return failureOf(error);
    heif_image_handle* primary = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &primary);
    if (error.code != heif_error_Ok) return failureOf(error);
    return Opened{std::move(context), Handle(primary)};
}

// Strict: a damaged picture is no picture rather than one with a grey part.
Options decodingOptions(const char* decoder) {
    Options options(heif_decoding_options_alloc());
    options->strict_decoding = 1;
    options->decoder_id = decoder;
    return options;
}

// The AV1 decoder libheif prefers prints its complaints about a damaged
// file on the terminal, and leaks on some; the other one keeps them to its
// error. libheif 1.15 cannot tell an image's codec, and the file's brands
// may not say it: that decoder is asked for by name, and an image it cannot
// take (HEVC) goes to the default one.
heif_error decodeImage(const heif_image_handle* handle, heif_image** decoded, heif_chroma chroma) {
    const heif_error error = heif_decode_image(handle, decoded, heif_colorspace_RGB, chroma, decodingOptions("aom").get());
    if (error.code != heif_error_Unsupported_feature || error.subcode != heif_suberror_Unsupported_codec) return error;
    return heif_decode_image(handle, decoded, heif_colorspace_RGB, chroma, decodingOptions(nullptr).get());
}

// Straight 16-bit RGBA from a deep picture, premultiplied 8-bit RGBA otherwise.
cv::Mat rgbaOf(const heif_image* picture, bool deep, bool alpha, int bits) {
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(picture, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(picture, heif_channel_interleaved);
    const int height = heif_image_get_height(picture, heif_channel_interleaved);
    if (!plane || width <= 0 || height <= 0) return {};
    const cv::Mat stored(height, width, CV_MAKETYPE(deep ? CV_16U : CV_8U, alpha ? 4 : 3), const_cast<uint8_t*>(plane), size_t(stride));
    cv::Mat rgba;
    if (alpha) rgba = stored.clone();
    else cv::cvtColor(stored, rgba, cv::COLOR_RGB2RGBA);
    if (deep) rgba.convertTo(rgba, CV_16U, 65535.0 / ((1 << bits) - 1));
    if (alpha && !deep) PixelLayout::premultiply(rgba);
    return rgba;
}

Result<cv::Mat> decode(const heif_image_handle* handle) {
    const int bits = heif_image_handle_get_luma_bits_per_pixel(handle);
    const bool deep = bits > 8, alpha = heif_image_handle_has_alpha_channel(handle);
    const cv::Size declared(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
    if (declared.width <= 0 || declared.height <= 0) return Failure{QStringLiteral("is damaged (it declares no size)")};
    PixelLimit limit(ImageFileService::kAllocationLimitBytes);
    if (!limit.admits(declared.width, declared.height, deep ? 12 : 4)) return *limit.refusal();
    const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image* decoded = nullptr;
    const heif_error error = decodeImage(handle, &decoded, chroma);
    if (error.code != heif_error_Ok) return failureOf(error);
    const Picture picture(decoded);
    cv::Mat rgba = rgbaOf(picture.get(), deep, alpha, bits);
    if (rgba.empty()) return Failure{QStringLiteral("cannot be decoded (no pixels)")};
    if (rgba.size() != declared) return Failure{QStringLiteral("is damaged (its picture is not the size it declares)")};
    return rgba;
}

}  // namespace

namespace HeifIntake {

bool holds(const QByteArray& bytes) {
    const int length = int(std::min<qsizetype>(bytes.size(), 64));
    const heif_filetype_result kind = heif_check_filetype(reinterpret_cast<const uint8_t*>(bytes.constData()), length);
    return kind == heif_filetype_yes_supported || kind == heif_filetype_yes_unsupported;
}

Result<Image> read(const QByteArray& bytes) {
    const Result<Opened> opened = open(bytes);
    if (!opened) return Failure{opened.reason()};
    const Result<std::optional<ColourProfile>> profile = HeifColour::profileOf(opened->primary.get());
    if (!profile) return Failure{profile.reason()};
    Result<cv::Mat> rgba = decode(opened->primary.get());
    if (!rgba) return Failure{rgba.reason()};
    cv::Mat pixels = *std::move(rgba);
    if (*profile) (*profile)->convertToSrgb(pixels);
    return pixels.depth() == CV_16U ? Image::fromDeep(std::move(pixels)) : Image(std::move(pixels));
}

QSize uprightSize(const QByteArray& bytes) {
    const Result<Opened> opened = open(bytes);
    if (!opened) return {};
    return {heif_image_handle_get_width(opened->primary.get()), heif_image_handle_get_height(opened->primary.get())};
}

ImageProperties properties(const QByteArray& bytes) {
    using namespace ImageProperty;
    const Result<Opened> opened = open(bytes);
    if (!opened) return {};
    const heif_image_handle* primary = opened->primary.get();
    ImageProperties properties{{kPixelWidth, heif_image_handle_get_width(primary)},
                               {kPixelHeight, heif_image_handle_get_height(primary)},
                               {kOrientation, 1}};
    HeifMetadata::add(primary, properties);
    if (const Result<std::optional<ColourProfile>> profile = HeifColour::profileOf(primary); profile && *profile && !(*profile)->matchesSrgb())
        properties.insert(kICCProfile, (*profile)->icc());
    return uprightProperties(properties);
}

}  // namespace HeifIntake
