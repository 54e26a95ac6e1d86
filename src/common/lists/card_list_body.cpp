/*
 * Puts an empty state and a scrolled tile grid in one column and shows one of them at a time,
 * chosen by whether setCards gets any cards. loadRecords stands apart: it is static and fills
 * nothing, so its caller makes cards from the records and hands them to setCards.
 */
#include "common/lists/card_list_body.h"

#include "common/overlay/busy_request.h"
#include "common/lists/empty_state_view.h"

#include <QScrollArea>
#include <QVBoxLayout>

CardListBody::CardListBody(EmptyStateView *empty, TileGridMetrics metrics, const Names &names, int bottomMargin,
                           QWidget *parent)
    : QWidget(parent), m_empty(empty)
{
    setObjectName(names.body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_empty->setObjectName(names.empty);
    layout->addWidget(m_empty);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(names.list);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    holder->setObjectName(names.cards);
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, bottomMargin);
    m_grid = new TileGrid(metrics);
    m_grid->setObjectName(names.grid);
    holderLayout->addWidget(m_grid);
    // Takes the spare height when the cards do not fill the view, so the grid stays at the top.
    holderLayout->addStretch(1);
    m_scroll->setWidget(holder);
    layout->addWidget(m_scroll, 1);
    // No card yet: the empty state, without an empty list area beside it.
    m_scroll->hide();
}

void CardListBody::setCards(const QList<QWidget *> &cards)
{
    const bool empty = cards.isEmpty();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    m_grid->setTiles(cards);
}

// The search and the key are taken by value: they must live in the coroutine across the wait,
// where a reference to a caller's temporary would dangle.
QCoro::Task<std::optional<QJsonArray>> CardListBody::loadRecords(QObject *owner, QCoro::Task<BackendReply> search,
                                                                 QString listKey)
{
    const std::optional<BackendReply> reply = co_await awaitWithBusy(owner, std::move(search));
    if (!reply)
        co_return std::nullopt;
    co_return reply->records(listKey);
}
