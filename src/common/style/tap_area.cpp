/*
 * Turns a left-button press and release into a tap: the press sets m_pressed, which paintEvent
 * shows as a rounded tint, and the matching release clears it and runs the action.
 */
#include "common/style/tap_area.h"

#include "common/style/style.h"

#include <QMouseEvent>
#include <QPainter>

TapArea::TapArea(std::function<void()> action, QWidget *parent) : QWidget(parent), m_action(std::move(action))
{
    setCursor(Qt::PointingHandCursor);
}

void TapArea::paintEvent(QPaintEvent *)
{
    if (!m_pressed)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Style::pressInk);
    painter.drawRoundedRect(rect(), 4, 4);
}

void TapArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    update();
    event->accept();
}

void TapArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    update();
    event->accept();
    // Qt keeps sending mouse events to the widget that took the press, so the release may lie
    // outside it: the feedback is cleared, but the action does not run.
    if (!rect().contains(event->position().toPoint()))
        return;
    // The action may delete this area (a redraw of its owner): copy it first.
    const auto action = m_action;
    emit tapped();
    if (action)
        action();
}
