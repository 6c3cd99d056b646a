/*
 * Checks that greyscale TIFFs with one extra sample load as 16 x 16 RGBA pixels with premultiplied
 * colour. writeGreyAlphaTiff writes each Layout with libtiff. It picks straight or premultiplied
 * sample values by the extra-sample kind, scales them for 16 bits, and lays them out in strips or
 * one tile, with both samples together or in separate planes. The parameterised test reads the
 * file back through ImageFileService::read and compares every pixel, within 1, with kExpected,
 * chosen by column modulo 3 as the writer does.
 */
#include <gtest/gtest.h>

#include <QString>

#include <opencv2/core.hpp>
#include <string>
#include <tiffio.h>
#include <vector>

#include "imaging/image_file_service.h"
#include "support/temp_dir.h"

namespace {

// Three pixels of grey 200: opaque, half transparent and fully transparent,
// the last with grey hidden under it wherever the alpha is not premultiplied.
struct Pixel {
    int grey, alpha;
};
// Straight values: the expected 100 at alpha 128 is 200 x 128 / 255 rounded, and the 180 under
// alpha 0 must read back as 0.
constexpr Pixel kStraight[] = {{200, 255}, {200, 128}, {180, 0}};
// These are already premultiplied, so they equal kExpected as written.
constexpr Pixel kPremultiplied[] = {{200, 255}, {100, 128}, {0, 0}};
// What the editor's RGBA premultiplied pixels hold for all three.
constexpr Pixel kExpected[] = {{200, 255}, {100, 128}, {0, 0}};

struct Layout {
    const char* name;
    uint16_t extraSample;  // EXTRASAMPLE_*
    uint16_t bits;
    bool tiled;
    bool planesApart;
};

// A grey + extra sample TIFF written with libtiff, 16 x 16 so that tiles fit.
void writeGreyAlphaTiff(const std::string& path, const Layout& layout) {
    constexpr uint32_t kSide = 16;
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kSide);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kSide);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(2));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(layout.planesApart ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &layout.extraSample);
    if (layout.tiled) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kSide);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, kSide);
    } else {
        // 16 rows at 5 per strip make strips of 5, 5, 5 and 1 rows.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(5));  // a short last strip
    }
    // Only associated alpha gets premultiplied samples; unassociated and unspecified both get
    // straight ones, yet all must read back as kExpected.
    const Pixel* pixels = layout.extraSample == EXTRASAMPLE_ASSOCALPHA ? kPremultiplied : kStraight;
    // 257 maps the 8-bit range onto 16 bits: 255 x 257 = 65535 and 128 x 257 = 32896.
    const int scale = layout.bits == 16 ? 257 : 1;
    const size_t bytes = layout.bits / 8;
    // Sample s of column x: pixels repeat in columns; planes apart hold one sample each.
    const auto sampleAt = [&](uint32_t x, int s) { return (s == 0 ? pixels[x % 3].grey : pixels[x % 3].alpha) * scale; };
    // Separate planes take two passes of one sample per pixel; contiguous takes one pass of two
    // interleaved samples.
    const int planes = layout.planesApart ? 2 : 1, perPixel = layout.planesApart ? 1 : 2;
    for (int plane = 0; plane < planes; ++plane) {
        std::vector<uint8_t> picture(kSide * kSide * perPixel * bytes);
        for (uint32_t y = 0; y < kSide; ++y)
            for (uint32_t x = 0; x < kSide; ++x)
                for (int s = 0; s < perPixel; ++s) {
                    // Byte offset, e.g. contiguous 16-bit at y = 1, x = 3, s = 1: (1 x 16 x 2 + 3
                    // x 2 + 1) x 2 = 78.
                    const size_t at = (size_t(y) * kSide * perPixel + x * perPixel + s) * bytes;
                    const int value = sampleAt(x, layout.planesApart ? plane : s);
                    if (bytes == 2)
                        *reinterpret_cast<uint16_t*>(&picture[at]) = uint16_t(value);
                    else
                        picture[at] = uint8_t(value);
                }
        if (layout.tiled) {
            // With 16 x 16 tiles the whole plane is tile 0 at (0, 0); the last argument picks the
            // plane, and continue skips the strip path.
            ASSERT_GE(TIFFWriteTile(tiff, picture.data(), 0, 0, 0, uint16_t(plane)), 0);
            continue;
        }
        const size_t row = kSide * perPixel * bytes;
        // TIFFWriteScanline returns 1 on success; for separate planes the last argument is the
        // plane, so all alpha rows follow all grey rows.
        for (uint32_t y = 0; y < kSide; ++y) ASSERT_EQ(TIFFWriteScanline(tiff, &picture[y * row], y, uint16_t(plane)), 1);
    }
    TIFFClose(tiff);
}

class GreyAlphaTiff : public ::testing::TestWithParam<Layout> {};

TEST_P(GreyAlphaTiff, KeepsItsTransparencyAndHidesNoColour) {
    TempDir dir;
    const std::string path = dir.file("grey-alpha.tif");
    writeGreyAlphaTiff(path, GetParam());
    const Result<Image> image = ImageFileService::read(QString::fromStdString(path));
    ASSERT_TRUE(image) << image.reason().toStdString();
    const cv::Mat& pixels = image->pixels();
    ASSERT_EQ(pixels.size(), cv::Size(16, 16));
    for (int y = 0; y < pixels.rows; ++y)
        for (int x = 0; x < pixels.cols; ++x) {
            const cv::Vec4b p = pixels.at<cv::Vec4b>(y, x);
            const Pixel expected = kExpected[x % 3];
            // Alpha and all three colour channels are checked within 1, allowing for rounding and
            // for 16-bit samples reduced to 8.
            ASSERT_NEAR(p[3], expected.alpha, 1) << x << "," << y;
            for (int c = 0; c < 3; ++c) ASSERT_NEAR(p[c], expected.grey, 1) << x << "," << y << " channel " << c;
        }
}

// Each Layout's name becomes the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(
    Layouts, GreyAlphaTiff,
    ::testing::Values(Layout{"associated", EXTRASAMPLE_ASSOCALPHA, 8, false, false},
                      Layout{"unassociated", EXTRASAMPLE_UNASSALPHA, 8, false, false},
                      Layout{"unspecified", EXTRASAMPLE_UNSPECIFIED, 8, false, false},
                      Layout{"associated_16_bit_tiled", EXTRASAMPLE_ASSOCALPHA, 16, true, false},
                      Layout{"unassociated_16_bit", EXTRASAMPLE_UNASSALPHA, 16, false, false},
                      Layout{"unspecified_planes_apart", EXTRASAMPLE_UNSPECIFIED, 8, false, true},
                      Layout{"unassociated_16_bit_tiled_planes_apart", EXTRASAMPLE_UNASSALPHA, 16, true, true}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

}  // namespace
