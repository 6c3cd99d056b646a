/*
 * Runs the tonavex-cli executable through cli() for its enhance and presets commands and checks
 * what it writes with OpenCV, libtiff and Exiv2. Each test gets a fresh TempDir from the Enhance
 * fixture, whose SetUp writes the source photo: a 48-row by 64-column gradient JPEG with metadata
 * and orientation 6. Since cli() points the program's settings into that folder, the only presets
 * it finds are the built-in ones. The tests look at pixels, stored sizes, EXIF tags, ICC profiles
 * and exit codes: 0 for success, 1 when a file, preset or settings file fails, and 2 for a misused
 * command line.
 */
#include <gtest/gtest.h>

#include <QString>
#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <tiffio.h>

#include "cli_run.h"
#include "support/image_files.h"
#include "support/raw_fixture.h"
#include "support/synthetic.h"

namespace {

// The names the presets command must list and enhance must accept; both tests loop over all ten,
// so a new built-in preset belongs here too.
const char* const kBuiltIn[] = {"Bright Day", "HDR Look",   "Basic B/W", "Realistic Vivid", "Detailed",
                                "Fiery Cinematic", "Smooth", "Warm Sunset", "Sleepy forest", "Sunrise Glow"};

// Each test starts from its own folder and its own freshly written source photo, so no test sees
// another's outputs.
class Enhance : public ::testing::Test {
protected:
    void SetUp() override {
        cv::Mat bgr = fixtures::gradientWithShadow(48, 64);
        // The tests later expect orientation 6 and the DateTimeOriginal value to come back from
        // this source, so it is rewritten before every test rather than shared.
        fixtures::writeFile(photo, fixtures::jpegWithMetadata(bgr, 6));
    }
    // Exiv2 throws when the file cannot be opened or read, which fails the test at that point. The
    // ExifData is returned by value, so it outlives the image handle.
    Exiv2::ExifData exifOf(const std::string& path) {
        auto image = Exiv2::ImageFactory::open(path);
        image->readMetadata();
        return image->exifData();
    }
    // dir is declared before photo, so it is built first; photo's initializer needs dir.file() to
    // already name a real folder.
    TempDir dir;
    std::string photo = dir.file("photo.jpg");
};

TEST_F(Enhance, EveryBuiltInPresetChangesThePictureAndKeepsOrientationAndDate) {
    // Read without applying orientation, so the comparison below is between pixels as stored, not
    // as shown.
    const cv::Mat original = cv::imread(photo, cv::IMREAD_UNCHANGED | cv::IMREAD_IGNORE_ORIENTATION);
    for (const char* preset : kBuiltIn) {
        const std::string out = dir.file(std::string("out-").append(std::to_string(&preset - kBuiltIn)).append(".jpg"));
        // Each preset writes its own file, so one preset's failure cannot hide behind another's
        // output.
        const CliRun r = cli(dir, "enhance " + q(photo) + " -o " + q(out) + " --preset " + q(preset));
        ASSERT_EQ(r.exitCode, 0) << preset << ": " << r.err;
        const cv::Mat stored = cv::imread(out, cv::IMREAD_UNCHANGED | cv::IMREAD_IGNORE_ORIENTATION);
        // A JPEG result keeps the source's sideways storage, so its stored size must equal the
        // source's 64 by 48.
        ASSERT_EQ(stored.size(), original.size()) << preset << ": stored as the source stores it";
        // Mean absolute difference per pixel, summed over the three channels: for 48 by 64 = 3072
        // pixels the L1 norm must exceed 9216 for the preset to count as changing the picture.
        EXPECT_GT(cv::norm(stored, original, cv::NORM_L1) / double(stored.total()), 3.0) << preset;
        Exiv2::ExifData exif = exifOf(out);
        // ExifData's operator[] adds a missing key instead of failing, so a dropped tag shows up
        // as a mismatch here.
        EXPECT_EQ(exif["Exif.Image.Orientation"].toLong(), 6) << preset;
        EXPECT_EQ(exif["Exif.Photo.DateTimeOriginal"].toString(), "2021:06:05 14:03:59") << preset;
    }
}

// The same three inputs, one of them not a photo, run once in sequence and once with two jobs;
// both runs must report the failure, carry on and write identical bytes.
TEST_F(Enhance, BatchGoesOnPastAFailureAndParallelRunsGiveTheSameBytes) {
    const std::string broken = dir.file("broken.jpg");
    fixtures::writeFile(broken, "not a photo");
    cv::imwrite(dir.file("second.png"), fixtures::gradientWithShadow(30, 50));
    const std::string inputs = q(photo) + " " + q(broken) + " " + q(dir.file("second.png"));
    const CliRun one = cli(dir, "enhance " + inputs + " --out-dir " + q(dir.file("one")) + " --preset 'HDR Look'");
    const CliRun two = cli(dir, "enhance " + inputs + " --out-dir " + q(dir.file("two")) + " --preset 'HDR Look' -j 2");
    for (const CliRun& r : {one, two}) {
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("broken.jpg"), std::string::npos) << r.err;
        // The summary goes to standard output, while the failing file's name goes to standard
        // error.
        EXPECT_NE(r.out.find("3 files: 2 enhanced, 1 failed"), std::string::npos) << r.out;
    }
    for (const char* name : {"photo.jpg", "second.png"}) {
        // --out-dir names each result after its input, so the outputs of the two runs can be
        // paired up by name.
        const std::string a = readBytes(dir.file(std::string("one/") + name)), b = readBytes(dir.file(std::string("two/") + name));
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == b) << name;
    }
}

