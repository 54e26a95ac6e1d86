/*
 * Timer ticks and refreshNow both lead into run, which holds the one-at-a-time flag, awaits the
 * owner's refresh and decides whether a failure is shown. The two callers differ only in the
 * Telling they pass.
 */
#include "products/ui/refresh_poll.h"

#include "common/overlay/overlay.h"

#include <QPointer>

RefreshPoll::RefreshPoll(Refresh refresh, QObject *owner, int intervalMs)
    : QObject(owner), m_refresh(std::move(refresh))
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &RefreshPoll::tick);
}

QCoro::Task<BackendReply> RefreshPoll::refreshNow(bool toastFailure)
{
    auto reply = co_await run(toastFailure ? Telling::Toast : Telling::Caller);
    co_return reply;
}

QCoro::Task<BackendReply> RefreshPoll::run(Telling telling)
{
    QPointer self(this);
    if (m_refreshing)
        co_return BackendReply(QJsonObject{{QStringLiteral("code"), 0}});
    m_refreshing = true;
    auto request = m_refresh();
    BackendReply reply = co_await std::move(request);
    // The owner may have destroyed the poll during the wait; no member may be touched then.
    if (!self)
        co_return reply;
    m_refreshing = false;
    if (reply.ok()) {
        m_told = false;
        co_return reply;
    }
    // For example, a tick failing under the busy overlay leaves m_told false, the next failure
    // after it shows the toast, later ones end here, and a good reply starts over.
    if (m_told)
        co_return reply;
    switch (telling) {
    case Telling::Caller:
        // Marked as told although nothing is shown here, so that later ticks do not repeat what
        // the caller reports.
        m_told = true;
        break;
    case Telling::UnlessBusy:
        // Under the busy overlay something waits for its own request: the toast would take the
        // overlay's place and let a second press through.
        if (overlayContent() == OverlayContent::Busy)
            break;
        [[fallthrough]];
    case Telling::Toast:
        showErrorToast(reply.msg());
        m_told = true;
        break;
    }
    co_return reply;
}

QCoro::Task<> RefreshPoll::tick()
{
    if (m_refreshing)
        co_return;
    co_await run(Telling::UnlessBusy);
}
