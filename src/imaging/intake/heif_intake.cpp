#include "imaging/intake/heif_intake.h"

#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <opencv2/imgproc.hpp>

#include "imaging/colour/colour_profile.h"
#include "imaging/exiv2_metadata.h"
#include "imaging/image_file_service.h"
#include "imaging/pixel_layout.h"
#include "imaging/pixel_limit.h"
#include "imaging/upright_properties.h"

namespace {

template <class T, void (*release)(T*)>
struct Releaser {
    void operator()(T* object) const { release(object); }
};
using Context = std::unique_ptr<heif_context, Releaser<heif_context, heif_context_free>>;
using Handle = std::unique_ptr<const heif_image_handle, Releaser<const heif_image_handle, heif_image_handle_release>>;
using Picture = std::unique_ptr<const heif_image, Releaser<const heif_image, heif_image_release>>;
using Nclx = std::unique_ptr<heif_color_profile_nclx, Releaser<heif_color_profile_nclx, heif_nclx_color_profile_free>>;

// libheif ends some messages with a line break: a reason is one line.
QString messageOf(const heif_error& error) { return QString::fromUtf8(error.message).simplified(); }

// The file stays open with its primary image: what every question about it needs.
struct Opened {
    Context context;
    Handle primary;
};

// A reason in the words the other decoders' reasons use, where libheif's
// error says as much; its own words otherwise.
Failure failureOf(const heif_error& error) {
    if (error.subcode == heif_suberror_End_of_data) return Failure{QStringLiteral("is damaged (cut short)")};
    if (error.subcode == heif_suberror_Security_limit_exceeded) return Failure{QStringLiteral("is too large (%1)").arg(messageOf(error))};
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
    heif_error error = heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()), nullptr);
    if (error.code != heif_error_Ok) return failureOf(error);
    heif_image_handle* primary = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &primary);
    if (error.code != heif_error_Ok) return failureOf(error);
    return Opened{std::move(context), Handle(primary)};
}

// The AV1 decoder libheif prefers prints its complaints about a damaged
// file on the terminal; the other one keeps them to its error.
bool isAvif(const QByteArray& bytes) {
    const QByteArray brands = bytes.left(qsizetype(std::min<qsizetype>(bytes.size(), 64)));
    return brands.contains("avif") || brands.contains("avis");
}

using Options = std::unique_ptr<heif_decoding_options, Releaser<heif_decoding_options, heif_decoding_options_free>>;

// Strict: a damaged picture is no picture rather than one with a grey part.
Options decodingOptions(bool avif) {
    Options options(heif_decoding_options_alloc());
    options->strict_decoding = 1;
    if (avif) options->decoder_id = "aom";
    return options;
}

std::optional<ColourProfile::Transfer> transferOf(int code) {
    using T = ColourProfile::Transfer;
    switch (code) {
    case 1: case 6: case 14: case 15: return T::Bt709;
    case 8: return T::Linear;
    case 16: case 18: return std::nullopt;  // PQ and HLG: light levels beyond a display's white
    default: return T::Srgb;                // sRGB, and what leaves the curve unspecified
    }
}

// The usual names of the primaries an nclx description codes (ITU-T H.273).
QString nameOf(int primaries) {
    switch (primaries) {
    case 1: return QStringLiteral("BT.709");
    case 9: return QStringLiteral("BT.2020");
    case 11: return QStringLiteral("DCI-P3");
    case 12: return QStringLiteral("Display P3");
    default: return QStringLiteral("Colour primaries %1").arg(primaries);
    }
}

// The ICC profile, or the one an nclx description amounts to; none for sRGB.
Result<std::optional<ColourProfile>> profileOf(const heif_image_handle* handle) {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)), '\0');
        if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok)
            return Failure{QStringLiteral("its colour profile cannot be read")};
        Result<ColourProfile> profile = ColourProfile::fromIcc(icc);
        if (!profile) return Failure{profile.reason()};
        return std::optional<ColourProfile>(*std::move(profile));
    }
    if (type != heif_color_profile_type_nclx) return std::optional<ColourProfile>();
    heif_color_profile_nclx* described = nullptr;
    const heif_error error = heif_image_handle_get_nclx_color_profile(handle, &described);
    const Nclx nclx(described);  // allocated even when libheif then finds a value it does not know
    if (error.code != heif_error_Ok || !nclx) return std::optional<ColourProfile>();
    const std::optional<ColourProfile::Transfer> transfer = transferOf(nclx->transfer_characteristics);
    if (!transfer) return Failure{QStringLiteral("is an HDR video picture (PQ or HLG light levels), which cannot be shown yet")};
    const ColourProfile::Primaries primaries{{nclx->color_primary_white_x, nclx->color_primary_white_y},
                                             {nclx->color_primary_red_x, nclx->color_primary_red_y},
                                             {nclx->color_primary_green_x, nclx->color_primary_green_y},
                                             {nclx->color_primary_blue_x, nclx->color_primary_blue_y}};
    return std::optional<ColourProfile>(ColourProfile::fromPrimaries(primaries, nameOf(nclx->color_primaries), *transfer));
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

