/*
 * Paints a PreviewPicture prepared by the editor and turns input into signals in area coordinates.
 * Its only state of its own is the divider drag and the drop highlight. Single and split styles
 * draw one container showing the enhanced image; split adds the unprocessed strip and a draggable
 * divider. Dual draws an unprocessed container and an enhanced one side by side, with Before and
 * After labels underneath. A press within 6 points of the divider starts a divider drag, which
 * consumes the following moves and the release.
 */
#include "widgets/preview_canvas.h"

#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "widgets/file_drop.h"

namespace {

// Half-width of the band around the divider where a press grabs it: 6 points on each side.
constexpr double kDividerGrab = 6;
const QColor kBackground(36, 33, 31);
const QColor kDivider(230, 230, 230);
// The line between the halves in dual mode: the faint grey of the separators.
const QColor kDualDivider(167, 166, 165, 26);

// A soft shadow under the picture where it does not fill its container, so
// that it stands off the dark background.
void paintShadow(QPainter& painter, const QRectF& picture) {
    constexpr int kSpread = 8;
    painter.setPen(Qt::NoPen);
    // Draws eight rounded rectangles, from the widest and faintest (alpha 10 at i = 8) to the
    // tightest and darkest (alpha 38 at i = 1). Each is shifted 2 points down, so the stacked
    // layers make a shadow that falls below the picture.
    for (int i = kSpread; i > 0; --i) {
        painter.setBrush(QColor(0, 0, 0, 10 + 4 * (kSpread - i)));
        painter.drawRoundedRect(picture.adjusted(-i, -i + 2, i, i + 2), i, i);
    }
}

}  // namespace

PreviewCanvas::PreviewCanvas(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    setMouseTracking(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewCanvas::setPicture(PreviewPicture picture) {
    picture_ = std::move(picture);
    update();
}

std::optional<double> PreviewCanvas::dividerX() const {
    // Only split mode with an enhanced image has a divider. Its canvas x is the area, container
    // and split-frame offsets added to the divider's distance from the split frame's left edge.
    if (picture_.style != 1 || picture_.enhanced.isNull()) return std::nullopt;
    return picture_.area.x() + picture_.container.x() + picture_.splitFrame.x() + picture_.divider;
}

void PreviewCanvas::paintContainer(QPainter& painter, const QRectF& container, bool enhancedSide, bool withStrip) const {
    painter.save();
    // After this translation everything is in container coordinates, the space imageFrame is given
    // in.
    painter.translate(picture_.area.topLeft() + container.topLeft());
    const QRectF inside(QPointF(0, 0), container.size());
    painter.setClipRect(inside);  // the shadow too: in dual mode it would fall on the other pane
    // No shadow when the picture covers the whole container, where none could show.
    if (!picture_.imageFrame.contains(inside)) paintShadow(painter, picture_.imageFrame);
    const QImage& enhanced = picture_.enhanced;
    // The unprocessed side, or the enhanced side before any run has finished, shows the working
    // copy scaled into imageFrame.
    if (!enhancedSide || enhanced.isNull()) {
        if (!picture_.unprocessed.isNull()) painter.drawImage(picture_.imageFrame, picture_.unprocessed);
    } else {
        // Where the photo's frame puts it (on whole device pixels), a pixel a
        // device pixel: the screen shows the picture's pixels as they are, not
        // resampled to a size a fraction of a pixel off.
        const auto onDevicePixels = [dpr = devicePixelRatioF()](const QImage& image) {
            // Dividing by the device pixel ratio gives one image pixel per device pixel: a
            // 400-pixel-wide image at ratio 2 spans 200 points.
            return QSizeF(image.size()) / dpr;
        };
        // Clamped to 0: when a zoomed frame starts left of or above the container, the visible
        // part is drawn from the container's corner.
        const QPointF o(std::max(picture_.imageFrame.x(), 0.0), std::max(picture_.imageFrame.y(), 0.0));
        painter.drawImage(QRectF(o, onDevicePixels(enhanced)), enhanced);
        if (withStrip && !picture_.strip.isNull())
            painter.drawImage(QRectF(o, onDevicePixels(picture_.strip)), picture_.strip);
    }
    painter.restore();
}

void PreviewCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Until an image is loaded only the background is painted, and the drop highlight is not drawn
    // either.
    if (picture_.unprocessed.isNull()) return;
    if (picture_.style == 2) {
        paintContainer(painter, picture_.container, false, false);
        paintContainer(painter, picture_.dualContainer, true, false);
        // Between the two panes, on whole pixels: the right pane starts where it ends.
        painter.fillRect(
            QRectF(picture_.area.x() + picture_.area.width() / 2 - 1, picture_.area.y(), 2, picture_.area.height()),
            kDualDivider);
        // The before/after bar under the two halves.
        painter.setPen(QColor(160, 160, 160));
        // The labels sit in a 22-point bar 2 points below the area, each centred over its half.
        const QRectF bar(picture_.area.x(), picture_.area.bottom() + 2, picture_.area.width(), 22);
        painter.drawText(QRectF(bar.x(), bar.y(), bar.width() / 2, bar.height()), Qt::AlignCenter, tr("Before"));
        painter.drawText(QRectF(bar.center().x(), bar.y(), bar.width() / 2, bar.height()), Qt::AlignCenter, tr("After"));
    } else {
        // In split mode the strip is drawn over the enhanced image from the same origin, so it
        // covers the part left of the divider.
        paintContainer(painter, picture_.container, true, picture_.style == 1);
        if (const auto x = dividerX()) {
            const QRectF split = picture_.splitFrame.translated(picture_.area.topLeft() + picture_.container.topLeft());
            // A 2-point line centred on the divider across the split frame's height, with a knob
            // of radius 7 at mid-height.
            painter.fillRect(QRectF(*x - 1, split.top(), 2, split.height()), kDivider);
            painter.setBrush(kDivider);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPointF(*x, split.center().y()), 7, 7);
        }
    }
    if (highlighted_) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 6));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(3, 3, -3, -3));
    }
}

void PreviewCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (const auto x = dividerX(); x && std::abs(event->position().x() - *x) <= kDividerGrab) {
        draggingDivider_ = true;
        return;
    }
    // Points are sent relative to the area's top-left, the space in which the editor lays out the
    // containers.
    emit pressed(event->position() - QPointF(picture_.area.topLeft()));
}

void PreviewCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (draggingDivider_) {
        const double left = picture_.area.x() + picture_.container.x() + picture_.splitFrame.x();
        // Measured from the split frame's left edge, the same space as PreviewPicture::divider; it
        // is not clamped here.
        emit dividerMoved(event->position().x() - left);
        return;
    }
    // With mouse tracking off, moves arrive only while a button is held; the check lets only
    // left-button drags through.
    if (event->buttons() & Qt::LeftButton) emit dragged(event->position() - QPointF(picture_.area.topLeft()));
}

void PreviewCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Ending a divider drag emits no released, so the editor's press, drag and release sequence
    // covers only gestures on the picture.
    if (draggingDivider_) {
        draggingDivider_ = false;
        return;
    }
    emit released();
}

void PreviewCanvas::wheelEvent(QWheelEvent* event) {
    emit wheel(event->angleDelta().y(), event->position() - QPointF(picture_.area.topLeft()));
    // Accepted, so the wheel event does not propagate to a parent widget.
    event->accept();
}

void PreviewCanvas::resizeEvent(QResizeEvent*) { emit resized(); }

void PreviewCanvas::dragEnterEvent(QDragEnterEvent* event) {
    // Ignoring the enter event refuses the drag, so this widget gets no drop from it.
    if (droppedImagePaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    highlighted_ = true;
    update();
    event->acceptProposedAction();
}

void PreviewCanvas::dragLeaveEvent(QDragLeaveEvent*) {
    highlighted_ = false;
    update();
}

void PreviewCanvas::dropEvent(QDropEvent* event) {
    // The highlight is cleared before the paths are checked, so a refused drop still removes it.
    highlighted_ = false;
    update();
    const QStringList paths = droppedImagePaths(event->mimeData());
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    emit filesDropped(paths);
}
