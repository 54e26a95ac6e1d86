/*
 * Wraps the account calls of the back-end as coroutines that each build one request, await it and
 * hand the reply on unchanged, leaving its evaluation to the caller.
 */
#include "writing/api_account_requests.h"

#include "base/backend_link.h"
#include "base/json_read.h"

// Parameters are taken by value so that they live in the coroutine frame across the suspension.
QCoro::Task<BackendReply> searchApiAccounts(QString type)
{
    Request request{{"method", "api.account.search"}, {"type", type}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> saveApiAccount(QString name, QString type, QJsonObject api, qint64 id, QString alias)
{
    Request request{{"method", "api.account.save"},
                    {"id", id},
                    {"name", name},
                    {"type", type},
                    {"alias", alias},
                    {"sort", QString()},
                    {"api", JsonText::compact(api)}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> deleteApiAccount(qint64 id)
{
    Request request{{"method", "api.account.delete"}, {"id", id}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}
