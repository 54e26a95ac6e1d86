#pragma once

#include "servers/field_refusal.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The rules of the Cloudflare account dialog ("新增Cloudflare" / "修改Cloudflare") apart from its
// widgets.
namespace CdnAccountForm {

// "提交": an empty account "请输入Cloudflare邮箱账号", an empty key "请输入API令牌".
QList<FieldRefusal> check(const QString &account, const QString &key);
// The api map's account and key of a record (empty texts when missing).
QString account(const QJsonObject &record);
QString key(const QJsonObject &record);
// The record with the typed account and key written into its api map.
QJsonObject withApi(QJsonObject record, const QString &account, const QString &key);

} // namespace CdnAccountForm
