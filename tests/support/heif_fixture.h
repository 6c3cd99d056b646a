#pragma once

#include <array>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

// HEIC and AVIF files made on the spot with libheif, so that readers are tried on what phones and
// converters write: turned pixels with irot/imir, EXIF and XMP items, ICC or nclx colour.
namespace fixtures {

struct HeifOptions {
    bool avif = false;    // AV1 (aom) instead of HEVC (x265)
    int bitDepth = 8;     // 8 or 10; AV1 at 10 bits is always coded 4:2:2 (see heif_fixture.cpp)
    int orientation = 1;  // EXIF-numbered, 1..8: the pixels given are the upright picture, the file stores
                          // them turned and carries irot/imir, so a reader that applies those gets them upright
    std::string exif;     // raw EXIF block from its TIFF header ("II*\0" or "MM\0*") on; empty = none
    std::string xmp;      // XMP packet; empty = none
    std::string icc;      // ICC profile bytes, attached as a "prof" colr box; empty = none
    // colour_primaries, transfer_characteristics, matrix_coefficients (full range); the matrix is also
    // the one the pixels are coded with. With `icc` as well, the file carries both colr boxes; with
    // neither, an HEIC has no colr box and an AVIF libheif's default nclx (2, 2, 6).
    std::optional<std::array<int, 3>> nclx;
    bool lossless = false;  // 4:4:4; without `nclx`, coded with the identity matrix so RGB survives exactly
    int quality = 90;       // 0..100, ignored when lossless
};

// Encodes `rgb` (CV_8UC3 or CV_16UC3, RGB order; samples scaled from the input's range to `bitDepth`)
// as a one-image HEIC or AVIF and returns the file's bytes. Throws std::invalid_argument for options
// the encoders cannot honour and std::runtime_error for a libheif error; never lets an encoder abort.
std::string heifOf(const cv::Mat& rgb, const HeifOptions& options = {});

}  // namespace fixtures
