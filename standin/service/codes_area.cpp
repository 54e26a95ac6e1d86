// Ad codes and link groups as far as the websites screen uses them: a few demo codes and link
// groups for its pickers, and the insertion of one into the chosen websites as tasks.
#include "core/reply_json.h"
#include "sites_area.h"
#include "standin_service.h"

namespace {

QJsonArray adCodes()
{
    const auto code = [](qint64 id, const char *name, const char *base) {
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("name"), QString::fromUtf8(name)},
                           {QStringLiteral("base"), QString::fromUtf8(base)}};
    };
    return QJsonArray{code(1, "统计代码", "自定义"), code(2, "左侧栏广告-夏季促销", "左侧栏广告"),
                      code(3, "对联广告-新品上市", "对联广告")};
}

// Link groups are their 12-digit gid; each link has an id of its own.
QJsonArray links()
{
    const auto link = [](qint64 id, qint64 gid, const char *txt, const char *href) {
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("gid"), gid},
                           {QStringLiteral("txt"), QString::fromUtf8(txt)},
                           {QStringLiteral("href"), QString::fromUtf8(href)}};
    };
    return QJsonArray{
        link(11, 251016093000, "建站教程", "https://www.example.com/guide"),
        link(12, 251016093000, "SEO优化", "https://www.example.com/seo"),
        link(21, 251105184512, "服务器推荐", "https://www.example.net/servers"),
        link(31, 251120070809, "友情链接", "https://www.example.org/"),
    };
}

bool matchesAll(const QStringList &keywords, const QString &text)
{
    for (const QString &keyword : keywords) {
        if (!keyword.isEmpty() && !text.contains(keyword, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

QByteArray searchAdCodes(StandinService &, const FormData &form)
{
    const QStringList keywords = form.texts(QStringLiteral("keywords"));
    QJsonArray list;
    for (const QJsonValue &value : adCodes()) {
        if (matchesAll(keywords, value.toObject().value(QStringLiteral("name")).toString()))
            list.append(value);
    }
    return okReply({{QStringLiteral("code_list"), list}});
}

QByteArray searchLinks(StandinService &, const FormData &form)
{
    const qint64 gid = form.integer(QStringLiteral("gid"));
    const QStringList keywords = form.texts(QStringLiteral("keywords"));
    QJsonArray list;
    QSet<qint64> groups;
    for (const QJsonValue &value : links()) {
        const QJsonObject link = value.toObject();
        const qint64 linkGid = link.value(QStringLiteral("gid")).toInteger();
        const QString text = link.value(QStringLiteral("txt")).toString() + u'\n' +
                             link.value(QStringLiteral("href")).toString() + u'\n' + QString::number(linkGid);
        if (!matchesAll(keywords, text))
            continue;
        if (gid == 0) {
            // One entry per group: its first link.
            if (!groups.contains(linkGid)) {
                groups.insert(linkGid);
                list.append(link);
            }
        } else if (linkGid == gid) {
            list.append(link);
        }
    }
    return okReply({{QStringLiteral("link_list"), list}});
}

bool knownCode(qint64 id)
{
    for (const QJsonValue &value : adCodes()) {
        if (value.toObject().value(QStringLiteral("id")).toInteger() == id)
            return true;
    }
    return false;
}

bool knownLinkGroup(qint64 gid)
{
    for (const QJsonValue &value : links()) {
        if (value.toObject().value(QStringLiteral("gid")).toInteger() == gid)
            return true;
    }
    return false;
}

QByteArray insertAdCode(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    store.advance();
    if (!knownCode(form.integer(QStringLiteral("code_id"))))
        return replyJson(-1, QStringLiteral("代码不存在"));
    const QList<qint64> ids = SiteFields::selected(store, form);
    if (ids.isEmpty())
        return replyJson(-1, QStringLiteral("请勾选需要插入代码的站点"));
    for (qint64 id : ids)
        store.startTask(
            id, SiteStore::Task{QStringLiteral("正在插入广告代码"), QStringLiteral("广告代码插入完成")});
    return okReply();
}

QByteArray insertLinkGroup(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    store.advance();
    if (!knownLinkGroup(form.integer(QStringLiteral("link_gid"))))
        return replyJson(-1, QStringLiteral("链接组不存在"));
    const QList<qint64> ids = SiteFields::selected(store, form);
    if (ids.isEmpty())
        return replyJson(-1, QStringLiteral("请勾选需要插入内外链的站点"));
    for (qint64 id : ids)
        store.startTask(id,
                        SiteStore::Task{QStringLiteral("正在插入内外链"), QStringLiteral("内外链插入完成")});
    return okReply();
}

} // namespace

void registerCodeMethods(StandinService &service)
{
    service.registerMethod(QStringLiteral("code.web.search"), searchAdCodes);
    service.registerMethod(QStringLiteral("code.link.search"), searchLinks);
    service.registerMethod(QStringLiteral("code.web.insert"), insertAdCode);
    service.registerMethod(QStringLiteral("code.link.insert"), insertLinkGroup);
}
