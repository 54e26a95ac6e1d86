#include "products/ui/product_tasks_page.h"

#include "common/alert_dialog.h"
#include "common/lists/card_list_body.h"
#include "common/common_actions.h"
#include "common/empty_state_view.h"
#include "common/overlay.h"
#include "common/record_list.h"
#include "frame/page_frame.h"
#include "products/product_requests.h"
#include "products/ui/product_task_card.h"
#include "products/ui/refresh_poll.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {
// Free below the last row of task cards.
constexpr int kBottomMargin = 50;
} // namespace

ProductTasksPage::ProductTasksPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productTasksPage"));
    m_body = new CardListBody(new EmptyStateView(QStringLiteral("暂无发布任务")),
                              {.maxTileWidth = 400, .tileHeight = 110, .spacing = 10},
                              {.body = QStringLiteral("productTasksBody"),
                               .empty = QStringLiteral("productTasksEmpty"),
                               .list = QStringLiteral("productTaskList"),
                               .cards = QStringLiteral("productTaskCards"),
                               .grid = QStringLiteral("productTaskGrid")},
                              kBottomMargin);
    m_poll = new RefreshPoll([this] { return refresh(); }, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(m_body, PageFrameOptions{
                                                .title = QStringLiteral("发布任务"),
                                                .hideBackButton = true,
                                                .bodyPadding = QMargins(15, 10, 15, 15),
                                            }));
    redraw();
    open();
}

ProductTasksPage::~ProductTasksPage() = default;

QCoro::Task<> ProductTasksPage::open()
{
    QPointer self(this);
    showStatusToast();
    co_await m_poll->refreshNow();
    if (!self)
        co_return;
    redraw();
    dismissStatusToast();
    m_poll->start();
}

QCoro::Task<BackendReply> ProductTasksPage::refresh()
{
    QPointer self(this);
    BackendReply reply = co_await searchProductTasks();
    if (self && reply.ok()) {
        m_tasks = reply.records(QStringLiteral("web_list"));
        redraw();
    }
    co_return reply;
}

QCoro::Task<> ProductTasksPage::confirmStop(qint64 id)
{
    QPointer self(this);
    ConfirmDialogOptions options{
        .title = QStringLiteral("删除任务"),
        .onConfirm = [this, id](AlertDialog *alert) { stop(id, QPointer<AlertDialog>(alert)); },
    };
    co_await showConfirmDialog(this, std::move(options));
    if (!self)
        co_return;
}

QCoro::Task<> ProductTasksPage::stop(qint64 id, QPointer<AlertDialog> alert)
{
    QPointer self(this);
    if (m_stopping)
        co_return;
    m_stopping = true;
    // The confirmation stays open under the busy overlay until the back-end has answered.
    showStatusToast();
    const BackendReply reply = co_await closeProductTask(id);
    dismissStatusToast();
    // The card goes with the first refresh that no longer reports the task; a refusal says why.
    if (!reply.ok())
        showErrorToast(reply.msg());
    if (!self)
        co_return;
    m_stopping = false;
    if (alert)
        alert->finish(true);
}

void ProductTasksPage::redraw()
{
    QList<qint64> ids;
    for (const QJsonValue &task : std::as_const(m_tasks))
        ids.append(RecordList::idOf(task));
    const QList<QWidget *> shown = m_body->grid()->tiles();
    if (ids == m_shownIds && shown.size() == ids.size()) {
        // The same tasks in the same order: their texts change in place, so that a press on a
        // card is not lost to a rebuild.
        for (int i = 0; i < shown.size(); ++i) {
            if (auto *card = qobject_cast<ProductTaskCard *>(shown.at(i)))
                card->setTask(m_tasks.at(i).toObject());
        }
        return;
    }
    QList<QWidget *> cards;
    for (const QJsonValue &task : std::as_const(m_tasks))
        cards.append(new ProductTaskCard(task.toObject(), [this](qint64 taskId) { confirmStop(taskId); }));
    m_body->setCards(cards);
    m_shownIds = ids;
}
