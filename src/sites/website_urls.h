#pragma once

#include <QJsonObject>
#include <QString>

// The addresses of a website: its main domain, front page and back office.
struct WebsiteUrls
{
    QString mainDomain; // the first entry of domain
    QString front;      // "http://" + main domain, "https://" when ssl is true
    // By app_base, compared exactly: "WordPress" front + "/wp-admin", "ZBlog" front +
    // "/zb_system/login.php", "EYouCms" front + "/login.php"; empty for any other CMS.
    QString backOffice;
    bool operator==(const WebsiteUrls &) const = default;
};

WebsiteUrls websiteUrls(const QJsonObject &website);
