/*
 * Builds PNGs in memory with libpng, carrying chosen gAMA, cHRM, sRGB, text and pHYs chunks, and
 * writes them to a temporary file. The file is loaded and rewritten through ImageFileService, and
 * libpng reads the chunks back from both files. pngWith produces the bytes, and chunksOf parses
 * any file into the same Chunks shape, so the source and the written file are compared field by
 * field. Texts are compared as sorted UTF-8 tuples and the XMP packet through the fixture's entry
 * parser. Samples are compared with a tolerance that depends on whether the source was sRGB.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <QFile>
#include <algorithm>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <tuple>

#include "imaging/image_file_service.h"
#include "support/image_files.h"
#include "support/temp_dir.h"

// A PNG's gamma, primaries, sRGB chunk, texts and resolution, written by
// libpng here and read back with libpng: what the program writes says what
// the source said, over the same samples.
namespace {

using namespace ImageProperty;

// Each optional stays empty when its chunk is absent, so equality also checks that no chunk
// appears or disappears on the way through.
struct Chunks {
    std::optional<png_fixed_point> gamma;
    std::optional<std::array<png_fixed_point, 8>> chromaticities;
    std::optional<int> srgbIntent;
    std::vector<std::tuple<std::string, std::string, std::string>> texts;  // keyword, text, language
    png_uint_32 pixelsPerMetre = 0;
    bool withXmp = false;  // in the text that carries it, which the metadata library rewrites
};

const std::string kXmpKeyword = "XML:com.adobe.xmp";

// libpng write callback: the io pointer is the std::string registered by png_set_write_fn in
// pngWith, so each write appends to that buffer in order.
void append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

std::string pngWith(const Chunks& chunks, const cv::Mat& rgb) {
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, append, nullptr);
    png_set_IHDR(png, info, rgb.cols, rgb.rows, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    // This call also stores the gAMA and cHRM values that go with sRGB, so an sRGB source carries
    // all three chunks; that is why the test compares against what chunksOf reads from the source
    // and not against the case's own fields.
    if (chunks.srgbIntent) png_set_sRGB_gAMA_and_cHRM(png, info, *chunks.srgbIntent);
    if (chunks.gamma) png_set_gAMA_fixed(png, info, *chunks.gamma);
    // libpng's order is white x and y, then red, green and blue x and y, each as a fixed-point
    // value scaled by 100000.
    if (const auto& c = chunks.chromaticities) png_set_cHRM_fixed(png, info, (*c)[0], (*c)[1], (*c)[2], (*c)[3], (*c)[4], (*c)[5], (*c)[6], (*c)[7]);
    png_set_pHYs(png, info, chunks.pixelsPerMetre, chunks.pixelsPerMetre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int y = 0; y < rgb.rows; ++y) png_write_row(png, rgb.ptr(y));
    // The texts after the samples, where many writers put them.
    auto all = chunks.texts;
    if (chunks.withXmp) all.emplace_back(kXmpKeyword, fixtures::xmpPacket(), "");
    std::vector<png_text> texts;
    for (const auto& [keyword, text, language] : all) {
        png_text entry{};
        entry.key = const_cast<char*>(keyword.c_str());
        entry.text = const_cast<char*>(text.c_str());
        entry.lang = const_cast<char*>(language.c_str());
        // A language or the XMP keyword makes an uncompressed iTXt; otherwise a text over 500
        // bytes becomes zTXt and the rest tEXt, so the 2000-character comment takes the compressed
        // path.
        entry.compression = !language.empty() || keyword == kXmpKeyword ? PNG_ITXT_COMPRESSION_NONE
                            : text.size() > 500 ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE;
        texts.push_back(entry);
    }
    png_set_text(png, info, texts.data(), int(texts.size()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// Reads the whole file with the identity transform and gathers the chunks this test cares about;
// texts keep file order and duplicate keywords, and the XMP text is skipped.
Chunks chunksOf(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    Chunks chunks;
    png_fixed_point gamma = 0;
    if (png_get_gAMA_fixed(png, info, &gamma)) chunks.gamma = gamma;
    std::array<png_fixed_point, 8> c{};
    if (png_get_cHRM_fixed(png, info, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7])) chunks.chromaticities = c;
    int intent = 0;
    if (png_get_sRGB(png, info, &intent)) chunks.srgbIntent = intent;
    png_textp texts = nullptr;
    const int count = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < count; ++i) {
        if (texts[i].key == kXmpKeyword) continue;
        // Compared as text: a tEXt or zTXt holds Latin-1, an iTXt UTF-8.
        const bool international = texts[i].compression >= PNG_ITXT_COMPRESSION_NONE;
        const std::string text = international ? texts[i].text : QString::fromLatin1(texts[i].text).toUtf8().toStdString();
        chunks.texts.emplace_back(texts[i].key, text, texts[i].lang ? texts[i].lang : "");
    }
    chunks.pixelsPerMetre = png_get_x_pixels_per_meter(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return chunks;
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

cv::Mat samplesOf(const std::string& path) { return cv::imread(path, cv::IMREAD_UNCHANGED); }

const std::string kLongComment(2000, 'w');
// 300 dots per inch divided by 0.0254 metres per inch is 11811.02, rounded down here.
constexpr png_uint_32 k300Dpi = 11811;  // pixels per metre

struct Case {
    const char* name;
    Chunks chunks;
};

// The first case's gamma 55556 is 1/1.8 in libpng's fixed point, and it covers a Title with a
// language (iTXt), two Author entries, a long Comment (zTXt), a Description holding a byte above
// 127 in a tEXt, and XMP; the second has only sRGB and one short text.
const Case kCases[] = {
    {"gamma 1.8 with primaries of its own and texts",
     {55556, std::array<png_fixed_point, 8>{31270, 32900, 64000, 33000, 21000, 71000, 15000, 6000}, std::nullopt,
      {{"Title", "Les bateaux rentrent \xe2\x80\x94 au cr\xc3\xa9puscule", "fr"}, {"Author", "Ann", ""}, {"Author", "Ben", ""},
       {"Comment", kLongComment, ""}, {"Description", "Hafen \xe0 Saint-Malo", ""}},
      k300Dpi, true}},
    {"sRGB", {std::nullopt, std::nullopt, PNG_sRGB_INTENT_PERCEPTUAL, {{"Software", "Fixture", ""}}, 3780}},
};

// Sorting makes the comparison ignore chunk order while still counting duplicates such as the two
// Author entries.
std::vector<std::tuple<std::string, std::string, std::string>> sorted(std::vector<std::tuple<std::string, std::string, std::string>> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Read, the picture is converted to sRGB; written with the file's own
// chunks, it is converted back: colours inside both gamuts return within
// the rounding of the two conversions.
TEST(PngAncillary, TravelsUnchangedWithTheSamplesConvertedBack) {
    TempDir dir;
    const cv::Mat rgb = fixtures::asymmetricRgba(12, 16);
    cv::Mat rgb3;
    cv::cvtColor(rgb, rgb3, cv::COLOR_RGBA2RGB);
    // Scaling by 0.25 and adding 96 maps 0 to 96 and 255 to 159.75, saturated to 160, keeping
    // colours away from the gamut edges so both conversions can be inverted.
    rgb3.convertTo(rgb3, CV_8U, 0.25, 96);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string source = dir.file("source.png"), out = dir.file("written.png");
        fixtures::writeFile(source, pngWith(c.chunks, rgb3));
        const Chunks expected = chunksOf(source);  // as libpng itself reads what it wrote
        const ImageProperties properties = ImageFileService::properties(QString::fromStdString(source));
        // The reported resolution is not rounded to whole dots per inch: 11811 times 0.0254 gives
        // 299.9994, and 3780 gives 96.012.
        EXPECT_NEAR(properties.value(kDPIWidth).toDouble(), c.chunks.pixelsPerMetre * 0.0254, 1e-9);
        ASSERT_TRUE(ImageFileService::writeRaster(QString::fromStdString(out), ImageFileService::kUTTypePNG,
                                                  ImageFileService::load(QString::fromStdString(source)).pixels(), properties));
        const Chunks written = chunksOf(out);
        EXPECT_EQ(written.gamma, expected.gamma);
        EXPECT_EQ(written.chromaticities, expected.chromaticities);
        EXPECT_EQ(written.srgbIntent, expected.srgbIntent);
        EXPECT_EQ(sorted(written.texts), sorted(expected.texts));
        EXPECT_EQ(written.pixelsPerMetre, c.chunks.pixelsPerMetre);
        // An sRGB source must come back exactly; one with its own gamma and primaries may differ
        // by up to 2 levels per sample.
        EXPECT_LE(cv::norm(samplesOf(source), samplesOf(out), cv::NORM_INF), c.chunks.srgbIntent ? 0 : 2);
        // Compared by parsed entries because the metadata library rewrites the packet's bytes.
        if (c.chunks.withXmp) EXPECT_EQ(fixtures::xmpEntries(contents(out)), fixtures::xmpEntries(contents(source)));
    }
}

}  // namespace
