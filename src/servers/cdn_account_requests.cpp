/*
 * Each request function builds a map naming the back-end method, awaits the answer and hands the
 * reply on unjudged, so callers must check it themselves. The CdnAccounts helpers send nothing;
 * newAccount supplies the blank record that an account dialog can fill and save.
 */
#include "servers/cdn_account_requests.h"

#include "base/backend_link.h"
#include "base/json_read.h"
#include "servers/request_fields.h"

QCoro::Task<BackendReply> searchCdnAccounts()
{
    Request request{{"method", "cdn.account.search"}, {"base", ""}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> saveCdnAccount(QString base, QString name, QJsonObject api, qint64 id)
{
    // The parameters are taken by value because a coroutine keeps its own copies, while a
    // reference could dangle across the wait.
    Request request{{"method", "cdn.account.save"},
                    {"id", id},
                    {"base", base},
                    {"name", name},
                    {"api", JsonText::compact(api)}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> getCdnAccount(qint64 id)
{
    Request request{{"method", "cdn.account.get"}, {"id", id}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> deleteCdnAccount(qint64 id)
{
    Request request{{"method", "cdn.account.delete"}, {"id", id}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

namespace CdnAccounts {

QJsonObject newAccount()
{
    // The id of 0 is what makes a later save create an account; api is a map here and becomes text
    // only in saveCdnAccount.
    return QJsonObject{
        {QStringLiteral("id"), 0},
        {QStringLiteral("base"), cloudflareBase},
        {QStringLiteral("name"), QString()},
        {QStringLiteral("api"),
         QJsonObject{{QStringLiteral("account"), QString()}, {QStringLiteral("key"), QString()}}},
    };
}

QUrl apiTokenPageUrl()
{
    return QUrl(QStringLiteral("https://dash.cloudflare.com/profile/api-tokens"));
}

} // namespace CdnAccounts
