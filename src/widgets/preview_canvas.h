#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

// What the preview shows, in the canvas's points: the unprocessed image at its
// zoomed frame in each container, and the enhanced result of the last run
// (the visible part) centred in its container, with the unprocessed strip
// left of the divider in split mode.
struct PreviewPicture {
    int style = 0;                    // 0 single, 1 split, 2 dual
    QRect area;                       // the preview area in the canvas
    QRectF container, dualContainer;  // relative to the area
    QImage unprocessed;               // the working copy, drawn at `imageFrame`
    QRectF imageFrame;                // relative to the container
    QImage enhanced;                  // result of the last preview run; null while none is shown
    QImage strip;                     // unprocessed part left of the divider (split mode)
    QRectF splitFrame;                // relative to the container
    double divider = 0;               // in points from the split frame's left edge
};

// The preview area of the editor: paints a PreviewPicture, and reports mouse,
// wheel and drop events to the editor, which decides what they do.
class PreviewCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PreviewCanvas(QWidget* parent = nullptr);
    void setPicture(PreviewPicture picture);
    const PreviewPicture& picture() const { return picture_; }
    // The divider's position on the canvas, for grabbing it.
    std::optional<double> dividerX() const;

signals:
    void pressed(QPointF areaPoint);
    void dragged(QPointF areaPoint);
    void released();
    void wheel(double verticalDelta, QPointF areaPoint);
    void dividerMoved(double position);
    void filesDropped(const QStringList& paths);
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void paintContainer(QPainter& painter, const QRectF& container, bool enhancedSide, bool withStrip) const;

    PreviewPicture picture_;
    bool draggingDivider_ = false;
    bool highlighted_ = false;
};
