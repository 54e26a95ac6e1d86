/*
 * Builds the edit-site dialog's form object, blank or from a website record, and checks its domain
 * and title fields.
 */
#include "sites/edit_site_form.h"

#include "base/json_read.h"
#include "sites/domain_check.h"

namespace EditSiteForm {

QJsonObject newForm()
{
    return QJsonObject{{QStringLiteral("domain"), QString()},
                       {QStringLiteral("title"), QString()},
                       {QStringLiteral("gid"), 0}};
}

QJsonObject fromWebsite(const QJsonObject &website)
{
    // Has the same three keys as newForm(). Domains are joined with ";", which DomainCheck splits
    // on again, and a gid that does not read as an integer becomes 0.
    return QJsonObject{
        {QStringLiteral("domain"), JsonRead::textList(website.value(QStringLiteral("domain"))).join(u';')},
        {QStringLiteral("title"), JsonRead::text(website.value(QStringLiteral("title")))},
        {QStringLiteral("gid"), JsonRead::integer(website.value(QStringLiteral("gid")), 0)},
    };
}

std::optional<QString> domainRefusal(const QString &text)
{
    return DomainCheck::refusalOf(text);
}

std::optional<QString> titleRefusal(const QString &title)
{
    // Trims only for the test; the caller's text is not changed.
    if (title.trimmed().isEmpty())
        return QStringLiteral("请输入网站标题");
    return std::nullopt;
}

} // namespace EditSiteForm
