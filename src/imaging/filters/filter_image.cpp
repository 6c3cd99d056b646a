/*
 * Builds lazy image recipes as a graph of shared nodes that never change, and evaluates them only
 * when they are rendered. Source nodes decode 8-bit, 16-bit or linear float pictures into rows.
 * PointwiseNode runs a fused list of per-pixel steps on each row its input yields, PictureNode
 * evaluates its input whole and runs a whole-picture step, and SourceOverNode composites two
 * inputs row by row. A render asks the top node once for a RowSource, which pulls rows through the
 * chain, and fills the output in blocks of rows. Each applying call returns a new node rather than
 * changing an old one.
 */
#include "imaging/filters/filter_image.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "imaging/filters/linear_light.h"

// Row y of a picture, written as linear premultiplied RGBA floats; safe to
// call from several threads at once.
using RowSource = std::function<void(int y, float* row)>;
// Row y of linear floats written into a row of an output picture.
using RowEncoder = std::function<void(const float* linear, uchar* out, int y)>;

// Base of the recipe graph; size is fixed at construction and is the extent every row it yields
// has.
class FilterNode {
public:
    explicit FilterNode(cv::Size size) : size(size) {}
    virtual ~FilterNode() = default;

    // Rows on demand. Steps that need neighbours evaluate their whole picture
    // first; per-pixel steps and compositing then work a row at a time. A
    // stop requested through `stop` throws RenderStopped before the next
    // neighbourhood step.
    virtual RowSource rows(const std::stop_token& stop) const = 0;

    // A picture the caller owns and may change.
    virtual cv::Mat linear(const std::stop_token& stop) const {
        // rows is asked for once, before any row is read, so a PictureNode below evaluates its
        // whole picture at this point.
        const RowSource source = rows(stop);
        cv::Mat out(size, CV_32FC4);
        // Each row is written only by the block that owns it, so blocks can run at the same time.
        LinearLight::forRowBlocks(size.height, [&](int first, int last) {
            for (int y = first; y < last; ++y) source(y, out.ptr<float>(y));
        });
        return out;
    }

    // From rows to a picture of `type`: no picture of floats unless a step needs one.
    cv::Mat encoded(int type, const RowEncoder& encode, const std::stop_token& stop = {}) const {
        const RowSource source = rows(stop);
        cv::Mat out(size, type);
        LinearLight::forRowBlocks(size.height, [&](int first, int last) {
            // One row buffer per block, reused for every row in it, so between decoding and
            // encoding each block holds only width × 4 floats.
            std::vector<float> row(size_t(size.width) * 4);
            for (int y = first; y < last; ++y) {
                source(y, row.data());
                encode(row.data(), out.ptr(y), y);
            }
        });
        return out;
    }

    // The bytes a source was made of, where nothing has changed them.
    virtual const cv::Mat* sourceBytes() const { return nullptr; }

    const cv::Size size;
};

namespace {

class SourceNode final : public FilterNode {
public:
    explicit SourceNode(cv::Mat rgba8) : FilterNode(rgba8.size()), rgba8_(std::move(rgba8)) {}
    RowSource rows(const std::stop_token&) const override {
        // The lambda holds its own cv::Mat header sharing the pixels, so the RowSource does not
        // depend on the node staying alive.
        return [bytes = rgba8_](int y, float* row) { LinearLight::decodeRow(bytes.ptr(y), row, bytes.cols); };
    }
    // Lets render8 and renderDithered hand back these bytes without decoding and encoding them
    // again.
    const cv::Mat* sourceBytes() const override { return &rgba8_; }

private:
    cv::Mat rgba8_;
};

class DeepSourceNode final : public FilterNode {
public:
    explicit DeepSourceNode(cv::Mat rgba16) : FilterNode(rgba16.size()), rgba16_(std::move(rgba16)) {}
    RowSource rows(const std::stop_token&) const override {
        // With no sourceBytes, a 16-bit source is always decoded and encoded, even when no step
        // follows it.
        return [samples = rgba16_](int y, float* row) { LinearLight::decodeRow16(samples.ptr<uint16_t>(y), row, samples.cols); };
    }

private:
    cv::Mat rgba16_;
};

class LinearSourceNode final : public FilterNode {
public:
    explicit LinearSourceNode(cv::Mat linear) : FilterNode(linear.size()), linear_(std::move(linear)) {}
    // A copy: data given to fromLinear is shared and must not be written, while the caller of
    // linear may change its result.
    cv::Mat linear(const std::stop_token&) const override { return linear_.clone(); }
    RowSource rows(const std::stop_token&) const override {
        return [picture = linear_](int y, float* row) {
            std::copy_n(picture.ptr<float>(y), size_t(picture.cols) * 4, row);
        };
    }

private:
    cv::Mat linear_;
};

class PointwiseNode final : public FilterNode {
public:
    PointwiseNode(std::shared_ptr<const FilterNode> input, std::vector<PixelOp> ops)
        : FilterNode(input->size), input_(std::move(input)), ops_(std::move(ops)) {}

    const std::shared_ptr<const FilterNode>& input() const { return input_; }
    const std::vector<PixelOp>& ops() const { return ops_; }

    RowSource rows(const std::stop_token& stop) const override {
        // Each step sees the row the previous one left, so the ops run in the order they were
        // appended.
        return [source = input_->rows(stop), ops = ops_, width = size.width](int y, float* row) {
            source(y, row);
            for (const PixelOp& op : ops) op(row, width, y);
        };
    }

private:
    std::shared_ptr<const FilterNode> input_;
    std::vector<PixelOp> ops_;
};

class PictureNode final : public FilterNode {
public:
    PictureNode(std::shared_ptr<const FilterNode> input, PictureOp op)
        : FilterNode(input->size), input_(std::move(input)), op_(std::move(op)) {}
    // The stop is checked after the input is evaluated and before this node's own step, so a chain
    // of neighbourhood steps stops between two of them.
    cv::Mat linear(const std::stop_token& stop) const override {
        cv::Mat input = input_->linear(stop);
        if (stop.stop_requested()) throw RenderStopped();
        return op_(std::move(input));
    }
    RowSource rows(const std::stop_token& stop) const override {
        // The whole picture is evaluated when rows is called, not row by row.
        return [picture = linear(stop)](int y, float* row) {
            std::copy_n(picture.ptr<float>(y), size_t(picture.cols) * 4, row);
        };
    }

private:
    std::shared_ptr<const FilterNode> input_;
    PictureOp op_;
};

class SourceOverNode final : public FilterNode {
public:
    // The canvas takes the larger width and the larger height separately: a 100×50 top over an
    // 80×120 background gives 100×120.
    SourceOverNode(std::shared_ptr<const FilterNode> top, std::shared_ptr<const FilterNode> background)
        : FilterNode(cv::Size(std::max(top->size.width, background->size.width),
                              std::max(top->size.height, background->size.height))),
          top_(std::move(top)),
          background_(std::move(background)) {}

    RowSource rows(const std::stop_token& stop) const override {
        return [top = onCanvas(*top_, stop), background = onCanvas(*background_, stop), width = size.width](
                   int y, float* row) {
            // thread_local because blocks of rows may run on several threads; each thread reuses
            // its own buffer instead of allocating one per row.
            thread_local std::vector<float> over;
            over.resize(size_t(width) * 4);
            top(y, over.data());
            background(y, row);
            // Source-over on premultiplied values: out = top + background × (1 − top alpha). With
            // top red 0.2 at alpha 0.25 over background red 0.8, red is 0.2 + 0.8 × 0.75 = 0.8.
            for (int i = 0; i < width * 4; i += 4) {
                const float keep = 1.0f - over[i + 3];
                for (int c = 0; c < 4; ++c) row[i + c] = over[i + c] + row[i + c] * keep;
            }
        };
    }

private:
    // Outside its extent a picture is transparent.
    RowSource onCanvas(const FilterNode& input, const std::stop_token& stop) const {
        RowSource source = input.rows(stop);
        // An input that already has the canvas size passes straight through.
        if (input.size == size) return source;
        return [source, inner = input.size, width = size.width](int y, float* row) {
            // Zeros first: the input writes only its own width, so columns to its right and rows
            // below it stay transparent.
            std::fill_n(row, size_t(width) * 4, 0.0f);
            if (y < inner.height) source(y, row);
        };
    }

