#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <functional>

// The once-a-second refresh of a screen or dialog that follows back-end tasks. The refresh
// itself (sending and applying its reply) is the owner's. One refresh runs at a time: a tick
// while one is on its way is skipped, so no answer can replace a newer one. A failure shows in
// the error toast only when it starts a streak of failures (a good reply ends the streak): a
// toast per failing tick would cover the window and block it. The timer dies with its owner.
class RefreshPoll final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefreshPoll)

public:
    using Refresh = std::function<QCoro::Task<BackendReply>()>;

    RefreshPoll(Refresh refresh, QObject *owner, int intervalMs = 1000);

    // One refresh now, unless one is on its way (then a success at once). A failure counts in
    // the streak; with toastFailure off it is left to the caller to show.
    QCoro::Task<BackendReply> refreshNow(bool toastFailure = true);
    void start() { m_timer.start(); }
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }
    bool isRefreshing() const { return m_refreshing; }

private:
    QCoro::Task<> tick();

    Refresh m_refresh;
    QTimer m_timer;
    bool m_refreshing = false;
    bool m_failing = false;
};
