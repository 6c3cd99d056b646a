#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

// Camera-raw files made on the spot with libtiff, so that raw decoding is
// tried on a scene whose true colours are known, never on a real photograph.
namespace fixtures {

// A scene of flat colour patches, in linear sRGB (0..1 per channel), as a CV_32FC3 RGB cv::Mat.
struct RawScene {
    cv::Mat linearSrgb;
};

struct DngOptions {
    int orientation = 1;            // TIFF Orientation tag of the raw IFD0 (1..8)
    double baselineExposure = 0.0;  // DNG BaselineExposure tag (stops)
    // Model and UniqueCameraModel; Make is always "Fixture". LibRaw drops a model's
    // leading make, so it reports the default as "Raw Camera".
    std::string model = "Fixture Raw Camera";
    // An Exif IFD with DateTimeOriginal "2021:06:05 14:03:59", ExposureTime 1/125,
    // FNumber 5.6, ISOSpeedRatings 200 and LensModel "Fixture 35mm F2".
    bool withExif = true;
    // The camera's neutral (AsShotNeutral), as R, G, B. Gains other than 1 make a
    // decoder that ignores the as-shot white balance show a colour cast.
    cv::Vec3f asShotNeutral{0.5f, 1.0f, 0.8f};
};

// The sample value of a full-scale channel (DNG WhiteLevel); the black level is 0.
// A 14-bit scale, as most cameras have, so a decoder that assumes 16 bits shows.
inline constexpr int kDngWhiteLevel = 16383;

// An uncompressed 16-bit RGGB CFA DNG 1.4 of the scene, in one IFD0. Its camera
// space is linear sRGB (ColorMatrix1 is the XYZ(D65) to linear sRGB matrix, for
// illuminant D65), and each sample is round(value × neutral × kDngWhiteLevel),
// clamped to 0..kDngWhiteLevel: a decoder that applies the camera matrix and the
// as-shot white balance as gains on the camera channels gets the scene's linear
// sRGB back, to within a sample step, apart from the demosaic's blur at patch
// borders. Only if it trusts WhiteLevel, though: LibRaw by default takes the
// brightest sample as the white when that lies above 75 % of WhiteLevel, unless
// its adjust_maximum_thr is 0. Returns the file's bytes.
std::string dngOf(const RawScene& scene, const DngOptions& options = {});

// 4 × 3 flat patches (4 across, in reading order) of the 12 given linear-sRGB
// colours, each `patch` pixels square. Throws std::invalid_argument for another count.
RawScene patchScene(const std::vector<cv::Vec3f>& colours, int patch);

}  // namespace fixtures
