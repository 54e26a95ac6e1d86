#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QPointer>
#include <QWidget>

class AlertDialog;
class CardListBody;
class RefreshPoll;

// The product publishing tasks ("发布任务"), refreshed every second once the first refresh is in:
// each with its price rule, whether it repeats on a schedule and its latest message; a task is
// stopped from its card. "/product/publish" and "/product/spider" open the same page.
class ProductTasksPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductTasksPage)

public:
    explicit ProductTasksPage(QWidget *parent = nullptr);
    ~ProductTasksPage() override;

    const QJsonArray &tasks() const { return m_tasks; }
    RefreshPoll *poll() const { return m_poll; }
    CardListBody *body() const { return m_body; }

private:
    QCoro::Task<> open();
    QCoro::Task<BackendReply> refresh();
    QCoro::Task<> confirmStop(qint64 id);
    QCoro::Task<> stop(qint64 id, QPointer<AlertDialog> alert);
    void redraw();

    QJsonArray m_tasks;
    QList<qint64> m_shownIds;
    CardListBody *m_body = nullptr;
    RefreshPoll *m_poll = nullptr;
    // A stop request runs: a second press of "确定" is ignored.
    bool m_stopping = false;
};

// The two routes of the page.
using ProductPublishTasksPage = ProductTasksPage;
using ProductSpiderTasksPage = ProductTasksPage;
