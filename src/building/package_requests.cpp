/*
 * Wraps each back-end operation on site packages, package groups and the website export in one
 * coroutine. Each builds a request whose method entry names the operation, awaits requestBackend
 * and passes the reply on as it came, refusals included, so the caller has to test it. The
 * functions share no state and can run side by side.
 */
#include "building/package_requests.h"

#include "base/backend_link.h"
#include "base/json_read.h"

namespace {
constexpr int kCatalogPageSize = 50;

RequestValue idList(const QJsonArray &ids)
{
    // Values that are not integers are left out without a message: [3, "x", 5] can shrink to 3 and
    // 5. An empty array still gives a list, so cid_list is present in each catalogue search.
    std::vector<RequestValue> items;
    for (const QJsonValue &value : ids) {
        if (const auto id = JsonRead::integer(value))
            items.emplace_back(*id);
    }
    return RequestValue(std::move(items));
}
} // namespace

QCoro::Task<BackendReply> searchBasicPackages()
{
    Request request{{"method", "app.basic.search"}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

// The parameters are taken by value because a coroutine keeps its own copies of them while it is
// suspended; references could dangle once the caller's arguments are gone.
QCoro::Task<BackendReply> searchAgentPackages(int page, QJsonArray categoryIds, bool reIndex)
{
    Request request{{"method", "app.agent.search"}, {"page", page}, {"page_size", kCatalogPageSize}};
    if (reIndex)
        request.set("re_index", true);
    request.set("cid_list", idList(categoryIds));
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> searchAgentCategories()
{
    Request request{{"method", "app.agent.cate.search"}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> searchLocalPackages()
{
    Request request{{"method", "app.pack.search"}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> deletePackage(QString md5)
{
    Request request{{"method", "app.pack.delete"}, {"md5", md5}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> addPackage(QString packPath)
{
    Request request{{"method", "app.pack.add"}, {"pack_path", packPath}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> searchPackageGroups()
{
    Request request{{"method", "app.group.search"}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> getPackageGroup(qint64 id)
{
    Request request{{"method", "app.group.get"}, {"id", id}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> savePackageGroup(QString name, QStringList md5s, qint64 id)
{
    // The id is sent for a new group as well, as 0, and md5s is the full list the caller holds,
    // not a difference from the saved group.
    Request request{{"method", "app.group.save"}, {"name", name}, {"md5s", RequestValue::textList(md5s)}, {"id", id}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> deletePackageGroup(qint64 id)
{
    Request request{{"method", "app.group.delete"}, {"id", id}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> exportWebsite(QJsonObject form)
{
    Request request{{"method", "web.export"}};
    // A web_id that is missing or not an integer goes out as 0.
    request.set("web_id", JsonRead::integer(form.value(QStringLiteral("web_id")), 0));
    // The form is copied key by key, so further entries in it never reach the back-end. A new
    // export field has to be added to this list as well as to the form.
    for (const char *key : {"name", "version", "desc", "image_path", "dep_name", "dep_site"})
        request.set(key, JsonRead::text(form.value(QString::fromLatin1(key))));
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> getImageBase64(QString imagePath)
{
    Request request{{"method", "image.base64.get"}, {"image_path", imagePath}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}
