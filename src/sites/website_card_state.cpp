/*
 * Turns one website record, with a table of group names, into the texts and flags a card draws,
 * keeping nothing between calls. The addresses come from websiteUrls and the certificate part from
 * SslState; the other texts are read straight from the record's fields. The flags depend on msg,
 * tip and status alone, except that the back office button also needs a known address.
 */
#include "sites/website_card_state.h"

#include "base/json_read.h"

WebsiteCardState WebsiteCardState::of(const QJsonObject &website, const QHash<qint64, QString> &groupNames)
{
    WebsiteCardState state;
    state.urls = websiteUrls(website);
    state.ssl = SslState::fromRecord(website);
    state.heading = headingOf(website);
    state.groupName = groupNames.value(JsonRead::integer(website.value(QStringLiteral("gid")), 0));
    state.serverText =
        QStringLiteral("服务器: ") + JsonRead::text(website.value(QStringLiteral("host_name")));
    const QStringList domains = JsonRead::textList(website.value(QStringLiteral("domain")));
    state.domainsText = QStringLiteral("域名: ") + domains.join(u' ');
    state.domainsTooltip = domains.join(u'\n');
    state.image = JsonRead::text(website.value(QStringLiteral("image")));
    state.badgePath = QStringLiteral("/logo/") +
                      JsonRead::text(website.value(QStringLiteral("app_base"))).toLower() +
                      QStringLiteral("-60.png");
    state.msg = JsonRead::text(website.value(QStringLiteral("msg")));
    state.tip = JsonRead::text(website.value(QStringLiteral("tip")));
    const qint64 status = JsonRead::integer(website.value(QStringLiteral("status")), 0);

    // A msg hides the notice but not the action bar, while a tip hides the action bar whatever the
    // status. With status 1 and only msg set, the action bar, task panel, stop and panel buttons
    // show. If tip is set as well, the action bar goes and the clear button appears.
    state.showsNotice = !state.tip.isEmpty() && state.msg.isEmpty();
    state.showsActionBar = status > 0 && state.tip.isEmpty();
    state.showsBackOffice = state.showsActionBar && !state.urls.backOffice.isEmpty();
    state.showsTask = !state.msg.isEmpty();
    state.showsStopButton = !state.msg.isEmpty();
    state.showsClearButton = !state.tip.isEmpty();
    state.showsPanelButton = !state.msg.isEmpty() || !state.tip.isEmpty();
    return state;
}

QString WebsiteCardState::headingOf(const QJsonObject &website)
{
    // The addresses are worked out here from the record itself, so a caller without a card state,
    // such as the list model's displayText, gets the same heading.
    const QString main = websiteUrls(website).mainDomain;
    const QString title = JsonRead::text(website.value(QStringLiteral("title")));
    return title == main ? main : main + QStringLiteral(" - ") + title;
}

QString WebsiteCardState::exportStartedMessage()
{
    return QStringLiteral("准备生成站包，导出成功后点击左侧导航栏开始按钮查看本地站包。");
}

QString WebsiteCardState::editStartedMessage()
{
    return QStringLiteral("即将替换整站域名");
}

QString WebsiteCardState::sslStartedMessage()
{
    return QStringLiteral("即将申请或续签SSL证书");
}

QString WebsiteCardState::panelInstallingText()
{
    return QStringLiteral("正在安装宝塔，请稍等。");
}

bool WebsiteCardState::isPanelInstalling(const QJsonObject &host)
{
    const qint64 status = JsonRead::integer(host.value(QStringLiteral("bt_status")), 1);
    return status == 0 || status == -1;
}
