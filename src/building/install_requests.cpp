/*
 * Builds the requests of the install screens and awaits the back-end's reply to each. Every
 * function is a coroutine that fills a Request with a fixed method name and its arguments, moves
 * it into requestBackend() and returns the reply unexamined, so judging success is left to the
 * caller. Parameters are taken by value, because the coroutine's frame has to own them across the
 * wait.
 */
#include "building/install_requests.h"

#include "base/backend_link.h"
#include "base/json_read.h"

QCoro::Task<BackendReply> addWebsite(NewWebsite site)
{
    // ssl is always sent as false; only ssl_auto follows the site.
    Request request{
        {"method", "web.add"},
        {"gid", site.gid},
        {"host_id", site.hostId},
        {"domain", site.domain},
        {"app_base", site.appBase},
        {"app_pack", site.appPack},
        {"title", site.title},
        {"image", site.image},
        {"a_user", site.aUser},
        {"a_pwd", site.aPwd},
        {"a_email", site.aEmail},
        {"ssl", false},
        {"ssl_auto", site.sslAuto},
    };
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> getPackagePath(QString md5, bool isBasic, bool isAgent)
{
    Request request{{"method", "app.pack.path.get"}, {"md5", md5}, {"is_basic", isBasic}, {"is_agent", isAgent}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> searchAds()
{
    // The position is fixed, so the caller has nothing to choose.
    Request request{{"method", "ad.search"}, {"position", "host_1"}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> buildAiSite(QJsonObject row, QString script, qint64 accountId, bool rebuild)
{
    // Four fields are picked from the row and its other keys are not sent. A gid or host_id that
    // does not read as an integer goes out as 0, so a row without a gid is sent with gid 0.
    Request request{
        {"method", "web.ai.build"},
        {"gid", JsonRead::integer(row.value(QStringLiteral("gid")), 0)},
        {"host_id", JsonRead::integer(row.value(QStringLiteral("host_id")), 0)},
        {"domain", JsonRead::text(row.value(QStringLiteral("domain")))},
        {"title", JsonRead::text(row.value(QStringLiteral("title")))},
        {"script", script},
        {"account_id", accountId},
        {"rebuild", rebuild},
    };
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}
