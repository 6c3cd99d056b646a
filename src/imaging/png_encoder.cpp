#include "imaging/png_encoder.h"

#include <png.h>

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

}  // namespace

namespace PngEncoder {

QByteArray encode(const cv::Mat& rgbaPremultiplied, int compressionLevel, const QByteArray& iccProfile,
                  const QSizeF& dotsPerInch) {
    const bool opaque = PixelLayout::isOpaque(rgbaPremultiplied);
    const cv::Mat rows = opaque ? rgbaPremultiplied : PixelLayout::unpremultiplied(rgbaPremultiplied);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    QByteArray encoded;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    encoded.reserve(qsizetype(rows.total() * 4 + rows.total() / 8 + 4096));
    png_set_write_fn(png, &encoded, append, nullptr);
    // A source's profile is kept as it is, even one libpng knows to be slightly off.
    png_set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
    png_set_benign_errors(png, 1);
    png_set_compression_level(png, compressionLevel);
    if (compressionLevel == 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(rows.cols), png_uint_32(rows.rows), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (!iccProfile.isEmpty())
        png_set_iCCP(png, info, "ICC Profile", PNG_COMPRESSION_TYPE_BASE,
                     reinterpret_cast<png_const_bytep>(iccProfile.constData()), png_uint_32(iccProfile.size()));
    if (!dotsPerInch.isEmpty()) {
        constexpr double kMetresPerInch = 0.0254;
        png_set_pHYs(png, info, png_uint_32(std::lround(dotsPerInch.width() / kMetresPerInch)),
                     png_uint_32(std::lround(dotsPerInch.height() / kMetresPerInch)), PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    // Opaque rows go in as they are; libpng drops the alpha byte on the way.
    if (opaque) png_set_filler(png, 0, PNG_FILLER_AFTER);
    writeRows(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return encoded;
}

}  // namespace PngEncoder
