// Websites and site groups: the websites list with its tabs, filters and paging, one website's
// record, HTTPS and back-office account, the batch actions that start tasks on a selection,
// and the groups with their website counts. The back-office password goes out enciphered with
// the session key once there is one.
#include "sites_area.h"

#include "area_records.h"
#include "core/reply_json.h"
#include "standin_cipher.h"
#include "standin_service.h"

namespace {

const QString kId = QStringLiteral("id");

QString text(const QJsonObject &record, const char *key)
{
    return record.value(QLatin1String(key)).toString();
}

// The domains of a request: split at ";", trimmed, empty ones dropped.
QStringList domainsOf(const QString &text)
{
    QStringList out;
    for (const QString &part : text.split(u';')) {
        if (!part.trimmed().isEmpty())
            out.append(part.trimmed());
    }
    return out;
}

QJsonArray textArray(const QStringList &texts)
{
    QJsonArray out;
    for (const QString &text : texts)
        out.append(text);
    return out;
}

QByteArray webReply(StandinService &service, const QJsonObject &record)
{
    return okReply(
        {{QStringLiteral("web"), SiteFields::forReply(service, record, SiteFields::hostNames(service))}});
}

QByteArray search(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    store.advance();
    SiteStore::Query query = SiteFields::filter(form);
    const QList<qint64> ids = SiteFields::ids(form, QStringLiteral("ids"));
    query.ids = QSet<qint64>(ids.begin(), ids.end());
    const QList<qint64> statuses = SiteFields::ids(form, QStringLiteral("status"));
    query.statuses = QSet<qint64>(statuses.begin(), statuses.end());
    qint64 limit = form.integer(QStringLiteral("limit"), 20);
    if (limit <= 0)
        limit = 20;
    limit = qMin<qint64>(limit, 1000);
    qint64 pageNumber = form.integer(QStringLiteral("page"), 1);
    // A search without a limit (the product dialogs' site lists) answers every match at once.
    if (!form.contains(QStringLiteral("limit"))) {
        limit = qMax<qint64>(store.count(), 1);
        pageNumber = 1;
    }
    const bool oldestFirst =
        form.text(QStringLiteral("order_by")).trimmed().endsWith(u"asc", Qt::CaseInsensitive);
    const SiteStore::Page page = store.search(query, pageNumber, limit, oldestFirst);
    const QHash<qint64, QString> names = SiteFields::hostNames(service);
    QJsonArray list;
    for (const QJsonObject &record : page.records)
        list.append(SiteFields::forReply(service, record, names));
    return okReply({{QStringLiteral("total"), page.total}, {QStringLiteral("web_list"), list}});
}

QByteArray get(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    store.advance();
    const qint64 webId = form.integer(QStringLiteral("web_id"));
    std::optional<QJsonObject> found;
    if (webId > 0)
        found = store.find(webId);
    else
        found = store.findByDomain(form.integer(QStringLiteral("host_id")),
                                   domainsOf(form.text(QStringLiteral("domain"))));
    if (!found)
        return replyJson(-1, QStringLiteral("网站不存在"));
    return webReply(service, *found);
}

QByteArray add(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    store.advance();
    const qint64 hostId = form.integer(QStringLiteral("host_id"));
    const auto host = hostRecords(service).find(hostId);
    if (!host)
        return replyJson(-1, QStringLiteral("服务器不存在"));
    const QStringList domains = domainsOf(form.text(QStringLiteral("domain")));
    if (domains.isEmpty())
        return replyJson(-1, QStringLiteral("请输入网站域名"));
    if (store.findByDomain(hostId, domains))
        return replyJson(-1, QStringLiteral("域名「") + domains.join(u';').toLower() +
                                 QStringLiteral("」已存在，请不要重复绑定。"));
    qint64 gid = form.integer(QStringLiteral("gid"), 1);
    if (!store.group(gid))
        gid = 1;
    const QString title = form.text(QStringLiteral("title")).trimmed();
    const qint64 sslAuto = form.integer(QStringLiteral("ssl_auto"), 0);
    const QString main = domains.first();
    QJsonObject record{
        {QStringLiteral("domain"), textArray(domains)},
        {QStringLiteral("title"), title.isEmpty() ? main : title},
        {QStringLiteral("image"), form.text(QStringLiteral("image"))},
        {QStringLiteral("app_base"), form.text(QStringLiteral("app_base"))},
        {QStringLiteral("app_pack"), form.text(QStringLiteral("app_pack"))},
        {QStringLiteral("gid"), gid},
        {QStringLiteral("host_id"), hostId},
        {QStringLiteral("host_name"), text(*host, "name")},
        {QStringLiteral("tip"), QString()},
        {QStringLiteral("msg"), QString()},
        {QStringLiteral("status"), 0},
        {QStringLiteral("ssl"), false},
        {QStringLiteral("ssl_auto"), sslAuto},
        {QStringLiteral("a_user"), form.text(QStringLiteral("a_user")).trimmed()},
        {QStringLiteral("a_pwd"),
         StandinCipher::fromRequest(form.text(QStringLiteral("a_pwd")), service.sessionKey).trimmed()},
        {QStringLiteral("a_email"), form.text(QStringLiteral("a_email")).trimmed()},
        {QStringLiteral("path"), QString(QStringLiteral("/www/wwwroot/") + main)},
        {QStringLiteral("article_remain"), 0},
    };
    const QJsonObject saved = store.add(record);
    const qint64 id = saved.value(kId).toInteger();
    store.startTask(id,
                    SiteStore::Task{QStringLiteral("正在安装网站"),
                                    QString(),
                                    {{QStringLiteral("status"), 1}, {QStringLiteral("ssl"), sslAuto != 0}}});
    return webReply(service, *store.find(id));
}

QByteArray edit(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    store.advance();
    auto record = store.find(form.integer(QStringLiteral("web_id")));
    if (!record)
        return replyJson(-1, QStringLiteral("网站不存在"));
    const QStringList domains = domainsOf(form.text(QStringLiteral("domain")));
    if (domains.isEmpty())
        return replyJson(-1, QStringLiteral("请输入网站域名"));
    const QString title = form.text(QStringLiteral("title")).trimmed();
    if (title.isEmpty())
        return replyJson(-1, QStringLiteral("请输入网站标题"));
    const qint64 id = record->value(kId).toInteger();
    if (const auto other =
            store.findByDomain(record->value(QStringLiteral("host_id")).toInteger(), domains, id))
        return replyJson(-1, QStringLiteral("域名「") + domains.join(u';') +
                                 QStringLiteral("」已被其他网站使用"));
    record->insert(QStringLiteral("domain"), textArray(domains));
    record->insert(QStringLiteral("title"), title);
    const qint64 gid = form.integer(QStringLiteral("gid"), 0);
    if (gid > 0 && store.group(gid))
        record->insert(QStringLiteral("gid"), gid);
    store.replace(*record);
    store.startTask(id,
                    SiteStore::Task{QStringLiteral("正在替换整站域名"), QStringLiteral("整站域名替换完成")});
    return webReply(service, *store.find(id));
}

QByteArray update(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    store.advance();
    auto record = store.find(form.integer(QStringLiteral("web_id")));
    if (!record)
        return replyJson(-1, QStringLiteral("网站不存在"));
    if (form.contains(QStringLiteral("gid"))) {
        const qint64 gid = form.integer(QStringLiteral("gid"));
        if (!store.group(gid))
            return replyJson(-1, QStringLiteral("分组不存在"));
        record->insert(QStringLiteral("gid"), gid);
        store.replace(*record);
    }
    return okReply();
}

QByteArray removeWebsites(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    store.advance();
    const QList<qint64> ids = SiteFields::selected(store, form);
    if (ids.isEmpty())
        return replyJson(-1, QStringLiteral("请勾选需要删除的站点"));
    store.remove(ids);
    return okReply();
}

QByteArray getSsl(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    store.advance();
    const auto record = store.find(form.integer(QStringLiteral("web_id")));
    if (!record)
        return replyJson(-1, QStringLiteral("网站不存在"));
    return okReply({{QStringLiteral("ssl"), record->value(QStringLiteral("ssl")).toBool()},
                    {QStringLiteral("ssl_auto"), record->value(QStringLiteral("ssl_auto")).toInteger()}});
}

QByteArray closeSsl(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    store.advance();
    auto record = store.find(form.integer(QStringLiteral("web_id")));
    if (!record)
        return replyJson(-1, QStringLiteral("网站不存在"));
    record->insert(QStringLiteral("ssl"), false);
    record->insert(QStringLiteral("ssl_auto"), 0);
    store.replace(*record);
    return okReply();
}

QByteArray applySsl(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    store.advance();
    const qint64 sslAuto = form.integer(QStringLiteral("ssl_auto"), 0);
    if (sslAuto == 0 || sslAuto < -3)
        return replyJson(-1, QStringLiteral("请选择证书类型"));
    const QList<qint64> ids = SiteFields::selected(store, form);
    if (ids.isEmpty())
        return replyJson(-1, QStringLiteral("请勾选需要开启或续签HTTPS的站点"));
    const QString tip =
        sslAuto > 0 ? QStringLiteral("已通过Cloudflare开启HTTPS") : QStringLiteral("SSL证书申请成功");
    for (qint64 id : ids) {
        auto record = store.find(id);
        record->insert(QStringLiteral("ssl_auto"), sslAuto);
        store.replace(*record);
        store.startTask(
            id, SiteStore::Task{QStringLiteral("正在申请SSL证书"), tip, {{QStringLiteral("ssl"), true}}});
    }
    return okReply();
}

QByteArray resetAdmin(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    store.advance();
    auto record = store.find(form.integer(QStringLiteral("web_id")));
    if (!record)
        return replyJson(-1, QStringLiteral("网站不存在"));
    const QString user = form.text(QStringLiteral("a_user"));
    const QString password =
        StandinCipher::fromRequest(form.text(QStringLiteral("a_pwd")), service.sessionKey);
    if (user.size() < 3)
        return replyJson(-1, QStringLiteral("账号长度不能小于3位"));
    if (password.size() < 5)
        return replyJson(-1, QStringLiteral("密码长度不能小于5位"));
    record->insert(QStringLiteral("a_user"), user);
    record->insert(QStringLiteral("a_pwd"), password);
    store.replace(*record);
    return webReply(service, *record);
}

QByteArray stopTasks(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    store.advance();
    QList<qint64> ids = SiteFields::ids(form, QStringLiteral("check_ids"));
    if (ids.isEmpty()) {
        // No ticked sites: every task of the filter.
        SiteStore::Query query = SiteFields::filter(form, false);
        query.tap = QStringLiteral("task");
        ids = store.resolve(query, SiteStore::Selection{true, {}, {}});
    }
    for (qint64 id : ids)
        store.stopTask(id);
    return okReply();
}

QByteArray clearTips(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    store.advance();
    const QList<qint64> ids = SiteFields::selected(store, form, false);
    if (ids.isEmpty())
        return replyJson(-1, QStringLiteral("请勾选需要清除消息的站点"));
    for (qint64 id : ids) {
        auto record = store.find(id);
        record->insert(QStringLiteral("tip"), QString());
        store.replace(*record);
    }
    return okReply();
}

QByteArray searchGroups(StandinService &service, const FormData &)
{
    return okReply({{QStringLiteral("group_list"), SiteStore::of(service).groups()}});
}

QByteArray addGroup(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    const QString name = form.text(QStringLiteral("name")).trimmed();
    if (name.isEmpty())
        return replyJson(-1, QStringLiteral("请输入分组名称"));
    if (store.groupByName(name))
        return replyJson(-1, QStringLiteral("分组已存在：") + name);
    return okReply({{QStringLiteral("group"), store.addGroup(name)}});
}

QByteArray updateGroup(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    const qint64 gid = form.integer(QStringLiteral("gid"), form.integer(QStringLiteral("id")));
    const QString name = form.text(QStringLiteral("name")).trimmed();
    if (gid == 1)
        return replyJson(-1, QStringLiteral("默认分组不能修改"));
    if (!store.group(gid))
        return replyJson(-1, QStringLiteral("分组不存在"));
    if (name.isEmpty())
        return replyJson(-1, QStringLiteral("请输入分组名称"));
    if (const auto other = store.groupByName(name); other && other->value(kId).toInteger() != gid)
        return replyJson(-1, QStringLiteral("分组已存在：") + name);
    store.renameGroup(gid, name);
    return okReply({{QStringLiteral("group"), *store.group(gid)}});
}

QByteArray removeGroup(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    const qint64 gid = form.integer(QStringLiteral("gid"));
    if (gid == 1)
        return replyJson(-1, QStringLiteral("默认分组不能删除"));
    if (!store.removeGroup(gid))
        return replyJson(-1, QStringLiteral("分组不存在"));
    // Its websites fall back to the default group.
    store.moveGroup(gid, 1);
    return okReply();
}

} // namespace

