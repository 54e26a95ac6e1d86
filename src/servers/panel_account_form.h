#pragma once

#include "servers/field_refusal.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

// The rules of the panel default account dialog ("宝塔面板") apart from its widgets: the reset
// checks and the texts its copy actions put on the clipboard. The shown account is the
// bt_default map (panel_url, username, password) of host.bt.default.get.
namespace PanelAccountForm {

// "重置": username empty "请输入账号", shorter than 3 "账号长度不能小于3位"; password empty "请输入密码",
// shorter than 5 "密码长度不能小于5位".
QList<FieldRefusal> check(const QString &username, const QString &password);

// "复制面板信息": on the login tab (type "account") "宝塔面板\n网址：…\n账号：…\n密码：…", on the
// temporary tab "宝塔临时授权访问：" + the link.
QString panelInfoText(const QString &type, const QJsonObject &account);
// The port the copy of the notice puts on the clipboard: the address's own port, else 80 for
// http, 443 for https, 0 for anything else.
int panelUrlPort(const QString &panelUrl);
// The notice line shown in red when the last load's msg is not empty.
QString noticeText(const QString &msg);

} // namespace PanelAccountForm
