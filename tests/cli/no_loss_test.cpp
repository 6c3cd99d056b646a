/*
 * Checks that the command-line program never destroys or garbles a file. It must refuse outputs
 * that are really inputs, number results whose names clash, write the type the name asks for,
 * reject inputs that are not photos, accept deep and float pictures, refuse huge declared sizes,
 * shorten over-long UTF-8 names and survive signals. The fixture fills a temporary folder with a
 * JPEG and a PNG, copies of them under d1 and d2, and a symbolic and a hard link to the JPEG. Most
 * runs go through the cli helper. The memory and random-signal tests fork and exec the program
 * themselves, with TMPDIR pointed at the folder's tmp subfolder.
 */
#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include "cli_run.h"
#include "support/image_files.h"
#include "support/synthetic.h"

namespace fs = std::filesystem;

namespace {

// Every file under a folder with its content: what a run must leave as it was.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    // The map is keyed by full path, so two snapshots compare equal only if the same files hold
    // the same bytes.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() != "stdout.txt" && entry.path().filename() != "stderr.txt")
            files[entry.path().string()] = readBytes(entry.path().string());
    return files;
}

std::string expanded(std::string text, const std::string& folder) {
    // The search restarts from the front after each replacement; 5 is the length of "{dir}".
    for (auto at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}")) text.replace(at, 5, folder);
    return text;
}

// Samples as 32-bit floats, 0.0 to 1.0, the plain way (OpenCV writes LogLuv).
void writeFloatTiff(const std::string& path, const cv::Mat& bgr) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(bgr.cols));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(bgr.rows));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(32));
    // IEEE floating-point samples, 32 bits each, three per pixel.
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, uint16_t(SAMPLEFORMAT_IEEEFP));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    cv::Mat rgb;
    // OpenCV keeps pixels in BGR order, while PHOTOMETRIC_RGB expects red first.
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    // Scaling by 1/255 maps the 8-bit range onto 0.0 to 1.0, so 255 becomes exactly 1.0.
    rgb.convertTo(rgb, CV_32FC3, 1.0 / 255);
    // PLANARCONFIG_CONTIG stores the three samples of a pixel together, so each OpenCV row is
    // written unchanged as one scanline.
    for (int y = 0; y < rgb.rows; ++y) TIFFWriteScanline(tiff, rgb.ptr(y), uint32_t(y));
    TIFFClose(tiff);
}

class NoLoss : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::writeFile(dir.file("shot.jpg"), fixtures::encoded(fixtures::gradientWithShadow(40, 60), ".jpg"));
        fixtures::writeFile(dir.file("shot.png"), fixtures::encoded(fixtures::noise(40, 60, CV_8UC3), ".png"));
        fs::create_directories(dir.file("d1"));
        fs::create_directories(dir.file("d2"));
        fs::create_directories(dir.file("sub"));
        fs::copy_file(dir.file("shot.jpg"), dir.file("d1/p.jpg"));
        fs::copy_file(dir.file("shot.png"), dir.file("d2/p.png"));
        fixtures::writeFile(dir.file("d2/p.jpg"), fixtures::encoded(fixtures::noise(30, 30, CV_8UC3), ".jpg"));
        // link.jpg and hard.jpg both reach shot.jpg's content under another name, one by a
        // symbolic link and one by a hard link.
        fs::create_symlink(dir.file("shot.jpg"), dir.file("link.jpg"));
        fs::create_hard_link(dir.file("shot.jpg"), dir.file("hard.jpg"));
    }
    TempDir dir;
};

// A run whose output is one of its inputs, however it is named, is refused
// before any work, naming both; every file stays as it was.
TEST_F(NoLoss, AnOutputThatIsAnInputIsRefusedBeforeAnyWork) {
    // Each case reaches an input a different way: the same path, a path through "..", a symbolic
    // link, a hard link, a default name in --out-dir, a --format change that turns shot.png's
    // result into shot.png, and a parallel batch.
    const struct { const char* arguments; const char* output; } cases[] = {
        {"hdr {dir}/shot.jpg -o {dir}/shot.jpg", "shot.jpg"},
        {"hdr {dir}/shot.jpg -o {dir}/sub/../shot.jpg --ace", "sub/../shot.jpg"},
        {"hdr {dir}/shot.jpg -o {dir}/link.jpg", "link.jpg"},
        {"enhance {dir}/shot.jpg -o {dir}/hard.jpg", "hard.jpg"},
        {"enhance {dir}/shot.jpg --out-dir {dir}", "shot.jpg"},
        {"enhance {dir}/shot.jpg {dir}/shot.png --out-dir {dir} --format png", "shot.png"},
        {"enhance {dir}/d1/p.jpg {dir}/shot.jpg --out-dir {dir}/d1 -j 2", "p.jpg"},
    };
    for (const auto& c : cases) {
        const auto before = snapshot(dir.path());
        const CliRun r = cli(dir, expanded(c.arguments, dir.path()));
        // Exit code 2 marks the refusal as a problem with the command line.
        EXPECT_EQ(r.exitCode, 2) << c.arguments << "\n" << r.err;
        EXPECT_NE(r.err.find(c.output), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("would be written over the input"), std::string::npos) << r.err;
        // Without "enhanced" on stdout, no photo was processed before the refusal.
        EXPECT_EQ(r.out.find("enhanced"), std::string::npos) << "no work was done: " << r.out;
        EXPECT_TRUE(snapshot(dir.path()) == before) << c.arguments;
    }
}

