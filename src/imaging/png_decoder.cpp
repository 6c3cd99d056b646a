#include "imaging/png_decoder.h"

#include <png.h>

#include <QRegularExpression>
#include <csetjmp>
#include <vector>

#include "imaging/pixel_layout.h"
#include "imaging/read_warnings.h"

namespace {

// libpng names the chunk first ("IDAT: CRC error"); a reason reads better the other way round.
QString readable(png_const_charp message) {
    static const QRegularExpression chunk(QStringLiteral("^([A-Za-z]{4}): (.+)$"));
    const QString text = QString::fromUtf8(message);
    const QRegularExpressionMatch match = chunk.match(text);
    return match.hasMatch() ? match.captured(2) + QStringLiteral(" in ") + match.captured(1) : text;
}

// The file ending early shows as a read error; its end tells the two apart.
[[noreturn]] void onError(png_structp png, png_const_charp message) {
    const bool ended = std::feof(static_cast<std::FILE*>(png_get_io_ptr(png)));
    ReadWarnings::collect(ended ? QStringLiteral("cut short") : readable(message), true);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp message) { ReadWarnings::collect(readable(message), false); }

// Every layout becomes RGBA, of 16 bits where the file has them, of 8
// otherwise; an absent alpha channel is filled opaque.
bool requestRgba(png_structp png, png_infop info, bool deep) {
    png_set_expand(png);
    if (deep) png_set_swap(png);  // the file stores big-endian samples
    png_set_gray_to_rgb(png);
    const png_byte colour = png_get_color_type(png, info);
    const bool alpha = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    if (!alpha) png_set_add_alpha(png, deep ? 0xffff : 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return alpha;
}

}  // namespace

namespace PngDecoder {

bool isPng(const unsigned char* signature) { return png_sig_cmp(signature, 0, 8) == 0; }

bool decode(std::FILE* file, cv::Mat& rgba, PixelLimit& limit) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_bytep> rows;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        rgba.release();
        return false;
    }
    png_init_io(png, file);
    png_set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
    png_read_info(png, info);
    const size_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (!limit.admits(qint64(width), qint64(height))) png_longjmp(png, 1);
    const bool deep = png_get_bit_depth(png, info) == 16;
    const bool alpha = requestRgba(png, info, deep);
    rgba.create(int(height), int(width), deep ? CV_16UC4 : CV_8UC4);
    rows.resize(height);
    for (size_t y = 0; y < height; ++y) rows[y] = rgba.ptr(int(y));
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    if (alpha && !deep) PixelLayout::premultiply(rgba);
    return true;
}

}  // namespace PngDecoder
