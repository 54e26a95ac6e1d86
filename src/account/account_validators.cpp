/*
 * Checks the fields of the sign-in forms and gathers the accepted values in one QJsonObject shared
 * by the calls. A returned text is the complaint to show, and std::nullopt means the field passed.
 * Order matters: validateRepeatPassword compares with the password already stored in form, so the
 * password check has to run first.
 */
#include "account/account_validators.h"

namespace AccountValidators {

namespace {
// Writes to form only after the check, so a refused text leaves an earlier value under key in
// place. Spaces are not trimmed and count as text.
std::optional<QString> requireText(const QString &text, QJsonObject &form, const QString &key,
                                   const QString &message)
{
    if (text.isEmpty())
        return message;
    form.insert(key, text);
    return std::nullopt;
}
} // namespace

std::optional<QString> validateUsername(const QString &text, QJsonObject &form)
{
    return requireText(text, form, QStringLiteral("username"), QStringLiteral("请输入用户名"));
}

std::optional<QString> validatePassword(const QString &text, QJsonObject &form)
{
    return requireText(text, form, QStringLiteral("password"), QStringLiteral("请输入密码"));
}

std::optional<QString> validateRepeatPassword(const QString &text, QJsonObject &form)
{
    if (text.isEmpty())
        return QStringLiteral("请再输入一次密码");
    // With no password stored yet the value reads as empty, so a repeat text is reported as
    // different.
    if (text != form.value(QStringLiteral("password")).toString())
        return QStringLiteral("两次输入的密码不一致");
    return std::nullopt;
}

std::optional<QString> validateEmail(const QString &text, QJsonObject &form)
{
    if (text.isEmpty())
        return QStringLiteral("请输入邮箱");
    if (!text.contains(u'@'))
        return QStringLiteral("请输入正确的邮箱账号");
    form.insert(QStringLiteral("email"), text);
    return std::nullopt;
}

std::optional<QString> validateCode(const QString &text, QJsonObject &form)
{
    return requireText(text, form, QStringLiteral("code"), QStringLiteral("请输入验证码"));
}

// Stores under the same key as validatePassword, which lets validateRepeatPassword serve after
// either of them.
std::optional<QString> validateNewPassword(const QString &text, QJsonObject &form)
{
    return requireText(text, form, QStringLiteral("password"), QStringLiteral("请输入新密码"));
}

} // namespace AccountValidators
