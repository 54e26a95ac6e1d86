/*
 * Fills the back-office account form from a website record, checks the account and password typed
 * into it, and composes the text to copy. The form is a separate object, so changes to it do not
 * reach the record.
 */
#include "sites/site_admin_form.h"

#include "base/json_read.h"
#include "base/local_cipher.h"
#include "sites/website_urls.h"

namespace SiteAdminForm {

QJsonObject fromWebsite(const QJsonObject &website)
{
    return QJsonObject{
        {QStringLiteral("url"), websiteUrls(website).backOffice},
        {QStringLiteral("username"), JsonRead::text(website.value(QStringLiteral("a_user")))},
        {QStringLiteral("password"),
         localCipher(JsonRead::text(website.value(QStringLiteral("a_pwd"))), true)},
    };
}

std::optional<QString> usernameRefusal(const QString &username)
{
    // Tested before the length, since an empty text is also under 3 characters and would get the
    // wrong message. "ab" is refused, "abc" passes.
    if (username.isEmpty())
        return QStringLiteral("请输入账号");
    if (username.size() < 3)
        return QStringLiteral("账号长度不能小于3位");
    return std::nullopt;
}

std::optional<QString> passwordRefusal(const QString &password)
{
    if (password.isEmpty())
        return QStringLiteral("请输入密码");
    if (password.size() < 5)
        return QStringLiteral("密码长度不能小于5位");
    return std::nullopt;
}

QString copyText(const QJsonObject &website, const QJsonObject &form)
{
    // Only the title comes from the website; the other three values come from the form, so the
    // text shows what the form holds at that moment.
    return JsonRead::text(website.value(QStringLiteral("title"))) + QStringLiteral("\n后台地址：") +
           JsonRead::text(form.value(QStringLiteral("url"))) + QStringLiteral("\n账号：") +
           JsonRead::text(form.value(QStringLiteral("username"))) + QStringLiteral("\n密码：") +
           JsonRead::text(form.value(QStringLiteral("password")));
}

} // namespace SiteAdminForm
