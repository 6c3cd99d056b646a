#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cli_run.h"
#include "support/heif_fixture.h"
#include "support/image_files.h"
#include "support/raw_fixture.h"
#include "support/synthetic.h"

namespace {

// A damaged photo is one line on standard error naming the file and what was
// wrong, in the words of the library that found it; nothing else is printed
// there, by the program or by the libraries it reads with.
struct Damage {
    const char* name;
    const char* file;
    std::function<std::string()> bytes;
    const char* reason;  // after "<path>: "
};

std::string photo(const char* extension) { return fixtures::encoded(fixtures::noise(48, 64, CV_8UC3), extension); }

std::string cut(const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }

// Cut in its scan, yet ending as a whole JPEG does: with an end-of-image marker.
std::string cutWithEndMarker() { return cut(photo(".jpg")) + "\xFF\xD9"; }

// The last byte of a PNG chunk's CRC, changed.
std::string badCrc(std::string png, const char* chunk) {
    const size_t type = png.find(chunk);
    const size_t length = (uint8_t(png[type - 4]) << 24) | (uint8_t(png[type - 3]) << 16) | (uint8_t(png[type - 2]) << 8) |
                          uint8_t(png[type - 1]);
    png[type + 4 + length + 3] ^= 0x5A;
    return png;
}

// A JPEG whose frame header says it is one byte long.
std::string badFrameHeader() {
    std::string jpeg = photo(".jpg");
    jpeg.replace(jpeg.find("\xFF\xC0") + 2, 2, std::string("\x00\x01", 2));
    return jpeg;
}

// A TIFF whose first directory lies far beyond its end.
std::string badDirectoryOffset() {
    std::string tiff = photo(".tif");
    tiff.replace(4, 4, tiff[0] == 'I' ? std::string("\x00\x00\x00\x10", 4) : std::string("\x10\x00\x00\x00", 4));
    return tiff;
}

std::string rawPhoto() {
    const cv::Vec3f grey(0.2f, 0.2f, 0.2f);
    return fixtures::dngOf(fixtures::patchScene(std::vector<cv::Vec3f>(12, grey), 8));
}

// A raw whose directory points its data at offsets past the end (its
// first directory moved to the front, its data gone).
std::string rawWithNoiseForData() {
    std::string dng = rawPhoto();
    return dng.substr(0, 8) + std::string(64, '\x5A') + dng.substr(dng.size() - 2048);
}

size_t lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

class DamagedFiles : public ::testing::TestWithParam<Damage> {
protected:
    TempDir dir;
};

TEST_P(DamagedFiles, GiveOneLineWithTheReason) {
    const Damage& damage = GetParam();
    const std::string path = dir.file(damage.file);
    fixtures::writeFile(path, damage.bytes());
    const std::string expected = path + ": " + damage.reason;

    const CliRun hdr = cli(dir, "hdr " + q(path) + " -o " + q(dir.file("out.png")));
    EXPECT_EQ(hdr.exitCode, 1);
    EXPECT_EQ(lines(hdr.err), 1u) << hdr.err;
    EXPECT_NE(hdr.err.find(expected), std::string::npos) << hdr.err;

    const CliRun enhance = cli(dir, "enhance " + q(path) + " --out-dir " + q(dir.file("out")) + " --format png");
    EXPECT_EQ(enhance.exitCode, 1);
    EXPECT_EQ(lines(enhance.err), 1u) << enhance.err;
    EXPECT_NE(enhance.err.find(expected), std::string::npos) << enhance.err;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFiles,
    ::testing::Values(Damage{"png_bad_crc", "crc.png", [] { return badCrc(photo(".png"), "IDAT"); }, "is damaged (CRC error in IDAT)"},
                      Damage{"png_bad_header_crc", "header.png", [] { return badCrc(photo(".png"), "IHDR"); },
                             "is damaged (CRC error in IHDR)"},
                      Damage{"png_cut", "cut.png", [] { return cut(photo(".png")); }, "is damaged (cut short)"},
                      Damage{"jpeg_cut", "cut.jpg", [] { return cut(photo(".jpg")); }, "is damaged (Premature end of JPEG file)"},
                      Damage{"jpeg_cut_with_end_marker", "ended.jpg", cutWithEndMarker,
                             "is damaged (Corrupt JPEG data: premature end of data segment)"},
                      Damage{"jpeg_bad_header", "header.jpg", badFrameHeader, "is damaged (Bogus marker length)"},
                      Damage{"tiff_cut", "cut.tif", [] { return cut(photo(".tif")); }, "is damaged ("},
                      Damage{"tiff_bad_header", "header.tif", badDirectoryOffset, "is damaged ("},
                      Damage{"dng_cut", "cut.dng", [] { return cut(rawPhoto()); }, "is damaged (cut short)"},
                      Damage{"dng_data_overwritten", "noise.dng", rawWithNoiseForData, "is damaged ("},
                      Damage{"heic_cut", "cut.heic", [] { return cut(fixtures::heifOf(fixtures::noise(48, 64, CV_8UC3))); },
                             "is damaged ("}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace
