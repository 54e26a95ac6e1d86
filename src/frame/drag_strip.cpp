#include "frame/drag_strip.h"

#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

DragStrip::DragStrip(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child)
{
    setObjectName(QStringLiteral("dragStrip"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_child)
        layout->addWidget(m_child);
}

void DragStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    event->accept();
    QWidget *top = window();
    if (top->isMaximized() || top->isFullScreen())
        return;
    if (QWindow *handle = top->windowHandle(); handle && handle->startSystemMove())
        return;
    // The platform cannot move the window itself (offscreen, bare X servers): follow the pointer.
    m_dragging = true;
    m_pressPosition = event->position();
}

void DragStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QWidget::mouseMoveEvent(event);
    event->accept();
    QWidget *top = window();
    const QPointF delta = event->position() - m_pressPosition;
    const QPoint step(int(std::lround(delta.x())), int(std::lround(delta.y())));
    if (!step.isNull())
        top->move(top->pos() + step);
}

void DragStrip::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    event->accept();
    m_dragging = false;
}
