/*
 * Packs the arguments of each panel operation into a request under its method name and returns the
 * reply of requestBackend as it came. Nothing is checked or trimmed here, so callers check the
 * input first and test the reply afterwards. Arguments are taken by value so that they outlive the
 * suspension at co_await.
 */
#include "servers/panel_requests.h"

#include "base/backend_link.h"

QCoro::Task<BackendReply> checkBtAccount(QString username, QString password)
{
    Request request{{"method", "bt.account.check"}, {"username", username}, {"password", password}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> bindHostBtAccount(qint64 hostId, QString username, QString password)
{
    // Takes the same login as bt.account.check, but host_id ties it to one server.
    Request request{
        {"method", "host.bt.bind"}, {"host_id", hostId}, {"username", username}, {"password", password}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> saveBtAccount(QString username, QString password)
{
    Request request{{"method", "bt.account.save"}, {"username", username}, {"password", password}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> getPanelAccount(qint64 hostId, QString type)
{
    Request request{{"method", "host.bt.default.get"}, {"host_id", hostId}, {"type", type}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> setPanelAccount(qint64 hostId, QString panelUrl, QString username, QString password)
{
    // The three text fields use the same keys as the bt_default map from getPanelAccount, so a
    // shown account can be sent back field by field.
    Request request{{"method", "host.bt.default.set"},
                    {"host_id", hostId},
                    {"panel_url", panelUrl},
                    {"username", username},
                    {"password", password}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}
