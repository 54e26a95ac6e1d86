#pragma once

#include "sites/ssl_state.h"
#include "sites/website_urls.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// What a website card shows for one Website record: its texts and which layers and buttons are
// drawn over the base row.
struct WebsiteCardState
{
    WebsiteUrls urls;
    SslState ssl;
    QString heading;        // title alone when it equals the main domain, else main + " - " + title
    QString groupName;      // the group's name; empty when no group has the website's gid
    QString serverText;     // "服务器: " + host_name
    QString domainsText;    // "域名: " + the domains joined by one blank
    QString domainsTooltip; // the domains one per line
    QString image;          // picture address; empty shows "(>_<)"
    QString badgePath;      // "/logo/" + lower-case app_base + "-60.png" on the badge host
    QString msg;
    QString tip;

    bool showsNotice = false;      // tip set and no msg: the notice panel
    bool showsActionBar = false;   // status above 0 and no tip
    bool showsBackOffice = false;  // "后台" in the action bar: a known back office
    bool showsTask = false;        // msg set: the task panel
    bool showsStopButton = false;  // msg set: "停止任务"
    bool showsClearButton = false; // tip set: "清除消息"
    bool showsPanelButton = false; // msg or tip set: "打开宝塔面板"

    static WebsiteCardState of(const QJsonObject &website, const QHash<qint64, QString> &groupNames = {});

    // The title line rule, also the file browser's title.
    static QString headingOf(const QJsonObject &website);

    // Task messages the card writes into its website when it starts a task.
    static QString exportStartedMessage(); // after the package export dialog
    static QString editStartedMessage();   // after the edit dialog
    static QString sslStartedMessage();    // after an HTTPS choice other than closing
    // The panel check's refusal while the server's panel installs (bt_status 0 or -1).
    static QString panelInstallingText();
    static bool isPanelInstalling(const QJsonObject &host);
};
