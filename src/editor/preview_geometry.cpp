/*
 * Pure functions doing the preview's geometry in points, with no shared state. scaledImageSize
 * fits an image to its container and scales it by the zoom; zoomRange calls it at zoom 1 to find
 * the 1:1 zoom that zoomStep and snapped stop on. visiblePart, panned and isZoomedIn read a frame
 * that places the displayed size in the container, with a negative origin when it is larger.
 * photoRegion maps the visible part to photo pixels.
 */
#include "editor/preview_geometry.h"

#include <algorithm>
#include <cmath>

namespace PreviewGeometry {

// The area is full width, so x is 0, and it loses 8 points of the height under the header. Dual
// mode also loses the label bar and rises by half of it: content 800x600, header 40 and bar 30
// give height 522 at y 4, the same top as single mode's 552.
QRect previewArea(QSizeF content, double headerHeight, int style, double labelBarHeight) {
    const int available = int(content.height() - headerHeight - 8);
    const bool dual = style == Dual;
    const int w = int(content.width());
    const int h = dual ? int(available - labelBarHeight) : available;
    const int x = int((content.width() - w) / 2);
    int y = int((content.height() - headerHeight - h) / 2);
    if (dual) y -= int(labelBarHeight / 2);
    return QRect(x, y, w, h);
}

// The axis with the larger image-to-container ratio fills the container: 4000x3000 in 800x800
// gives ratios 5 and 3.75, so at 1.0 it is 800x600.
QSizeF scaledImageSize(QSizeF image, QSizeF container, float z) {
    const float rw = float(image.width() / container.width()), rh = float(image.height() / container.height());
    if (rw > rh) return QSizeF(z * container.width(), z * image.height() / rw);
    return QSizeF(z * image.width() / rh, z * container.height());
}

QRectF centredFrame(QSizeF displayed, QSizeF container) {
    return QRectF(container.width() / 2 - displayed.width() / 2, container.height() / 2 - displayed.height() / 2,
                  displayed.width(), displayed.height());
}


float ZoomRange::clamped(float z) const { return std::clamp(z, lowest, highest); }

float ZoomRange::snapped(float z) const { return std::abs(z - realPixels) < 0.005f ? realPixels : clamped(z); }

ZoomRange zoomRange(QSize photoPixels, QSizeF container, double devicePixelRatio) {
    ZoomRange range;
    const QSizeF fit = scaledImageSize(QSizeF(photoPixels), container, 1.0f);
    // An empty photo, a zero fit or an unknown pixel ratio keeps the defaults. Otherwise 4000
    // pixels fitted to 800 points at ratio 2 give 1:1 at 2.5 and a highest zoom of 5.
    if (photoPixels.isEmpty() || !(fit.width() > 0) || !(devicePixelRatio > 0)) return range;
    range.realPixels = float(photoPixels.width() / (fit.width() * devicePixelRatio));
    range.highest = std::max(kMaximumZoom, 2 * range.realPixels);
    return range;
}

float zoomStep(float z, bool in, const ZoomRange& range) {
    float next;
    // Below 1.5 the step is 0.1, capped at 1.5, so 1.45 in gives 1.5. From 1.5 up it is a factor
    // of 1.25, so 1.5 in gives 1.875, and 1.875 out lands back on 1.5.
    if (in) next = z < kMaximumZoom ? std::min(float(double(z) + 0.1), kMaximumZoom) : z * 1.25f;
    else next = z > kMaximumZoom ? std::max(z / 1.25f, kMaximumZoom) : float(double(z) - 0.1);
    // A step that would cross 1:1 stops on it: 0.95 in, with 1:1 at 1.0, gives 1.0 rather than
    // 1.05.
    if ((z < range.realPixels && next > range.realPixels) || (z > range.realPixels && next < range.realPixels))
        next = range.realPixels;
    return range.clamped(next);
}

QRectF anchoredFrame(QRectF frame, QSizeF displayed, QPointF anchor, QSizeF container, double devicePixelRatio) {
    // Each axis is placed alone. A picture that fits is centred. For a larger one, the anchor's
    // distance from the origin scales by the size ratio, clamped so the container stays covered: x
    // -100, width 1000 grown to 2000 around anchor 400 in 800 moves x to -600.
    const auto place = [&](double origin, double before, double after, double point, double room) {
        if (after <= room) return (room - after) / 2;
        const double moved = point - (point - origin) * (before > 0 ? after / before : 1);
        return std::clamp(moved, room - after, 0.0);
    };
    const auto onDevicePixels = [&](double v) { return std::round(v * devicePixelRatio) / devicePixelRatio; };
    const double x = place(frame.x(), frame.width(), displayed.width(), anchor.x(), container.width());
    const double y = place(frame.y(), frame.height(), displayed.height(), anchor.y(), container.height());
    return QRectF(QPointF(onDevicePixels(x), onDevicePixels(y)), displayed);
}

bool canZoomIn(float z, const ZoomRange& range) { return z < range.highest; }
bool canZoomOut(float z, const ZoomRange& range) { return z > range.lowest; }

float dividerPercent(float stored) {
    if (stored == 0) return 50;
    return std::min(stored, 90.0f);
}

QRectF splitFrame(QSizeF displayed, QSizeF container) {
    float x = float(container.width() / 2 - displayed.width() / 2);
    double width = displayed.width();
    // A picture wider than the container is cut to it at x 0; the height is left as it is.
    if (x < 0) {
        x = 0;
        width = container.width();
    }
    return QRectF(x, container.height() / 2 - displayed.height() / 2, width, displayed.height());
}

double stripWidth(double containerWidth, double enhancedWidth, double d) {
    if (!(d > 0)) d = 1;
    const double r = containerWidth / enhancedWidth;
    // A wider picture adds the part hidden left of the container: container 800, picture 1200 and
    // d 300 give 200 + 300 = 500.
    const double s = r < 1 ? (1 - r) * enhancedWidth / 2 + d : d;
    return s > 0 ? s : 1;
}

QRectF visiblePart(QRectF imageFrame, QSizeF container) {
    const float wf = float(imageFrame.width() / container.width()), hf = float(imageFrame.height() / container.height());
    // A larger frame's origin is negative, so its negation is the offset: (-200, -100, 1200x900)
    // in 800x600 gives (200, 100, 800x600).
    if (wf > 1 && hf > 1) return QRectF(-imageFrame.x(), -imageFrame.y(), container.width(), container.height());
    if (hf > 1) return QRectF(0, -imageFrame.y(), imageFrame.width(), container.height());
    if (wf > 1) return QRectF(-imageFrame.x(), 0, container.width(), imageFrame.height());
    return QRectF(QPointF(0, 0), imageFrame.size());
}

QRect photoRegion(QRectF part, QSizeF displayed, QSize photoPixels) {
    if (displayed.isEmpty()) return {};
    const double sx = photoPixels.width() / displayed.width(), sy = photoPixels.height() / displayed.height();
    // Rounding error must not take in a pixel the part only grazes.
    constexpr double kGraze = 1e-6;
    // Part (200, 100, 800x600) of a 1200x900 copy of a 4800x3600 photo scales by 4 to (800, 400,
    // 3200x2400); the intersection then keeps it inside the photo.
    const QPoint from(int(std::floor(part.left() * sx + kGraze)), int(std::floor(part.top() * sy + kGraze)));
    const QPoint to(int(std::ceil(part.right() * sx - kGraze)), int(std::ceil(part.bottom() * sy - kGraze)));
    return QRect(from, QSize(to.x() - from.x(), to.y() - from.y())) & QRect(QPoint(0, 0), photoPixels);
}

bool isZoomedIn(QRectF frame, QSizeF container) {
    return float(frame.width() / container.width()) > 1 || float(frame.height() / container.height()) > 1;
}

std::optional<QRectF> panned(QRectF frame, QSizeF container, QPointF delta) {
    const float dx = float(delta.x()), dy = float(delta.y());
    const bool wide = float(frame.width() / container.width()) > 1, tall = float(frame.height() / container.height()) > 1;
    const auto coversX = [&](double x) { return x <= 0 && container.width() <= x + frame.width(); };
    const auto coversY = [&](double y) { return y <= 0 && container.height() <= y + frame.height(); };
    // Trying both axes first, then each alone, lets a diagonal drag stopped at one edge still
    // slide along the other axis.
    if (wide && tall && coversX(frame.x() + dx) && coversY(frame.y() + dy)) return frame.translated(dx, dy);
    if (wide && coversX(frame.x() + dx)) return frame.translated(dx, 0);
    if (tall && coversY(frame.y() + dy)) return frame.translated(0, dy);
    return std::nullopt;
}

}  // namespace PreviewGeometry
