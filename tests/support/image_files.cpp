/*
 * Builds test pictures and encoded files with each format's own library: libjpeg, libpng, giflib,
 * OpenCV for TIFF, and Qt's writers for 300 dpi files. Metadata is added by encoding the pixels
 * first, then handing the bytes to withExiv2. withExiv2 reads the metadata, lets an edit add EXIF,
 * IPTC, XMP or an ICC profile, and returns the whole rewritten file. xmpEntries reads XMP back as
 * text so tests can compare what survived.
 */
#include "support/image_files.h"

#include <jpeglib.h>
#include <png.h>

#include <exiv2/exiv2.hpp>
#include <fstream>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <gif_lib.h>
#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <vector>

namespace fixtures {

// The first channel rises with x and the second with y, so a mirror or quarter turn changes which
// channel varies along which axis. max(cols - 1, 1) keeps a single column from dividing by zero
// and makes the last column 255: with cols 5, x 4 gives 4 * 255 / 4.
cv::Mat asymmetricRgba(int rows, int cols) {
    cv::Mat rgba(rows, cols, CV_8UC4);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            rgba.at<cv::Vec4b>(y, x) = {uchar(x * 255 / std::max(cols - 1, 1)), uchar(y * 255 / std::max(rows - 1, 1)),
                                        uchar((x * 7 + y * 13) % 256), 255};
    return rgba;
}

// Gentle gradients kept inside 40..189, 60..179 and 120..199, clear of 0 and 255; unlike
// asymmetricRgba, rows and cols must be above zero.
cv::Mat smoothRgba(int rows, int cols) {
    cv::Mat rgba(rows, cols, CV_8UC4);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            rgba.at<cv::Vec4b>(y, x) = {uchar(40 + x * 150 / cols), uchar(60 + y * 120 / rows),
                                        uchar(120 + (x + y) * 80 / (rows + cols)), 255};
    return rgba;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The extension includes the dot, as cv::imencode expects, unlike encodedAt300Dpi, which takes it
// bare.
std::string encoded(const cv::Mat& image, const std::string& extension) {
    std::vector<uchar> bytes;
    cv::imencode(extension, image, bytes);
    return std::string(bytes.begin(), bytes.end());
}

std::string cmykJpeg(int rows, int cols) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and sets size as it writes; the buffer outlives
    // jpeg_destroy_compress and is released with free once copied.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(cols);
    info.image_height = JDIMENSION(rows);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // jpeg_set_defaults reads in_color_space, so the size, component count and colour space must
    // be set before it.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(cols) * 4);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < cols; ++x) {
            row[4 * x] = uchar(x * 255 / cols);
            row[4 * x + 1] = uchar(info.next_scanline * 255 / rows);
            row[4 * x + 2] = 128;
            row[4 * x + 3] = 30;
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    free(buffer);
    return bytes;
}

std::string jpegClaiming65500Squared() {
    std::string jpeg = encoded(cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(90)), ".jpg");
    const size_t frame = jpeg.find("\xFF\xC0");
    // After the SOF0 marker come a two-byte length and a precision byte, so frame + 5 starts the
    // big-endian height and then width, both overwritten while the 8 x 8 coded data stays.
    jpeg.replace(frame + 5, 4, "\xFF\xDC\xFF\xDC");  // height, width
    return jpeg;
}

