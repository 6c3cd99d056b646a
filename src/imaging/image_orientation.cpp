/*
 * Moves rasters between how EXIF orientation values 1 to 8 store them and how they display.
 * RotateWithEXIF expresses each value as mirrors plus a turn and passes them to
 * RotateImageWithFlip, which turns first and mirrors the turned canvas afterwards.
 * uprightFromStored undoes the same values directly with flips, a transpose or right-angle
 * rotations. uprightSize swaps width and height for the values that turn the picture on its side.
 */
#include "imaging/image_orientation.h"

#include <cmath>
#include <numbers>
#include <opencv2/imgproc.hpp>

namespace {

// Values 5 to 8 include a quarter turn, so width and height trade places.
bool turnsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

void mirror(cv::Mat& canvas, bool horizontal, bool vertical) {
    if (horizontal && vertical)
        cv::flip(canvas, canvas, -1);
    else if (horizontal)
        cv::flip(canvas, canvas, 1);
    else if (vertical)
        cv::flip(canvas, canvas, 0);
}

cv::Mat turned(const cv::Mat& source, int degrees) {
    cv::Mat canvas;
    // Brings negative angles into 0 to 359, so -90 takes the 270 case.
    switch (((degrees % 360) + 360) % 360) {
        case 0: return source.clone();
        case 90: cv::rotate(source, canvas, cv::ROTATE_90_COUNTERCLOCKWISE); return canvas;
        case 180: cv::rotate(source, canvas, cv::ROTATE_180); return canvas;
        case 270: cv::rotate(source, canvas, cv::ROTATE_90_CLOCKWISE); return canvas;
        default: break;
    }
    const double radians = degrees * std::numbers::pi / 180.0;
    const float c = std::fabs(float(std::cos(radians))), s = std::fabs(float(std::sin(radians)));
    // The bounding box of the turned raster: 100 x 50 at 45 degrees gives c = s ≈ 0.707 and a 106
    // x 106 canvas, truncated.
    const cv::Size size(int(float(source.cols) * c + float(source.rows) * s),
                        int(float(source.cols) * s + float(source.rows) * c));
    cv::Mat transform = cv::getRotationMatrix2D(cv::Point2f(source.cols / 2.0f, source.rows / 2.0f), degrees, 1.0);
    // Shifts the rotation so the source centre lands on the canvas centre; corners the source does
    // not cover stay zero.
    transform.at<double>(0, 2) += (size.width - source.cols) / 2.0;
    transform.at<double>(1, 2) += (size.height - source.rows) / 2.0;
    cv::warpAffine(source, canvas, transform, size, cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    return canvas;
}

}  // namespace

namespace ImageOrientation {

Raster RotateWithEXIF(const Raster& raster, int orientation) {
    switch (orientation) {
        case 2: return RotateImageWithFlip(raster, true, false, 0);
        case 3: return RotateImageWithFlip(raster, true, true, 0);
        case 4: return RotateImageWithFlip(raster, false, true, 0);
        case 5: return RotateImageWithFlip(raster, false, true, 90);
        case 6: return RotateImageWithFlip(raster, false, false, 90);
        case 7: return RotateImageWithFlip(raster, true, false, 90);
        case 8: return RotateImageWithFlip(raster, true, true, 90);
        default: return raster;
    }
}

Raster RotateImageWithFlip(const Raster& raster, bool flipHorizontal, bool flipVertical, float angle) {
    // The turn comes before the mirror, so the flips act on the turned canvas's axes.
    cv::Mat canvas = turned(raster, int(angle));
    mirror(canvas, flipHorizontal, flipVertical);
    return canvas;
}

cv::Mat uprightFromStored(const cv::Mat& stored, int orientation) {
    cv::Mat upright;
    switch (orientation) {
        case 2: cv::flip(stored, upright, 1); return upright;
        case 3: cv::flip(stored, upright, -1); return upright;
        case 4: cv::flip(stored, upright, 0); return upright;
        case 5: cv::transpose(stored, upright); return upright;
        case 6: cv::rotate(stored, upright, cv::ROTATE_90_CLOCKWISE); return upright;
        case 7: cv::transpose(stored, upright); cv::flip(upright, upright, -1); return upright;
        case 8: cv::rotate(stored, upright, cv::ROTATE_90_COUNTERCLOCKWISE); return upright;
        // Any other value gives back `stored` itself, sharing its pixels.
        default: return stored;
    }
}

QSize uprightSize(QSize stored, int orientation) { return turnsSides(orientation) ? stored.transposed() : stored; }

}  // namespace ImageOrientation
