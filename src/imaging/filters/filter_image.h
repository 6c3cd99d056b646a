#pragma once

#include <QRectF>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <stop_token>
#include <vector>

#include "imaging/image.h"

// A per-pixel step of a filter: changes `pixels` linear premultiplied RGBA
// floats of row `y` in place, starting at column 0.
using PixelOp = std::function<void(float* rgba, int pixels, int y)>;
// A step that needs neighbouring pixels: takes the whole picture, gives a new one.
using PictureOp = std::function<cv::Mat(cv::Mat linear)>;

class FilterNode;

// What a render whose stop was requested throws, between two of its
// neighbourhood steps.
struct RenderStopped {};

// The image a filter takes and gives: a recipe that is evaluated only when it
// is drawn. Consecutive per-pixel steps are fused into one pass over the
// picture, done row by row from the source bytes to the drawn bytes where the
// chain allows it; pictures in between exist only around neighbourhood steps.
// The extent starts at (0, 0); its size is in pixels of the working space.
class FilterImage {
public:
    FilterImage() = default;  // none
    // The image's pixels at its point size (resampled when they differ).
    static FilterImage fromImage(const Image& image);
    // Linear premultiplied RGBA floats (CV_32FC4), shared: nobody may write into them.
    static FilterImage fromLinear(cv::Mat linear);

    bool isNull() const { return !node_; }
    QRectF extent() const;

    FilterImage applying(PixelOp op) const;
    FilterImage applying(PictureOp op) const;
    // `top` over `background`, both anchored at (0, 0); extent of the larger.
    static FilterImage sourceOver(const FilterImage& top, const FilterImage& background);

    cv::Mat renderLinear() const;  // CV_32FC4
    cv::Mat render8() const;       // CV_8UC4, sRGB premultiplied
    // The same with the dither of LinearLight::encodeRowDithered; `origin` is
    // the photo coordinate of the extent's top left corner. A stop requested
    // through `stop` throws RenderStopped before the next neighbourhood step.
    cv::Mat renderDithered(cv::Point origin, const std::stop_token& stop = {}) const;
    cv::Mat render16() const;  // CV_16UC4, sRGB straight RGBA

private:
    explicit FilterImage(std::shared_ptr<const FilterNode> node) : node_(std::move(node)) {}
    std::shared_ptr<const FilterNode> node_;
};
