#pragma once

#include <map>
#include <string>

#include <opencv2/core.hpp>

// Image files made on the spot, each through a path independent of the code
// under test (OpenCV, libjpeg, libpng, Exiv2 directly).
namespace fixtures {

// An opaque picture whose every pixel differs from its neighbours and whose
// halves differ, so any turn or mirror shows: RGBA, alpha 255.
cv::Mat asymmetricRgba(int rows, int cols);
// A smooth opaque RGBA picture that JPEG keeps closely.
cv::Mat smoothRgba(int rows, int cols);

void writeFile(const std::string& path, const std::string& bytes);
// BGR(A) or grey matrix encoded by OpenCV with the extension's format.
std::string encoded(const cv::Mat& image, const std::string& extension);

std::string cmykJpeg(int rows, int cols);
// A small JPEG whose frame header claims 65500 x 65500 pixels.
std::string jpegClaiming65500Squared();
std::string greyAlphaPng(int rows, int cols);
std::string palettePng(int rows, int cols);
std::string twoPageTiff(int rows, int cols);

// The XMP packet of the photos below: a rating, simple texts, bags, a seq,
// language alternatives (the title in x-default only), a struct, and arrays
// of a namespace of its own.
std::string xmpPacket();
// A file's XMP as the metadata library reads it, key by key: type, count,
// items and text, so that any change of kind, count or value shows.
std::map<std::string, std::string> xmpEntries(const std::string& fileBytes);

// A JPEG with EXIF date, camera model, GPS position, an orientation, the XMP
// packet above, and an ICC profile.
std::string jpegWithMetadata(const cv::Mat& bgr, int orientation);
// The encoded picture with `icc` embedded as its colour profile.
std::string withIccProfile(const std::string& encoded, const std::string& icc);
// An EXIF block (from its TIFF header on) holding Model "Fixture Phone",
// DateTimeOriginal "2021:06:05 14:03:59" and the given orientation.
std::string exifBlock(int orientation);
// The picture in the extension's format ("jpg", "png", "tif", "bmp", "gif")
// at 300 dpi wherever the format holds a resolution; for the formats that
// hold metadata, also with what jpegWithMetadata writes, an IPTC headline,
// three IPTC keywords, an EXIF subject area of four numbers and 300 dpi in EXIF.
std::string photoWithRichMetadata(const cv::Mat& bgr, int orientation, const std::string& extension);

}  // namespace fixtures
