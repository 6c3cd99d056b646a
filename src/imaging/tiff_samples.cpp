/*
 * Reads the current directory's samples unconverted into a cv::Mat with one channel per sample.
 * storedTiffSamples reads the size, sample count and planar configuration and picks the depth with
 * depthOf. It then reads either one interleaved matrix or one single-channel matrix per plane
 * through readPlane, which picks strips or tiles. Separate planes are merged into one interleaved
 * matrix at the end.
 */
#include "imaging/tiff_samples.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// -1 marks any sample type other than 8- or 16-bit unsigned or 32-bit float.
int depthOf(TIFF* tiff) {
    uint16_t bits = 0, format = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    if (format == SAMPLEFORMAT_IEEEFP) return bits == 32 ? CV_32F : -1;
    if (format != SAMPLEFORMAT_UINT) return -1;
    return bits == 8 ? CV_8U : bits == 16 ? CV_16U : -1;
}

// Strips follow one another in the order of the rows, plane after plane.
bool readStrips(TIFF* tiff, uint16_t plane, cv::Mat& into) {
    // The strip holding the last row, plus one, is the number of strips in each plane. For 100
    // rows at 16 rows per strip, row 99 is in strip 6, giving 7 strips.
    const uint32_t perPlane = TIFFComputeStrip(tiff, into.rows - 1, 0) + 1;
    auto* at = into.data;
    auto* const end = into.data + into.total() * into.elemSize();
    for (uint32_t strip = 0; strip < perPlane && at < end; ++strip) {
        // Plane p's strips start at p × perPlane. Passing end − at as the size keeps the last
        // strip's decoded data inside the matrix.
        const tmsize_t got = TIFFReadEncodedStrip(tiff, plane * perPlane + strip, at, end - at);
        if (got <= 0) return false;
        at += got;
    }
    // Succeeds only when the strips filled the matrix exactly.
    return at == end;
}

bool readTiles(TIFF* tiff, uint16_t plane, cv::Mat& into) {
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &height);
    const size_t pixel = into.elemSize();
    // A negative tile size becomes 0, which then fails the size check below.
    std::vector<uchar> tile(size_t(std::max<tmsize_t>(TIFFTileSize(tiff), 0)));
    if (tile.size() < size_t(width) * height * pixel) return false;
    // Tiles cover the page in steps of the tile size, and edge tiles are only partly copied. At a
    // width of 100 with 64-wide tiles, the second tile copies 36 columns.
    for (uint32_t y = 0; y < uint32_t(into.rows); y += height) {
        for (uint32_t x = 0; x < uint32_t(into.cols); x += width) {
            if (TIFFReadTile(tiff, tile.data(), x, y, 0, plane) < 0) return false;
            const uint32_t rows = std::min(height, into.rows - y), columns = std::min(width, into.cols - x);
            for (uint32_t r = 0; r < rows; ++r)
                std::memcpy(into.ptr(int(y + r)) + x * pixel, tile.data() + size_t(r) * width * pixel, columns * pixel);
        }
    }
    return true;
}

bool readPlane(TIFF* tiff, uint16_t plane, cv::Mat& into) {
    return TIFFIsTiled(tiff) ? readTiles(tiff, plane, into) : readStrips(tiff, plane, into);
}

}  // namespace

cv::Mat storedTiffSamples(TIFF* tiff) {
    uint32_t width = 0, height = 0;
    uint16_t samples = 1, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    const int depth = depthOf(tiff);
    // More samples than OpenCV allows channels cannot form one matrix, so such pages give an empty
    // result.
    if (depth < 0 || width == 0 || height == 0 || samples == 0 || samples > CV_CN_MAX) return {};
    if (planar == PLANARCONFIG_CONTIG) {
        cv::Mat all(int(height), int(width), CV_MAKETYPE(depth, samples));
        return readPlane(tiff, 0, all) ? all : cv::Mat();
    }
    std::vector<cv::Mat> planes(samples);
    for (uint16_t plane = 0; plane < samples; ++plane) {
        planes[plane].create(int(height), int(width), depth);
        if (!readPlane(tiff, plane, planes[plane])) return {};
    }
    cv::Mat all;
    // Interleaves the planes into one multi-channel matrix.
    cv::merge(planes, all);
    return all;
}
