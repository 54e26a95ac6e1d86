#include "products/ui/refresh_poll.h"

#include "common/overlay.h"

#include <QPointer>

RefreshPoll::RefreshPoll(Refresh refresh, QObject *owner, int intervalMs)
    : QObject(owner), m_refresh(std::move(refresh))
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &RefreshPoll::tick);
}

QCoro::Task<BackendReply> RefreshPoll::refreshNow(bool toastFailure)
{
    QPointer self(this);
    if (m_refreshing)
        co_return BackendReply(QJsonObject{{QStringLiteral("code"), 0}});
    m_refreshing = true;
    auto request = m_refresh();
    BackendReply reply = co_await std::move(request);
    if (!self)
        co_return reply;
    m_refreshing = false;
    if (reply.ok()) {
        m_failing = false;
    } else {
        if (!m_failing && toastFailure)
            showErrorToast(reply.msg());
        m_failing = true;
    }
    co_return reply;
}

QCoro::Task<> RefreshPoll::tick()
{
    if (m_refreshing)
        co_return;
    co_await refreshNow();
}
