/*
 * Feeds the image file service damaged, misnamed, unusual-format files and files whose headers
 * claim huge sizes. It checks that each one loads either as no image or at its expected pixel
 * size. It also checks that loading, reading properties and listing bitmap representations leave
 * the file's bytes unchanged. One parameterised body covers most cases; separate tests check a
 * two-page TIFF's page list, premultiplied grey-with-alpha pixels, a cut PNG inside an icon, and a
 * file the process may not read. When run as root, the unreadable case reruns this same test
 * program as another user and passes the path through an environment variable.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <functional>
#include <opencv2/imgproc.hpp>

#include "imaging/image_file_service.h"
#include "support/image_files.h"
#include "support/synthetic.h"
#include "support/temp_dir.h"

namespace {

// Keeps the leading part of the bytes, rounded down: 1000 bytes at 0.6 keep 600, and an empty
// input stays empty.
std::string cut(const std::string& bytes, double part) { return bytes.substr(0, size_t(double(bytes.size()) * part)); }

// Smooth colour picture with random grain added; 8-bit matrix addition saturates, so bright pixels
// clip at 255 rather than wrap.
cv::Mat photoLike() {
    cv::Mat bgr;
    cv::cvtColor(fixtures::smoothRgba(96, 128), bgr, cv::COLOR_RGBA2BGR);
    cv::Mat grain(bgr.size(), bgr.type());
    cv::randu(grain, 0, 40);  // detail, so that the scan data is long
    return bgr + grain;
}

// One parameter case: name labels the test, fileName carries the extension the loader sees, bytes
// builds the content when the test runs, and the default (invalid) expected size means the load
// must give no image.
struct BadFile {
    std::string name;
    std::string fileName;
    std::function<std::string()> bytes;
    QSize expected;  // invalid: no image
};
// Lets gtest print a case by its name instead of dumping its fields.
void PrintTo(const BadFile& f, std::ostream* os) { *os << f.name; }

class BadInput : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadInput, LoadsAsNoImageOrCorrectlyAndLeavesTheFileAlone) {
    const BadFile& f = GetParam();
    TempDir dir;
    const std::string path = dir.file(f.fileName);
    const std::string bytes = f.bytes();
    fixtures::writeFile(path, bytes);
    const QString qpath = QString::fromStdString(path);
    const Image image = ImageFileService::load(qpath);
    if (f.expected.isValid()) {
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixelSize(), f.expected);
    } else {
        EXPECT_TRUE(image.isNull());
    }
    // Properties and representations are called only for their effect on the file; their results
    // go unchecked here.
    ImageFileService::properties(qpath);
    ImageFileService::bitmapRepresentations(qpath);
    // Every call above must leave the file exactly as it was written.
    EXPECT_EQ(readBytes(path), bytes);
}

// Sizes are width by height, so QSize(30, 20) is the 20-row, 30-column 16-bit noise; cases ending
// in {} must load as no image.
INSTANTIATE_TEST_SUITE_P(
    Files, BadInput,
    ::testing::Values(
        BadFile{"truncated_jpeg", "cut.jpg", [] { return cut(fixtures::encoded(photoLike(), ".jpg"), 0.6); }, {}},
        BadFile{"truncated_png", "cut.png", [] { return cut(fixtures::encoded(photoLike(), ".png"), 0.6); }, {}},
        BadFile{"truncated_tiff", "cut.tiff", [] { return cut(fixtures::encoded(photoLike(), ".tiff"), 0.6); }, {}},
        BadFile{"zero_bytes", "empty.png", [] { return std::string(); }, {}},
        BadFile{"text_named_jpg", "notes.jpg", [] { return std::string("Dear diary, today I took a photo.\n"); }, {}},
        BadFile{"png_claiming_65535_squared", "bomb.png", [] { return fixtures::pngClaiming65535Squared(); }, {}},
        BadFile{"jpeg_claiming_65500_squared", "bomb.jpg", [] { return fixtures::jpegClaiming65500Squared(); }, {}},
        BadFile{"png_16_bit", "deep.png",
                [] { return fixtures::encoded(fixtures::noise(20, 30, CV_16UC3), ".png"); }, QSize(30, 20)},
        BadFile{"cmyk_jpeg", "print.jpg", [] { return fixtures::cmykJpeg(24, 32); }, QSize(32, 24)},
        BadFile{"grey_with_alpha", "ga.png", [] { return fixtures::greyAlphaPng(10, 12); }, QSize(12, 10)},
        BadFile{"palette_png", "pal.png", [] { return fixtures::palettePng(9, 11); }, QSize(11, 9)},
        BadFile{"two_page_tiff", "pages.tiff", [] { return fixtures::twoPageTiff(8, 10); }, QSize(10, 8)}),
    [](const auto& info) { return info.param.name; });

// The second page is expected at twice the first page's size, listed after it.
TEST(BadInput, TwoPageTiffListsBothPages) {
    TempDir dir;
    fixtures::writeFile(dir.file("pages.tiff"), fixtures::twoPageTiff(8, 10));
    EXPECT_EQ(ImageFileService::bitmapRepresentations(QString::fromStdString(dir.file("pages.tiff"))),
              (QList<QSize>{QSize(10, 8), QSize(20, 16)}));
}

TEST(BadInput, GreyWithAlphaIsPremultiplied) {
    TempDir dir;
    fixtures::writeFile(dir.file("ga.png"), fixtures::greyAlphaPng(10, 12));
    const cv::Mat pixels = ImageFileService::load(QString::fromStdString(dir.file("ga.png"))).pixels();
    ASSERT_FALSE(pixels.empty());
    for (int y = 0; y < pixels.rows; ++y)
        for (int x = 0; x < pixels.cols; ++x) {
            const cv::Vec4b p = pixels.at<cv::Vec4b>(y, x);
            // Premultiplied means no colour channel exceeds alpha; a grey source means the first
            // two channels agree.
            ASSERT_LE(p[0], p[3]);
            ASSERT_EQ(p[0], p[1]);
        }
}

// Root reads every file, so the unreadable case runs as an unprivileged user.
// An icon file may hold whole PNGs, which its reader hands to libpng as
// they are: one cut short is refused like a PNG file cut short, before libpng
// sets aside what its chunks claim.
TEST(BadInput, AnIconsPngIsCheckedLikeAPngFile) {
    const std::string png = cut(fixtures::encoded(photoLike(), ".png"), 0.5);
    // Writes the low four bytes of v, least significant first.
    const auto le32 = [](size_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    // A six-byte header, then one entry whose last fields give the PNG's length and its offset 22,
    // then the PNG itself; 22 = 6 + 8 + 4 + 4, the length of everything before it.
    const std::string icon =
        std::string("\0\0\1\0\1\0", 6) + std::string("\x20\x20\0\0\1\0\x20\0", 8) + le32(png.size()) + le32(22) + png;
    TempDir dir;
    const std::string path = dir.file("icon.ico");
    fixtures::writeFile(path, icon);
    const Result<Image> read = ImageFileService::read(QString::fromStdString(path));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.reason(), QStringLiteral("is damaged (cut short)"));
}

TEST(BadInput, UnreadableFileIsNoImage) {
    // Set only for the child started below; this branch checks what the unprivileged user gets and
    // returns before the root path.
    if (const char* path = std::getenv("TONAVEX_UNREADABLE_FILE")) {
        EXPECT_TRUE(ImageFileService::load(path).isNull());
        EXPECT_TRUE(ImageFileService::properties(path).isEmpty());
        return;
    }
    TempDir dir;
    const std::string path = dir.file("locked.png");
    const std::string bytes = fixtures::encoded(cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(1)), ".png");
    fixtures::writeFile(path, bytes);
    // Empty permissions take away all access, which stops an ordinary user but not root.
    QFile::setPermissions(QString::fromStdString(path), QFileDevice::Permissions());
    if (geteuid() != 0) {
        EXPECT_TRUE(ImageFileService::load(QString::fromStdString(path)).isNull());
    } else {
        // Others may pass through the directory to reach the file, while the file itself stays
        // unreadable.
        QFile::setPermissions(QString::fromStdString(dir.path()), QFileDevice::ExeOther | QFileDevice::ReadOwner |
                                                                      QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TONAVEX_UNREADABLE_FILE", QString::fromStdString(path));
        child.setProcessEnvironment(env);
        // Reruns only this test under setpriv as nobody, with no supplementary groups, using the
        // running program's own path.
        child.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", QFile::symLinkTarget("/proc/self/exe"),
                                "--gtest_filter=BadInput.UnreadableFileIsNoImage"});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray errors = child.readAllStandardError();
        // If the unprivileged user cannot execute the test program, the case is skipped rather
        // than failed.
        if (errors.contains("failed to execute")) GTEST_SKIP() << "the test program is out of the unprivileged user's reach";
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString() << errors.toStdString();
    }
    // In every branch the file must keep its original bytes.
    EXPECT_EQ(readBytes(path), bytes);
}

}  // namespace
