/*
 * Paints a rounded card behind one content widget, whose layout margins keep it clear of the
 * border. Selection changes only the border colour, so toggling it needs a repaint but no new
 * layout.
 */
#include "common/bordered_box.h"

#include "common/style.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

BorderedBox::BorderedBox(QWidget *content, qreal borderWidth, bool selected, const QMargins &padding,
                         QWidget *parent)
    : QWidget(parent), m_content(content), m_borderWidth(borderWidth), m_selected(selected)
{
    auto *layout = new QVBoxLayout(this);
    // Margins are whole pixels, so a fractional border is rounded up: 1.5 reserves 2 on each side,
    // on top of the padding.
    const int border = int(std::ceil(borderWidth));
    layout->setContentsMargins(padding + QMargins(border, border, border, border));
    if (content)
        layout->addWidget(content);
}

void BorderedBox::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void BorderedBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half of the pen's width falls outside the card's edge; the inset covers that half plus the
    // shadow's 0.5 shift, so a border of 2 gives 1.5.
    const qreal inset = m_borderWidth / 2 + 0.5;
    const QRectF card = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // A faint shadow under the card stands for its slight elevation.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 18));
    painter.drawRoundedRect(card.translated(0, 0.5), Style::fieldRadius, Style::fieldRadius);
    painter.setBrush(Style::surface);
    // A QPen of width 0 would still draw a thin cosmetic line, so having no border needs
    // Qt::NoPen.
    painter.setPen(m_borderWidth > 0
                       ? QPen(m_selected ? Style::indigoAccent : Style::boxBorderGrey, m_borderWidth)
                       : QPen(Qt::NoPen));
    painter.drawRoundedRect(card, Style::fieldRadius, Style::fieldRadius);
}
