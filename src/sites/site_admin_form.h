#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The site back-office account dialog's form: url (the back-office address), username and
// password (a_pwd deciphered with the session key; shown as stored when it does not
// decipher). The given Website record is never changed.
namespace SiteAdminForm {

QJsonObject fromWebsite(const QJsonObject &website);
// Account check: "请输入账号" when empty, "账号长度不能小于3位" under 3 characters (blanks count,
// nothing is trimmed).
std::optional<QString> usernameRefusal(const QString &username);
// Password check: "请输入密码" when empty, "密码长度不能小于5位" under 5 characters.
std::optional<QString> passwordRefusal(const QString &password);
// The clipboard text, four lines: the website's title, "后台地址：" + url, "账号：" + username,
// "密码：" + password.
QString copyText(const QJsonObject &website, const QJsonObject &form);

} // namespace SiteAdminForm
