/*
 * Draws a small label that runs a callback when tapped. Whether an icon was given at construction
 * fixes its look for good: m_filled decides margins, text colour and painted ground. The label and
 * callback can be replaced later, which lets a product card reuse its chips.
 */
#include "products/ui/product_chip.h"

#include "common/style/style.h"
#include "common/style/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {
const QColor kChipGround{0xF1, 0xF2, 0xF6};
} // namespace

ProductChip::ProductChip(const QString &label, std::function<void()> onTap, const QIcon &icon, QWidget *parent)
    : QWidget(parent), m_onTap(std::move(onTap)), m_filled(!icon.isNull())
{
    setObjectName(QStringLiteral("productChip"));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(4);
    if (m_filled) {
        row->setContentsMargins(8, 4, 10, 4);
        auto *iconLabel = new QLabel;
        iconLabel->setPixmap(icon.pixmap(14, 14));
        iconLabel->setFixedSize(14, 14);
        row->addWidget(iconLabel);
    } else {
        row->setContentsMargins(4, 1, 4, 1);
    }
    m_label = new TextLabel(label);
    m_label->setObjectName(QStringLiteral("chipLabel"));
    m_label->setTextRole(QStringLiteral("small"));
    m_label->setColor(m_filled ? Style::text87 : Style::grey);
    m_label->setMaxLines(1);
    row->addWidget(m_label);
    // The chip may be squeezed but does not grow past its hint, so spare room in a row is left to
    // other items.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QString ProductChip::label() const
{
    return m_label->text();
}

void ProductChip::setLabel(const QString &label)
{
    m_label->setText(label);
}

void ProductChip::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
}

void ProductChip::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // A chip without an icon has no ground of its own and lets its parent show through.
    if (!m_filled)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kChipGround);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

void ProductChip::mousePressEvent(QMouseEvent *event)
{
    // Taken here, so that a card around the chip does not take the tap as its own.
    event->accept();
}

void ProductChip::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Sliding off the chip before letting go cancels the tap, and a chip with an empty callback
    // does nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || !m_onTap)
        return;
    // The tap may open a screen that takes this chip's place.
    const std::function<void()> tap = m_onTap;
    // Has to stay the last statement, since the chip may no longer exist once it returns.
    tap();
}
