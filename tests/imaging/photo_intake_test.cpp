/*
 * Tests how photos are read and exported: colour profiles and nclx colour descriptions converted
 * to sRGB, HEIC/AVIF and DNG decoding with orientation and bit depth, EXIF carried into a JPEG
 * export, and a table of damaged or hostile files that must be refused with a readable reason.
 * Expected colours are made independently with LittleCMS from a twelve-patch chart, and results
 * are scored by the worst CIEDE2000 difference between each patch's centre mean and its chart
 * colour. Damaged inputs are produced by editing the bytes of valid fixture files at known box or
 * TIFF-directory offsets. The PhotoIntake fixture writes each file into a temporary directory
 * before reading it back through ImageFileService.
 */
#include <gtest/gtest.h>
#include <lcms2.h>
#include <tiffio.h>

#include <functional>

#include <exiv2/exiv2.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "imaging/export_writer.h"
#include "imaging/image_file_service.h"
#include "support/heif_fixture.h"
#include "support/image_files.h"
#include "support/raw_fixture.h"
#include "support/synthetic.h"
#include "support/temp_dir.h"

namespace {

using namespace ImageProperty;

// The colours of a photographer's test chart, in sRGB.
const std::vector<cv::Vec3b> kChart{{115, 82, 68},  {194, 150, 130}, {98, 122, 157}, {87, 108, 67},
                                    {133, 128, 177}, {103, 189, 170}, {214, 126, 44}, {80, 91, 166},
                                    {193, 90, 99},  {94, 60, 108},   {157, 188, 64}, {224, 163, 46}};
// Side of each square chart patch in pixels, so the chart is 64 wide and 48 tall.
constexpr int kPatch = 16;

// Lays the twelve patches out as four columns by three rows, in RGB order. Patch 6, for example,
// starts at x = 2·16 = 32, y = 1·16 = 16.
cv::Mat chartRgb() {
    cv::Mat rgb(3 * kPatch, 4 * kPatch, CV_8UC3);
    for (int i = 0; i < 12; ++i) rgb(cv::Rect(i % 4 * kPatch, i / 4 * kPatch, kPatch, kPatch)).setTo(cv::Scalar(kChart[size_t(i)]));
    return rgb;
}

// The mean of a patch's middle, away from what compression and demosaicing blur.
cv::Vec3b patchOf(const cv::Mat& rgba, int i, int patch = kPatch) {
    // With a 16-pixel patch this is the 8 by 8 square that starts 4 pixels into the patch. For
    // patch 6 that is x = 36, y = 20. Only the first three channels are kept, so an RGBA image can
    // be passed.
    const cv::Scalar mean = cv::mean(rgba(cv::Rect(i % 4 * patch + patch / 4, i / 4 * patch + patch / 4, patch / 2, patch / 2)));
    return {cv::saturate_cast<uchar>(mean[0]), cv::saturate_cast<uchar>(mean[1]), cv::saturate_cast<uchar>(mean[2])};
}

using Profile = std::unique_ptr<void, int (*)(cmsHPROFILE)>;
// Owns an LittleCMS profile handle and closes it with cmsCloseProfile when it goes out of scope.
Profile srgb() { return Profile(cmsCreate_sRGBProfile(), cmsCloseProfile); }

// Displays wider than sRGB, made here so the expected colours do not come
// from the code under test; a gamma of 0 means the sRGB curve.
Profile display(const cmsCIExyYTRIPLE& primaries, double gamma) {
    // D65 white point. The parametric curve is LittleCMS type 4, which uses a power with an offset
    // above the threshold 0.04045 and a straight slope of 1/12.92 below it, the sRGB shape.
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    const cmsFloat64Number srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = gamma > 0 ? cmsBuildGamma(nullptr, gamma) : cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    Profile profile(cmsCreateRGBProfile(&d65, &primaries, curves), cmsCloseProfile);
    cmsFreeToneCurve(curve);
    return profile;
}
// Wide-gamut primaries with a pure power curve of 563/256.
Profile adobeRgb() { return display({{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}}, 563.0 / 256); }

std::string iccOf(const Profile& profile) {
    // Two calls: the first, with a null buffer, only reports the serialized size, and the second
    // fills a string of that size.
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile.get(), nullptr, &size);
    std::string bytes(size, '\0');
    cmsSaveProfileToMem(profile.get(), bytes.data(), &size);
    return bytes;
}

