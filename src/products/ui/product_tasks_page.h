#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class AlertDialog;
class EmptyStateView;
class ListRows;
class ProductTaskCard;
class QScrollArea;
class RecycledCardGrid;
class RefreshPoll;

// The product publishing tasks ("发布任务"), refreshed every second once the first refresh is in:
// each with its price rule, whether it repeats on a schedule and its latest message; a task is
// stopped from its card. "/product/publish" and "/product/spider" open the same page. The tasks
// are rows of a ListRows shown on recycled cards: a refresh changes the rows it finds changed
// and the cards of those rows only, so a press on a card is never lost to a rebuild.
class ProductTasksPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductTasksPage)

public:
    explicit ProductTasksPage(QWidget *parent = nullptr);
    ~ProductTasksPage() override;

    ListRows *rows() const { return m_rows; }
    RecycledCardGrid *grid() const { return m_grid; }
    QScrollArea *scrollArea() const { return m_scroll; }
    RefreshPoll *poll() const { return m_poll; }
    // The card showing that task while it is in or near view, or none.
    ProductTaskCard *cardOf(qint64 id) const;

private:
    QCoro::Task<> open();
    QCoro::Task<BackendReply> refresh();
    QCoro::Task<> confirmStop(qint64 id);
    QCoro::Task<> stop(qint64 id, QPointer<AlertDialog> alert);
    QWidget *makeCard();

    ListRows *m_rows = nullptr;
    RecycledCardGrid *m_grid = nullptr;
    QScrollArea *m_scroll = nullptr;
    EmptyStateView *m_empty = nullptr;
    RefreshPoll *m_poll = nullptr;
    // A stop request runs: a second press of "确定" is ignored.
    bool m_stopping = false;
};

// The two routes of the page.
using ProductPublishTasksPage = ProductTasksPage;
using ProductSpiderTasksPage = ProductTasksPage;
