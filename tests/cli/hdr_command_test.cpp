/*
 * Drives the command-line program's hdr subcommand through the cli helper and checks its exit
 * code, its output streams and the files it leaves behind. Each test gets a fresh temporary folder
 * holding a gradient photo that reads back 60 wide and 40 high. The failure cases form one
 * parameter table whose placeholders are replaced with real paths before the run. Each failing run
 * must leave an earlier result untouched and no file named with ".tmp-" anywhere in the folder.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <tiffio.h>

#include "cli_run.h"
#include "support/image_files.h"
#include "support/synthetic.h"
#include "support/temp_dir.h"

namespace {

class HdrCommand : public ::testing::Test {
protected:
    // ASSERT stops the test at once if the input could not be written, so no later check runs
    // against a missing photo.
    void SetUp() override { ASSERT_TRUE(cv::imwrite(input, fixtures::gradientWithShadow(40, 60))); }
    TempDir dir;
    // Members are built in declaration order, so dir exists before its file() is called here;
    // moving input above dir would break that.
    std::string input = dir.file("photo.png");
};

TEST_F(HdrCommand, WritesTheEnhancedPhotoAndPrintsTheTime) {
    const std::string output = dir.file("out.jpg");
    const CliRun r = cli(dir, "hdr " + q(input) + " -o " + q(output) + " --hdr-amount 35 --colour --ace");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The elapsed time is printed on stdout with a " ms" unit.
    EXPECT_NE(r.out.find(" ms"), std::string::npos);
    EXPECT_EQ(cv::imread(output).size(), cv::Size(60, 40));
    // Temporaries carry ".tmp-" in their name; none may remain beside the finished output.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// The step's result is stored upright, and a TIFF is LZW-compressed as every
// TIFF written.
TEST_F(HdrCommand, ResultIsUprightAndATiffCompressed) {
    const std::string photo = dir.file("sideways.jpg"), output = dir.file("out.tif");
    // The photo carries orientation 6, so the 60-wide stored pixels describe a picture that is 40
    // wide when upright.
    fixtures::writeFile(photo, fixtures::photoWithRichMetadata(fixtures::gradientWithShadow(40, 60), 6, "jpg"));
    ASSERT_EQ(cli(dir, "hdr " + q(photo) + " -o " + q(output)).exitCode, 0);
    TIFF* tiff = TIFFOpen(output.c_str(), "r");
    ASSERT_TRUE(tiff);
    uint32_t width = 0;
    uint16_t compression = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFClose(tiff);
    // Width 40 rather than 60 shows the turn was applied to the pixels rather than left to the
    // tag.
    EXPECT_EQ(width, 40u) << "stored upright";
    EXPECT_EQ(compression, COMPRESSION_LZW);
}

TEST_F(HdrCommand, NoHdrAloneKeepsThePicture) {
    const std::string output = dir.file("same.png");
    ASSERT_EQ(cli(dir, "hdr " + q(input) + " -o " + q(output) + " --no-hdr").exitCode, 0);
    // A NORM_INF distance of 0 means no pixel differs at all.
    EXPECT_EQ(cv::norm(cv::imread(output), cv::imread(input), cv::NORM_INF), 0);
}

TEST_F(HdrCommand, AmountIsTruncatedToAClipLimit) {
    const std::string photo = dir.file("noise.png");
    ASSERT_TRUE(cv::imwrite(photo, fixtures::noise(256, 256, CV_8UC3) * 0.5));
    // The exit code is ignored here; a failed run shows up as an empty image read back.
    auto run = [&](const std::string& amount) {
        const std::string out = dir.file("amount" + amount + ".png");
        cli(dir, "hdr " + q(photo) + " -o " + q(out) + " --hdr-amount " + amount);
        return cv::imread(out);
    };
    const cv::Mat twenty = run("20");
    ASSERT_FALSE(twenty.empty());
    // 29.9 must give exactly the result of 20, so the fraction is dropped before the limit is
    // chosen; 90 must give a different one.
    EXPECT_EQ(cv::norm(twenty, run("29.9"), cv::NORM_INF), 0);
    EXPECT_GT(cv::norm(twenty, run("90"), cv::NORM_INF), 0);
}

struct Failure {
    std::string name;
    // Every occurrence of each placeholder is replaced by expand below.
    std::string arguments;  // {in}, {garbage}, {out} and {dir} are replaced
    std::string namedFile;  // the file the message must name, replaced alike
    int exitCode;
};

// googletest prints a failing parameter through this overload, which shows the command line rather
// than raw bytes.
void PrintTo(const Failure& f, std::ostream* os) { *os << f.arguments; }

class HdrCommandFailure : public HdrCommand, public ::testing::WithParamInterface<Failure> {};

TEST_P(HdrCommandFailure, OneLineNamingTheFileAndNothingWritten) {
    const std::string output = dir.file("keep.png"), garbage = dir.file("garbage.png");
    std::ofstream(garbage) << "not an image";
    std::ofstream(dir.file("absurd.png"), std::ios::binary) << fixtures::pngClaiming65535Squared();
    std::ofstream(output) << "earlier result";
    auto expand = [&](std::string text) {
        const std::pair<std::string, std::string> names[] = {
            {"{in}", input}, {"{garbage}", garbage}, {"{out}", output}, {"{dir}", dir.path()}};
        for (const auto& [key, value] : names)
            for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
                text.replace(at, key.size(), value);
        return text;
    };
    const CliRun r = cli(dir, expand(GetParam().arguments));
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
    // Only exit code 1 is an error about a file; code 2 rejects the command line itself, so those
    // cases name no file and leave namedFile empty.
    if (GetParam().exitCode == 1) {
        // Exactly one newline means the error fits on a single line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(expand(GetParam().namedFile)), std::string::npos) << r.err;
    }
    // The output existed before the run, so any write or deletion of it shows up here.
    EXPECT_EQ(readBytes(output), "earlier result");
    int leftovers = 0;
    // The search is recursive, so a temporary left inside any subfolder is counted too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        leftovers += entry.path().filename().string().find(".tmp-") != std::string::npos;
    EXPECT_EQ(leftovers, 0);
}

// The lambda names each instantiated test after its Failure's name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, HdrCommandFailure,
    ::testing::Values(Failure{"missing_input", "hdr {dir}/missing.png -o {out}", "{dir}/missing.png", 1},
                      Failure{"undecodable_input", "hdr {garbage} -o {out} --ace", "{garbage}", 1},
                      Failure{"undecodable_input_without_engine", "hdr {garbage} -o {out} --no-hdr", "{garbage}", 1},
                      Failure{"absurd_header", "hdr {dir}/absurd.png -o {out}", "{dir}/absurd.png", 1},
                      Failure{"absurd_header_without_engine", "hdr {dir}/absurd.png -o {out} --no-hdr",
                              "{dir}/absurd.png", 1},
                      Failure{"missing_folder", "hdr {in} -o {dir}/no/such/out.png", "{dir}/no/such/out.png", 1},
                      Failure{"unknown_format", "hdr {in} -o {dir}/out.xyz", "{dir}/out.xyz", 1},
                      Failure{"amount_out_of_range", "hdr {in} -o {out} --hdr-amount 5", "", 2},
                      Failure{"no_output", "hdr {in}", "", 2},
                      Failure{"unknown_option", "hdr {in} -o {out} --sparkle", "", 2}),
    [](const auto& info) { return info.param.name; });

}  // namespace