// Converts an 8-bit RGB image between two profiles with relative colorimetric intent. It works one
// row at a time, so an input that is a view into a larger matrix is read correctly.
cv::Mat converted(const cv::Mat& rgb, const Profile& from, const Profile& to) {
    cmsHTRANSFORM transform = cmsCreateTransform(from.get(), TYPE_RGB_8, to.get(), TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    cv::Mat out(rgb.size(), CV_8UC3);
    for (int y = 0; y < rgb.rows; ++y) cmsDoTransform(transform, rgb.ptr(y), out.ptr(y), cmsUInt32Number(rgb.cols));
    cmsDeleteTransform(transform);
    return out;
}

// Both colours are taken as sRGB, moved into Lab and compared with CIEDE2000 with unit weights. A
// result under about 3 is what the tests accept as the chart's colour.
double deltaE00(cv::Vec3b a, cv::Vec3b b) {
    const Profile lab(cmsCreateLab4Profile(nullptr), cmsCloseProfile);
    cmsHTRANSFORM transform = cmsCreateTransform(srgb().get(), TYPE_RGB_8, lab.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsCIELab labs[2];
    cmsDoTransform(transform, &a, &labs[0], 1);
    cmsDoTransform(transform, &b, &labs[1], 1);
    cmsDeleteTransform(transform);
    return cmsCIE2000DeltaE(&labs[0], &labs[1], 1, 1, 1);
}

// The largest colour error over all twelve patches. patch must match the patch size the image was
// built with, such as 32 for the DNG scenes.
double worstChartError(const cv::Mat& rgba, int patch = kPatch) {
    double worst = 0;
    for (int i = 0; i < 12; ++i) worst = std::max(worst, deltaE00(patchOf(rgba, i, patch), kChart[size_t(i)]));
    return worst;
}

// Turns RGB into OpenCV's usual BGR order, which its encoders expect, so the encoded file holds
// the intended colours.
cv::Mat bgrOf(const cv::Mat& rgb) {
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

// Returns the EXIF value as text, or an empty string when the tag is absent, so an expected ""
// means the tag was not carried over.
std::string exifOf(const std::string& path, const char* key) {
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    const auto it = image->exifData().findKey(Exiv2::ExifKey(key));
    return it == image->exifData().end() ? std::string() : it->toString();
}

// Each test gets its own temporary directory, which read() and path() both refer to.
class PhotoIntake : public ::testing::Test {
protected:
    // Writes the bytes under name, then reads them. A failure is recorded with its reason but
    // returns an empty Image, so the test goes on and its later size or colour checks fail as
    // well.
    Image read(const std::string& name, const std::string& bytes) {
        const std::string path = dir.file(name);
        fixtures::writeFile(path, bytes);
        const Result<Image> image = ImageFileService::read(QString::fromStdString(path));
        EXPECT_TRUE(image) << name << ": " << (image ? std::string() : image.reason().toStdString());
        return image ? *image : Image();
    }
    QString path(const std::string& name) { return QString::fromStdString(dir.file(name)); }

    TempDir dir;
};

// A profile's numbers become sRGB on intake; an export embeds sRGB, or the
// source's profile with the numbers converted back into it.
TEST_F(PhotoIntake, AnAdobeRgbPhotoIsSeenInItsOwnColoursAndLeavesWithAProfileThatFits) {
    // The chart is stored as wide-gamut numbers: converted from sRGB into the profile, then
    // JPEG-encoded with that profile embedded.
    const Profile adobe = adobeRgb();
    const cv::Mat stored = converted(chartRgb(), srgb(), adobe);
    cv::Mat storedRgba;
    cv::cvtColor(stored, storedRgba, cv::COLOR_RGB2RGBA);
    // Guard: if the stored numbers were already close to the chart, a reader that ignored the
    // profile would also pass the check below.
    ASSERT_GT(worstChartError(storedRgba), 4) << "the chart's numbers must differ in Adobe RGB for the test to tell";
    const Image image = read("adobe.jpg", fixtures::withIccProfile(fixtures::encoded(bgrOf(stored), ".jpg"), iccOf(adobe)));
    EXPECT_LT(worstChartError(image.pixels()), 3);

    const ImageProperties opened = ImageFileService::properties(path("adobe.jpg"));
    // Exported once as sRGB and once with the source profile. The reloaded colours must match the
    // chart either way, while the stored numbers and embedded profile differ.
    for (const ExportProfile choice : {ExportProfile::Srgb, ExportProfile::Source}) {
        const QString out = path(choice == ExportProfile::Srgb ? "srgb.jpg" : "kept.jpg");
        ASSERT_TRUE(writeUpright(out, ImageFileService::kUTTypeJPEG, image.pixels(), opened, 0.9, choice));
        const bool kept = ImageFileService::properties(out).value(kICCProfile) == opened.value(kICCProfile);
        EXPECT_EQ(kept, choice == ExportProfile::Source);
        EXPECT_LT(worstChartError(ImageFileService::load(out).pixels()), 3);
        // Read without colour management, these bytes match the chart only when the export
        // converted to sRGB. With the source profile kept, they remain wide-gamut numbers.
        cv::Mat numbers = cv::imread(out.toStdString(), cv::IMREAD_COLOR);  // the numbers as stored, no profile applied
        cv::cvtColor(numbers, numbers, cv::COLOR_BGR2RGBA);
        EXPECT_EQ(worstChartError(numbers) < 3, !kept);
    }
}

TEST_F(PhotoIntake, AProfileThatCannotBeParsedIsRefusedByName) {
    // A block whose size field agrees with its length but whose remaining bytes are filler.
    const std::string damaged = std::string("\0\0\0\xc8", 4) + std::string(196, 'x');  // its length right, nothing else
    const std::string bytes = fixtures::withIccProfile(fixtures::encoded(bgrOf(chartRgb()), ".jpg"), damaged);
    fixtures::writeFile(dir.file("bad-profile.jpg"), bytes);
    const Result<Image> image = ImageFileService::read(path("bad-profile.jpg"));
    // The read must fail with this exact reason rather than falling back to showing the numbers as
    // sRGB.
    ASSERT_FALSE(image);
    EXPECT_EQ(image.reason(), QStringLiteral("its colour profile cannot be read"));
}

// One HEIF intake case: a label for the trace, the container choice, and the coded bit depth.
struct HeifCase {
    const char* name;
    bool avif;
    int bitDepth;
};

// Phones store HEIC and AVIF turned, with a rotation property; the picture
// comes in upright, at 16 bits where it has 10, in the chart's colours.
TEST_F(PhotoIntake, HeicAndAvifComeInUprightInTheirColours) {
    // Each case stores the chart with a rotation property of 6 and an EXIF block. The picture must
    // come back in the chart's own 64 by 48 shape, so the rotation has been undone.
    for (const HeifCase& c : {HeifCase{"heic 8", false, 8}, HeifCase{"heic 10", false, 10}, HeifCase{"avif 8", true, 8}}) {
        SCOPED_TRACE(c.name);
        fixtures::HeifOptions options;
        options.avif = c.avif;
        options.bitDepth = c.bitDepth;
        options.orientation = 6;
        options.exif = fixtures::exifBlock(1);
        const Image image = read(c.avif ? "phone.avif" : "phone.heic", fixtures::heifOf(chartRgb(), options));
        ASSERT_EQ(image.pixelSize(), QSize(4 * kPatch, 3 * kPatch));
        EXPECT_LT(worstChartError(image.pixels()), 3);
        // Only the 10-bit case fills the deep (16-bit) pixels. The 8-bit cases leave them empty.
        EXPECT_EQ(image.deepPixels().empty(), c.bitDepth == 8);
    }
}

TEST_F(PhotoIntake, ADisplayP3HeicIsConvertedAndAnHdrOneIsRefused) {
    // A display profile with a 2.2 power curve, embedded as ICC, and pixels converted into it from
    // the chart.
    const Profile p3 = display({{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}, 2.2);
    fixtures::HeifOptions options;
    options.icc = iccOf(p3);
    EXPECT_LT(worstChartError(read("p3.heic", fixtures::heifOf(converted(chartRgb(), srgb(), p3), options)).pixels()), 3);

    // The phone's way: no ICC profile, the primaries and curve coded as nclx.
    const Profile nclxP3 = display({{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}, 0);
    // Colour given only by the nclx numbers. The comparison profile uses the same primaries with
    // the sRGB curve, because display() treats gamma 0 as that curve.
    fixtures::HeifOptions coded;
    coded.nclx = std::array<int, 3>{12, 13, 6};
    EXPECT_LT(worstChartError(read("phone.heic", fixtures::heifOf(converted(chartRgb(), srgb(), nclxP3), coded)).pixels()), 3);
    // Properties must carry an ICC profile built from the nclx description, and its English
    // description is checked by name.
    const QByteArray described = ImageFileService::properties(path("phone.heic")).value(kICCProfile).toByteArray();
    const Profile kept(cmsOpenProfileFromMem(described.constData(), cmsUInt32Number(described.size())), cmsCloseProfile);
    ASSERT_TRUE(kept);
    // Zero-filled so the string ends even if the call writes nothing, and at most 64 bytes are
    // read.
    char name[64] = {};
    cmsGetProfileInfoASCII(kept.get(), cmsInfoDescription, "en", "US", name, sizeof name);
    EXPECT_STREQ(name, "Display P3");

    fixtures::HeifOptions pq;
    // A transfer characteristic the reader does not convert, so the read must fail and its reason
    // must name the kind of curve.
    pq.nclx = std::array<int, 3>{9, 16, 9};
    fixtures::writeFile(dir.file("pq.heic"), fixtures::heifOf(chartRgb(), pq));
    const Result<Image> refused = ImageFileService::read(path("pq.heic"));
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.reason().indexOf(QStringLiteral("PQ or HLG")), -1) << refused.reason().toStdString();
}

// The EXIF inside a HEIF travels, but its orientation does not: the
// rotation property already turned the picture.
TEST_F(PhotoIntake, AHeicsExifTravelsToAnExportThatSaysUpright) {
    fixtures::HeifOptions options;
    // The rotation property and the EXIF orientation both say 6. The exported EXIF must say 1,
    // since the pixels handed to the writer are already turned, and turning them again would be
    // wrong.
    options.orientation = 6;
    options.exif = fixtures::exifBlock(6);
    fixtures::writeFile(dir.file("phone.heic"), fixtures::heifOf(chartRgb(), options));
    const Image image = ImageFileService::load(path("phone.heic"));
    const ImageProperties opened = ImageFileService::properties(path("phone.heic"));
    // The HEIC reports a single bitmap size, the same as the upright image.
    EXPECT_EQ(ImageFileService::bitmapRepresentations(path("phone.heic")), QList<QSize>{image.pixelSize()});
    ASSERT_TRUE(writeLikeOpened(path("out.jpg"), ImageFileService::kUTTypeJPEG, image.pixels(), opened, 0.9));
    EXPECT_EQ(exifOf(dir.file("out.jpg"), "Exif.Image.Model"), "Fixture Phone");
    EXPECT_EQ(exifOf(dir.file("out.jpg"), "Exif.Photo.DateTimeOriginal"), "2021:06:05 14:03:59");
    EXPECT_EQ(exifOf(dir.file("out.jpg"), "Exif.Image.Orientation"), "1");
    EXPECT_EQ(ImageFileService::load(path("out.jpg")).pixelSize(), image.pixelSize());
}

// The chart's sRGB bytes in linear light, computed here with the standard sRGB decoding. For
// example, 115 gives (0.451 + 0.055) / 1.055 raised to 2.4, about 0.171. Values at or below
// 0.04045 use the straight segment instead.
std::vector<cv::Vec3f> linearChart() {
    std::vector<cv::Vec3f> linear;
    const auto decode = [](uchar v) {
        const float c = v / 255.0f;
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    for (const cv::Vec3b& c : kChart) linear.emplace_back(decode(c[0]), decode(c[1]), decode(c[2]));
    return linear;
}

// The developed picture is the sensor's, with the camera's white balance and
// matrix: the chart's colours come back from a scene the DNG was made of.
TEST_F(PhotoIntake, ADngIsDevelopedInTheScenesColoursUprightAndDeep) {
    // Larger patches than the JPEG chart, so patchOf's middle square stays clear of blur at the
    // edges.
    constexpr int kRawPatch = 32;
    fixtures::DngOptions options;
    options.orientation = 6;
    const Image image = read("shot.dng", fixtures::dngOf(fixtures::patchScene(linearChart(), kRawPatch), options));
    // Orientation 6 turns the 128 by 96 scene into a 96 by 128 picture. Rotating it
    // counter-clockwise puts the patches back in chart order for scoring.
    ASSERT_EQ(image.pixelSize(), QSize(3 * kRawPatch, 4 * kRawPatch));
    EXPECT_FALSE(image.deepPixels().empty());
    cv::Mat turnedBack;
    cv::rotate(image.pixels(), turnedBack, cv::ROTATE_90_COUNTERCLOCKWISE);
    EXPECT_LT(worstChartError(turnedBack, kRawPatch), 3);
}

TEST_F(PhotoIntake, ADngsBaselineExposureBrightensItByItsStops) {
    constexpr int kRawPatch = 32;
    // A uniform scene at 0.1 linear, so the mean green channel measures the overall brightness.
    const std::vector<cv::Vec3f> dim(12, cv::Vec3f(0.1f, 0.1f, 0.1f));
    fixtures::DngOptions options;
    const double plain = cv::mean(read("plain.dng", fixtures::dngOf(fixtures::patchScene(dim, kRawPatch), options)).pixels())[1];
    options.baselineExposure = 1;
    const double brighter = cv::mean(read("bright.dng", fixtures::dngOf(fixtures::patchScene(dim, kRawPatch), options)).pixels())[1];
    // Linear to sRGB byte values. encode(0.1) is about 89 and encode(0.2) about 124, so a baseline
    // exposure of one stop must double the linear value.
    const auto encode = [](double l) { return 255 * (l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055); };
    EXPECT_NEAR(plain, encode(0.1), 2);
    EXPECT_NEAR(brighter, encode(0.2), 2);
}

// What describes the photograph travels; what describes the raw file stays.
// An RGB TIFF that kept a DNG's version tag, as tools that copy every tag leave it.
std::string tiffWithDngVersion(const cv::Mat& rgb) {
    TempDir dir;
    const std::string path = dir.file("tagged.tif");
    // An 8-bit RGB TIFF, three contiguous samples per pixel, written one scanline at a time. The
    // rgb rows must therefore be in R, G, B order.
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(rgb.cols));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(rgb.rows));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    const uint8_t version[4] = {1, 4, 0, 0};
    // The only tag copied from a DNG. It must not make the reader treat the file as raw.
    TIFFSetField(tiff, TIFFTAG_DNGVERSION, version);
    // libtiff takes a non-const buffer; the row is only read.
    for (int y = 0; y < rgb.rows; ++y) TIFFWriteScanline(tiff, const_cast<uchar*>(rgb.ptr(y)), uint32_t(y));
    TIFFClose(tiff);
    // Read before dir goes out of scope, since the file lives in that temporary directory.
    return readBytes(path);
}

// The content decides: a photo named like a raw is the photo it is, and so is
// a TIFF that only carries a DNG's version tag.
TEST_F(PhotoIntake, APictureNamedLikeARawOpensAsThePictureItIs) {
    // The same lossless TIFF bytes saved under two raw extensions, plus the tagged TIFF. An error
    // below 1 means each was decoded as an ordinary picture.
    const std::string tiff = fixtures::encoded(bgrOf(chartRgb()), ".tif");
    for (const auto& [name, bytes] : {std::pair{"chart.dng", tiff}, std::pair{"chart.nef", tiff},
                                      std::pair{"tagged.tif", tiffWithDngVersion(chartRgb())}}) {
        const Image image = read(name, bytes);
        EXPECT_EQ(image.pixelSize(), QSize(4 * kPatch, 3 * kPatch)) << name;
        EXPECT_LT(worstChartError(image.pixels()), 1) << name;
    }
}

TEST_F(PhotoIntake, ARawsPhotographicMetadataTravelsAndItsLayoutDoesNot) {
    fixtures::DngOptions options;
    options.orientation = 8;
    // Orientation 8 and patches of 32 pixels. The metadata compared below comes from the DNG
    // fixture.
    fixtures::writeFile(dir.file("shot.dng"), fixtures::dngOf(fixtures::patchScene(linearChart(), 32), options));
    const Image image = ImageFileService::load(path("shot.dng"));
    const ImageProperties opened = ImageFileService::properties(path("shot.dng"));
    // Properties describe the developed, upright picture, not the sensor's layout.
    EXPECT_EQ(opened.value(kPixelWidth).toInt(), image.pixelSize().width());
    EXPECT_EQ(ImageFileService::bitmapRepresentations(path("shot.dng")), QList<QSize>{image.pixelSize()});
    ASSERT_TRUE(writeLikeOpened(path("out.jpg"), ImageFileService::kUTTypeJPEG, image.pixels(), opened, 0.9));
    const std::string out = dir.file("out.jpg");
    EXPECT_EQ(exifOf(out, "Exif.Photo.DateTimeOriginal"), "2021:06:05 14:03:59");
    EXPECT_EQ(exifOf(out, "Exif.Photo.LensModel"), "Fixture 35mm F2");
    EXPECT_EQ(exifOf(out, "Exif.Image.Model"), "Fixture Raw Camera");
    // Tags that describe the raw encoding must be dropped from the JPEG export. exifOf returns ""
    // for a missing tag.
    for (const char* layout : {"Exif.Image.DNGVersion", "Exif.Image.ColorMatrix1", "Exif.Image.AsShotNeutral",
                               "Exif.Image.BitsPerSample", "Exif.Image.CFAPattern", "Exif.Image.BaselineExposure"})
        EXPECT_EQ(exifOf(out, layout), "") << layout;
    // Orientation is reset to 1 because the written pixels are already upright.
    EXPECT_EQ(exifOf(out, "Exif.Image.Orientation"), "1");
    EXPECT_EQ(ImageFileService::load(path("out.jpg")).pixelSize(), image.pixelSize());
}

}  // namespace

namespace {

std::string replacedAll(std::string bytes, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains from is not
    // replaced again.
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) bytes.replace(at, from.size(), to);
    return bytes;
}

// The parameter sets in the HEVC decoder's configuration overwritten, their lengths kept.
std::string damagedHvcC(std::string heic) {
    // Reads a big-endian 16-bit value from the HEIF bytes.
    const auto be16 = [&](size_t at) { return size_t(uint8_t(heic[at]) << 8 | uint8_t(heic[at + 1])); };
    // Skips the box type and the 22 fixed bytes of the HEVC decoder configuration record, which
    // ends in the byte counting the parameter-set arrays.
    size_t at = heic.find("hvcC") + 4 + 22;
    const int arrays = uint8_t(heic[at++]);
    for (int a = 0; a < arrays; ++a) {
        // Each array has a type byte followed by a 16-bit count of units.
        const size_t units = be16(at + 1);
        at += 3;
        for (size_t u = 0; u < units; ++u) {
            // Each unit has a 16-bit length followed by that many bytes. Only bytes after the
            // unit's own 2-byte header are overwritten, so the lengths and structure stay valid
            // while the contents are garbage.
            const size_t length = be16(at);
            for (size_t i = at + 2 + 2; i < at + 2 + length; ++i) heic[i] = char(0xA5);  // past each unit's 2-byte header
            at += 2 + length;
        }
    }
    return heic;
}

// Reads a 1- to 4-byte little-endian value. The bytes 08 00 00 00, for example, give 8.
uint32_t littleEndian(const std::string& bytes, size_t at, int length) {
    uint32_t value = 0;
    for (int i = length - 1; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    return value;
}

// Each entry of the first directory, as libtiff wrote it here (little-endian): its offset and tag.
std::string editedEntries(std::string tiff, const std::function<void(std::string&, size_t, uint32_t)>& edit) {
    // The TIFF header holds the first directory's offset at byte 4. The directory opens with a
    // 2-byte entry count, and each 12-byte entry holds tag, type, count and value-or-offset.
    const size_t directory = littleEndian(tiff, 4, 4);
    for (uint32_t i = 0, count = littleEndian(tiff, directory, 2); i < count; ++i) {
        const size_t entry = directory + 2 + 12 * i;
        // The callback gets the whole string, the entry's offset and its tag, so it can rewrite
        // any field of that entry.
        edit(tiff, entry, littleEndian(tiff, entry, 2));
    }
    return tiff;
}

// The first directory's width and height made LONG values.
std::string claimingSize(const std::string& tiff, uint32_t width, uint32_t height) {
    return editedEntries(tiff, [&](std::string& bytes, size_t entry, uint32_t tag) {
        // Only the width and height entries are changed. The value is written little-endian into
        // the 4-byte value field and the type becomes LONG, so sizes above a 16-bit SHORT fit.
        if (tag != 256 && tag != 257) return;
        const uint32_t value = tag == 256 ? width : height;
        for (int b = 0; b < 4; ++b) bytes[entry + 8 + size_t(b)] = char(value >> (8 * b));
        bytes[entry + 2] = 4;  // LONG
        bytes[entry + 3] = 0;
    });
}

// The HEIF's declared size (its ispe property) made width x height.
std::string claimingHeifSize(std::string heif, uint32_t width, uint32_t height) {
    // Every ispe box is changed. Width and height sit big-endian after the box's 4-byte version
    // and flags, at 8 and 12 bytes past its type.
    for (size_t at = heif.find("ispe"); at != std::string::npos; at = heif.find("ispe", at + 4))
        for (int b = 0; b < 4; ++b) {
            heif[at + 8 + size_t(b)] = char(width >> (24 - 8 * b));
            heif[at + 12 + size_t(b)] = char(height >> (24 - 8 * b));
        }
    return heif;
}

// The colour filter pattern's entry made 36 long, so that its value lies far past the file's end.
std::string withPatternPastTheEnd(const std::string& tiff) {
    return editedEntries(tiff, [](std::string& bytes, size_t entry, uint32_t tag) {
        // Only the count's lowest byte is set. With more than four bytes, TIFF takes the value
        // field as an offset, so the inline pattern bytes are now read as one.
        if (tag == 33422) bytes[entry + 4] = 36;
    });
}

// The pattern's repeat made 65535 x 65535, past what its count can say.
std::string withHugePatternRepeat(const std::string& tiff) {
    return editedEntries(tiff, [](std::string& bytes, size_t entry, uint32_t tag) {
        // The repeat entry's value field holds two SHORTs, and both become 65535.
        if (tag == 33421) bytes.replace(entry + 8, 4, 4, char(0xff));
    });
}

// The pattern's repeat taken away (its tag made an unknown one), and the pattern made 36 long, read from inside the
// file.
std::string withUnrepeatedPattern(const std::string& tiff) {
    return editedEntries(tiff, [](std::string& bytes, size_t entry, uint32_t tag) {
        // Renaming the repeat entry's tag removes it. The pattern entry gets a new count of 36 and
        // an offset that points inside the file, so a 36-entry pattern is read with no repeat to
        // go with it.
        if (tag == 33421) bytes[entry] = char(0x8c);
        if (tag == 33422) bytes.replace(entry + 4, 8, std::string("\x24\0\0\0\x08\0\0\0", 8));
    });
}

// A valid DNG of the linear chart that each damage function starts from.
std::string dngScene() { return fixtures::dngOf(fixtures::patchScene(linearChart(), 32)); }

// One refusal case. bytes is made lazily for each test, and reason only has to be the start of the
// reported message.
struct BadPhoto {
    const char* name;
    const char* file;
    std::function<std::string()> bytes;
    const char* reason;  // the start of what the read says
};
// Failure messages print the case's short name rather than its bytes.
void PrintTo(const BadPhoto& b, std::ostream* os) { *os << b.name; }

class BadPhotos : public ::testing::TestWithParam<BadPhoto> {};

// One reason naming what is wrong, the file left as it was, and nothing
// decoded that the header already refused.
TEST_P(BadPhotos, AreRefusedWithTheReason) {
    // After the refusal, properties and bitmapRepresentations are also called on the same file.
    // They must return without harm, and the file's bytes must be unchanged afterwards.
    const BadPhoto& bad = GetParam();
    TempDir dir;
    const std::string path = dir.file(bad.file), bytes = bad.bytes();
    fixtures::writeFile(path, bytes);
    const QString file = QString::fromStdString(path);
    const Result<Image> image = ImageFileService::read(file);
    ASSERT_FALSE(image);
    EXPECT_TRUE(image.reason().startsWith(QString::fromUtf8(bad.reason))) << image.reason().toStdString();
    ImageFileService::properties(file);
    ImageFileService::bitmapRepresentations(file);
    EXPECT_EQ(readBytes(path), bytes);
}

// Each case becomes its own test named by BadPhoto::name. The reasons range from cut files and
// oversized claims to broken colour filter patterns, unknown cameras, wrong content, empty files
// and damaged HEIF or AVIF data.
INSTANTIATE_TEST_SUITE_P(
    Intake, BadPhotos,
    ::testing::Values(
        BadPhoto{"dng_cut_short", "cut.dng",
                 [] {
                     const std::string dng = dngScene();
                     // Keeps the first 60 percent of a valid DNG.
                     return dng.substr(0, dng.size() * 6 / 10);
                 },
                 "is damaged (cut short)"},
        BadPhoto{"dng_claiming_65535_squared", "huge.dng", [] { return claimingSize(dngScene(), 65535, 65535); },
                 "is too large"},
        // LibRaw 0.20 crashed on this one (found by fuzzing).
        BadPhoto{"dng_pattern_past_its_end", "pattern.dng", [] { return withPatternPastTheEnd(dngScene()); },
                 "is damaged (its colour filter pattern cannot be read)"},
        BadPhoto{"dng_36_long_pattern_without_repeat", "xtrans.dng", [] { return withUnrepeatedPattern(dngScene()); },
                 "is damaged (its colour filter pattern cannot be read)"},
        BadPhoto{"dng_pattern_repeat_65535_squared", "repeat.dng", [] { return withHugePatternRepeat(dngScene()); },
                 "is damaged (its colour filter pattern cannot be read)"},
        BadPhoto{"raw_of_no_known_camera", "mystery.raf",
                 [] { return std::string("FUJIFILMCCD-RAW 0201FF129502X-FIXTURE9") + std::string(424, '\0'); },
                 "camera model X-FIXTURE9 is not supported"},
        BadPhoto{"text_named_as_a_raw", "notes.cr2", [] { return std::string("hello, not a photo\n"); },
                 "is not a picture in a format that can be read"},
        BadPhoto{"empty_raw", "empty.dng", [] { return std::string(); }, "is empty"},
        BadPhoto{"heic_damaged_hvcc", "broken.heic", [] { return damagedHvcC(fixtures::heifOf(chartRgb())); },
                 "cannot be decoded ("},
        BadPhoto{"heic_unknown_item_type", "future.heic",
                 [] { return replacedAll(fixtures::heifOf(chartRgb()), "hvc1", "hvcZ"); }, "is damaged ("},
        BadPhoto{"heic_cut_short", "cut.heic",
                 [] {
                     const std::string heic = fixtures::heifOf(chartRgb());
                     // Keeps the first half of a valid HEIC.
                     return heic.substr(0, heic.size() / 2);
                 },
                 "is damaged (cut short)"},
        BadPhoto{"avif_coded_data_overwritten", "noise.avif",
                 [] {
                     fixtures::HeifOptions avif;
                     avif.avif = true;
                     std::string bytes = fixtures::heifOf(fixtures::noise(48, 64, CV_8UC3), avif);
                     // The last 200 bytes are overwritten with one repeated value and the file
                     // keeps its length, so only the content is damaged.
                     for (size_t i = bytes.size() - 200; i < bytes.size(); ++i) bytes[i] = char(0x5A);
                     return bytes;
                 },
                 "is damaged ("},
        BadPhoto{"heic_claiming_60000_squared", "huge.heic",
                 [] { return claimingHeifSize(fixtures::heifOf(chartRgb()), 60000, 60000); },
                 "is too large (60000 × 60000 pixels)"},
        BadPhoto{"png_16_bit_claiming_65535_squared", "bomb16.png",
                 [] { return fixtures::pngClaiming65535Squared(CV_16UC3); }, "is too large"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