    std::shared_ptr<const FilterNode> top_, background_;
};

}  // namespace

FilterImage FilterImage::fromImage(const Image& image) {
    if (image.isNull()) return {};
    const cv::Size points(int(image.size().width()), int(image.size().height()));
    if (points.width <= 0 || points.height <= 0) return {};
    // At the pixel size, the 16-bit pixels are used when the image has them; a resampled picture
    // is always made from the 8-bit pixels.
    if (points == image.pixels().size() && !image.deepPixels().empty())
        return FilterImage(std::make_shared<DeepSourceNode>(image.deepPixels()));
    if (points == image.pixels().size()) return FilterImage(std::make_shared<SourceNode>(image.pixels()));
    cv::Mat resampled;
    // INTER_AREA only when neither side grows; a picture that grows on either side is interpolated
    // linearly.
    const bool shrinks = points.width <= image.pixels().cols && points.height <= image.pixels().rows;
    cv::resize(image.pixels(), resampled, points, 0, 0, shrinks ? cv::INTER_AREA : cv::INTER_LINEAR);
    return FilterImage(std::make_shared<SourceNode>(resampled));
}

FilterImage FilterImage::fromLinear(cv::Mat linear) {
    if (linear.empty()) return {};
    CV_Assert(linear.type() == CV_32FC4);
    return FilterImage(std::make_shared<LinearSourceNode>(std::move(linear)));
}

QRectF FilterImage::extent() const {
    return node_ ? QRectF(0, 0, node_->size.width, node_->size.height) : QRectF();
}

FilterImage FilterImage::applying(PixelOp op) const {
    if (!node_) return {};
    // Appending to a copy of the op list leaves the old node unchanged for other images that share
    // it, while consecutive per-pixel steps stay one node and one pass.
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
    // When one layer is missing, the other is the result and no compositing node is made.
    if (top.isNull()) return background;
    if (background.isNull()) return top;
    return FilterImage(std::make_shared<SourceOverNode>(top.node_, background.node_));
}

// A default stop_token never reports a stop, so this render always runs to the end.
cv::Mat FilterImage::renderLinear() const { return node_ ? node_->linear({}) : cv::Mat(); }

cv::Mat FilterImage::render8() const {
    if (!node_) return {};
    // Returns the source's own matrix, which shares its data under cv::Mat copy rules.
    if (const cv::Mat* bytes = node_->sourceBytes()) return *bytes;
    return node_->encoded(CV_8UC4, [width = node_->size.width](const float* linear, uchar* out, int) {
        LinearLight::encodeRow(linear, out, width);
    });
}

cv::Mat FilterImage::renderDithered(cv::Point origin, const std::stop_token& stop) const {
    if (!node_) return {};
    // An unchanged 8-bit source comes back as it is, with no dither.
    if (const cv::Mat* bytes = node_->sourceBytes()) return *bytes;
    return node_->encoded(
        CV_8UC4,
        [width = node_->size.width, origin](const float* linear, uchar* out, int y) {
            // The dither gets photo coordinates: a tile with origin (512, 256) passes its row 3 as
            // photo row 259.
            LinearLight::encodeRowDithered(linear, out, width, origin.x, origin.y + y);
        },
        stop);
}

// There is no sourceBytes shortcut here: the output is always encoded to 16 bits from linear
// floats.
cv::Mat FilterImage::render16() const {
    if (!node_) return {};
    return node_->encoded(CV_16UC4, [width = node_->size.width](const float* linear, uchar* out, int) {
        // The output row holds width × 4 uint16 values in out's bytes.
        LinearLight::encodeRow16(linear, reinterpret_cast<uint16_t*>(out), width);
    });
}
