/*
 * Resizes a frameless window from a thin band along its edges. It filters the application's events
 * for the window's native surface, so edge presses are caught before any control sees them.
 * Hovering sets a resize cursor. A left press tries the system resize; if that is refused, it
 * records the start geometry and mouse position, and later moves rebuild the geometry from those
 * until release.
 */
#include "widgets/window_edges.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace {

// Wide enough to find with a mouse, narrow enough to leave the controls by the edge theirs.
constexpr int kBorder = 6;

Qt::CursorShape cursorFor(Qt::Edges edges) {
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    // Opposite corners share one diagonal cursor.
    if ((left && top) || (right && bottom)) return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom)) return Qt::SizeBDiagCursor;
    return left || right ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

}  // namespace

Qt::Edges edgesAt(QPointF point, QSize size, int border) {
    Qt::Edges edges;
    if (point.x() < border) edges |= Qt::LeftEdge;
    // With width 800 and border 6, x from 794 to 799 is the right edge.
    if (point.x() >= size.width() - border) edges |= Qt::RightEdge;
    if (point.y() < border) edges |= Qt::TopEdge;
    if (point.y() >= size.height() - border) edges |= Qt::BottomEdge;
    return edges;
}

QRect resizedGeometry(QRect start, Qt::Edges edges, QPoint delta, QSize minimum) {
    QRect r = start;
    // Caps the moving edge so the width never falls below the minimum. With left 100, right 499
    // and minimum width 300, left can go up to 200, so a delta of 150 stops there.
    if (edges & Qt::LeftEdge) r.setLeft(std::min(start.left() + delta.x(), start.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge) r.setRight(std::max(start.right() + delta.x(), start.left() - 1 + minimum.width()));
    if (edges & Qt::TopEdge) r.setTop(std::min(start.top() + delta.y(), start.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge) r.setBottom(std::max(start.bottom() + delta.y(), start.top() - 1 + minimum.height()));
    return r;
}

WindowEdges::WindowEdges(QWidget* window) : QObject(window), window_(window) { qApp->installEventFilter(this); }

void WindowEdges::showCursorFor(Qt::Edges edges) {
    if (edges == hovered_) return;
    // Override cursors stack, so the old one is popped before another is pushed, keeping at most
    // one on the stack.
    if (hovered_) QApplication::restoreOverrideCursor();
    if (edges) QApplication::setOverrideCursor(cursorFor(edges));
    hovered_ = edges;
}

// The window's own events come first, before any of its controls sees them.
bool WindowEdges::eventFilter(QObject* watched, QEvent* event) {
    // Only events addressed to the native window are used; the widget events for the same mouse
    // are ignored.
    if (watched != window_->windowHandle()) return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::Leave) showCursorFor({});
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // While resizing by hand every mouse event is swallowed. Each move rebuilds from the start
    // geometry, so errors do not accumulate.
    if (dragged_) {
        if (type == QEvent::MouseMove)
            window_->setGeometry(resizedGeometry(startGeometry_, dragged_, mouse->globalPosition().toPoint() - startMouse_,
                                                 window_->minimumSize()));
        if (type == QEvent::MouseButtonRelease) dragged_ = {};
        return true;
    }
    const Qt::Edges edges = window_->isMaximized() || window_->isFullScreen() ? Qt::Edges() : edgesAt(mouse->position(), window_->size(), kBorder);
    // The cursor follows only when no button is held, so a drag begun inside the window does not
    // flip it.
    if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) showCursorFor(edges);
    if (type != QEvent::MouseButtonPress || mouse->button() != Qt::LeftButton || !edges) return false;
    if (!window_->windowHandle()->startSystemResize(edges)) {
        dragged_ = edges;
        startGeometry_ = window_->geometry();
        startMouse_ = mouse->globalPosition().toPoint();
    }
    // The press is consumed either way, so the control under the edge never sees it.
    return true;
}
