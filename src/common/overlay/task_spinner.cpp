/*
 * A timer steps an angle and asks for a repaint, which draws a white three-quarter arc; showing
 * and hiding the widget start and stop that timer.
 */
#include "common/overlay/task_spinner.h"

#include <QPainter>

namespace {
constexpr int kStepMs = 50;
constexpr int kStepDegrees = 30;
} // namespace

TaskSpinner::TaskSpinner(int size, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("taskSpinner"));
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees at 50 ms make one turn in 600 ms.
        m_angle = (m_angle + kStepDegrees) % 360;
        update();
    });
}

void TaskSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::white);
    pen.setWidthF(2.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
    // drawArc takes sixteenths of a degree, anticlockwise when positive, so the negated angle
    // turns the arc clockwise.
    painter.drawArc(box, -m_angle * 16, 270 * 16);
}

void TaskSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void TaskSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}
