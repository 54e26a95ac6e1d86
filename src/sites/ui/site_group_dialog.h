#pragma once

#include <QCoroTask>
#include <QJsonObject>

#include <optional>

class QObject;

// The group dialog of the site groups screen: the shared confirmation alert ("创建分组" for a new
// group, "编辑分组" for a rename) with one name field, whose "确定" saves the group and closes the
// alert only once the back-end accepted it (a refusal shows its msg and the alert stays open).
//
// It works on a copy of group (empty for a new group), so the caller's row keeps its name until
// the save succeeded. Answers the saved group: the reply's group, or the copy with its new name
// when the reply carries none; nothing when the alert was cancelled or context went away.
QCoro::Task<std::optional<QJsonObject>> openSiteGroupDialog(QObject *context, QJsonObject group = {});
