/*
 * Brackets one awaited reply with the busy indicator; a QPointer taken before the wait tells
 * whether owner survived it, before anything more is shown.
 */
#include "common/overlay/busy_request.h"

#include "common/overlay/overlay.h"

#include <QPointer>

QCoro::Task<std::optional<BackendReply>> awaitWithBusy(QObject *owner, QCoro::Task<BackendReply> request)
{
    QPointer<QObject> guard(owner);
    showStatusToastFor(owner);
    const BackendReply reply = co_await std::move(request);
    if (!guard)
        co_return std::nullopt;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return std::nullopt;
    }
    dismissStatusToast();
    co_return reply;
}
