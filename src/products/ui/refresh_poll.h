#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <functional>

// The once-a-second refresh of a screen or dialog that follows back-end tasks. The refresh
// itself (sending and applying its reply) is the owner's. One refresh runs at a time: a tick
// while one is on its way is skipped, so no answer can replace a newer one. A streak of failures
// (a good reply ends it) is told once in the error toast: a toast per failing tick would cover
// the window and block it. A tick that fails while the busy overlay shows counts in the streak
// but leaves it untold: the toast would take the overlay's place and free the input beneath
// while the request the overlay waits for still runs; the first failing tick after the overlay
// has gone tells it. The timer dies with its owner.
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
    enum class Telling { Toast, Caller, UnlessBusy };
    QCoro::Task<BackendReply> run(Telling telling);
    QCoro::Task<> tick();

    Refresh m_refresh;
    QTimer m_timer;
    bool m_refreshing = false;
    // The running streak of failures has been told.
    bool m_told = false;
};
