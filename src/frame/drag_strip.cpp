/*
 * Lays the child out edge to edge and moves the top-level window under the pointer when the system
 * does not.
 */
#include "frame/drag_strip.h"

#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

DragStrip::DragStrip(QWidget *child, QWidget *parent) : WindowHandle(parent), m_child(child)
{
    setObjectName(QStringLiteral("dragStrip"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_child)
        layout->addWidget(m_child);
}

bool DragStrip::startBySystem(QWindow *window)
{
    return window->startSystemMove();
}

void DragStrip::startFollowing(QMouseEvent *event)
{
    m_pressPosition = event->position();
}

void DragStrip::follow(QMouseEvent *event)
{
    QWidget *top = window();
    // Positions are local to the strip, which travels with the window, so the press point stays
    // the reference. Pressed at x 10 and now at 18, the window moves 8 and the pointer is at 10
    // again.
    const QPointF delta = event->position() - m_pressPosition;
    const QPoint step(int(std::lround(delta.x())), int(std::lround(delta.y())));
    if (!step.isNull())
        top->move(top->pos() + step);
}
