#pragma once

#include <QImage>
#include <QSizeF>
#include <opencv2/core.hpp>

// The editor's in-memory picture: an immutable value whose pixels (8-bit RGBA,
// alpha premultiplied and stored last) are shared between copies, so copying
// an Image is cheap and never copies pixels. Its size is in points; one point
// is one pixel unless a size was given, and drawing an image always draws it
// at its point size. A default-constructed Image is "no image".
class Image {
public:
    Image() = default;
    // Shares `rgbaPremultiplied` (CV_8UC4); nobody may write into it afterwards.
    explicit Image(cv::Mat rgbaPremultiplied);
    Image(cv::Mat rgbaPremultiplied, QSizeF pointSize);
    // Converts (and so copies) any QImage; a null QImage gives no image.
    // Taken by value: a picture handed over whole is converted in place, so a
    // large one is not held three times over while it is copied.
    static Image fromQImage(QImage image);
    // A picture decoded at 16 bits per channel (CV_16UC4, straight RGBA): its
    // 8-bit pixels are derived from it, and both are kept, so the HDR step and
    // the preview work as for any photo while an export can use every bit.
    static Image fromDeep(cv::Mat straightRgba16);

    bool isNull() const { return pixels_.empty(); }
    // Points. Zero for no image.
    QSizeF size() const { return pointSize_; }
    QSize pixelSize() const { return {pixels_.cols, pixels_.rows}; }
    // Read-only: the matrix is shared with every copy of this image.
    const cv::Mat& pixels() const { return pixels_; }
    // The 16-bit pixels of a picture decoded at more than 8 bits; empty for
    // any other picture.
    const cv::Mat& deepPixels() const { return deep_; }
    // The same pixels drawn at another point size.
    Image withSize(QSizeF pointSize) const;
    // A read-only view of the pixels for display, without copying; it keeps
    // them alive, and writing into it detaches a copy.
    QImage toQImage() const;

private:
    cv::Mat pixels_;
    cv::Mat deep_;
    QSizeF pointSize_;
};