Result<cv::Mat> decode(const heif_image_handle* handle, bool avif) {
    const int bits = heif_image_handle_get_luma_bits_per_pixel(handle);
    const bool deep = bits > 8, alpha = heif_image_handle_has_alpha_channel(handle);
    const cv::Size declared(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
    if (declared.width <= 0 || declared.height <= 0) return Failure{QStringLiteral("is damaged (it declares no size)")};
    PixelLimit limit(ImageFileService::kAllocationLimitBytes);
    if (!limit.admits(declared.width, declared.height, deep ? 12 : 4)) return *limit.refusal();
    const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image* decoded = nullptr;
    const heif_error error = heif_decode_image(handle, &decoded, heif_colorspace_RGB, chroma, decodingOptions(avif).get());
    if (error.code != heif_error_Ok) return failureOf(error);
    const Picture picture(decoded);
    cv::Mat rgba = rgbaOf(picture.get(), deep, alpha, bits);
    if (rgba.empty()) return Failure{QStringLiteral("cannot be decoded (no pixels)")};
    if (rgba.size() != declared) return Failure{QStringLiteral("is damaged (its picture is not the size it declares)")};
    return rgba;
}

// The first block of the type (and, for "mime", of the content type).
QByteArray metadataBlock(const heif_image_handle* handle, const char* type, const char* contentType = nullptr) {
    heif_item_id ids[16];
    const int count = heif_image_handle_get_list_of_metadata_block_IDs(handle, type, ids, 16);
    for (int i = 0; i < count; ++i) {
        if (contentType && std::strcmp(heif_image_handle_get_metadata_content_type(handle, ids[i]), contentType) != 0) continue;
        QByteArray block(qsizetype(heif_image_handle_get_metadata_size(handle, ids[i])), '\0');
        return heif_image_handle_get_metadata(handle, ids[i], block.data()).code == heif_error_Ok ? block : QByteArray();
    }
    return {};
}

// The EXIF block starts with the offset of its TIFF header; the XMP packet is
// the "mime" block of type application/rdf+xml. The metadata library parses
// both from memory: its own HEIF parser stays off.
void addMetadata(const heif_image_handle* handle, ImageProperties& properties) {
    Exiv2Metadata::initialise();
    try {
        auto holder = Exiv2::ImageFactory::create(Exiv2::ImageType::exv);
        if (const QByteArray exif = metadataBlock(handle, "Exif"); exif.size() > 4) {
            const quint32 offset = quint32(quint8(exif[0])) << 24 | quint32(quint8(exif[1])) << 16 | quint32(quint8(exif[2])) << 8 | quint8(exif[3]);
            if (offset < quint32(exif.size() - 4))
                Exiv2::ExifParser::decode(holder->exifData(), reinterpret_cast<const Exiv2::byte*>(exif.constData()) + 4 + offset,
                                          uint32_t(exif.size() - 4 - offset));
        }
        if (const QByteArray xmp = metadataBlock(handle, "mime", "application/rdf+xml"); !xmp.isEmpty())
            Exiv2::XmpParser::decode(holder->xmpData(), xmp.toStdString());
        Exiv2Metadata::readGroups(*holder, properties);
    } catch (const std::exception&) {
        // The picture matters more than its metadata.
    }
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
    const Result<std::optional<ColourProfile>> profile = profileOf(opened->primary.get());
    if (!profile) return Failure{profile.reason()};
    Result<cv::Mat> rgba = decode(opened->primary.get(), isAvif(bytes));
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
    addMetadata(primary, properties);
    if (const Result<std::optional<ColourProfile>> profile = profileOf(primary); profile && *profile && !(*profile)->matchesSrgb())
        properties.insert(kICCProfile, (*profile)->icc());
    return uprightProperties(properties);
}

}  // namespace HeifIntake
