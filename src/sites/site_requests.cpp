/*
 * Packs typed arguments into named back-end methods and returns the reply without checking its
 * code. Calls on one website carry its web_id; calls on many carry a WebsiteFilter with a
 * SelectionState or a plain id list, written into the request before the call's own field.
 * Parameters are taken by value because these are coroutines: a reference could outlive the
 * caller's object while the request is suspended.
 */
#include "sites/site_requests.h"

#include "base/backend_link.h"
#include "sites/request_scope.h"

QCoro::Task<BackendReply> searchWebsites(qint64 limit, WebsiteSearch search)
{
    // An absent keyword is split as an empty text, and an absent gid, host_id or order_by keeps
    // its key, so the set of keys sent does not vary with the search.
    Request request{
        {"method", "web.search"},
        {"page", search.page},
        {"limit", limit},
        {"tap", search.tap},
        {"ids", SelectionState::idList(search.ids)},
        {"status", SelectionState::idList(search.status)},
        {"gid", RequestScope::optionalId(search.gid)},
        {"host_id", RequestScope::optionalId(search.host_id)},
        {"keywords",
         RequestValue::textList(WebsiteFilter::splitKeywords(search.keyword.value_or(QString())))},
        {"order_by", search.order_by ? RequestValue(*search.order_by) : RequestValue()},
    };
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> getWebsite(WebsiteLookup lookup)
{
    // Both ways of asking share this one request: findExistingRow, for one, leaves web_id at 0 and
    // fills host_id and domain.
    Request request{
        {"method", "web.get"},
        {"web_id", lookup.web_id},
        {"host_id", lookup.host_id},
        {"domain", lookup.domain},
    };
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> editWebsite(qint64 webId, QString title, QString domain, qint64 gid)
{
    // Each field goes out even when the caller left it at its default: editWebsite(7, "News") also
    // sends an empty domain and gid 0. updateWebsite is the call that can change the group alone.
    Request request{
        {"method", "web.edit"}, {"web_id", webId}, {"title", title}, {"domain", domain}, {"gid", gid},
    };
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> updateWebsite(qint64 webId, std::optional<qint64> gid)
{
    Request request{{"method", "web.update"}, {"web_id", webId}};
    // An absent gid leaves the key out altogether, which is not the same request as gid 0.
    if (gid)
        request.set("gid", *gid);
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> getWebsiteSsl(qint64 webId)
{
    Request request{{"method", "web.ssl.get"}, {"web_id", webId}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> closeWebsiteSsl(qint64 webId)
{
    Request request{{"method", "web.ssl.close"}, {"web_id", webId}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> applyWebsiteSsl(WebsiteFilter filter, SelectionState selection, qint64 sslAuto)
{
    Request request{{"method", "web.ssl.apply"}};
    RequestScope::append(request, filter, selection);
    request.set("ssl_auto", sslAuto);
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> stopWebsiteTasks(WebsiteFilter filter, QList<qint64> checkIds)
{
    Request request{{"method", "web.task.stop"}};
    // Tap::Left keeps tap out of the request. Only check_ids follows, without check_all or
    // uncheck_ids, so a caller holding a SelectionState has to reduce it to ids first.
    RequestScope::appendFilter(request, filter, RequestScope::Tap::Left);
    request.set("check_ids", SelectionState::idList(checkIds));
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> clearWebsiteTips(WebsiteFilter filter, SelectionState selection)
{
    Request request{{"method", "web.tip.clear"}};
    // Filter and selection are added separately because RequestScope::append would send tap as
    // well.
    RequestScope::appendFilter(request, filter, RequestScope::Tap::Left);
    selection.appendTo(request);
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> insertLinkGroup(WebsiteFilter filter, SelectionState selection, qint64 linkGid)
{
    Request request{{"method", "code.link.insert"}};
    RequestScope::append(request, filter, selection);
    request.set("link_gid", linkGid);
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> insertAdCode(WebsiteFilter filter, SelectionState selection, qint64 codeId)
{
    Request request{{"method", "code.web.insert"}};
    RequestScope::append(request, filter, selection);
    request.set("code_id", codeId);
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> resetSiteAdmin(qint64 webId, QString aUser, QString aPwd)
{
    Request request{{"method", "web.admin.reset"}, {"web_id", webId}, {"a_user", aUser}, {"a_pwd", aPwd}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> searchGroupPackages(QList<qint64> groupIds)
{
    // An empty list is still sent as g_ids; nothing here holds the request back.
    Request request{{"method", "app.group.pack.search"}, {"g_ids", SelectionState::idList(groupIds)}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}
