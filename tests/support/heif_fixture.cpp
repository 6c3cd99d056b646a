#include "support/heif_fixture.h"

#include <libheif/heif_cxx.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace fixtures {
namespace {

// The stored picture is the upright one with the orientation's display transform undone: a turn,
// then a left-right mirror where the transform has one. Index: EXIF orientation - 1.
struct Undo {
    int rotateCode;  // cv::RotateFlags, or kNoTurn
    bool mirror;
};
constexpr int kNoTurn = -1;
constexpr Undo kUndo[] = {{kNoTurn, false},
                          {kNoTurn, true},
                          {cv::ROTATE_180, false},
                          {cv::ROTATE_180, true},
                          {cv::ROTATE_90_CLOCKWISE, true},  // transpose
                          {cv::ROTATE_90_COUNTERCLOCKWISE, false},
                          {cv::ROTATE_90_COUNTERCLOCKWISE, true},  // transverse
                          {cv::ROTATE_90_CLOCKWISE, false}};

cv::Mat storedPixels(const cv::Mat& upright, int orientation) {
    const Undo undo = kUndo[orientation - 1];
    cv::Mat turned, stored;  // never the caller's buffer: a 180-degree turn would work in place
    if (undo.rotateCode == kNoTurn)
        turned = upright;
    else
        cv::rotate(upright, turned, undo.rotateCode);
    if (!undo.mirror) return turned;
    cv::flip(turned, stored, 1);
    return stored;
}

// Planar RGB holds 8 and 10 bits alike, in native-endian samples, so one path serves both depths.
heif::Image heifImage(const cv::Mat& rgb, int bitDepth) {
    cv::Mat scaled;
    rgb.convertTo(scaled, bitDepth == 8 ? CV_8U : CV_16U,
                  ((1 << bitDepth) - 1) / (rgb.depth() == CV_8U ? 255.0 : 65535.0));
    heif::Image image;
    image.create(rgb.cols, rgb.rows, heif_colorspace_RGB, heif_chroma_444);
    std::vector<cv::Mat> planes;
    for (const heif_channel channel : {heif_channel_R, heif_channel_G, heif_channel_B}) {
        image.add_plane(channel, rgb.cols, rgb.rows, bitDepth);
        int stride = 0;
        uint8_t* samples = image.get_plane(channel, &stride);
        planes.emplace_back(rgb.rows, rgb.cols, scaled.depth(), samples, size_t(stride));
    }
    // The headers already have the planes' size and type, so split fills libheif's memory in place.
    cv::split(scaled, planes);
    return image;
}

// Without an nclx box a reader assumes a YCbCr matrix, so lossless RGB must say it is coded as is.
std::optional<std::array<int, 3>> nclxOf(const HeifOptions& options) {
    if (options.nclx || !options.lossless) return options.nclx;
    return std::array{1, 13, 0};  // sRGB primaries and transfer, identity matrix
}

void attachColour(heif::Image& image, const HeifOptions& options) {
    if (const auto codes = nclxOf(options)) {
        heif::ColorProfile_nclx nclx;  // frees its profile on destruction, so it is never copied
        nclx.set_color_primaries(heif_color_primaries((*codes)[0]));
        nclx.set_transfer_characteristics(heif_transfer_characteristics((*codes)[1]));
        nclx.set_matrix_coefficients(heif_matrix_coefficients((*codes)[2]));
        nclx.set_full_range_flag(true);
        image.set_nclx_color_profile(nclx);
    }
    if (!options.icc.empty())
        image.set_raw_color_profile(heif_color_profile_type_prof,
                                    std::vector<uint8_t>(options.icc.begin(), options.icc.end()));
}

// aom 3.6 asserts, killing the process, where the chroma format does not fit the AV1 profile: the
// identity matrix needs 4:4:4, and libheif 1.15 declares profile 2 for every sample deeper than 8 bits,
// which at 10 bits allows only 4:2:2 (the format that profile exists for, so this stays right under a
// libheif that picks profiles properly). Lossless or identity-matrix 10-bit AV1 cannot be had here.
std::string chromaFor(const HeifOptions& options) {
    const auto nclx = nclxOf(options);
    const bool identity = nclx && (*nclx)[2] == 0;
    if (options.avif && options.bitDepth == 10) {
        if (options.lossless || identity)
            throw std::invalid_argument("heifOf: 10-bit AV1 is coded 4:2:2 here, so neither lossless nor RGB");
        return "422";
    }
    return options.lossless || identity ? "444" : "420";
}

heif::Encoder encoderFor(const HeifOptions& options) {
    heif::Encoder encoder(options.avif ? heif_compression_AV1 : heif_compression_HEVC);
    encoder.set_lossy_quality(options.quality);
    encoder.set_lossless(options.lossless);
    encoder.set_string_parameter("chroma", chromaFor(options));
    // x265's default preset spends seconds on a megapixel for a compression no test looks at.
    if (!options.avif) encoder.set_string_parameter("preset", "ultrafast");
    return encoder;
}

heif::Context::EncodingOptions encodingFor(const HeifOptions& options) {
    heif::Context::EncodingOptions encoding;
    encoding.image_orientation = heif_orientation(options.orientation);
    // By default libheif drops the nclx of every HEVC file, and any nclx next to an ICC profile.
    const bool nclx = nclxOf(options).has_value();
    encoding.macOS_compatibility_workaround_no_nclx_profile = !nclx;
    encoding.save_two_colr_boxes_when_ICC_and_nclx_available = nclx;
    return encoding;
}

void checkArguments(const cv::Mat& rgb, const HeifOptions& options) {
    if (rgb.empty() || (rgb.type() != CV_8UC3 && rgb.type() != CV_16UC3))
        throw std::invalid_argument("heifOf: the picture must be a non-empty CV_8UC3 or CV_16UC3");
    if (options.bitDepth != 8 && options.bitDepth != 10) throw std::invalid_argument("heifOf: bitDepth is 8 or 10");
    if (options.orientation < 1 || options.orientation > 8)
        throw std::invalid_argument("heifOf: orientation is 1 to 8");
}

struct StringWriter : heif::Context::Writer {
    std::string bytes;
    heif_error write(const void* data, size_t size) override {
        bytes.append(static_cast<const char*>(data), size);
        return {heif_error_Ok, heif_suberror_Unspecified, "Success"};
    }
};

}  // namespace

std::string heifOf(const cv::Mat& rgb, const HeifOptions& options) {
    checkArguments(rgb, options);
    try {
        heif::Encoder encoder = encoderFor(options);
        heif::Image image = heifImage(storedPixels(rgb, options.orientation), options.bitDepth);
        attachColour(image, options);
        heif::Context context;
        const heif::ImageHandle handle = context.encode_image(image, encoder, encodingFor(options));
        if (!options.exif.empty()) context.add_exif_metadata(handle, options.exif.data(), int(options.exif.size()));
        if (!options.xmp.empty()) context.add_XMP_metadata(handle, options.xmp.data(), int(options.xmp.size()));
        StringWriter writer;
        context.write(writer);
        return writer.bytes;
    } catch (const heif::Error& error) {  // not a std::exception: a test would only see "unknown exception"
        throw std::runtime_error("heifOf: libheif: " + error.get_message());
    }
}

}  // namespace fixtures