namespace {

void appendPng(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

std::string png(int rows, int cols, int colourType, const std::vector<png_color>& palette) {
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, appendPng, nullptr);
    png_set_IHDR(png, info, cols, rows, 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_write_info(png, info);
    // For the two callers here, grey-alpha rows hold two bytes a pixel and palette rows one index,
    // so the palette modulus is never reached with an empty palette.
    const int channels = colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    std::vector<png_byte> row(size_t(cols) * channels);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            // With the four-colour palette, pixel x 3, y 2 takes index (3 + 2) % 4 = 1.
            row[channels * x] = png_byte(channels == 2 ? x * 255 / cols : (x + y) % int(palette.size()));
            if (channels == 2) row[2 * x + 1] = png_byte(y * 255 / rows);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

}  // namespace

std::string greyAlphaPng(int rows, int cols) { return png(rows, cols, PNG_COLOR_TYPE_GRAY_ALPHA, {}); }

std::string palettePng(int rows, int cols) {
    return png(rows, cols, PNG_COLOR_TYPE_PALETTE, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {250, 250, 20}});
}

std::string twoPageTiff(int rows, int cols) {
    // The pages differ in size and colour, the second twice as large, so a reader that takes the
    // wrong page shows it.
    const std::vector<cv::Mat> pages{cv::Mat(rows, cols, CV_8UC3, cv::Scalar(10, 20, 30)),
                                     cv::Mat(rows * 2, cols * 2, CV_8UC3, cv::Scalar(200, 100, 50))};
    const std::string path = cv::tempfile(".tiff");
    cv::imwritemulti(path, pages);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

namespace {

int appendGif(GifFileType* file, const GifByteType* data, int length) {
    static_cast<std::string*>(file->UserData)->append(reinterpret_cast<const char*>(data), size_t(length));
    // Returning length tells giflib the whole chunk was taken.
    return length;
}

// The picture in a 6 x 6 x 6 colour cube, through giflib.
std::string gif(const cv::Mat& bgr) {
    std::string bytes;
    int error = 0;
    GifFileType* file = EGifOpen(&bytes, appendGif, &error);
    std::vector<GifColorType> colours(256);
    // Entry i is red i / 36, green i / 6 % 6 and blue i % 6, each step worth 51; the 40 entries
    // from 216 on stay black.
    for (int i = 0; i < 216; ++i) colours[i] = {GifByteType(i / 36 * 51), GifByteType(i / 6 % 6 * 51), GifByteType(i % 6 * 51)};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    EGifPutScreenDesc(file, bgr.cols, bgr.rows, 8, 0, map);
    EGifPutImageDesc(file, 0, 0, bgr.cols, bgr.rows, false, nullptr);
    std::vector<GifPixelType> row(size_t(bgr.cols));
    for (int y = 0; y < bgr.rows; ++y) {
        for (int x = 0; x < bgr.cols; ++x) {
            const cv::Vec3b p = bgr.at<cv::Vec3b>(y, x);
            // Each BGR channel rounds to the nearest of the six steps: BGR (0, 128, 255) gives 5 *
            // 36 + 3 * 6 + 0 = 198, which the map shows as red 255, green 153, blue 0.
            row[size_t(x)] = GifPixelType((p[2] + 25) / 51 * 36 + (p[1] + 25) / 51 * 6 + (p[0] + 25) / 51);
        }
        EGifPutLine(file, row.data(), bgr.cols);
    }
    EGifCloseFile(file, &error);
    GifFreeMapObject(map);
    return bytes;
}

// Exiv2 edits `encoded` in memory and hands back the rewritten file.
template <typename Edit>
std::string withExiv2(const std::string& encoded, Edit edit) {
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(encoded.data()), long(encoded.size()));
    image->readMetadata();
    edit(*image);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    // The rewritten file is read from its first byte, whatever position writing left.
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf bytes = io.read(io.size());
    return std::string(reinterpret_cast<const char*>(bytes.pData_), size_t(bytes.size_));
}

// Written as it is, not through the library's model of it: a simple text,
// bags, a seq, language alternatives, a struct, and arrays of a namespace
// the library does not describe.
const char* const kXmpPacket = R"(<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about=""
    xmlns:xmp="http://ns.adobe.com/xap/1.0/"
    xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/"
    xmlns:dc="http://purl.org/dc/elements/1.1/"
    xmlns:lr="http://ns.adobe.com/lightroom/1.0/"
    xmlns:Iptc4xmpCore="http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/"
    xmlns:fixture="http://example.org/tonavex-fixture/1.0/"
    xmp:Rating="4" xmp:CreateDate="2021-06-05T14:03:59" photoshop:City="Saint-Malo" fixture:Note="kept as it is">
   <dc:title><rdf:Alt><rdf:li xml:lang="x-default">Harbour at dusk</rdf:li></rdf:Alt></dc:title>
   <dc:description><rdf:Alt><rdf:li xml:lang="x-default">Boats coming in</rdf:li><rdf:li xml:lang="fr-FR">Les bateaux rentrent</rdf:li></rdf:Alt></dc:description>
   <dc:subject><rdf:Bag><rdf:li>harbour</rdf:li><rdf:li>boats</rdf:li><rdf:li>dusk</rdf:li></rdf:Bag></dc:subject>
   <dc:creator><rdf:Seq><rdf:li>Ann Fixture</rdf:li><rdf:li>Ben Fixture</rdf:li></rdf:Seq></dc:creator>
   <lr:hierarchicalSubject><rdf:Bag><rdf:li>places|harbour</rdf:li></rdf:Bag></lr:hierarchicalSubject>
   <Iptc4xmpCore:CreatorContactInfo rdf:parseType="Resource"><Iptc4xmpCore:CiAdrCity>Saint-Malo</Iptc4xmpCore:CiAdrCity></Iptc4xmpCore:CreatorContactInfo>
   <fixture:Steps><rdf:Seq><rdf:li>one</rdf:li></rdf:Seq></fixture:Steps>
   <fixture:Tags><rdf:Bag><rdf:li>a</rdf:li><rdf:li>b</rdf:li></rdf:Bag></fixture:Tags>
   <fixture:Caption><rdf:Alt><rdf:li xml:lang="x-default">own</rdf:li><rdf:li xml:lang="de">eigen</rdf:li></rdf:Alt></fixture:Caption>
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>
<?xpacket end="w"?>)";

}  // namespace

std::string xmpPacket() { return kXmpPacket; }

