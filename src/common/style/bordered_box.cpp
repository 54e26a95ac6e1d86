#include "common/style/bordered_box.h"

#include "common/style/style.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Cards of a list share their size, so their backgrounds are drawn once and copied: an
// antialiased rounded outline the size of a card costs many times a copy of its pixels. A
// picture lives as long as a box of its kind uses it, so a closed screen leaves none behind.
// Boxes larger than this are drawn every time rather than kept.
constexpr qint64 kMaxKeptPixels = 256 * 1024;

struct SharedBackground
{
    QPixmap picture;
    int users = 0;
};

QHash<QString, SharedBackground> &backgrounds()
{
    static QHash<QString, SharedBackground> kept;
    return kept;
}
} // namespace

BorderedBox::BorderedBox(QWidget *content, qreal borderWidth, bool selected, const QMargins &padding,
                         QWidget *parent)
    : QWidget(parent), m_content(content), m_borderWidth(borderWidth), m_selected(selected)
{
    auto *layout = new QVBoxLayout(this);
    const int border = int(std::ceil(borderWidth));
    layout->setContentsMargins(padding + QMargins(border, border, border, border));
    if (content)
        layout->addWidget(content);
}

BorderedBox::~BorderedBox()
{
    useBackground(QString());
}

void BorderedBox::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void BorderedBox::paintBackground(QPainter &painter, const QSizeF &size) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = m_borderWidth / 2 + 0.5;
    const QRectF card = QRectF(QPointF(), size).adjusted(inset, inset, -inset, -inset);
    // A faint shadow under the card stands for its slight elevation.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 18));
    painter.drawRoundedRect(card.translated(0, 0.5), Style::fieldRadius, Style::fieldRadius);
    painter.setBrush(Style::surface);
    painter.setPen(m_borderWidth > 0
                       ? QPen(m_selected ? Style::indigoAccent : Style::boxBorderGrey, m_borderWidth)
                       : QPen(Qt::NoPen));
    painter.drawRoundedRect(card, Style::fieldRadius, Style::fieldRadius);
}

QPixmap *BorderedBox::useBackground(const QString &key)
{
    auto &kept = backgrounds();
    if (key != m_backgroundKey) {
        if (!m_backgroundKey.isEmpty()) {
            const auto used = kept.find(m_backgroundKey);
            if (used != kept.end() && --used->users <= 0)
                kept.erase(used);
        }
        m_backgroundKey = key;
        if (key.isEmpty())
            return nullptr;
        ++kept[key].users;
    }
    if (key.isEmpty())
        return nullptr;
    return &kept[key].picture;
}

void BorderedBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (qint64(pixels.width()) * pixels.height() > kMaxKeptPixels) {
        useBackground(QString());
        paintBackground(painter, size());
        return;
    }
    const QString key = QStringLiteral("%1x%2@%3:%4:%5")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(m_borderWidth)
                            .arg(m_selected ? 1 : 0);
    QPixmap *kept = useBackground(key);
    if (kept->isNull()) {
        QPixmap background(pixels);
        background.setDevicePixelRatio(ratio);
        background.fill(Qt::transparent);
        QPainter onPicture(&background);
        paintBackground(onPicture, size());
        onPicture.end();
        *kept = background;
    }
    painter.drawPixmap(0, 0, *kept);
}
