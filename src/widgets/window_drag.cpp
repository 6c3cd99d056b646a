/*
 * Moves a frameless window when its handle is dragged with the left button. It asks the window
 * system to move it and follows the mouse by hand when that is refused.
 */
#include "widgets/window_drag.h"

#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

QPoint draggedWindowOrigin(QPoint mouseOnScreen, QPoint grabbedAt, QRect screen) {
    QPoint origin = mouseOnScreen - grabbedAt;
    // Only the top is clamped: a grab 30 px down with the mouse at y 10 gives -20, which is raised
    // to the screen's top. An empty screen rect clamps at 0.
    origin.setY(std::max(origin.y(), screen.top()));
    return origin;
}

WindowDrag::WindowDrag(QWidget* handle, QWidget* window) : QObject(handle), window_(window) { handle->installEventFilter(this); }

bool WindowDrag::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton) return false;
        QWindow* handle = window_->windowHandle();
        // Manual dragging is armed only when there is no native window or the system move is
        // refused.
        dragging_ = !(handle && handle->startSystemMove());
        initialLocation_ = press->globalPosition().toPoint() - window_->frameGeometry().topLeft();
        return true;
    }
    if (event->type() == QEvent::MouseMove && dragging_) {
        const QPoint mouse = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const QRect screen = window_->screen() ? window_->screen()->availableGeometry() : QRect();
        window_->move(draggedWindowOrigin(mouse, initialLocation_, screen));
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) dragging_ = false;
    return false;
}
