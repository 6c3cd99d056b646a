#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QWidget;

// The edges of a window of `size` that a point (window coordinates) within
// `border` of them lies on: one edge, or two at a corner.
Qt::Edges edgesAt(QPointF point, QSize size, int border);
// `start` with `edges` dragged by `delta`, never smaller than `minimum`: the
// opposite edges stay where they are.
QRect resizedGeometry(QRect start, Qt::Edges edges, QPoint delta, QSize minimum);

// Lets a window without a system frame be resized by its edges and corners:
// the window system's resize where it offers one, by hand otherwise. Over an
// edge the cursor shows the way it resizes; a maximised window has no edges.
class WindowEdges : public QObject {
public:
    explicit WindowEdges(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCursorFor(Qt::Edges edges);

    QWidget* window_;
    Qt::Edges hovered_;
    Qt::Edges dragged_;  // resized by hand
    QRect startGeometry_;
    QPoint startMouse_;
};
