#include "imaging/filters/filter_image.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "imaging/filters/linear_light.h"

class FilterNode {
public:
    explicit FilterNode(cv::Size size) : size(size) {}
    virtual ~FilterNode() = default;
    // A picture the caller owns and may change.
    virtual cv::Mat linear() const = 0;
    virtual cv::Mat encoded() const { return LinearLight::encode(linear()); }

    const cv::Size size;
};

namespace {

class SourceNode final : public FilterNode {
public:
    explicit SourceNode(cv::Mat rgba8) : FilterNode(rgba8.size()), rgba8_(std::move(rgba8)) {}
    cv::Mat linear() const override { return LinearLight::decode(rgba8_); }
    cv::Mat encoded() const override { return rgba8_; }
    const cv::Mat& bytes() const { return rgba8_; }

private:
    cv::Mat rgba8_;
};

class PointwiseNode final : public FilterNode {
public:
    PointwiseNode(std::shared_ptr<const FilterNode> input, std::vector<PixelOp> ops)
        : FilterNode(input->size), input_(std::move(input)), ops_(std::move(ops)) {}

    const std::shared_ptr<const FilterNode>& input() const { return input_; }
    const std::vector<PixelOp>& ops() const { return ops_; }

    cv::Mat linear() const override {
        if (const auto* source = dynamic_cast<const SourceNode*>(input_.get())) {
            cv::Mat out(size, CV_32FC4);
            LinearLight::forRowBlocks(size.height, [&](int first, int last) {
                for (int y = first; y < last; ++y) {
                    LinearLight::decodeRow(source->bytes().ptr(y), out.ptr<float>(y), size.width);
                    applyOps(out.ptr<float>(y), y);
                }
            });
            return out;
        }
        cv::Mat picture = input_->linear();
        LinearLight::forRowBlocks(size.height, [&](int first, int last) {
            for (int y = first; y < last; ++y) applyOps(picture.ptr<float>(y), y);
        });
        return picture;
    }

    // From bytes to bytes a row at a time: no picture of floats at all.
    cv::Mat encoded() const override {
        const auto* source = dynamic_cast<const SourceNode*>(input_.get());
        const cv::Mat picture = source ? cv::Mat() : input_->linear();
        cv::Mat out(size, CV_8UC4);
        LinearLight::forRowBlocks(size.height, [&](int first, int last) {
            std::vector<float> row(size_t(size.width) * 4);
            for (int y = first; y < last; ++y) {
                if (source)
                    LinearLight::decodeRow(source->bytes().ptr(y), row.data(), size.width);
                else
                    std::copy_n(picture.ptr<float>(y), row.size(), row.data());
                applyOps(row.data(), y);
                LinearLight::encodeRow(row.data(), out.ptr(y), size.width);
            }
        });
        return out;
    }

private:
    void applyOps(float* row, int y) const {
        for (const PixelOp& op : ops_) op(row, size.width, y);
    }

    std::shared_ptr<const FilterNode> input_;
    std::vector<PixelOp> ops_;
};

class PictureNode final : public FilterNode {
public:
    PictureNode(std::shared_ptr<const FilterNode> input, PictureOp op)
        : FilterNode(input->size), input_(std::move(input)), op_(std::move(op)) {}
    cv::Mat linear() const override { return op_(input_->linear()); }

private:
    std::shared_ptr<const FilterNode> input_;
    PictureOp op_;
};

class SourceOverNode final : public FilterNode {
public:
    SourceOverNode(std::shared_ptr<const FilterNode> top, std::shared_ptr<const FilterNode> background)
        : FilterNode(cv::Size(std::max(top->size.width, background->size.width),
                              std::max(top->size.height, background->size.height))),
          top_(std::move(top)),
          background_(std::move(background)) {}

    cv::Mat linear() const override {
        const cv::Mat top = onCanvas(top_->linear()), background = onCanvas(background_->linear());
        cv::Mat out(size, CV_32FC4);
        LinearLight::forRowBlocks(size.height, [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                const float* t = top.ptr<float>(y);
                const float* b = background.ptr<float>(y);
                float* o = out.ptr<float>(y);
                for (int i = 0; i < size.width * 4; i += 4) {
                    const float keep = 1.0f - t[i + 3];
                    for (int c = 0; c < 4; ++c) o[i + c] = t[i + c] + b[i + c] * keep;
                }
            }
        });
        return out;
    }

private:
    // Outside its extent a picture is transparent.
    cv::Mat onCanvas(cv::Mat picture) const {
        if (picture.size() == size) return picture;
        cv::Mat canvas(size, CV_32FC4, cv::Scalar::all(0));
        picture.copyTo(canvas(cv::Rect(cv::Point(0, 0), picture.size())));
        return canvas;
    }

    std::shared_ptr<const FilterNode> top_, background_;
};

}  // namespace

FilterImage FilterImage::fromImage(const Image& image) {
    if (image.isNull()) return {};
    const cv::Size points(int(image.size().width()), int(image.size().height()));
    if (points.width <= 0 || points.height <= 0) return {};
    if (points == image.pixels().size()) return FilterImage(std::make_shared<SourceNode>(image.pixels()));
    cv::Mat resampled;
    const bool shrinks = points.width <= image.pixels().cols && points.height <= image.pixels().rows;
    cv::resize(image.pixels(), resampled, points, 0, 0, shrinks ? cv::INTER_AREA : cv::INTER_LINEAR);
    return FilterImage(std::make_shared<SourceNode>(resampled));
}

QRectF FilterImage::extent() const {
    return node_ ? QRectF(0, 0, node_->size.width, node_->size.height) : QRectF();
}

FilterImage FilterImage::applying(PixelOp op) const {
    if (!node_) return {};
    if (const auto* pointwise = dynamic_cast<const PointwiseNode*>(node_.get())) {
        std::vector<PixelOp> ops = pointwise->ops();
        ops.push_back(std::move(op));
        return FilterImage(std::make_shared<PointwiseNode>(pointwise->input(), std::move(ops)));
    }
    return FilterImage(std::make_shared<PointwiseNode>(node_, std::vector<PixelOp>{std::move(op)}));
}

FilterImage FilterImage::applying(PictureOp op) const {
    if (!node_) return {};
    return FilterImage(std::make_shared<PictureNode>(node_, std::move(op)));
}

FilterImage FilterImage::sourceOver(const FilterImage& top, const FilterImage& background) {
    if (top.isNull()) return background;
    if (background.isNull()) return top;
    return FilterImage(std::make_shared<SourceOverNode>(top.node_, background.node_));
}

cv::Mat FilterImage::renderLinear() const { return node_ ? node_->linear() : cv::Mat(); }

cv::Mat FilterImage::render8() const { return node_ ? node_->encoded() : cv::Mat(); }
