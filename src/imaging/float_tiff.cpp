/*
 * Detects TIFFs whose samples are IEEE floats and decodes them with OpenCV into 8-bit
 * premultiplied RGBA, scaling the range 0..1 to 0..255.
 */
#include "imaging/float_tiff.h"

#include <QFile>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "imaging/pixel_layout.h"
#include "imaging/tiff_file.h"

bool isFloatTiff(const QString& path) {
    const TiffFile tiff = openTiffQuietly(path);
    // The defaulted lookup gives libtiff's default when the tag is absent, so such a file counts
    // as not float.
    uint16_t format = SAMPLEFORMAT_UINT;
    return tiff && TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLEFORMAT, &format) && format == SAMPLEFORMAT_IEEEFP;
}

cv::Mat decodeFloatTiff(const QString& path) {
    cv::Mat stored;
    try {
        stored = cv::imread(QFile::encodeName(path).toStdString(),
                            cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR | cv::IMREAD_IGNORE_ORIENTATION);
    } catch (const cv::Exception&) {
        return {};
    }
    if (stored.empty()) return {};
    cv::Mat eight, rgba;
    stored.convertTo(eight, CV_8U, 255.0);  // saturating: out-of-range samples clip
    // imread gives grey, BGR or BGRA; each is reordered to RGBA, with grey copied into all three
    // colours and alpha made opaque.
    const int code = eight.channels() == 1 ? cv::COLOR_GRAY2RGBA : eight.channels() == 3 ? cv::COLOR_BGR2RGBA : cv::COLOR_BGRA2RGBA;
    cv::cvtColor(eight, rgba, code);
    PixelLayout::premultiply(rgba);
    return rgba;
}
