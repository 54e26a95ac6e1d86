/*
 * Derives a website's addresses from its record: the front page joins scheme and main domain, and
 * the back office extends it by a path chosen from app_base.
 */
#include "sites/website_urls.h"

#include "base/json_read.h"

#include <QStringList>

WebsiteUrls websiteUrls(const QJsonObject &website)
{
    WebsiteUrls urls;
    // value(0) gives an empty string for an empty list, where first() would be undefined.
    urls.mainDomain = JsonRead::textList(website.value(QStringLiteral("domain"))).value(0);
    const bool https = JsonRead::boolean(website.value(QStringLiteral("ssl")), false);
    urls.front = (https ? QStringLiteral("https://") : QStringLiteral("http://")) + urls.mainDomain;
    const QString base = JsonRead::text(website.value(QStringLiteral("app_base")));
    if (base == u"WordPress")
        urls.backOffice = urls.front + QStringLiteral("/wp-admin");
    else if (base == u"ZBlog")
        urls.backOffice = urls.front + QStringLiteral("/zb_system/login.php");
    else if (base == u"EYouCms")
        urls.backOffice = urls.front + QStringLiteral("/login.php");
    return urls;
}
