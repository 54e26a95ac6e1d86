/*
 * Checks a new panel login and builds the texts and port that the dialog copies, all without
 * state. An empty list from check means the reset may go ahead; otherwise it holds at most one
 * refusal for each field, username first.
 */
#include "servers/panel_account_form.h"

#include "base/json_read.h"
#include "servers/panel_requests.h"

namespace PanelAccountForm {

QList<FieldRefusal> check(const QString &username, const QString &password)
{
    QList<FieldRefusal> refusals;
    // Texts are measured as typed, without trimming: "ab" is refused and "abc" passes.
    if (username.isEmpty())
        refusals.append({QStringLiteral("username"), QStringLiteral("请输入账号")});
    else if (username.size() < 3)
        refusals.append({QStringLiteral("username"), QStringLiteral("账号长度不能小于3位")});
    if (password.isEmpty())
        refusals.append({QStringLiteral("password"), QStringLiteral("请输入密码")});
    else if (password.size() < 5)
        refusals.append({QStringLiteral("password"), QStringLiteral("密码长度不能小于5位")});
    return refusals;
}

QString panelInfoText(const QString &type, const QJsonObject &account)
{
    const QString url = JsonRead::text(account.value(QStringLiteral("panel_url")));
    if (type == PanelAccountType::temp)
        return QStringLiteral("宝塔临时授权访问：") + url;
    return QStringLiteral("宝塔面板\n网址：") + url + QStringLiteral("\n账号：") +
           JsonRead::text(account.value(QStringLiteral("username"))) + QStringLiteral("\n密码：") +
           JsonRead::text(account.value(QStringLiteral("password")));
}

int panelUrlPort(const QString &panelUrl)
{
    const QUrl url(panelUrl.trimmed());
    const QString scheme = url.scheme().toLower();
    // The fallback counts only when the address names no port: an https address with port 8888
    // gives 8888, one without a port gives 443. An empty text is not a valid QUrl and gives 0.
    const int fallback = scheme == u"http" ? 80 : scheme == u"https" ? 443 : 0;
    return url.isValid() ? url.port(fallback) : 0;
}

QString noticeText(const QString &msg)
{
    return msg + QStringLiteral("，点我可复制端口到粘贴板。");
}

} // namespace PanelAccountForm
