// Package groups: named sets of local site packages (by md5) from which a random install draws,
// kept in the "package_groups" area with a demo set; app.group.pack.search answers the packages
// of chosen groups (0: all local packages) for the add-sites dialog.
#include "core/reply_json.h"
#include "packages_area.h"
#include "sites_area.h"
#include "standin_service.h"

namespace {
const QString kArea = QStringLiteral("package_groups");

// A group refers to its packages by md5 alone. demoMd5(1) is the number in hexadecimal, padded to
// 32 digits: 31 zeros and a 1, the same text the demo packages are given. The third group shows
// the empty case.
QJsonArray demoGroups()
{
    // Made after the local packages, whose demo md5s they name.
    const auto demoMd5 = [](int n) { return QStringLiteral("%1").arg(n, 32, 16, QChar(u'0')); };
    return QJsonArray{
        QJsonObject{{QStringLiteral("name"), QStringLiteral("WordPress主题")},
                    {QStringLiteral("md5s"), QJsonArray{demoMd5(1), demoMd5(2)}}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("资讯站")}, {QStringLiteral("md5s"), QJsonArray{demoMd5(3)}}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("待整理")}, {QStringLiteral("md5s"), QJsonArray{}}},
    };
}

AreaRecords groupRecords(StandinService &service)
{
    return AreaRecords(service, kArea, demoGroups);
}

// A group as replies carry it: total counts the member packages still kept.
QJsonObject groupForReply(StandinService &service, QJsonObject group)
{
    // Deleting a package leaves its md5 in the groups, so the list's length can exceed the
    // packages that still exist. Two listed md5s with one of them deleted give a total of 1.
    QSet<QString> kept;
    for (const QJsonValue &value : localPackageRecords(service).all())
        kept.insert(value.toObject().value(QStringLiteral("md5")).toString());
    qint64 total = 0;
    for (const QJsonValue &md5 : group.value(QStringLiteral("md5s")).toArray())
        total += kept.contains(md5.toString());
    group.insert(QStringLiteral("total"), total);
    return group;
}

// Each group passes through groupForReply, which reads the local packages again, so every total
// reflects the packages kept at the time of the request.
QByteArray searchGroups(StandinService &service, const FormData &)
{
    QJsonArray list;
    for (const QJsonValue &value : groupRecords(service).all())
        list.append(groupForReply(service, value.toObject()));
    return okReply({{QStringLiteral("group_list"), list}});
}

QByteArray getGroup(StandinService &service, const FormData &form)
{
    const auto group = groupRecords(service).find(form.integer(QStringLiteral("id")));
    if (!group)
        return replyJson(1, QStringLiteral("分组不存在"));
    return okReply({{QStringLiteral("group"), groupForReply(service, *group)}});
}

// Adds a group or overwrites one, depending on the id: a positive id must belong to an existing
// group, while 0 or less makes a new one. Name and md5s are both required, and the md5s are stored
// as sent, without a check that such packages exist.
QByteArray saveGroup(StandinService &service, const FormData &form)
{
    const QString name = form.text(QStringLiteral("name")).trimmed();
    if (name.isEmpty())
        return replyJson(1, QStringLiteral("请输入分组名称"));
    const QStringList md5s = form.texts(QStringLiteral("md5s"));
    if (md5s.isEmpty())
        return replyJson(1, QStringLiteral("请选择站包"));
    AreaRecords records = groupRecords(service);
    const qint64 id = form.integer(QStringLiteral("id"));
    QJsonObject group{{QStringLiteral("name"), name}, {QStringLiteral("md5s"), QJsonArray::fromStringList(md5s)}};
    if (id > 0) {
        if (!records.find(id))
            return replyJson(1, QStringLiteral("分组不存在"));
        // The record is built afresh from the form, so the id has to be put back before replace()
        // can tell which group is meant.
        group.insert(QStringLiteral("id"), id);
        records.replace(group);
    } else {
        // The reply is made from the record that add() returns, not from the one built above.
        group = records.add(group);
    }
    return okReply({{QStringLiteral("group"), groupForReply(service, group)}});
}

// Only the group record is removed here; its packages stay among the local ones.
QByteArray deleteGroup(StandinService &service, const FormData &form)
{
    if (!groupRecords(service).remove(form.integer(QStringLiteral("id"))))
        return replyJson(1, QStringLiteral("分组不存在"));
    return okReply();
}

// Collects the md5s of all chosen groups first and then walks the packages once, so a package that
// belongs to two chosen groups is listed once, and the order is that of the local packages.
QByteArray searchGroupPackages(StandinService &service, const FormData &form)
{
    // The local packages first, so that the groups' demo md5s exist.
    const QJsonArray packages = localPackageRecords(service).all();
    AreaRecords groups = groupRecords(service);
    QSet<QString> wanted;
    bool all = false;
    for (const qint64 groupId : SiteFields::ids(form, QStringLiteral("g_ids"))) {
        // Id 0 lifts the filter, whatever other ids come with it. An id without a group is skipped
        // and is not an error, so unknown ids alone give an empty list.
        if (groupId == 0)
            all = true;
        else if (const auto group = groups.find(groupId)) {
            for (const QJsonValue &md5 : group->value(QStringLiteral("md5s")).toArray())
                wanted.insert(md5.toString());
        }
    }
    QJsonArray list;
    for (const QJsonValue &value : packages) {
        if (all || wanted.contains(value.toObject().value(QStringLiteral("md5")).toString()))
            list.append(packageForReply(service, value.toObject()));
    }
    return okReply({{QStringLiteral("app_pack_list"), list}});
}

} // namespace

// Ties the method names to the handlers above, which are visible only within this file.
void registerPackageGroupMethods(StandinService &service)
{
    service.registerMethod(QStringLiteral("app.group.search"), searchGroups);
    service.registerMethod(QStringLiteral("app.group.get"), getGroup);
    service.registerMethod(QStringLiteral("app.group.save"), saveGroup);
    service.registerMethod(QStringLiteral("app.group.delete"), deleteGroup);
    service.registerMethod(QStringLiteral("app.group.pack.search"), searchGroupPackages);
}