// The pixel size as stored, orientation not applied (OpenCV reads no GIF and
// turns TIFFs by their tag: their headers say).
cv::Size storedSize(const std::string& path) {
    // libtiff reads the width and height from the header, because imread would turn the TIFF by
    // its orientation tag.
    if (path.ends_with(".tif")) {
        TIFF* tiff = TIFFOpen(path.c_str(), "r");
        uint32_t width = 0, height = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TIFFClose(tiff);
        return {int(width), int(height)};
    }
    if (path.ends_with(".gif")) {
        const std::string bytes = readBytes(path);
        // The GIF logical screen descriptor stores width at bytes 6-7 and height at 8-9,
        // little-endian: bytes 0x30 0x00 give 48.
        return {uchar(bytes[6]) | uchar(bytes[7]) << 8, uchar(bytes[8]) | uchar(bytes[9]) << 8};
    }
    return cv::imread(path, cv::IMREAD_UNCHANGED | cv::IMREAD_IGNORE_ORIENTATION).size();
}

// A photo stored sideways (orientation 6): JPEG and TIFF keep it stored so,
// tagged; formats whose readers ignore orientation get upright pixels and,
// where metadata is kept, orientation 1.
TEST_F(Enhance, ResultsShowUprightInReadersThatIgnoreOrientation) {
    // JPEG and TIFF readers honour the tag, so those results stay 64 by 48 and tagged 6; the other
    // formats must come out 48 by 64 and upright.
    const struct { const char* suffix; bool storedSideways; } cases[] = {
        {"jpg", true}, {"tif", true}, {"png", false}, {"bmp", false}, {"gif", false}, {"webp", false}};
    for (const auto& c : cases) {
        const std::string out = dir.file(std::string("turned.") + c.suffix);
        ASSERT_EQ(cli(dir, "enhance " + q(photo) + " -o " + q(out)).exitCode, 0) << c.suffix;
        EXPECT_EQ(storedSize(out), c.storedSideways ? cv::Size(64, 48) : cv::Size(48, 64)) << c.suffix;
        auto image = Exiv2::ImageFactory::open(out);
        image->readMetadata();
        const auto tag = image->exifData().findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        // A format that keeps no EXIF counts as orientation 1, which is how a reader without the
        // tag shows it.
        const long orientation = tag == image->exifData().end() ? 1 : tag->toLong();
        EXPECT_EQ(orientation, c.storedSideways ? 6 : 1) << c.suffix;
    }
}

