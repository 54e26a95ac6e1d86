/*
 * Paints a ring from m_value, or a turning arc from m_angle while there is no value. Setting a
 * value, showing and hiding all go through updateSpin(), which starts or stops the timer that
 * moves the arc, so a hidden gauge causes no repaints.
 */
#include "servers/ui/load_gauge.h"

#include "common/style/style.h"
#include "servers/host_load_view.h"

#include <QPainter>

#include <algorithm>

namespace {
const QColor kTrack(0xE0, 0xE0, 0xE0);
const QColor kBlue(0x21, 0x96, 0xF3);
const QColor kRed(0xF4, 0x43, 0x36);
constexpr int kStroke = 5;
} // namespace

LoadGauge::LoadGauge(QWidget *parent) : QWidget(parent)
{
    setFixedSize(diameter, diameter);
    m_spin.setInterval(40);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        // 12 degrees every 40 ms make a full turn in 30 steps, or 1.2 seconds.
        m_angle = (m_angle + 12) % 360;
        update();
    });
}

void LoadGauge::setValue(std::optional<double> value)
{
    m_value = value;
    updateSpin();
    update();
}

QString LoadGauge::centreText() const
{
    return HostLoad::gaugeText(m_value);
}

void LoadGauge::updateSpin()
{
    // Spins only while it shows and has no figure.
    if (!m_value && isVisible())
        m_spin.start();
    else
        m_spin.stop();
}

void LoadGauge::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateSpin();
}

void LoadGauge::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateSpin();
}

void LoadGauge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its line, so the ring is inset by half the stroke plus 1, 3.5 pixels a
    // side, to keep it from being cut off.
    const QRectF ring =
        QRectF(rect()).adjusted(kStroke / 2.0 + 1, kStroke / 2.0 + 1, -kStroke / 2.0 - 1, -kStroke / 2.0 - 1);
    painter.setPen(QPen(kTrack, kStroke));
    painter.drawEllipse(ring);

    if (!m_value) {
        painter.setPen(QPen(kBlue, kStroke, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, anticlockwise when positive, so the negated
        // start angle turns the arc clockwise.
        painter.drawArc(ring, -m_angle * 16, 90 * 16);
        return;
    }
    // Limits the arc only: 1.3 draws a full ring, while colour and text use the unclamped value.
    // 0.75 spans 270 degrees, passed as -4320.
    const double fraction = std::clamp(*m_value, 0.0, 1.0);
    painter.setPen(QPen(HostLoad::gaugeIsHigh(m_value) ? kRed : kBlue, kStroke, Qt::SolidLine, Qt::FlatCap));
    // From the top, clockwise.
    painter.drawArc(ring, 90 * 16, -int(fraction * 360 * 16));
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Style::text87);
    painter.drawText(rect(), Qt::AlignCenter, centreText());
}
