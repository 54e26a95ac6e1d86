#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// Cards in rows: as many columns as it takes to keep each card at most maxCardWidth wide, the
// cards sharing the width equally; each card is cardHeight high, or its width divided by
// aspectRatio when that is above 0.
class CardGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardGrid)

public:
    struct Metrics
    {
        int maxCardWidth = 300;
        int cardHeight = 80;
        double aspectRatio = 0; // width / height; 0 keeps cardHeight
        int spacing = 15;
    };

    explicit CardGrid(Metrics metrics, QWidget *parent = nullptr);

    // Replaces the cards (the grid takes them over; the old ones are deleted).
    void setCards(const QList<QWidget *> &cards);
    QList<QWidget *> cards() const;
    int columnCount() const { return m_columns; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int columnsFor(int width) const;
    int cardHeightFor(int width) const;
    void relayout();

    Metrics m_metrics;
    QList<QPointer<QWidget>> m_cards;
    int m_columns = 1;
};