namespace SiteFields {

bool flag(const FormData &form, const QString &name)
{
    const QString value = form.text(name).trimmed().toLower();
    return value == u"true" || value == u"1";
}

QList<qint64> ids(const FormData &form, const QString &name)
{
    QList<qint64> out;
    for (const QString &value : form.texts(name)) {
        bool ok = false;
        const qint64 id = value.trimmed().toLongLong(&ok);
        if (ok)
            out.append(id);
    }
    return out;
}

SiteStore::Query filter(const FormData &form, bool withTap)
{
    SiteStore::Query query;
    if (withTap)
        query.tap = form.text(QStringLiteral("tap"));
    query.gid = form.integer(QStringLiteral("gid"));
    query.hostId = form.integer(QStringLiteral("host_id"));
    query.keywords = form.texts(QStringLiteral("keywords"));
    query.keyword = form.text(QStringLiteral("keyword"));
    return query;
}

SiteStore::Selection selection(const FormData &form)
{
    return SiteStore::Selection{flag(form, QStringLiteral("check_all")),
                                ids(form, QStringLiteral("check_ids")),
                                ids(form, QStringLiteral("uncheck_ids"))};
}

QList<qint64> selected(SiteStore &store, const FormData &form, bool withTap)
{
    const SiteStore::Selection chosen = selection(form);
    if (chosen.isEmpty())
        return {};
    return store.resolve(filter(form, withTap), chosen);
}

QHash<qint64, QString> hostNames(StandinService &service)
{
    QHash<qint64, QString> names;
    for (const QJsonValue &value : hostRecords(service).all()) {
        const QJsonObject host = value.toObject();
        names.insert(RecordRead::id(host.value(kId)), text(host, "name"));
    }
    return names;
}

QJsonObject forReply(const StandinService &service, QJsonObject record,
                     const QHash<qint64, QString> &hostNames)
{
    record.remove(QStringLiteral("task"));
    record.remove(QStringLiteral("tdk"));
    const auto name = hostNames.constFind(RecordRead::id(record.value(QStringLiteral("host_id"))));
    if (name != hostNames.constEnd())
        record.insert(QStringLiteral("host_name"), *name);
    record.insert(QStringLiteral("a_pwd"),
                  StandinCipher::forReply(text(record, "a_pwd"), service.sessionKey));
    return record;
}

} // namespace SiteFields

