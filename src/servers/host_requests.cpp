/*
 * Builds a request for each server operation, sends it through requestBackend and returns the
 * reply unjudged, so the caller has to test it for failure. The functions are coroutines and take
 * their arguments by value, because a reference could dangle while they are suspended at co_await.
 * saveHost alone reshapes its data: it picks add or update, then lays out the form's keys in
 * stages that depend on their order.
 */
#include "servers/host_requests.h"

#include "base/backend_link.h"
#include "base/json_read.h"
#include "servers/request_fields.h"

namespace HostRequests {

const QStringList &fieldOrder()
{
    static const QStringList order{
        QStringLiteral("id"),    QStringLiteral("name"),       QStringLiteral("port"),
        QStringLiteral("user"),  QStringLiteral("password"),   QStringLiteral("ssh_id"),
        QStringLiteral("alias"), QStringLiteral("panel_name"), QStringLiteral("bt_username"),
    };
    return order;
}

} // namespace HostRequests

QCoro::Task<BackendReply> searchHosts(QString keyword)
{
    Request request{{"method", "host.search"}, {"keyword", keyword}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> getHost(qint64 hostId)
{
    Request request{{"method", "host.get"}, {"host_id", hostId}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> deleteHost(qint64 hostId)
{
    Request request{{"method", "host.delete"}, {"host_id", hostId}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> saveHost(QJsonObject form)
{
    // A missing id reads as 0 and means add; an id of 7 means update.
    const bool isUpdate = JsonRead::integer(form.value(QStringLiteral("id")), 0) > 0;
    Request request{{"method", isUpdate ? "host.update" : "host.add"}};
    // The method is already in the request, so a form key of that name cannot replace it.
    RequestFields::appendRecord(request, form, HostRequests::fieldOrder());
    // The back-end reads a server's nested maps (config.fail2Ban) as bracketed fields, not as
    // JSON text: each goes out as a nested map at its place.
    for (auto it = form.begin(); it != form.end(); ++it) {
        // appendRecord has just stored these maps as JSON text, so this pass has to come after it
        // to override that form.
        if (it.value().isObject() && it.key() != QLatin1String("method"))
            request.set(it.key(), RequestValue::fromJson(it.value()));
    }
    // Set last, so a new server starts with false even if the form carries this key.
    if (!isUpdate)
        request.set("fail2ban_status", false);
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> setHostConfig(qint64 hostId, QJsonObject protection)
{
    Request request{{"method", "host.config.set"},
                    {"host_id", hostId},
                    {"fail2ban", JsonText::compact(protection)}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}
