/*
 * Reads a PNG's bytes chunk by chunk without libpng. walk checks the signature and steps through
 * frames of length, type, data and CRC, handing each to a visitor until IEND or a frame that does
 * not fit. read uses walk to check each chunk's CRC and collect gamma, chromaticities, sRGB
 * intent, resolution and texts into a PngAncillary. fit uses walk only to see whether the frames
 * stay within the bytes. declaredSize reads IHDR's width and height at fixed offsets. Compressed
 * texts are inflated with zlib up to a cap, and texts under metadata-carrier keywords are left
 * out.
 */
#include "imaging/png_chunks.h"

#include <zlib.h>

#include <QSet>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using Bytes = std::string_view;

constexpr Bytes kSignature("\x89PNG\r\n\x1a\n", 8);
// The cap is 16 MiB.
constexpr size_t kLongestText = size_t(16) << 20;  // a text that inflates beyond this is left out

uint32_t bigEndian(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    // Four bytes read most significant first, the order PNG stores its integers in.
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

// The texts that carry EXIF, IPTC and XMP, which the metadata library reads and writes.
bool isMetadataCarrier(const QString& keyword) {
    static const QSet<QString> kCarriers{"XML:com.adobe.xmp", "Raw profile type exif", "Raw profile type APP1",
                                         "Raw profile type iptc", "Raw profile type xmp"};
    return kCarriers.contains(keyword);
}

std::optional<std::string> inflated(Bytes compressed) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = uInt(compressed.size());
    std::string out;
    int status = Z_OK;
    // Inflation runs in 16 KiB blocks until the stream ends, zlib reports an error, or the output
    // reaches the cap. A text cut off by the cap still has status Z_OK, so it is dropped whole
    // rather than truncated.
    while (status == Z_OK && out.size() < kLongestText) {
        char block[16384];
        stream.next_out = reinterpret_cast<Bytef*>(block);
        stream.avail_out = sizeof block;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(block, sizeof block - stream.avail_out);
    }
    inflateEnd(&stream);
    // Input that runs out before the stream's end also leaves a status other than Z_STREAM_END, so
    // that text is dropped too.
    return status == Z_STREAM_END ? std::optional(out) : std::nullopt;
}

// Splits off the text up to the next zero byte; none when there is no zero.
std::optional<Bytes> field(Bytes& rest) {
    const size_t end = rest.find('\0');
    if (end == Bytes::npos) return std::nullopt;
    const Bytes text = rest.substr(0, end);
    // For "Title\0Hi" the field is "Title" and rest becomes "Hi"; the zero itself is consumed.
    rest.remove_prefix(end + 1);
    return text;
}

std::optional<PngAncillary::Text> plainText(Bytes data) {
    const auto keyword = field(data);
    if (!keyword) return std::nullopt;
    // tEXt keeps keyword and text in Latin-1; everything after the first zero is the text.
    return PngAncillary::Text{QString::fromLatin1(*keyword), QString::fromLatin1(data), {}};
}

std::optional<PngAncillary::Text> compressedText(Bytes data) {
    const auto keyword = field(data);
    // The byte after the keyword names the compression method, and only 0 is inflated.
    if (!keyword || data.empty() || data[0] != 0) return std::nullopt;  // method 0, deflate, is the only one
    const auto text = inflated(data.substr(1));
    if (!text) return std::nullopt;
    return PngAncillary::Text{QString::fromLatin1(*keyword), QString::fromLatin1(*text), {}};
}

std::optional<PngAncillary::Text> internationalText(Bytes data) {
    const auto keyword = field(data);
    if (!keyword || data.size() < 2) return std::nullopt;
    // The two bytes after the keyword are the compression flag and the method; any non-zero flag
    // means inflate.
    const bool compressed = data[0] != 0;
    data.remove_prefix(2);
    const auto language = field(data);
    const auto translatedKeyword = field(data);
    if (!language || !translatedKeyword) return std::nullopt;
    const auto text = compressed ? inflated(data) : std::optional(std::string(data));
    if (!text) return std::nullopt;
    // The text of an iTXt is UTF-8, while its keyword and language stay Latin-1. The translated
    // keyword is checked for but not kept.
    return PngAncillary::Text{QString::fromLatin1(*keyword), QString::fromUtf8(*text), QString::fromLatin1(*language)};
}

void addText(const std::optional<PngAncillary::Text>& text, PngAncillary& ancillary) {
    // A text with an empty keyword, or a keyword that carries EXIF, IPTC or XMP, is dropped.
    if (text && !text->keyword.isEmpty() && !isMetadataCarrier(text->keyword)) ancillary.texts.push_back(*text);
}