TEST_F(Enhance, FormatFromTheOptionOrTheName) {
    // With --format the extension comes from the format's name, so the result is photo.tiff rather
    // than photo.jpg.
    ASSERT_EQ(cli(dir, "enhance " + q(photo) + " --out-dir " + q(dir.file("out")) + " --format tiff").exitCode, 0);
    EXPECT_FALSE(cv::imread(dir.file("out/photo.tiff")).empty());
    ASSERT_EQ(cli(dir, "enhance " + q(photo) + " -o " + q(dir.file("x.png"))).exitCode, 0);
    // With no --format the type follows the output name; a PNG signature has "PNG" at bytes 1 to
    // 3.
    EXPECT_EQ(readBytes(dir.file("x.png")).substr(1, 3), "PNG");
}

// 16 bits per channel hold the chain's output before any rounding: the same
// picture as the 8-bit file within its dither, with levels between its bytes,
// and the source's metadata; formats of 8 bits refuse the option.
TEST_F(Enhance, SixteenBitsForPngAndTiff) {
    // The same preset for the 8-bit and 16-bit runs, so both are renderings of one result.
    const std::string preset = " --preset 'Warm Sunset'";
    ASSERT_EQ(cli(dir, "enhance " + q(photo) + " -o " + q(dir.file("8.png")) + preset).exitCode, 0);
    for (const std::string name : {"16.png", "16.tif"}) {
        const CliRun r = cli(dir, "enhance " + q(photo) + " -o " + q(dir.file(name)) + preset + " --depth 16");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const cv::Mat deep = cv::imread(dir.file(name), cv::IMREAD_UNCHANGED), bytes = cv::imread(dir.file("8.png"));
        ASSERT_EQ(deep.depth(), CV_16U) << name;
        ASSERT_EQ(deep.size(), bytes.size()) << name << ": upright, as the 8-bit file";
        cv::Mat scaled, rounded;
        // Dividing by 257 maps 65535 to 255, which puts the 16-bit samples on the 8-bit file's
        // scale.
        deep.convertTo(scaled, CV_32F, 1.0 / 257);
        bytes.convertTo(rounded, CV_32F);
        // No sample may be more than one level away from the 8-bit file: the dither is all that
        // may separate them.
        EXPECT_LE(cv::norm(scaled, rounded, cv::NORM_INF), 1.0) << name;
        // A mean difference above 0.05 shows the 16-bit file holds levels between bytes, and is
        // not just the 8-bit file multiplied by 257.
        EXPECT_GT(cv::norm(scaled - rounded, cv::NORM_L1) / double(scaled.total()), 0.05) << name << ": levels between bytes";
        EXPECT_EQ(exifOf(dir.file(name))["Exif.Photo.DateTimeOriginal"].toString(), "2021:06:05 14:03:59") << name;
    }
    const CliRun jpeg = cli(dir, "enhance " + q(photo) + " -o " + q(dir.file("16.jpg")) + " --depth 16");
    EXPECT_EQ(jpeg.exitCode, 1);
    EXPECT_NE(jpeg.err.find("jpeg holds 8 bits per channel"), std::string::npos) << jpeg.err;
    // The refusal happens before anything is written, so no partial file is left behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("16.jpg")));
}

// The photo carries a Display P3 profile: the result is sRGB unless asked to
// keep the photo's own.
TEST_F(Enhance, TheResultIsSrgbOrKeepsThePhotosProfile) {
    // Returns the embedded ICC profile's bytes, or an empty string when the file has none.
    const auto profileOf = [](const std::string& path) {
        auto image = Exiv2::ImageFactory::open(path);
        image->readMetadata();
        return image->iccProfileDefined() ? std::string(reinterpret_cast<const char*>(image->iccProfile()->pData_), size_t(image->iccProfile()->size_))
                                          : std::string();
    };
    for (const bool keep : {false, true}) {
        const std::string out = dir.file(keep ? "kept.jpg" : "srgb.jpg");
        const CliRun r = cli(dir, "enhance " + q(photo) + " -o " + q(out) + (keep ? " --keep-profile" : ""));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_FALSE(profileOf(out).empty());
        // Without --keep-profile the result still carries a profile, but one that differs from the
        // source's.
        EXPECT_EQ(profileOf(out) == profileOf(photo), keep);
    }
}

