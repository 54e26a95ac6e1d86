/*
 * Decides whether a panel action may go on, asking the back-end once and only when the given
 * record says the panel is still installing. The fetched record then settles the answer, so an
 * outdated row does not block the action.
 */
#include "servers/panel_readiness.h"

#include "base/json_read.h"
#include "servers/host_requests.h"

bool isPanelInstalling(const QJsonObject &host)
{
    // Read without a fallback, so a missing bt_status stays apart from 0 and counts as not
    // installing.
    const auto status = JsonRead::integer(host.value(QStringLiteral("bt_status")));
    return status && (*status == 0 || *status == -1);
}

QCoro::Task<PanelReadiness> checkPanelReadiness(QJsonObject host)
{
    if (!isPanelInstalling(host))
        co_return PanelReadiness{PanelReadiness::State::Ready, host, {}};
    const qint64 id = JsonRead::integer(host.value(QStringLiteral("id")), 0);
    const BackendReply reply = co_await getHost(id);
    if (!reply.ok())
        co_return PanelReadiness{PanelReadiness::State::Failed, host, reply.msg()};
    const QJsonObject fetched = reply.object(QStringLiteral("host"));
    if (isPanelInstalling(fetched))
        co_return PanelReadiness{PanelReadiness::State::Installing, fetched,
                                 QStringLiteral("正在安装，请稍等。")};
    co_return PanelReadiness{PanelReadiness::State::Ready, fetched, {}};
}