void addResolution(Bytes data, PngAncillary& ancillary) {
    constexpr char kMetre = 1;
    constexpr double kMetresPerInch = 0.0254;
    // pHYs is nine bytes: x and y per unit, then a unit byte, where 1 means metre.
    if (data.size() != 9 || data[8] != kMetre) return;
    const uint32_t x = bigEndian(data.data()), y = bigEndian(data.data() + 4);
    // 2835 dots per metre × 0.0254 ≈ 72 DPI. A zero in either axis leaves dotsPerInch empty.
    if (x > 0 && y > 0) ancillary.dotsPerInch = QSizeF(x * kMetresPerInch, y * kMetresPerInch);
}

void addChromaticities(Bytes data, PngAncillary& ancillary) {
    if (data.size() != 32) return;
    std::array<uint32_t, 8> numbers{};
    for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = bigEndian(data.data() + 4 * i);
    ancillary.chromaticities = numbers;
}

void addChunk(Bytes type, Bytes data, PngAncillary& ancillary) {
    // A chunk of the wrong length is ignored; a repeated chunk of the same type overwrites the
    // earlier one.
    if (type == "gAMA" && data.size() == 4) ancillary.gamma = bigEndian(data.data());
    else if (type == "cHRM") addChromaticities(data, ancillary);
    else if (type == "sRGB" && data.size() == 1) ancillary.srgbIntent = uint8_t(data[0]);
    else if (type == "pHYs") addResolution(data, ancillary);
    else if (type == "tEXt") addText(plainText(data), ancillary);
    else if (type == "zTXt") addText(compressedText(data), ancillary);
    else if (type == "iTXt") addText(internationalText(data), ancillary);
}

// Hands each whole chunk of a PNG up to IEND to `visit(type, data, rest)`,
// `rest` starting at the chunk; false when a chunk claims more bytes than
// are left, or the bytes are no PNG.
template <typename Visit>
bool walk(Bytes rest, Visit visit) {
    if (rest.substr(0, kSignature.size()) != kSignature) return false;
    rest.remove_prefix(kSignature.size());
    constexpr size_t kFraming = 12;  // length, type and CRC
    while (rest.size() >= kFraming) {
        // A chunk's declared length can be anything up to 2^32 - 1.
        const size_t length = bigEndian(rest.data());
        // rest holds at least 12 bytes here, so the subtraction cannot wrap. A claim larger than
        // what is left ends the walk with false.
        if (length > rest.size() - kFraming) return false;
        const Bytes type = rest.substr(4, 4);
        // rest still starts at the chunk, so the visitor can reach the CRC after the data.
        visit(type, rest.substr(8, length), rest);
        // IEND ends the walk even when bytes follow. A tail shorter than a frame also ends it, and
        // still returns true.
        if (type == "IEND") break;
        rest.remove_prefix(kFraming + length);
    }
    return true;
}

Bytes bytesOf(const QByteArray& bytes) { return {bytes.constData(), size_t(bytes.size())}; }

}  // namespace

namespace PngChunks {

PngAncillary read(const QByteArray& bytes) {
    PngAncillary ancillary;
    walk(bytesOf(bytes), [&ancillary](Bytes type, Bytes chunk, Bytes at) {
        // Type and data lie next to each other, so one run of 4 + length bytes from the type
        // covers everything the CRC protects.
        const uint32_t crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(type.data()), uInt(4 + chunk.size()));
        // The CRC follows the data, 8 + length bytes after the chunk's start; a chunk whose CRC
        // differs is skipped.
        if (crc == bigEndian(at.data() + 8 + chunk.size())) addChunk(type, chunk, ancillary);
    });
    return ancillary;
}

bool fit(const QByteArray& bytes) {
    // The visitor does nothing; only walk's framing checks count.
    return walk(bytesOf(bytes), [](Bytes, Bytes, Bytes) {});
}

std::optional<QSize> declaredSize(const QByteArray& bytes) {
    constexpr size_t kHeaderAt = 8, kWidthAt = 16, kEnd = 24;  // signature, chunk length, "IHDR", width, height
    const Bytes all = bytesOf(bytes);
    // The first chunk's type sits at byte 12, after the signature and the chunk length.
    if (all.size() < kEnd || all.substr(0, kSignature.size()) != kSignature || all.substr(kHeaderAt + 4, 4) != "IHDR")
        return std::nullopt;
    const uint32_t width = bigEndian(all.data() + kWidthAt), height = bigEndian(all.data() + kWidthAt + 4);
    // A zero size, or one beyond what QSize's int can hold, gives none.
    if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX) return std::nullopt;
    return QSize(int(width), int(height));
}

}  // namespace PngChunks
