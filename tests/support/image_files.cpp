#include "support/image_files.h"

#include <jpeglib.h>
#include <png.h>

#include <exiv2/exiv2.hpp>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <QColorSpace>
#include <vector>

namespace fixtures {

cv::Mat asymmetricRgba(int rows, int cols) {
    cv::Mat rgba(rows, cols, CV_8UC4);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            rgba.at<cv::Vec4b>(y, x) = {uchar(x * 255 / std::max(cols - 1, 1)), uchar(y * 255 / std::max(rows - 1, 1)),
                                        uchar((x * 7 + y * 13) % 256), 255};
    return rgba;
}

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
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(cols);
    info.image_height = JDIMENSION(rows);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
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
    const int channels = colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    std::vector<png_byte> row(size_t(cols) * channels);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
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
    const std::vector<cv::Mat> pages{cv::Mat(rows, cols, CV_8UC3, cv::Scalar(10, 20, 30)),
                                     cv::Mat(rows * 2, cols * 2, CV_8UC3, cv::Scalar(200, 100, 50))};
    const std::string path = cv::tempfile(".tiff");
    cv::imwritemulti(path, pages);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

std::string jpegWithMetadata(const cv::Mat& bgr, int orientation) {
    const std::string jpeg = encoded(bgr, ".jpg");
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.data()), long(jpeg.size()));
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Model"] = "Fixture Camera 9";
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    exif["Exif.Photo.DateTimeOriginal"] = "2021:06:05 14:03:59";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSLatitude"] = "51/1 30/1 1234/100";
    image->xmpData()["Xmp.xmp.Rating"] = "4";
    image->xmpData()["Xmp.dc.title"] = "lang=\"x-default\" Harbour at dusk";
    QByteArray icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    Exiv2::DataBuf profile(reinterpret_cast<const Exiv2::byte*>(icc.constData()), long(icc.size()));
    image->setIccProfile(profile);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf bytes = io.read(io.size());
    return std::string(reinterpret_cast<const char*>(bytes.pData_), size_t(bytes.size_));
}

}  // namespace fixtures
