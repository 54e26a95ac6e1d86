#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Site groups (SiteGroup records: id, name, total_web). Each request sends through callBackend
// and returns the decoded reply; none shows anything.

// web.group.search, no other field. Reply: group_list.
QCoro::Task<BackendReply> searchSiteGroups();
// The form map with the method added: web.group.add when its id is absent or not above 0
// (a new group sends id 0 and name), else web.group.update with the whole record and gid set
// to its id. Reply: group (the saved SiteGroup).
QCoro::Task<BackendReply> saveSiteGroup(QJsonObject form);
// web.group.delete: gid.
QCoro::Task<BackendReply> deleteSiteGroup(qint64 gid);

namespace SiteGroups {
// The form of a new group: {id 0, name ""}.
QJsonObject newGroup();
// Group id to name over a group_list (entries without a usable id are left out).
QHash<qint64, QString> names(const QJsonArray &groupList);
// The id of the first group whose name equals name; none when no group has it.
std::optional<qint64> idOfName(const QJsonArray &groupList, const QString &name);
// The group dialog's name check: "请输入分组名称" for an empty (or blank) name.
std::optional<QString> nameRefusal(const QString &name);
// The groups screen: only groups above 1 can be renamed or deleted (group 1 is the fallback
// of the add-sites dialog).
bool isEditable(const QJsonObject &group);
} // namespace SiteGroups
