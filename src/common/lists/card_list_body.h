#pragma once

#include "base/backend_reply.h"
#include "common/lists/tile_grid.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QWidget>

#include <optional>

class EmptyStateView;
class QScrollArea;

// The body of a card-list screen (servers, key pairs, accounts, code groups): its empty state, or
// its cards in a scrolled grid; and the one load the screen opens with.
class CardListBody final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardListBody)

public:
    // The object names of the parts, for the screen's style and tests.
    struct Names
    {
        QString body;
        QString empty;
        QString list;
        QString cards;
        QString grid;
    };

    // Takes empty over; bottomMargin stays free below the last row of cards. Until the first
    // setCards it shows the empty state alone.
    CardListBody(EmptyStateView *empty, TileGridMetrics metrics, const Names &names, int bottomMargin = 0,
                 QWidget *parent = nullptr);

    TileGrid *grid() const { return m_grid; }
    // Shows the cards, or the empty state when there are none.
    void setCards(const QList<QWidget *> &cards);

    // The records under listKey of a search, with the busy indicator for owner meanwhile; none
    // (and a toast says why) when it failed or owner has gone.
    static QCoro::Task<std::optional<QJsonArray>> loadRecords(QObject *owner, QCoro::Task<BackendReply> search,
                                                              QString listKey);

private:
    EmptyStateView *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    TileGrid *m_grid = nullptr;
};