void registerSitesArea(StandinService &service)
{
    service.addClockStep({QStringLiteral("sites")}, SiteStore::clockStep);
    service.registerMethod(QStringLiteral("web.search"), search);
    service.registerMethod(QStringLiteral("web.get"), get);
    service.registerMethod(QStringLiteral("web.add"), add);
    service.registerMethod(QStringLiteral("web.edit"), edit);
    service.registerMethod(QStringLiteral("web.update"), update);
    service.registerMethod(QStringLiteral("web.delete"), removeWebsites);
    service.registerMethod(QStringLiteral("web.ssl.get"), getSsl);
    service.registerMethod(QStringLiteral("web.ssl.close"), closeSsl);
    service.registerMethod(QStringLiteral("web.ssl.apply"), applySsl);
    service.registerMethod(QStringLiteral("web.admin.reset"), resetAdmin);
    service.registerMethod(QStringLiteral("web.task.stop"), stopTasks);
    service.registerMethod(QStringLiteral("web.tip.clear"), clearTips);
    service.registerMethod(QStringLiteral("web.group.search"), searchGroups);
    service.registerMethod(QStringLiteral("web.group.add"), addGroup);
    service.registerMethod(QStringLiteral("web.group.update"), updateGroup);
    service.registerMethod(QStringLiteral("web.group.delete"), removeGroup);
    registerSiteScriptMethods(service);
    registerServerSiteMethods(service);
    registerCodeMethods(service);
    registerPackageGroupMethods(service);
}
