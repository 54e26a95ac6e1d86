/*
 * Shows the running tasks as a grid of reusable cards and keeps them current by polling.
 * RefreshPoll calls refresh, which writes the reply into the ListRows; the grid then binds rows to
 * cards through setTask. In the other direction, a card's close button hands its task id to
 * confirmStop, and confirming runs stop, which only sends the request and leaves removal of the
 * card to a later refresh. The coroutines can outlive the page, so each one that touches members
 * after a wait first checks a QPointer to it.
 */
#include "products/ui/product_tasks_page.h"

#include "base/list_rows.h"
#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/common_actions.h"
#include "common/lists/empty_state_view.h"
#include "common/lists/recycled_card_grid.h"
#include "common/overlay/overlay.h"
#include "common/style/ui_helpers.h"
#include "frame/page_frame.h"
#include "products/product_requests.h"
#include "products/ui/product_task_card.h"
#include "products/ui/refresh_poll.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Upper limit of a card's width, not a fixed width; the height below is the same for every card.
constexpr int kCardMaxWidth = 400;
constexpr int kCardHeight = 110;
constexpr int kCardGap = 10;
// Free below the last row of task cards.
constexpr int kBottomMargin = 50;
} // namespace

ProductTasksPage::ProductTasksPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productTasksPage"));
    // Created before the grid, which takes the rows in its constructor.
    m_rows = new ListRows(SelectionState::DisplayRule::Servers, this);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("productTasksBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    m_empty = new EmptyStateView(QStringLiteral("暂无发布任务"));
    m_empty->setObjectName(QStringLiteral("productTasksEmpty"));
    column->addWidget(m_empty);

    m_grid = new RecycledCardGrid(m_rows, {
                                              .metrics = {.maxTileWidth = kCardMaxWidth,
                                                          .tileHeight = kCardHeight,
                                                          .spacing = kCardGap},
                                              .makeCard = [this] { return makeCard(); },
                                              .bind =
                                                  [this](QWidget *card, int row) {
                                                      // The static_cast holds because makeCard creates
                                                      // nothing but ProductTaskCard; another card type
                                                      // there would need a change here too.
                                                      static_cast<ProductTaskCard *>(card)->setTask(m_rows->at(row));
                                                  },
                                          });
    m_grid->setObjectName(QStringLiteral("productTaskGrid"));
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("productTaskCards"));
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, kBottomMargin);
    holderLayout->addWidget(m_grid);
    holderLayout->addStretch(1);
    m_scroll = UiHelpers::verticalScroll(holder);
    m_scroll->setObjectName(QStringLiteral("productTaskList"));
    column->addWidget(m_scroll, 1);
    m_grid->setScrollArea(m_scroll);
    // No task yet: the empty state, without an empty list area beside it.
    m_scroll->hide();
    m_grid->setEmptyView(m_empty, m_scroll);

    // The poll is a child of the page, so the captured this stays valid for as long as its timer
    // can fire. It does not tick until open starts it.
    m_poll = new RefreshPoll([this] { return refresh(); }, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(body, PageFrameOptions{
                                                .title = QStringLiteral("发布任务"),
                                                .hideBackButton = true,
                                                .bodyPadding = QMargins(15, 10, 15, 15),
                                            }));
    // Has to stay last: a coroutine runs at once up to its first suspension, so open already uses
    // m_poll, and through it m_rows, before the constructor returns.
    open();
}

ProductTasksPage::~ProductTasksPage() = default;

QCoro::Task<> ProductTasksPage::open()
{
    QPointer self(this);
    showStatusToast();
    // Going through the poll rather than calling refresh directly marks the refresh as running and
    // makes a failure count in the poll's streak.
    co_await m_poll->refreshNow();
    if (!self)
        co_return;
    dismissStatusToast();
    // Started whatever the first reply was, so a failed first load is tried again by the next
    // tick.
    m_poll->start();
}

QCoro::Task<BackendReply> ProductTasksPage::refresh()
{
    QPointer self(this);
    BackendReply reply = co_await searchProductTasks();
    // A failed reply leaves the rows as they are, so the last known tasks stay on screen during an
    // outage.
    if (self && reply.ok()) {
        QList<QJsonObject> tasks;
        for (const QJsonValue &task : reply.records(QStringLiteral("web_list")))
            tasks.append(task.toObject());
        // The first tasks come in one go; later refreshes change, move, add and remove only
        // what differs, and a card stays with its task meanwhile.
        if (m_rows->isEmpty())
            m_rows->resetTo(tasks);
        else
            m_rows->replaceAll(tasks);
    }
    // Returned in every case, even when nothing was applied, because the poll judges success or
    // failure by it.
    co_return reply;
}

QCoro::Task<> ProductTasksPage::confirmStop(qint64 id)
{
    QPointer self(this);
    ConfirmDialogOptions options{
        .title = QStringLiteral("删除任务"),
        .onConfirm = [this, id](AlertDialog *alert) { stop(id, QPointer<AlertDialog>(alert)); },
    };
    // The options are moved in; the id was copied into onConfirm, so the dialog stops the task
    // that was pressed even if its card is bound to another one meanwhile.
    co_await showConfirmDialog(this, std::move(options));
    if (!self)
        co_return;
}

QCoro::Task<> ProductTasksPage::stop(qint64 id, QPointer<AlertDialog> alert)
{
    QPointer self(this);
    // Checked and set with no wait in between, so two presses cannot both get through to the
    // request.
    if (m_stopping)
        co_return;
    m_stopping = true;
    // The confirmation stays open under the busy overlay until the back-end has answered.
    showStatusToast();
    const BackendReply reply = co_await closeProductTask(id);
    // The overlay is not part of the page, so it is taken down before the check on self; otherwise
    // it would stay up if the page had gone during the request.
    dismissStatusToast();
    // The card goes with the first refresh that no longer reports the task; a refusal says why.
    if (!reply.ok())
        showErrorToast(reply.msg());
    if (!self)
        co_return;
    // Cleared after a refusal as well, so the task can be tried again.
    m_stopping = false;
    // The dialog may have been destroyed during the wait; the QPointer is null then.
    if (alert)
        alert->finish(true);
}

QWidget *ProductTasksPage::makeCard()
{
    // The card starts without a task and gets its first one from the grid's bind call.
    return new ProductTaskCard(QJsonObject(), [this](qint64 id) { confirmStop(id); });
}

ProductTaskCard *ProductTasksPage::cardOf(qint64 id) const
{
    // A qobject_cast of null gives null, so a task without a card needs no check of its own.
    return qobject_cast<ProductTaskCard *>(m_grid->card(id));
}
