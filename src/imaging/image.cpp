/*
 * Builds the shared-pixel Image from an 8-bit matrix, a QImage or a 16-bit matrix, and hands it
 * back to Qt as a view without copying.
 */
#include "imaging/image.h"

#include <cstring>

#include "imaging/pixel_layout.h"

Image::Image(cv::Mat rgbaPremultiplied) : Image(rgbaPremultiplied, QSizeF(rgbaPremultiplied.cols, rgbaPremultiplied.rows)) {}

Image::Image(cv::Mat rgbaPremultiplied, QSizeF pointSize) : pixels_(std::move(rgbaPremultiplied)), pointSize_(pointSize) {
    // Only 8-bit four-channel matrices are accepted; an empty one becomes no image, with its size
    // cleared even if a size was passed.
    CV_Assert(pixels_.empty() || pixels_.type() == CV_8UC4);
    if (pixels_.empty()) pointSize_ = QSizeF();
}

Image Image::fromQImage(QImage image) {
    if (image.isNull()) return {};
    image.convertTo(QImage::Format_RGBA8888_Premultiplied);
    cv::Mat pixels(image.height(), image.width(), CV_8UC4);
    // Copied row by row because a QImage's scanlines may be padded, while the new matrix is
    // continuous.
    for (int y = 0; y < image.height(); ++y) std::memcpy(pixels.ptr(y), image.constScanLine(y), size_t(image.width()) * 4);
    return Image(pixels);
}

Image Image::fromDeep(cv::Mat straightRgba16) {
    CV_Assert(straightRgba16.type() == CV_16UC4);
    cv::Mat eight;
    // Dividing by 257 maps 65535 to 255 exactly; the 8-bit copy is then premultiplied, while the
    // 16-bit data stays straight.
    straightRgba16.convertTo(eight, CV_8U, 1.0 / 257);
    PixelLayout::premultiply(eight);
    Image image(std::move(eight));
    image.deep_ = std::move(straightRgba16);
    return image;
}

Image Image::withSize(QSizeF pointSize) const {
    Image sized(pixels_, pointSize);
    sized.deep_ = deep_;
    return sized;
}

QImage Image::toQImage() const {
    if (isNull()) return {};
    // A heap copy of the Mat header shares the pixels and holds a reference to them; Qt calls the
    // lambda to delete it once the last QImage using the buffer is gone.
    auto* keeper = new cv::Mat(pixels_);
    return QImage(
        static_cast<const uchar*>(keeper->data), keeper->cols, keeper->rows, int(keeper->step), QImage::Format_RGBA8888_Premultiplied,
        [](void* mat) { delete static_cast<cv::Mat*>(mat); }, keeper);
}
