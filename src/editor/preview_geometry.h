#pragma once

#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <optional>

// The preview's arithmetic, in points: where the preview area goes, how big
// the image is drawn at a zoom factor, the zoom steps and their limits, the
// split divider, and which part of the working copy is visible.
namespace PreviewGeometry {

enum Style { Single = 0, Split = 1, Dual = 2 };

// What the preview shows of the photo: the mode, the zoom, where the picture
// is drawn (moved by panning) and the split divider.
struct Viewport {
    int style = Single;
    float zoom = 1.0f;
    QSizeF scaledSize;       // the picture's size at this zoom
    QRectF frame;            // where it is drawn in its container
    float dividerPercent = 0;
    double dividerPosition = 0;  // while the divider is dragged, in points
};

constexpr float kMinimumZoom = 0.5f;
constexpr float kMaximumZoom = 1.5f;
constexpr double kMinimumPaneWidth = 10;

// The preview area inside a content area of `content` under a header of
// `headerHeight`, with the dual mode's label bar of `labelBarHeight`: all of
// it, so that the preview grows with the window.
QRect previewArea(QSizeF content, double headerHeight, int style, double labelBarHeight);

// Displayed size of an image of `image` in a container at zoom `z`: at 1.0
// it fits the container (small images are enlarged to fit).
QSizeF scaledImageSize(QSizeF image, QSizeF container, float z);
// That size centred on the container (beyond it when zoomed in).
QRectF centredFrame(QSizeF displayed, QSizeF container);

// The zoom's limits for a photo of `photoPixels` in a container: from half
// of "fit" to twice the zoom that shows one photo pixel per device pixel,
// and at least to the buttons' limit.
struct ZoomRange {
    float lowest = kMinimumZoom;
    float realPixels = 1;  // one photo pixel per device pixel: "1:1"
    float highest = kMaximumZoom;

    float clamped(float z) const;
    // A zoom within half a percent of 1:1 is 1:1, so that the slider's whole percents reach it.
    float snapped(float z) const;
};
ZoomRange zoomRange(QSize photoPixels, QSizeF container, double devicePixelRatio);

// A zoom step, of the buttons, the keys and the wheel alike: by 0.1 (in
// double precision, stored as a float) from 50 % to 150 %, by a quarter of
// the zoom above; it stops on 1:1 when it would pass it, and clamps.
float zoomStep(float z, bool in, const ZoomRange& range);
bool canZoomIn(float z, const ZoomRange& range);
bool canZoomOut(float z, const ZoomRange& range);

// The picture's frame at its new size `displayed`, keeping the photo point
// under `anchor` (container coordinates) where it was: an axis on which the
// picture fits is centred, one on which it is larger stays covered. The
// origin lies on whole device pixels, so that at 1:1 a photo pixel is one.
QRectF anchoredFrame(QRectF frame, QSizeF displayed, QPointF anchor, QSizeF container, double devicePixelRatio);

// Divider position as a percentage: unset (0) is 50, 90 and more are 90.
float dividerPercent(float stored);
// The split view over the displayed image: x, width (not wider than the container).
QRectF splitFrame(QSizeF displayed, QSizeF container);
// Width of the unprocessed strip left of divider position `d` for an enhanced
// image of width `enhancedWidth` in a container of width `containerWidth`.
double stripWidth(double containerWidth, double enhancedWidth, double d);

// The part of the working copy (of size `displayed`) that a preview run
// processes, given the image's frame in its container.
QRectF visiblePart(QRectF imageFrame, QSizeF container);

// That part of a working copy of `displayed` points, in the pixels of a photo
// of `photoPixels`: the whole pixels it touches.
QRect photoRegion(QRectF part, QSizeF displayed, QSize photoPixels);

// The image frame moved by `delta` if it still covers the container, trying
// both directions, then horizontally, then vertically; none if no move is allowed.
std::optional<QRectF> panned(QRectF frame, QSizeF container, QPointF delta);
bool isZoomedIn(QRectF frame, QSizeF container);

}  // namespace PreviewGeometry
