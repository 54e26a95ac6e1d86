/*
 * Splits a left press between a system-run drag and one followed here, with subclasses supplying
 * both. m_dragging is set just for the second kind, so moves and releases outside it go on to
 * QWidget.
 */
#include "common/window/window_handle.h"

#include <QMouseEvent>
#include <QWindow>

void WindowHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Accepted even when the window is maximised and no drag starts.
    event->accept();
    QWidget *top = window();
    if (top->isMaximized() || top->isFullScreen())
        return;
    if (QWindow *handle = top->windowHandle(); handle && startBySystem(handle))
        return;
    m_dragging = true;
    startFollowing(event);
}

void WindowHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QWidget::mouseMoveEvent(event);
    event->accept();
    follow(event);
}

void WindowHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    event->accept();
    m_dragging = false;
}
