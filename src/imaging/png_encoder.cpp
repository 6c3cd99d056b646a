#include "imaging/png_encoder.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>

#include "imaging/pixel_layout.h"

namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

void ignoreWarning(png_structp, png_const_charp) {}

void writeRows(png_structp png, const cv::Mat& rows) {
    for (int y = 0; y < rows.rows; ++y) png_write_row(png, rows.ptr(y));
}

void putBigEndian(uint32_t number, png_byte* out) {
    for (int i = 0; i < 4; ++i) out[i] = png_byte(number >> (24 - 8 * i));
}

// Written as raw chunks: libpng's own colour checks would replace a gamma or
// primaries that disagree with an sRGB chunk by sRGB's, or drop them.
void writeColourChunks(png_structp png, const PngAncillary& ancillary) {
    if (ancillary.gamma) {
        png_byte data[4];
        putBigEndian(*ancillary.gamma, data);
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("gAMA"), data, sizeof data);
    }
    if (ancillary.chromaticities) {
        png_byte data[32];
        for (size_t i = 0; i < ancillary.chromaticities->size(); ++i) putBigEndian((*ancillary.chromaticities)[i], data + 4 * i);
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("cHRM"), data, sizeof data);
    }
    // A file holds either a profile or the sRGB chunk, never both.
    if (ancillary.srgbIntent && ancillary.iccProfile.isEmpty())
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("sRGB"), &*ancillary.srgbIntent, 1);
}

bool isLatin1(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 256; });
}

// Texts that Latin-1 holds without a language stay tEXt; the others are
// iTXt. A Description is always iTXt: Exiv2 takes it for the file's comment
// and writes it again as UTF-8 iTXt whatever it was. Long texts are compressed.
bool isInternational(const PngAncillary::Text& text) {
    return !text.language.isEmpty() || !isLatin1(text.text) || text.keyword == QLatin1String("Description");
}

void setTexts(png_structp png, png_infop info, const std::vector<PngAncillary::Text>& texts) {
    constexpr qsizetype kCompressedFrom = 1024;
    std::vector<QByteArray> storage;  // keeps each text's bytes alive until written
    std::vector<png_text> entries(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const PngAncillary::Text& text = texts[i];
        const bool international = isInternational(text);
        const bool compressed = text.text.size() >= kCompressedFrom;
        storage.push_back(text.keyword.toLatin1());
        entries[i].key = storage.back().data();
        storage.push_back(international ? text.text.toUtf8() : text.text.toLatin1());
        entries[i].text = storage.back().data();
        entries[i].text_length = 0;
        entries[i].itxt_length = 0;
        storage.push_back(text.language.toLatin1());
        entries[i].lang = storage.back().data();
        entries[i].lang_key = nullptr;
        entries[i].compression = international ? (compressed ? PNG_ITXT_COMPRESSION_zTXt : PNG_ITXT_COMPRESSION_NONE)
                                               : (compressed ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE);
    }
    if (!entries.empty()) png_set_text(png, info, entries.data(), int(entries.size()));
}

}  // namespace

namespace PngEncoder {

QByteArray encode(const cv::Mat& rgbaPremultiplied, int compressionLevel, const PngAncillary& ancillary) {
    const bool opaque = PixelLayout::isOpaque(rgbaPremultiplied), deep = rgbaPremultiplied.depth() == CV_16U;
    const cv::Mat rows = opaque || deep ? rgbaPremultiplied : PixelLayout::unpremultiplied(rgbaPremultiplied);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    QByteArray encoded;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    encoded.reserve(qsizetype(rows.total() * rows.elemSize() + rows.total() / 8 + 4096));
    png_set_write_fn(png, &encoded, append, nullptr);
    // A source's profile is kept as it is, even one libpng knows to be slightly off.
    png_set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
    png_set_benign_errors(png, 1);
    png_set_compression_level(png, compressionLevel);
    if (compressionLevel == 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(rows.cols), png_uint_32(rows.rows), deep ? 16 : 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    const QByteArray& icc = ancillary.iccProfile;
    if (!icc.isEmpty())
        png_set_iCCP(png, info, "ICC Profile", PNG_COMPRESSION_TYPE_BASE, reinterpret_cast<png_const_bytep>(icc.constData()),
                     png_uint_32(icc.size()));
    if (const QSizeF dpi = ancillary.dotsPerInch; !dpi.isEmpty()) {
        constexpr double kMetresPerInch = 0.0254;
        png_set_pHYs(png, info, png_uint_32(std::lround(dpi.width() / kMetresPerInch)),
                     png_uint_32(std::lround(dpi.height() / kMetresPerInch)), PNG_RESOLUTION_METER);
    }
    setTexts(png, info, ancillary.texts);
    png_write_info_before_PLTE(png, info);
    writeColourChunks(png, ancillary);
    png_write_info(png, info);
    // Opaque rows go in as they are; libpng drops the alpha byte on the way.
    if (opaque) png_set_filler(png, 0, PNG_FILLER_AFTER);
    if (deep && std::endian::native == std::endian::little) png_set_swap(png);  // PNG's samples are big-endian
    writeRows(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return encoded;
}

}  // namespace PngEncoder
