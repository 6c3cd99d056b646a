/*
 * Tests ImageFileService's raster writing, loading and file typing against real files in a
 * temporary directory. Round trips write fixture rasters in each format with writeRaster and load
 * them back, bounding the mean colour error and the largest sample error per format. Further
 * checks cover GIF palettes, TIFF compression tags read with Exiv2, JPEG 2000 read by OpenCV,
 * premultiplied alpha and 16-bit depth. A failed write must report a reason and leave the existing
 * destination and its folder as they were, even on a full disk. File types are judged by content,
 * and every offered extension must read a file made by ImageMagick.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <exiv2/exiv2.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <filesystem>
#include <set>

#include "imaging/image_file_service.h"
#include "support/image_files.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace ImageProperty;

// One writable format with its writer options and the error its round trip may show.
struct WritableType {
    std::string name;
    QString type;
    ImageProperties options;
    double maxMeanError;  // per channel, over the colour channels
    // Largest difference of any sample, alpha included; 0 marks a lossless format.
    double maxError;
};
void PrintTo(const WritableType& t, std::ostream* os) { *os << t.name; }

// Mean absolute difference per colour sample: two pixels whose L1 distance sums to 12 give 12 / 6
// = 2.
double meanError(const cv::Mat& a, const cv::Mat& b) { return cv::norm(a, b, cv::NORM_L1) / double(a.total() * 3); }

cv::Mat colour(const cv::Mat& rgba) {
    cv::Mat rgb;
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    return rgb;
}

class RoundTrip : public ::testing::TestWithParam<WritableType> {};

TEST_P(RoundTrip, LoadsBackWithinTheFormatsError) {
    const WritableType& t = GetParam();
    TempDir dir;
    const QString path = QString::fromStdString(dir.file("out"));
    // Lossless types get sharp detail; lossy ones a photograph-like gradient.
    const cv::Mat source = t.maxError == 0 ? fixtures::asymmetricRgba(37, 53) : fixtures::smoothRgba(64, 96);
    ASSERT_TRUE(ImageFileService::writeRaster(path, t.type, source, t.options));
    const Image loaded = ImageFileService::load(path);
    ASSERT_FALSE(loaded.isNull());
    // Pixel size must match exactly, even for lossy formats.
    ASSERT_EQ(loaded.pixelSize(), QSize(source.cols, source.rows));
    EXPECT_LE(meanError(colour(loaded.pixels()), colour(source)), t.maxMeanError);
    EXPECT_LE(cv::norm(loaded.pixels(), source, cv::NORM_INF), t.maxError);
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files), QStringList{"out"}) << "temporary file left";
}

// Compression 5 is LZW in the TIFF standard, and PNG level 0 stores without compression.
INSTANTIATE_TEST_SUITE_P(
    Types, RoundTrip,
    ::testing::Values(
        WritableType{"png", ImageFileService::kUTTypePNG, {}, 0, 0},
        WritableType{"png_stored", ImageFileService::kUTTypePNG, {{kPNGCompressionLevel, 0}}, 0, 0},
        WritableType{"tiff_lzw", ImageFileService::kUTTypeTIFF,
                     {{kTIFFDictionary, QVariantMap{{kCGImagePropertyTIFFCompression, 5}}}}, 0, 0},
        WritableType{"bmp", ImageFileService::kUTTypeBMP, {}, 0, 0},
        WritableType{"jpeg_q90", ImageFileService::kUTTypeJPEG, {{kCGImageDestinationLossyCompressionQuality, 0.9}}, 1.0, 8},
        WritableType{"gif", ImageFileService::kUTTypeGIF, {}, 2.0, 16}),
    [](const auto& info) { return info.param.name; });

TEST(RoundTrip, GifHasAtMost256Colours) {
    TempDir dir;
    const QString path = QString::fromStdString(dir.file("many.gif"));
    const cv::Mat source = fixtures::asymmetricRgba(120, 200);  // thousands of colours
    ASSERT_TRUE(ImageFileService::writeRaster(path, ImageFileService::kUTTypeGIF, source, {}));
    const cv::Mat loaded = ImageFileService::load(path).pixels();
    ASSERT_FALSE(loaded.empty());
    std::set<uint32_t> colours;
    for (auto it = loaded.begin<cv::Vec4b>(); it != loaded.end<cv::Vec4b>(); ++it)
        colours.insert(uint32_t((*it)[0]) << 16 | uint32_t((*it)[1]) << 8 | (*it)[2]);
    EXPECT_LE(colours.size(), 256u);
    // Mean error here is a looser 12 than the GIF round-trip case's 2.0, as this source has
    // thousands of colours.
    EXPECT_LE(meanError(colour(loaded), colour(source)), 12.0);
}

TEST(RoundTrip, TiffIsLzwCompressedWhenAskedFor) {
    TempDir dir;
    // 5 asks for LZW and 1 for none; each value must appear in the written Compression tag.
    for (const int compression : {5, 1}) {
        const std::string path = dir.file(std::string("c").append(std::to_string(compression)).append(".tiff"));
        const ImageProperties options{{kTIFFDictionary, QVariantMap{{kCGImagePropertyTIFFCompression, compression}}}};
        ASSERT_TRUE(ImageFileService::writeRaster(QString::fromStdString(path), ImageFileService::kUTTypeTIFF,
                                                  fixtures::asymmetricRgba(20, 30), options));
        auto image = Exiv2::ImageFactory::open(path);
        image->readMetadata();
        EXPECT_EQ(image->exifData()["Exif.Image.Compression"].toLong(), compression);
    }
}

TEST(RoundTrip, Jpeg2000IsReadableByOpenCv) {
    TempDir dir;
    const std::string path = dir.file("out.jp2");
    const cv::Mat source = fixtures::smoothRgba(40, 60);
    ASSERT_TRUE(ImageFileService::writeRaster(QString::fromStdString(path), ImageFileService::kUTTypeJPEG2000, source, {}));
    // IMREAD_COLOR gives three BGR channels, so they are turned to RGB before comparing with the
    // source's colour.
    const cv::Mat read = cv::imread(path, cv::IMREAD_COLOR);
    ASSERT_EQ(read.size(), source.size());
    cv::Mat rgb;
    cv::cvtColor(read, rgb, cv::COLOR_BGR2RGB);
    EXPECT_LE(meanError(rgb, colour(source)), 1.0);
}

TEST(RoundTrip, TranslucentPixelsKeepTheirAlpha) {
    TempDir dir;
    const QString path = QString::fromStdString(dir.file("alpha.png"));
    cv::Mat source = fixtures::asymmetricRgba(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            cv::Vec4b& p = source.at<cv::Vec4b>(y, x);
            // Alpha ramps across columns from 15 at x = 0 to 255 at x = 15.
            p[3] = uchar(x * 16 + 15);
            // Integer division truncates: colour 200 at alpha 15 becomes 3000 / 255 = 11.
            for (int c = 0; c < 3; ++c) p[c] = uchar(p[c] * p[3] / 255);  // premultiplied
        }
    ASSERT_TRUE(ImageFileService::writeRaster(path, ImageFileService::kUTTypePNG, source, {}));
    const cv::Mat loaded = ImageFileService::load(path).pixels();
    ASSERT_FALSE(loaded.empty());
    // Within 1 of the premultiplied source, allowing for the round trip through PNG's straight
    // alpha.
    EXPECT_LE(cv::norm(loaded, source, cv::NORM_INF), 1.0);
}

// 16-bit rasters are straight RGBA, stored as they are where a format holds
// them (opaque ones as RGB, translucent ones with their alpha); elsewhere the
// write is refused and says why.
TEST(RoundTrip, SixteenBitsPerChannelWhereTheFormatHoldsThem) {
    TempDir dir;
    cv::Mat deep(8, 16, CV_16UC4);
    deep.forEach<cv::Vec4w>([](cv::Vec4w& p, const int* at) {
        // forEach passes (row, column) in at; the largest values, 15 x 4099 + 1 = 61486 and 7 x 15
        // x 97 = 10185, stay within 16 bits.
        p = cv::Vec4w(ushort(at[1] * 4099 + 1), ushort(65535 - at[0] * 3001), ushort(at[0] * at[1] * 97), 65535);
    });
    cv::Mat translucent = deep.clone();
    // Alpha rises from 1000 to 61000 across columns, so every pixel is translucent.
    translucent.forEach<cv::Vec4w>([](cv::Vec4w& p, const int* at) { p[3] = ushort(1000 + at[1] * 4000); });
    for (const auto& [name, type] : {std::pair{"deep.png", ImageFileService::kUTTypePNG}, std::pair{"deep.tif", ImageFileService::kUTTypeTIFF}})
        for (const cv::Mat& source : {deep, translucent}) {
            // Each format's file is rewritten for both sources under the same name.
            const QString path = QString::fromStdString(dir.file(name));
            ASSERT_TRUE(ImageFileService::writeRaster(path, type, source, {})) << name;
            // IMREAD_UNCHANGED keeps 16-bit depth and the stored channel count, which is three
            // when the opaque source was stored as RGB.
            cv::Mat read = cv::imread(dir.file(name), cv::IMREAD_UNCHANGED), rgba;
            ASSERT_EQ(read.depth(), CV_16U) << name;
            // Three-channel files gain an alpha of full scale, matching the opaque source's 65535.
            cv::cvtColor(read, rgba, read.channels() == 3 ? cv::COLOR_BGR2RGBA : cv::COLOR_BGRA2RGBA);
            EXPECT_EQ(cv::norm(rgba, source, cv::NORM_INF), 0) << name << " with " << read.channels() << " channels";
        }
    const Result<Done> refused =
        ImageFileService::writeRaster(QString::fromStdString(dir.file("deep.jpg")), ImageFileService::kUTTypeJPEG, deep, {});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.reason().contains(QLatin1String("PNG or TIFF"))) << refused.reason().toStdString();
    // The refused write creates no file.
    EXPECT_FALSE(fs::exists(dir.file("deep.jpg")));
}


// A failed write says why, and leaves what was at the destination untouched and no stray file.
TEST(Writing, FailureSaysWhyAndLeavesTheDestinationAlone) {
    TempDir dir;
    const std::string path = dir.file("keep.png"), locked = dir.file("locked.png");
    fixtures::writeFile(path, "precious");
    fixtures::writeFile(locked, "locked");
    // Owner read only, so writing to it is refused.
    fs::permissions(locked, fs::perms::owner_read);
    fs::create_directory(dir.file("folder.png"));
    // A link whose target does not exist.
    fs::create_symlink(dir.file("nowhere.png"), dir.file("dangling.png"));
    const cv::Mat pixels = fixtures::asymmetricRgba(8, 8);
    struct Case {
        std::string path;
        QString type;
        cv::Mat pixels;
        QString reason;
    };
    const QString png = ImageFileService::kUTTypePNG;
    // Each case pairs one bad input with the exact reason expected.
    const Case cases[] = {
        {path, "public.unknown", pixels, "the picture could not be encoded as public.unknown"},
        {path, png, cv::Mat(), "there is no picture to write"},
        {dir.file("missing/x.png"), png, pixels, "its folder does not exist"},
        {locked, png, pixels, "the file is write-protected"},
        {dir.file("folder.png"), png, pixels, "it is not a regular file"},
        {dir.file("dangling.png"), png, pixels, "it is a link to a file that does not exist"},
    };
    for (const Case& c : cases) {
        const Result<Done> written = ImageFileService::writeRaster(QString::fromStdString(c.path), c.type, c.pixels, {});
        ASSERT_FALSE(written) << c.path;
        EXPECT_EQ(written.reason(), c.reason) << c.path;
    }
    EXPECT_EQ(readBytes(path), "precious");
    EXPECT_EQ(readBytes(locked), "locked");
    // QDir::System makes the broken link show; folder.png is a directory and stays out, and no
    // other file may appear.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::System),
              (QStringList{"dangling.png", "keep.png", "locked.png"}));
}

TEST(Writing, ReplacesAnExistingFileWhole) {
    TempDir dir;
    const QString path = QString::fromStdString(dir.file("photo.png"));
    // A 1 MiB file, far larger than the new PNG; afterwards it must load as the new 8 x 8 picture.
    fixtures::writeFile(path.toStdString(), std::string(1 << 20, 'x'));
    ASSERT_TRUE(ImageFileService::writeRaster(path, ImageFileService::kUTTypePNG, fixtures::asymmetricRgba(8, 8), {}));
    EXPECT_EQ(ImageFileService::load(path).pixelSize(), QSize(8, 8));
}

TEST(FileTypes, JudgedByContent) {
    TempDir dir;
    // Each name's extension contradicts its content.
    const std::string png = dir.file("really-a-png.jpg"), text = dir.file("notes.png");
    fixtures::writeFile(png, fixtures::encoded(cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(9)), ".png"));
    fixtures::writeFile(text, "just some words, not a picture\n");
    EXPECT_EQ(ImageFileService::typeOfFile(QString::fromStdString(png)), "image/png");
    EXPECT_TRUE(ImageFileService::isImageFile(QString::fromStdString(png)));
    EXPECT_FALSE(ImageFileService::isImageFile(QString::fromStdString(text)));
    EXPECT_TRUE(ImageFileService::readableExtensions().contains("jpg"));
    EXPECT_TRUE(ImageFileService::readableExtensions().contains("tiff"));
    EXPECT_TRUE(ImageFileService::readableMimeTypes().contains("image/png"));
}

// What the open panel and the desktop entry offer must open: each type made
// by another program (ImageMagick), where that program writes it.
TEST(FileTypes, EveryOfferedTypeReads) {
    // Skipped when the convert tool is not found.
    if (QStandardPaths::findExecutable("convert").isEmpty()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    TempDir dir;
    for (const QString& extension : ImageFileService::readableExtensions()) {
        const QString path = QString::fromStdString(dir.file("offered." + extension.toStdString()));
        QProcess convert;
        // convert picks the output format from the file's extension.
        convert.start("convert", {"-size", "40x30", "gradient:red-blue", path});
        // Types that convert cannot write within 60 seconds, or writes as an empty file, are not
        // checked.
        if (!convert.waitForFinished(60000) || convert.exitCode() != 0 || !QFileInfo(path).size()) continue;
        const Result<Image> read = ImageFileService::read(path);
        EXPECT_TRUE(read) << extension.toStdString() << ": " << read.reason().toStdString();
    }
    const QStringList types = ImageFileService::readableMimeTypes();
    EXPECT_EQ(types.filter("tga").size(), 0) << "offered by Qt, read only in its rare TrueVision 2.0 form";
}

}  // namespace

#include <sys/mount.h>
#include <unistd.h>

namespace {

// A destination on a full file system: nothing half-written is left, and a
// file already there keeps its content.
TEST(Writing, FullDiskLeavesNoPartialFile) {
    TempDir dir;
    const std::string disk = dir.file("small");
    std::filesystem::create_directory(disk);
    // Mounting a 256 KiB tmpfs needs root; otherwise the test is skipped.
    if (geteuid() != 0 || ::mount("tonavex-test", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "needs root and permission to mount a small tmpfs";
    const std::string existing = disk + "/photo.png";
    fixtures::writeFile(existing, "the user's earlier export");
    // 1000 x 1000 x 4 = 4,000,000 bytes of samples, filled randomly below.
    cv::Mat big(1000, 1000, CV_8UC4);
    cv::randu(big, 0, 256);  // incompressible: far more than 256 KiB
    // Compression level 0 keeps the encoded size near the raw size.
    const ImageProperties stored{{kPNGCompressionLevel, 0}};
    const bool written =
        bool(ImageFileService::writeRaster(QString::fromStdString(existing), ImageFileService::kUTTypePNG, big, stored));
    // A Temporary-durability write to a new name must fail on the full disk as well.
    const bool temporary = bool(ImageFileService::writeRaster(QString::fromStdString(disk + "/step.png"),
                                                         ImageFileService::kUTTypePNG, big, stored,
                                                         ImageFileService::Durability::Temporary));
    // Read and count before unmounting, since afterwards the path shows the empty folder below the
    // mount.
    const std::string left = readBytes(existing);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(disk)) ++files;
    ::umount(disk.c_str());
    EXPECT_FALSE(written);
    EXPECT_FALSE(temporary);
    EXPECT_EQ(left, "the user's earlier export");
    EXPECT_EQ(files, 1) << "only the earlier file stays";
}

}  // namespace