TEST_F(NoLoss, ResultsThatWouldShareANameGetNumberedNames) {
    fs::rename(dir.file("d2/p.jpg"), dir.file("d2/P.JPG"));
    const CliRun r = cli(dir, expanded("enhance {dir}/d1/p.jpg {dir}/d2/P.JPG {dir}/d2/p.png --out-dir {dir}/out --format jpg", dir.path()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The second clashing stem keeps its own case and gets -2, so stems that differ only in case
    // still count as a clash.
    EXPECT_NE(r.out.find("written as P-2.jpg"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("written as p-3.jpg"), std::string::npos) << r.out;
    for (const char* name : {"out/p.jpg", "out/P-2.jpg", "out/p-3.jpg"})
        EXPECT_FALSE(cv::imread(dir.file(name)).empty()) << name;
}

// The type written follows the name's suffix or the format asked for; a
// suffix no format has is refused and writes nothing.
TEST_F(NoLoss, TheWrittenTypeMatchesTheName) {
    // Each case gives a suffix, the signature the written file must contain, and that signature's
    // byte offset; a null signature marks a name that must be refused.
    const struct { const char* suffix; const char* magic; size_t at; } cases[] = {
        {"jpg", "\xFF\xD8\xFF", 0}, {"JPEG", "\xFF\xD8\xFF", 0}, {"jpe", "\xFF\xD8\xFF", 0}, {"png", "\x89PNG", 0},
        {"tif", "II*", 0},          {"tiff", "II*", 0},          {"bmp", "BM", 0},          {"gif", "GIF8", 0},
        {"jp2", "jP  ", 4},         {"webp", "WEBP", 8},         {"ppm", nullptr, 0},       {"heic", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const auto& c : cases) {
        // An empty suffix gives the bare name "typed", with no dot.
        const std::string name = std::string("typed") + (*c.suffix ? "." : "") + c.suffix;
        for (const std::string& command : {std::string("hdr"), std::string("enhance")}) {
            const std::string out = dir.file(command + "-" + name);
            const CliRun r = cli(dir, command + " " + q(dir.file("shot.jpg")) + " -o " + q(out));
            if (!c.magic) {
                EXPECT_EQ(r.exitCode, 1) << command << " " << name;
                // The refusal lists the formats that can be written, beginning with jpg.
                EXPECT_NE(r.err.find("formats that can be written: jpg"), std::string::npos) << r.err;
                EXPECT_FALSE(fs::exists(out)) << out;
                continue;
            }
            ASSERT_EQ(r.exitCode, 0) << command << " " << name << ": " << r.err;
            EXPECT_EQ(readBytes(out).substr(c.at, std::strlen(c.magic)), c.magic) << command << " " << name;
        }
    }
    // A name's suffix and --format must agree; .png with jpeg is refused and nothing is written.
    const CliRun mismatch = cli(dir, "enhance " + q(dir.file("shot.jpg")) + " -o " + q(dir.file("said.png")) + " --format jpeg");
    EXPECT_EQ(mismatch.exitCode, 1);
    EXPECT_NE(mismatch.err.find("the name says .png but --format asks for jpeg"), std::string::npos) << mismatch.err;
    EXPECT_FALSE(fs::exists(dir.file("said.png")));
    // With --out-dir the asked-for format gives the suffix, so shot.jpg becomes as/shot.webp.
    const CliRun webp = cli(dir, "enhance " + q(dir.file("shot.jpg")) + " --out-dir " + q(dir.file("as")) + " --format webp");
    ASSERT_EQ(webp.exitCode, 0) << webp.err;
    // A WebP file keeps "WEBP" at bytes 8 to 11, after the RIFF header and size.
    EXPECT_EQ(readBytes(dir.file("as/shot.webp")).substr(8, 4), "WEBP");
}

// Files that are not photos fail at once with a reason naming them; a batch
// goes on past them.
TEST_F(NoLoss, InputsThatAreNotPhotosFailFastAndTheBatchGoesOn) {
    const std::string truncated = fixtures::encoded(fixtures::noise(200, 300, CV_8UC3), ".jpg");
    // Half of a valid JPEG keeps its header but loses the rest of the data.
    fixtures::writeFile(dir.file("cut.jpg"), truncated.substr(0, truncated.size() / 2));
    fixtures::writeFile(dir.file("empty.jpg"), "");
    fixtures::writeFile(dir.file("text.jpg"), "hello, not a photo\n");
    ASSERT_EQ(::mkfifo(dir.file("pipe.jpg").c_str(), 0600), 0);
    fs::create_directories(dir.file("folder.jpg"));
    const struct { std::string path, reason; } cases[] = {
        {dir.file("missing.jpg"), "does not exist"},        {dir.file("empty.jpg"), "is empty"},
        {dir.file("cut.jpg"), "is damaged"},                 {dir.file("folder.jpg"), "is a folder"},
        {"/dev/zero", "is a device"},                        {dir.file("pipe.jpg"), "is a named pipe"},
        {dir.file("text.jpg"), "is not a picture"},
    };
    for (const auto& c : cases) {
        const CliRun r = cli(dir, "hdr " + q(c.path) + " -o " + q(dir.file("out.png")));
        EXPECT_EQ(r.exitCode, 1) << c.path;
        // The message must be the path, a colon and the reason, so a user sees which file failed
        // and why.
        EXPECT_NE(r.err.find(c.path + ": " + c.reason), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir.file("out.png")));
    }
    // Five inputs run two at a time; only shot.jpg and shot.png are photos, so the tally must read
    // 2 enhanced and 3 failed.
    const CliRun batch = cli(dir, "enhance " + q(dir.file("shot.jpg")) + " " + q(dir.file("pipe.jpg")) + " /dev/zero " +
                                      q(dir.file("cut.jpg")) + " " + q(dir.file("shot.png")) + " --out-dir " + q(dir.file("out")) + " -j 2");
    // One failure in a batch makes the exit code 1 even though other files were written.
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_NE(batch.out.find("5 files: 2 enhanced, 3 failed"), std::string::npos) << batch.out << batch.err;
    EXPECT_NE(batch.err.find("pipe.jpg: is a named pipe"), std::string::npos) << batch.err;
}

TEST_F(NoLoss, DeepAndFloatPicturesLookLikeTheirSource) {
    cv::Mat eight = fixtures::gradientWithShadow(60, 80);
    cv::Mat deep;
    // A factor of 257 maps 8-bit values onto the full 16-bit range exactly: 255 becomes 65535 and
    // 0 stays 0.
    eight.convertTo(deep, CV_16UC3, 257.0);
    ASSERT_TRUE(cv::imwrite(dir.file("eight.png"), eight));
    ASSERT_TRUE(cv::imwrite(dir.file("deep.png"), deep));
    writeFloatTiff(dir.file("float.tif"), eight);
    for (const char* options : {"--no-hdr", "--ace --no-hdr"}) {
        const auto meanOf = [&](const std::string& input) {
            const std::string out = dir.file("result.png");
            const CliRun r = cli(dir, "hdr " + q(dir.file(input)) + " -o " + q(out) + " " + options);
            EXPECT_EQ(r.exitCode, 0) << input << " " << options << ": " << r.err;
            const cv::Scalar m = cv::mean(cv::imread(out));
            return (m[0] + m[1] + m[2]) / 3;
        };
        const double expected = meanOf("eight.png");
        // The mean grey of the 16-bit and float results must be within 5% of the 8-bit result's.
        EXPECT_NEAR(meanOf("deep.png"), expected, expected * 0.05) << options;
        EXPECT_NEAR(meanOf("float.tif"), expected, expected * 0.05) << options;
    }
}

TEST_F(NoLoss, AHugeDeclaredSizeIsRefusedBeforeDecoding) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's memory would count in the child's peak size and hide what the program itself
    // used.
    GTEST_SKIP() << "the address sanitizer's own memory hides the child's";
#endif
    std::string jpeg = fixtures::encoded(cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(90)), ".jpg");
    // The code searches for the SOF0 marker; 5 bytes further (marker, length, precision) lie the
    // height and width, each 2 bytes big-endian.
    jpeg.replace(jpeg.find("\xFF\xC0") + 5, 4, "\x4E\x20\x4E\x20");  // 20000 x 20000
    fixtures::writeFile(dir.file("huge.jpg"), jpeg);
    const pid_t child = ::fork();
    // The child points TMPDIR into the test folder, silences stderr and replaces itself with the
    // program; 127 is reached only if exec fails.
    if (child == 0) {
        ::setenv("TMPDIR", dir.file("tmp").c_str(), 1);
        ::freopen("/dev/null", "w", stderr);
        ::execl(TONAVEX_CLI, "tonavex-cli", "hdr", dir.file("huge.jpg").c_str(), "-o", dir.file("h.png").c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // On Linux ru_maxrss is in kilobytes, so the limit is 200 MB; decoding 20000 × 20000
    // three-byte pixels would take about 1.2 GB.
    EXPECT_LT(usage.ru_maxrss, 200 * 1024) << "peak KB";
    EXPECT_FALSE(fs::exists(dir.file("h.png")));
}

TEST_F(NoLoss, AFullLengthUtf8NameGoesThrough) {
    std::string stem = "ab";
    while (stem.size() + 3 + 4 <= 255) stem += "写";  // 3 bytes each: the name has 255 bytes
    const std::string photo = dir.file(stem + ".jpg");
    fs::copy_file(dir.file("shot.jpg"), photo);
    const CliRun hdr = cli(dir, "hdr " + q(photo) + " -o " + q(dir.file("h.png")));
    EXPECT_EQ(hdr.exitCode, 0) << hdr.err;
    // The result's name would be the 251-byte stem plus ".tiff", 256 bytes, one over the limit, so
    // it must be shortened.
    const CliRun enhance = cli(dir, "enhance " + q(photo) + " --out-dir " + q(dir.file("out")) + " --format tiff");
    ASSERT_EQ(enhance.exitCode, 0) << enhance.err;
    EXPECT_NE(enhance.out.find("shortened to fit"), std::string::npos) << enhance.out;
    const std::string written = fs::directory_iterator(dir.file("out"))->path().filename().string();
    EXPECT_LE(written.size(), 255u);
    EXPECT_EQ(written.substr(written.size() - 5), ".tiff");
    // fromUtf8 replaces a cut multi-byte sequence, so an unchanged round trip shows the name still
    // holds valid UTF-8.
    EXPECT_EQ(QString::fromUtf8(written.c_str()).toUtf8().toStdString(), written) << "cut at a character boundary";
}

// SIGINT and SIGTERM at each named moment of a run: the earlier output stays
// whole, the exit code tells the signal, no temporary is left anywhere.
TEST_F(NoLoss, InterruptedRunsLeaveTheOldOutputAndNoTemporaries) {
    const std::string out = dir.file("out.jpg");
    // The environment variable makes the program send itself the signal at the named stage of its
    // run.
    for (const char* stage : {"engine", "temporary-created", "mid-write", "before-rename"})
        for (const auto& [signal, code] : {std::pair{"INT", 130}, std::pair{"TERM", 143}})
            for (const char* command : {"hdr", "enhance"}) {
                fixtures::writeFile(out, "earlier result");
                const CliRun r = cli(dir, std::string(command) + " " + q(dir.file("shot.jpg")) + " -o " + q(out),
                                     std::string("TONAVEX_TEST_INTERRUPT=") + stage + ":" + signal);
                // The expected codes are 128 plus the signal number: 2 for SIGINT and 15 for
                // SIGTERM.
                EXPECT_EQ(r.exitCode, code) << command << " at " << stage << " by " << signal << ": " << r.err;
                EXPECT_EQ(readBytes(out), "earlier result") << command << " at " << stage;
                EXPECT_TRUE(fs::is_empty(dir.file("tmp"))) << command << " at " << stage;
            }
    // And at moments a fixed seed picks: the old or the complete new file, nothing else.
    std::mt19937 random(1612);
    for (int run = 0; run < 8; ++run) {
        fixtures::writeFile(out, "earlier result");
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("TMPDIR", dir.file("tmp").c_str(), 1);
            ::freopen("/dev/null", "w", stdout);
            ::execl(TONAVEX_CLI, "tonavex-cli", "hdr", dir.file("shot.jpg").c_str(), "-o", out.c_str(), "--ace",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::usleep(useconds_t(std::uniform_int_distribution<int>(0, 150000)(random)));
        ::kill(child, run % 2 ? SIGINT : SIGTERM);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = readBytes(out);
        // Any moment must leave either the old bytes or a complete result that decodes at full
        // size, never a part.
        EXPECT_TRUE(now == "earlier result" || cv::imread(out).size() == cv::Size(60, 40)) << "run " << run;
        EXPECT_TRUE(fs::is_empty(dir.file("tmp"))) << "run " << run;
    }
    // Besides the tmp folder, no temporary may remain in the test folder itself.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

}  // namespace
