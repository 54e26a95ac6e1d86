#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The field checks of the sign-in forms (login, first administrator, password recovery, user
// dialog). Each takes the field's text and answers the message to show, or none when the text
// is valid; a valid text is stored in form under the field's key.
namespace AccountValidators {

// Empty -> "请输入用户名"; else stores username.
std::optional<QString> validateUsername(const QString &text, QJsonObject &form);
// Empty -> "请输入密码"; else stores password.
std::optional<QString> validatePassword(const QString &text, QJsonObject &form);
// Empty -> "请再输入一次密码"; different from the stored password -> "两次输入的密码不一致".
// Stores nothing.
std::optional<QString> validateRepeatPassword(const QString &text, QJsonObject &form);
// Empty -> "请输入邮箱"; without "@" -> "请输入正确的邮箱账号"; else stores email.
std::optional<QString> validateEmail(const QString &text, QJsonObject &form);
// The recovery dialog's code: empty -> "请输入验证码"; else stores code.
std::optional<QString> validateCode(const QString &text, QJsonObject &form);
// The recovery dialog's new password: empty -> "请输入新密码"; else stores password.
std::optional<QString> validateNewPassword(const QString &text, QJsonObject &form);

} // namespace AccountValidators
