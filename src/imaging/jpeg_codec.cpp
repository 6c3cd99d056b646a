/*
 * Reads and writes JPEG through libjpeg with its error handling redirected. Errors are collected
 * into the read's warnings and longjmp back to the setjmp in decode or encode, which destroy the
 * libjpeg object and report failure. Warnings are collected too, and those saying the scan ended
 * early mark a decode as damaged. decode writes rows straight into an RGBA matrix; encode writes
 * RGBA rows into a memory buffer that libjpeg allocates.
 */
#include "imaging/jpeg_codec.h"

#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cmath>

#include "imaging/read_warnings.h"

namespace {

// pub must stay the first member: libjpeg hands back a pointer to it, and the handlers cast that
// pointer to the whole manager.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    // onMessage sets this when the scan's data ended early; decode checks it only after finishing.
    bool truncated = false;
};

QString messageOf(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX] = {};
    info->err->format_message(info, text);
    return QString::fromLatin1(text);
}

[[noreturn]] void onError(j_common_ptr info) {
    ReadWarnings::collect(messageOf(info), true);
    // Never returns into libjpeg: control resumes at the matching setjmp, which then returns 1.
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// libjpeg's warnings are not failures (many cameras write slightly odd files),
// except those saying the scan's data ended early, at the file's end or at a
// marker: then part of the photo is grey.
// Its trace messages (level 1 and up) are for debugging libjpeg itself.
void onMessage(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    // Negative levels are warnings; trace messages at level 0 and above are dropped.
    if (level >= 0) return;
    const bool truncated = errors->pub.msg_code == JWRN_JPEG_EOF || errors->pub.msg_code == JWRN_HIT_MARKER;
    // Once a truncation is seen, later warnings cannot clear it.
    errors->truncated = errors->truncated || truncated;
    ReadWarnings::collect(messageOf(info), truncated);
}

void installErrors(ErrorManager& errors, j_common_ptr info) {
    info->err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = onError;
    errors.pub.emit_message = onMessage;
}

}  // namespace

namespace JpegCodec {

Decoded decode(std::FILE* file, cv::Mat& rgba, PixelLimit& limit) {
    jpeg_decompress_struct info{};
    ErrorManager errors;
    installErrors(errors, reinterpret_cast<j_common_ptr>(&info));
    // Control reaches here again by longjmp on any libjpeg error or on a refused size; the
    // half-filled matrix is released.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        rgba.release();
        return Decoded::Damaged;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    const J_COLOR_SPACE stored = info.jpeg_color_space;
    // Other stored colour spaces, such as CMYK, are left for another reader, before any pixels are
    // allocated.
    if (stored != JCS_YCbCr && stored != JCS_RGB && stored != JCS_GRAYSCALE) {
        jpeg_destroy_decompress(&info);
        return Decoded::NotHandled;
    }
    // A refused size takes the error path, so it ends as Damaged, the same as a libjpeg failure.
    if (!limit.admits(info.image_width, info.image_height)) std::longjmp(errors.jump, 1);
    // The RGBA output fills the fourth byte as fully opaque, so the result needs no alpha pass.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    rgba.create(int(info.output_height), int(info.output_width), CV_8UC4);
    while (info.output_scanline < info.output_height) {
        // Each scanline is decoded in place into the next matrix row.
        JSAMPROW row = rgba.ptr(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // The truncation warnings arrived during reading; only now is the incomplete picture dropped.
    if (errors.truncated) {
        rgba.release();
        return Decoded::Damaged;
    }
    return Decoded::Ok;
}

QByteArray encode(const cv::Mat& rgba, double quality, const QSizeF& dotsPerInch) {
    CV_Assert(rgba.type() == CV_8UC4);
    jpeg_compress_struct info{};
    ErrorManager errors;
    installErrors(errors, reinterpret_cast<j_common_ptr>(&info));
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg may already have allocated buffer by the time an error jumps here, so it is freed on
    // this path too.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(rgba.cols);
    info.image_height = JDIMENSION(rgba.rows);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    // Quality 0.85 becomes 85, and out-of-range values are clamped first. TRUE limits the
    // quantisation tables to baseline values.
    jpeg_set_quality(&info, int(std::lround(std::clamp(quality, 0.0, 1.0) * 100.0)), TRUE);
    // density_unit 1 means dots per inch. Each density is clamped to 1..65535, the range of the
    // 16-bit JFIF fields.
    if (!dotsPerInch.isEmpty()) {
        info.density_unit = 1;  // dots per inch
        info.X_density = UINT16(std::clamp(std::lround(dotsPerInch.width()), 1L, 65535L));
        info.Y_density = UINT16(std::clamp(std::lround(dotsPerInch.height()), 1L, 65535L));
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto row = const_cast<JSAMPROW>(rgba.ptr(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The data is copied out so that libjpeg's malloc'd buffer can be freed.
    QByteArray encoded(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return encoded;
}

}  // namespace JpegCodec