std::map<std::string, std::string> xmpEntries(const std::string& fileBytes) {
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(fileBytes.data()), long(fileBytes.size()));
    image->readMetadata();
    std::map<std::string, std::string> entries;
    for (const Exiv2::Xmpdatum& datum : image->xmpData()) {
        std::string value = std::string(datum.typeName()) + " of " + std::to_string(datum.count()) + ":";
        // Text values get no item list, while arrays list each item in brackets first, so
        // dc:subject gives "XmpBag of 3: [harbour] [boats] [dusk]" followed by the whole value's
        // text.
        for (long i = 0; i < datum.count() && datum.typeId() != Exiv2::xmpText; ++i) value += " [" + datum.toString(i) + "]";
        // Keyed by the full XMP key, so a repeated key keeps only its last value.
        entries[datum.key()] = value + " " + datum.toString();
    }
    return entries;
}

namespace {

void addCameraFacts(Exiv2::Image& image, int orientation) {
    Exiv2::ExifData& exif = image.exifData();
    exif["Exif.Image.Model"] = "Fixture Camera 9";
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    exif["Exif.Photo.DateTimeOriginal"] = "2021:06:05 14:03:59";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSLatitude"] = "51/1 30/1 1234/100";
    image.setXmpPacket(xmpPacket());
    // Writing from the packet keeps the hand-written XMP as it is instead of regenerating it from
    // Exiv2's model.
    image.writeXmpFromPacket(true);
    QByteArray icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    Exiv2::DataBuf profile(reinterpret_cast<const Exiv2::byte*>(icc.constData()), long(icc.size()));
    image.setIccProfile(profile);
}

// Qt's writers store the resolution in each format's own field (JFIF
// density, pHYs, the TIFF and BMP headers); GIF has none, and Qt writes none.
std::string encodedAt300Dpi(const cv::Mat& bgr, const std::string& extension) {
    // The extension here has no dot, unlike encoded(); a GIF goes through giflib instead and
    // carries no resolution.
    if (extension == "gif") return gif(bgr);
    // Wraps bgr's pixels without copying them and reads them in OpenCV's BGR order, so bgr must
    // stay alive until the write ends.
    QImage image(bgr.data, bgr.cols, bgr.rows, int(bgr.step), QImage::Format_BGR888);
    // 300 dots an inch over 0.0254 metres an inch is 11811.02, rounded down.
    constexpr int k300DpiInDotsPerMetre = 11811;
    image.setDotsPerMeterX(k300DpiInDotsPerMetre);
    image.setDotsPerMeterY(k300DpiInDotsPerMetre);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArray::fromStdString(extension));
    writer.setQuality(95);
    writer.write(image);
    return bytes.toStdString();
}

}  // namespace

std::string jpegWithMetadata(const cv::Mat& bgr, int orientation) {
    return withExiv2(encoded(bgr, ".jpg"), [orientation](Exiv2::Image& image) { addCameraFacts(image, orientation); });
}

std::string withIccProfile(const std::string& encoded, const std::string& icc) {
    return withExiv2(encoded, [&icc](Exiv2::Image& image) {
        Exiv2::DataBuf profile(reinterpret_cast<const Exiv2::byte*>(icc.data()), long(icc.size()));
        image.setIccProfile(profile, false);  // unchecked: a damaged profile is a fixture too
    });
}

std::string exifBlock(int orientation) {
    Exiv2::ExifData exif;
    exif["Exif.Image.Model"] = "Fixture Phone";
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    exif["Exif.Photo.DateTimeOriginal"] = "2021:06:05 14:03:59";
    Exiv2::Blob blob;
    // Encodes the tags as a little-endian TIFF structure, the raw form that HeifOptions::exif
    // takes.
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return std::string(blob.begin(), blob.end());
}

std::string photoWithRichMetadata(const cv::Mat& bgr, int orientation, const std::string& extension) {
    const std::string bytes = encodedAt300Dpi(bgr, extension);
    // BMP keeps only its header resolution and GIF has none; neither gets EXIF, IPTC or XMP here.
    if (extension == "bmp" || extension == "gif") return bytes;
    return withExiv2(bytes, [orientation](Exiv2::Image& image) {
        addCameraFacts(image, orientation);
        image.iptcData()["Iptc.Application2.Headline"] = "Boats coming in";
        for (const char* keyword : {"harbour", "boats", "dusk"}) {
            Exiv2::StringValue value(keyword);
            // add, unlike operator[], makes a new dataset each time, so the three keywords stay
            // three repeated Keywords entries.
            image.iptcData().add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &value);
        }
        image.exifData()["Exif.Photo.SubjectArea"] = "40 30 20 10";
        Exiv2::ExifData& exif = image.exifData();
        exif["Exif.Image.XResolution"] = Exiv2::URational(300, 1);
        exif["Exif.Image.YResolution"] = Exiv2::URational(300, 1);
        // This EXIF resolution agrees with the 300 dpi the encoder already stored in the format's
        // own field.
        exif["Exif.Image.ResolutionUnit"] = uint16_t(2);  // inches
    });
}

}  // namespace fixtures
