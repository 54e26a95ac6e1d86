/*
 * Turns operations on ad codes, links and link groups into back-end requests and returns their
 * replies. Search text is split into keywords on the way out, and saved records are read field by
 * field, so just the fields named here travel. The three link deletes share one back-end method
 * and differ in which of link_ids and web_id they carry; each therefore checks its ids first and
 * answers a bad one locally, with the same reply type a request gives.
 */
#include "codes/code_requests.h"

#include "base/backend_link.h"
#include "base/json_read.h"
#include "base/website_filter.h"

#include <QJsonDocument>

QCoro::Task<BackendReply> searchAdCodes(QString keyword)
{
    Request request{{"method", "code.web.search"},
                    {"keywords", RequestValue::textList(WebsiteFilter::splitKeywords(keyword))}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> searchLinks(QString keyword, qint64 gid)
{
    Request request{{"method", "code.link.search"},
                    {"gid", gid},
                    {"keywords", RequestValue::textList(WebsiteFilter::splitKeywords(keyword))}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

namespace LinkGroups {

QJsonArray pickerEntries(const QJsonArray &linkList)
{
    QJsonArray out;
    for (const QJsonValue &value : linkList) {
        // toObject returns a copy, so the caller's list stays unchanged; a value that is not an
        // object becomes an empty one.
        QJsonObject entry = value.toObject();
        // Replaces a name the entry may already have, and leaves gid itself in place for the
        // picker's caller.
        entry.insert(QStringLiteral("name"), JsonRead::text(entry.value(QStringLiteral("gid"))));
        out.append(entry);
    }
    return out;
}

} // namespace LinkGroups

namespace {

// A refusal looks to callers like a failed back-end reply: they test ok() and show msg() without a
// separate path.
BackendReply refused(const QString &why)
{
    return BackendReply::failure(BackendReply::localFailureCode, why);
}

// Takes the request by value, so the plain functions that return send(...) can end at once while
// the coroutine keeps the request alive.
QCoro::Task<BackendReply> send(Request request)
{
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

} // namespace

QCoro::Task<BackendReply> getAdCode(qint64 id)
{
    return send(Request{{"method", "code.web.get"}, {"id", id}});
}

QCoro::Task<BackendReply> saveAdCode(qint64 id, QJsonObject code)
{
    // The setup travels as text inside the request, not as a nested map; a compact document adds
    // no line breaks or indentation to it.
    const QByteArray setup = QJsonDocument(JsonRead::object(code.value(QStringLiteral("setup")))).toJson(QJsonDocument::Compact);
    return send(Request{{"method", "code.web.save"},
                        {"id", id},
                        {"base", JsonRead::text(code.value(QStringLiteral("base")))},
                        {"setup", QString::fromUtf8(setup)},
                        {"script", JsonRead::text(code.value(QStringLiteral("script")))}});
}

QCoro::Task<BackendReply> deleteAdCode(qint64 id)
{
    return send(Request{{"method", "code.web.delete"}, {"id", id}});
}

QCoro::Task<BackendReply> searchAdCodeSites(qint64 codeId, QString keyword, int page)
{
    return send(Request{{"method", "code.web.relation"},
                        {"code_id", codeId},
                        {"keywords", RequestValue::textList(WebsiteFilter::splitKeywords(keyword))},
                        {"page", page}});
}

QCoro::Task<BackendReply> removeAdCodeFromSite(qint64 codeId, qint64 webId)
{
    return send(Request{{"method", "code.web.remove"}, {"code_id", codeId}, {"web_id", webId}});
}

QCoro::Task<BackendReply> imageUrl(QString localPath)
{
    return send(Request{{"method", "image.url.get"}, {"image_path", localPath}});
}

QCoro::Task<BackendReply> saveLink(QJsonObject link)
{
    return send(Request{{"method", "code.link.save"},
                        {"id", JsonRead::integer(link.value(QStringLiteral("id")), 0)},
                        {"gid", JsonRead::integer(link.value(QStringLiteral("gid")), 0)},
                        {"txt", JsonRead::text(link.value(QStringLiteral("txt")))},
                        {"href", JsonRead::text(link.value(QStringLiteral("href")))}});
}

QCoro::Task<BackendReply> searchLinkGroupSites(qint64 gid, QString keyword, int page)
{
    return send(Request{{"method", "code.link.relation"},
                        {"link_gid", gid},
                        {"keywords", RequestValue::textList(WebsiteFilter::splitKeywords(keyword))},
                        {"page", page}});
}

QCoro::Task<BackendReply> deleteLinks(qint64 gid, QList<qint64> linkIds)
{
    if (gid <= 0)
        co_return refused(QStringLiteral("链接组不存在"));
    // An empty list is answered here with code 0 and never becomes a request.
    if (linkIds.isEmpty())
        co_return BackendReply(QJsonObject{{QStringLiteral("code"), 0}});
    std::vector<RequestValue> ids;
    for (qint64 id : linkIds)
        ids.emplace_back(id);
    // web_id 0 names no website: the ids in link_ids choose what is deleted.
    Request request{{"method", "code.link.delete"}, {"link_gid", gid}, {"link_ids", RequestValue(ids)}, {"web_id", 0}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> removeLinkGroupFromSite(qint64 gid, qint64 webId)
{
    if (gid <= 0)
        co_return refused(QStringLiteral("链接组不存在"));
    if (webId <= 0)
        co_return refused(QStringLiteral("网站不存在"));
    // Without link_ids the request concerns the group as a whole, and web_id limits it to one
    // website. Both checks must therefore come before it.
    Request request{{"method", "code.link.delete"}, {"link_gid", gid}, {"web_id", webId}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> deleteLinkGroup(qint64 gid)
{
    if (gid <= 0)
        co_return refused(QStringLiteral("链接组不存在"));
    // Leaving out both link_ids and web_id is what makes this the delete of the whole group.
    Request request{{"method", "code.link.delete"}, {"link_gid", gid}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

namespace LinkGroups {

// Year 2031, month 4, day 5 at 06:07:08 gives "031" and "0405060708"; read as a number, the
// leading zero drops and the gid is 310405060708. In the format, MM is the month and mm the
// minute, so their case matters.
qint64 newGid(const QDateTime &localTime)
{
    const QString year = QString::number(localTime.date().year());
    const QString digits = year.mid(1) + localTime.toString(QStringLiteral("MMddHHmmss"));
    return digits.toLongLong();
}

} // namespace LinkGroups
