/*
 * Lays out child widgets as equal cards in rows and derives the grid's height from its width. The
 * column count sets the card width, which in turn can set the card height. relayout and
 * heightForWidth use the same helpers, so reported and drawn sizes agree, and both go through
 * cards(), which skips cards destroyed elsewhere.
 */
#include "servers/ui/card_grid.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

CardGrid::CardGrid(Metrics metrics, QWidget *parent) : QWidget(parent), m_metrics(metrics)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CardGrid::setCards(const QList<QWidget *> &cards)
{
    for (const QPointer<QWidget> &card : std::as_const(m_cards)) {
        // A card present in both lists is kept. deleteLater, unlike delete, lets a card whose own
        // signal led here finish its handler.
        if (card && !cards.contains(card.data()))
            card->deleteLater();
    }
    m_cards.clear();
    for (QWidget *card : cards) {
        card->setParent(this);
        // setParent hides a widget, so each card has to be shown again.
        card->show();
        m_cards.append(card);
    }
    relayout();
    updateGeometry();
}

QList<QWidget *> CardGrid::cards() const
{
    QList<QWidget *> result;
    for (const QPointer<QWidget> &card : m_cards) {
        if (card)
            result.append(card.data());
    }
    return result;
}

int CardGrid::columnsFor(int width) const
{
    const int step = m_metrics.maxCardWidth + m_metrics.spacing;
    // With 300 and 15, width 615 gives 630 / 315 = 2 columns; width 616 rounds up to 3, each 195
    // wide.
    return std::max(1, int(std::ceil(double(width + m_metrics.spacing) / step)));
}

int CardGrid::cardHeightFor(int width) const
{
    const int columns = columnsFor(width);
    const int cardWidth = std::max(1, (width - (columns - 1) * m_metrics.spacing) / columns);
    if (m_metrics.aspectRatio > 0)
        return int(std::lround(cardWidth / m_metrics.aspectRatio));
    return m_metrics.cardHeight;
}

int CardGrid::heightForWidth(int width) const
{
    const int count = int(cards().size());
    if (count == 0)
        return 0;
    const int columns = columnsFor(width);
    // Rounds up: 5 cards in 2 columns make (5 + 1) / 2 = 3 rows, with 2 gaps between them.
    const int rows = (count + columns - 1) / columns;
    return rows * cardHeightFor(width) + (rows - 1) * m_metrics.spacing;
}

QSize CardGrid::sizeHint() const
{
    const int width = m_metrics.maxCardWidth * 2 + m_metrics.spacing;
    return {width, heightForWidth(width)};
}

void CardGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void CardGrid::relayout()
{
    const int width = this->width();
    m_columns = columnsFor(width);
    const int cardWidth = std::max(1, (width - (m_columns - 1) * m_metrics.spacing) / m_columns);
    const int cardHeight = cardHeightFor(width);
    const QList<QWidget *> shown = cards();
    for (int i = 0; i < shown.size(); ++i) {
        const int row = i / m_columns;
        const int column = i % m_columns;
        shown.at(i)->setGeometry(column * (cardWidth + m_metrics.spacing),
                                 row * (cardHeight + m_metrics.spacing), cardWidth, cardHeight);
    }
}
