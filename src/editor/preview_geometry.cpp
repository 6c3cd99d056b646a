#include "editor/preview_geometry.h"

#include <algorithm>
#include <cmath>

namespace PreviewGeometry {

QRect previewArea(QSizeF content, double headerHeight, int style, double labelBarHeight) {
    const int available = int(content.height() - headerHeight - 8);
    const bool dual = style == Dual;
    const int w = dual ? int(content.width()) : std::min(int(content.width()), 1000);
    const int h = dual ? int(available - labelBarHeight) : std::min(available, 800);
    const int x = int((content.width() - w) / 2);
    int y = int((content.height() - headerHeight - h) / 2);
    if (dual) y -= int(labelBarHeight / 2);
    return QRect(x, y, w, h);
}

QSizeF scaledImageSize(QSizeF image, QSizeF container, float z) {
    const float rw = float(image.width() / container.width()), rh = float(image.height() / container.height());
    if (rw > rh) return QSizeF(z * container.width(), z * image.height() / rw);
    return QSizeF(z * image.width() / rh, z * container.height());
}

QRectF centredFrame(QSizeF displayed, QSizeF container) {
    return QRectF(container.width() / 2 - displayed.width() / 2, container.height() / 2 - displayed.height() / 2,
                  displayed.width(), displayed.height());
}

float zoomedIn(float z) { return z < kMaximumZoom ? float(double(z) + 0.1) : z; }
float zoomedOut(float z) { return z > kMinimumZoom ? float(double(z) - 0.1) : z; }

float wheelZoom(float z, double verticalDelta) {
    if (verticalDelta < 0) return z > kMinimumZoom ? std::max(float(double(z) - 0.1), kMinimumZoom) : z;
    return z < kMaximumZoom ? std::min(float(double(z) + 0.1), kMaximumZoom) : z;
}

bool canZoomIn(float z) { return !(z >= kMaximumZoom); }
bool canZoomOut(float z) { return !(z <= kMinimumZoom); }

float dividerPercent(float stored) {
    if (stored == 0) return 50;
    return std::min(stored, 90.0f);
}

QRectF splitFrame(QSizeF displayed, QSizeF container) {
    float x = float(container.width() / 2 - displayed.width() / 2);
    double width = displayed.width();
    if (x < 0) {
        x = 0;
        width = container.width();
    }
    return QRectF(x, container.height() / 2 - displayed.height() / 2, width, displayed.height());
}

double stripWidth(double containerWidth, double enhancedWidth, double d) {
    if (!(d > 0)) d = 1;
    const double r = containerWidth / enhancedWidth;
    const double s = r < 1 ? (1 - r) * enhancedWidth / 2 + d : d;
    return s > 0 ? s : 1;
}

QRectF visiblePart(QRectF imageFrame, QSizeF container) {
    const float wf = float(imageFrame.width() / container.width()), hf = float(imageFrame.height() / container.height());
    if (wf > 1 && hf > 1) return QRectF(-imageFrame.x(), -imageFrame.y(), container.width(), container.height());
    if (hf > 1) return QRectF(0, -imageFrame.y(), imageFrame.width(), container.height());
    if (wf > 1) return QRectF(-imageFrame.x(), 0, container.width(), imageFrame.height());
    return QRectF(QPointF(0, 0), imageFrame.size());
}

bool isZoomedIn(QRectF frame, QSizeF container) {
    return float(frame.width() / container.width()) > 1 || float(frame.height() / container.height()) > 1;
}

std::optional<QRectF> panned(QRectF frame, QSizeF container, QPointF delta) {
    const float dx = float(delta.x()), dy = float(delta.y());
    const bool wide = float(frame.width() / container.width()) > 1, tall = float(frame.height() / container.height()) > 1;
    const auto coversX = [&](double x) { return x <= 0 && container.width() <= x + frame.width(); };
    const auto coversY = [&](double y) { return y <= 0 && container.height() <= y + frame.height(); };
    if (wide && tall && coversX(frame.x() + dx) && coversY(frame.y() + dy)) return frame.translated(dx, dy);
    if (wide && coversX(frame.x() + dx)) return frame.translated(dx, 0);
    if (tall && coversY(frame.y() + dy)) return frame.translated(0, dy);
    return std::nullopt;
}

}  // namespace PreviewGeometry