// A raw file is developed and written in a format asked for, upright, with
// its photographic metadata.
TEST_F(Enhance, ACameraRawNeedsAFormatAndComesOutUprightWithItsExif) {
    fixtures::DngOptions options;
    options.orientation = 6;
    fixtures::writeFile(dir.file("shot.dng"),
                        fixtures::dngOf(fixtures::patchScene(std::vector<cv::Vec3f>(12, cv::Vec3f(0.2f, 0.3f, 0.25f)), 16), options));
    const CliRun unnamed = cli(dir, "enhance " + q(dir.file("shot.dng")) + " --out-dir " + q(dir.file("out")));
    // A raw file's own extension names no output format, so --out-dir without --format is an
    // error.
    EXPECT_EQ(unnamed.exitCode, 1);
    EXPECT_NE(unnamed.err.find("(give --format)"), std::string::npos) << unnamed.err;
    const CliRun r = cli(dir, "enhance " + q(dir.file("shot.dng")) + " --out-dir " + q(dir.file("out")) + " --format jpg");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const cv::Mat stored = cv::imread(dir.file("out/shot.jpg"), cv::IMREAD_UNCHANGED | cv::IMREAD_IGNORE_ORIENTATION);
    // Stored 48 wide by 64 high: the pixels themselves have been turned upright.
    EXPECT_EQ(stored.size(), cv::Size(48, 64));
    Exiv2::ExifData exif = exifOf(dir.file("out/shot.jpg"));
    EXPECT_EQ(exif["Exif.Photo.DateTimeOriginal"].toString(), "2021:06:05 14:03:59");
    // Once the pixels are upright the tag must read 1, or readers that honour it would turn the
    // picture a second time.
    EXPECT_EQ(exif["Exif.Image.Orientation"].toLong(), 1);
}

TEST_F(Enhance, SettingsFileKeysAreFieldNames) {
    const std::string good = dir.file("good.json"), bad = dir.file("bad.json");
    // Keys are field names exactly as the code spells them; saturation 0 with colour mapping on
    // and HDR off should leave a grey picture.
    std::ofstream(good) << R"({"applyColorMapping": true, "saturateAmmount": 0, "applyHDR": false})";
    std::ofstream(bad) << R"({"saturateAmmount": "lots", "sparkle": 3})";
    ASSERT_EQ(cli(dir, "enhance " + q(photo) + " -o " + q(dir.file("grey.png")) + " --settings " + q(good)).exitCode, 0);
    const cv::Mat grey = cv::imread(dir.file("grey.png"));
    cv::Mat channels[3];
    cv::split(grey, channels);
    // In a grey picture the blue and red channels agree to within one level of rounding.
    EXPECT_LE(cv::norm(channels[0], channels[2], cv::NORM_INF), 1) << "saturation 0 gives grey";
    const CliRun r = cli(dir, "enhance " + q(photo) + " -o " + q(dir.file("no.png")) + " --settings " + q(bad));
    EXPECT_EQ(r.exitCode, 1);
    // Both a wrongly typed value and an unknown key are named in the error, and no output is
    // written.
    EXPECT_NE(r.err.find("saturateAmmount"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("sparkle"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("no.png")));
}

TEST_F(Enhance, UsageErrors) {
    // Each of these is a misused command line and must give exit code 2.
    for (const std::string& args : {"enhance " + q(photo), "enhance " + q(photo) + " " + q(photo) + " -o x.png",
                                    "enhance " + q(photo) + " -o x.png --quality 3",
                                    "enhance " + q(photo) + " -o x.png --format ppm", "enhance " + q(photo) + " -o x.png --depth 12",
                                    std::string("enhance -o x.png")})
        EXPECT_EQ(cli(dir, args).exitCode, 2) << args;
    // An unknown preset is not a usage error, so it gives 1 rather than 2.
    EXPECT_EQ(cli(dir, "enhance " + q(photo) + " -o x.png --preset 'No Such'").exitCode, 1);
}

TEST_F(Enhance, PresetsListsTheBuiltInAndUserPresets) {
    const CliRun r = cli(dir, "presets");
    ASSERT_EQ(r.exitCode, 0);
    for (const char* preset : kBuiltIn) EXPECT_NE(r.out.find(preset), std::string::npos) << preset;
    // The settings folder is empty, so the user section shows "(none)".
    EXPECT_NE(r.out.find("User presets:\n  (none)"), std::string::npos) << r.out;
}

}  // namespace
