/*
 * Turns group actions into web.group.* requests and hands each reply back unread, so judging
 * success is left to the caller. The SiteGroups functions send nothing: they build the form for a
 * new group, check a typed name and search group records. No list is cached, so a lookup is only
 * as fresh as the array passed in.
 */
#include "sites/site_group_requests.h"

#include "base/backend_link.h"
#include "base/json_read.h"

QCoro::Task<BackendReply> searchSiteGroups()
{
    Request request{{"method", "web.group.search"}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> saveSiteGroup(QJsonObject form)
{
    const qint64 id = JsonRead::integer(form.value(QStringLiteral("id")), 0);
    const bool isUpdate = id > 0;
    Request request{{"method", isUpdate ? "web.group.update" : "web.group.add"}};
    // The record's own keys first, in the order the back-end keeps them.
    for (const char *key : {"id", "name", "total_web"}) {
        const QString name = QString::fromLatin1(key);
        if (form.contains(name))
            request.set(name, RequestValue::fromJson(form.value(name)));
    }
    // The contains test keeps the keys set above from being set again. The form's own gid is
    // dropped because an update takes it from id: a form with id 5 and gid 9 sends gid 5, and an
    // add sends none.
    for (auto it = form.begin(); it != form.end(); ++it) {
        if (!request.contains(it.key()) && it.key() != u"gid")
            request.set(it.key(), RequestValue::fromJson(it.value()));
    }
    if (isUpdate)
        request.set("gid", id);
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> deleteSiteGroup(qint64 gid)
{
    Request request{{"method", "web.group.delete"}, {"gid", gid}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

namespace SiteGroups {

QJsonObject newGroup()
{
    return QJsonObject{{QStringLiteral("id"), 0}, {QStringLiteral("name"), QString()}};
}

QHash<qint64, QString> names(const QJsonArray &groupList)
{
    QHash<qint64, QString> out;
    for (const QJsonValue &value : groupList) {
        // When an id occurs twice, the later entry's name replaces the earlier one.
        const QJsonObject group = value.toObject();
        if (const auto id = JsonRead::integer(group.value(QStringLiteral("id"))))
            out.insert(*id, JsonRead::text(group.value(QStringLiteral("name"))));
    }
    return out;
}

std::optional<qint64> idOfName(const QJsonArray &groupList, const QString &name)
{
    for (const QJsonValue &value : groupList) {
        const QJsonObject group = value.toObject();
        if (JsonRead::text(group.value(QStringLiteral("name"))) == name) {
            // A match without a readable id does not end the search; a later group of the same
            // name can still supply one.
            if (const auto id = JsonRead::integer(group.value(QStringLiteral("id"))))
                return id;
        }
    }
    return std::nullopt;
}

std::optional<QString> nameRefusal(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("请输入分组名称");
    return std::nullopt;
}

bool isEditable(const QJsonObject &group)
{
    // A missing id reads as 0, so such a record is not editable either.
    return JsonRead::integer(group.value(QStringLiteral("id")), 0) > 1;
}

} // namespace SiteGroups
