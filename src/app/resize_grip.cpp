/*
 * Places a thin strip on one edge or corner of the window and turns a drag on it into a new window
 * geometry. A drag can be handed to the window system through startBySystem(); the manual way is
 * startFollowing(), which records the starting point, and then follow() for each movement.
 * follow() depends on that record, so it must not run before startFollowing().
 */
#include "app/resize_grip.h"

#include <QMouseEvent>
#include <QWindow>

#include <cmath>

namespace {
Qt::CursorShape cursorFor(Qt::Edges edges)
{
    // Two neighbouring edges make a corner: top with left or bottom with right gets the "\"
    // cursor, the other two corners "/".
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool falling = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

// Moves one end of the span from low to high by delta (low when moveLow, else high) and keeps
// the span's length within [least, most]; the other end stays where it is.
void stretch(int &low, int &high, int delta, bool moveLow, int least, int most)
{
    // The limits come from the fixed end. With low 100, high 1124 and least 1024, moving low by
    // +50 is bounded to 1124 - 1024 = 100, so the window stops instead of being pushed along.
    if (moveLow)
        low = qBound(high - most, low + delta, high - least);
    else
        high = qBound(low + least, high + delta, low + most);
}
} // namespace

ResizeGrip::ResizeGrip(Qt::Edges edges, QWidget *window) : WindowHandle(window), m_edges(edges)
{
    setObjectName(QStringLiteral("resizeGrip"));
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(cursorFor(edges));
    place();
}

// Uses the parent's current size, so it has to run again after each resize. In a 1024 x 750 window
// the left grip is 4 x 734 at (0, 8) and the bottom right corner 8 x 8 at (1016, 742).
void ResizeGrip::place()
{
    const QWidget *top = parentWidget();
    const int width = top->width();
    const int height = top->height();
    // Side grips start and end this far from the corners, so they don't overlap the corner grips.
    const int corner = 2 * thickness;
    const bool left = m_edges & Qt::LeftEdge;
    const bool right = m_edges & Qt::RightEdge;
    const bool upper = m_edges & Qt::TopEdge;
    const bool lower = m_edges & Qt::BottomEdge;
    QRect area;
    if ((left || right) && (upper || lower))
        area = QRect(left ? 0 : width - corner, upper ? 0 : height - corner, corner, corner);
    else if (left || right)
        area = QRect(left ? 0 : width - thickness, corner, thickness, height - 2 * corner);
    else
        area = QRect(corner, upper ? 0 : height - thickness, width - 2 * corner, thickness);
    setGeometry(area);
    raise();
}

bool ResizeGrip::startBySystem(QWindow *window)
{
    return window->startSystemResize(m_edges);
}

void ResizeGrip::startFollowing(QMouseEvent *event)
{
    // Both values stay fixed during the drag; measuring from them keeps rounding and bounded steps
    // from adding up.
    m_pressGlobal = event->globalPosition();
    m_pressGeometry = window()->geometry();
}

void ResizeGrip::follow(QMouseEvent *event)
{
    QWidget *top = window();
    const QPointF delta = event->globalPosition() - m_pressGlobal;
    const QSize least = top->minimumSize();
    const QSize most = top->maximumSize();
    int left = m_pressGeometry.left();
    // One past the last pixel, unlike QRect::right(), so right - left is the width.
    int right = m_pressGeometry.left() + m_pressGeometry.width();
    int upper = m_pressGeometry.top();
    int lower = m_pressGeometry.top() + m_pressGeometry.height();
    if (m_edges & (Qt::LeftEdge | Qt::RightEdge))
        stretch(left, right, int(std::lround(delta.x())), m_edges & Qt::LeftEdge, least.width(), most.width());
    if (m_edges & (Qt::TopEdge | Qt::BottomEdge))
        stretch(upper, lower, int(std::lround(delta.y())), m_edges & Qt::TopEdge, least.height(), most.height());
    const QRect geometry(left, upper, right - left, lower - upper);
    if (geometry != top->geometry())
        top->setGeometry(geometry);
}
