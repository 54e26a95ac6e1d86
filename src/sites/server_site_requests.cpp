/*
 * Sends the requests about a server's sites and files, and helps a caller page through the sites
 * and label servers. A caller can fetch pages with searchServerSites() until isLastPage() is true
 * or bringsNewSites() is false, keeping one seen set for the whole run.
 */
#include "sites/server_site_requests.h"

#include "base/backend_link.h"
#include "base/json_read.h"

QCoro::Task<BackendReply> searchServerSites(qint64 hostId, qint64 page, QString keyword)
{
    Request request{{"method", "host.web.search"}, {"host_id", hostId}, {"page", page}, {"keyword", keyword}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> importServerSite(qint64 hostId, QJsonObject site)
{
    Request request{
        {"method", "web.import"},
        {"host_id", hostId},
        {"bt_sid", RequestValue::fromJson(site.value(QStringLiteral("id")))},
        {"bt_web_name", JsonRead::text(site.value(QStringLiteral("name")))},
        {"path", JsonRead::text(site.value(QStringLiteral("path")))},
    };
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> searchHostFiles(qint64 hostId, QString path, bool refresh)
{
    Request request{
        {"method", "host.file.search"}, {"host_id", hostId}, {"path", path}, {"refresh", refresh}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

namespace ServerSites {

bool isLastPage(const QJsonArray &page)
{
    // 99 sites end the list; exactly 100 do not, so a further page is needed to find the end.
    return page.size() < pageSize;
}

bool bringsNewSites(const QJsonArray &page, QSet<qint64> &seen)
{
    bool fresh = false;
    for (const QJsonValue &value : page) {
        const auto id = JsonRead::integer(value.toObject().value(QStringLiteral("id")));
        // A site without an integer id cannot be tracked, so it does not count as new.
        if (!id)
            continue;
        if (!seen.contains(*id)) {
            seen.insert(*id);
            // The loop goes on after the first new id, so that seen receives the whole page. With
            // seen {1, 2}, page [2, 3] adds 3 and answers true; the same page again answers false.
            fresh = true;
        }
    }
    return fresh;
}

QString serverTitle(const QJsonObject &host)
{
    const QString alias = JsonRead::text(host.value(QStringLiteral("alias")));
    return alias.isEmpty() ? JsonRead::text(host.value(QStringLiteral("name"))) : alias;
}

QString serverAddress(const QJsonObject &host)
{
    // A host named web1 with port 22 gives "主机：web1:22".
    return QStringLiteral("主机：") + JsonRead::text(host.value(QStringLiteral("name"))) + u':' +
           JsonRead::text(host.value(QStringLiteral("port")));
}

} // namespace ServerSites
