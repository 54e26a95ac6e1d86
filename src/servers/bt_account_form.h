#pragma once

#include "servers/field_refusal.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

// The rules of the panel-binding alert ("绑定宝塔账号") apart from its widgets: the vendor account
// (BtAccount: username, password, cache) it starts from, its checks, and how the last bound
// account is remembered under the settings key bt_account.
namespace BtAccountForm {

inline const QString settingsKey = QStringLiteral("bt_account");

// Neither text is trimmed: the phone number must have exactly 11 characters ("请输入正确的手机号"),
// the password must not be empty ("请输入密码").
QList<FieldRefusal> check(const QString &username, const QString &password);

// The remembered account (password deciphered from its protected form), or the empty map.
QJsonObject remembered();
// The form the alert starts with: the remembered username and password when its cache flag is
// on, else empty texts; cache as remembered, true when nothing is.
QJsonObject startForm();
// Keeps the account under bt_account as JSON text, its password in protected form. An empty
// map keeps nothing (the user cancelled). False when nothing was kept: no settings, or the
// password could not be protected (the account remembered before stays).
bool remember(const QJsonObject &account);

// The panel vendor's account registration page ("注册宝塔账号").
QUrl registrationUrl();

} // namespace BtAccountForm
