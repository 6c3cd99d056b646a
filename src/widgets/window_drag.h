#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QWidget;

// Where a window dragged by its background goes: the mouse on screen minus
// where it grabbed the window, but never with its top edge above the screen's.
QPoint draggedWindowOrigin(QPoint mouseOnScreen, QPoint grabbedAt, QRect screen);

// Lets a window without a system title bar be moved by dragging `handle` (a
// bar or a background): the window system's move where it offers one, by hand
// otherwise. Presses on child controls stay theirs.
class WindowDrag : public QObject {
public:
    WindowDrag(QWidget* handle, QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QPoint initialLocation_;
    bool dragging_ = false;
};
