// What the stand-in finds on a server: the sites of its hosting panel, which can be imported
// as websites, and a small made-up folder tree under each website's root.
#include "area_records.h"
#include "core/reply_json.h"
#include "sites_area.h"
#include "standin_service.h"

namespace {

constexpr int kPanelPageSize = 100;

std::optional<QJsonObject> hostOf(StandinService &service, qint64 hostId)
{
    return hostRecords(service).find(hostId);
}

bool isInstalling(const QJsonObject &host)
{
    const qint64 status = host.value(QStringLiteral("bt_status")).toInteger(1);
    return status == 0 || status == -1;
}

// The first server keeps many sites in its panel (more than one page), the others a few.
int panelSiteCount(StandinService &service, qint64 hostId)
{
    qint64 first = 0;
    for (const QJsonValue &value : hostRecords(service).all()) {
        const qint64 id = RecordRead::id(value.toObject().value(QStringLiteral("id")));
        if (first == 0 || id < first)
            first = id;
    }
    return hostId == first ? 150 : 12;
}

QString panelSiteName(qint64 hostId, int n)
{
    return QStringLiteral("bt%1.host%2.example.com").arg(n, 3, 10, QChar(u'0')).arg(hostId);
}

QByteArray searchPanelSites(StandinService &service, const FormData &form)
{
    const qint64 hostId = form.integer(QStringLiteral("host_id"));
    const auto host = hostOf(service, hostId);
    if (!host)
        return replyJson(-1, QStringLiteral("服务器不存在"));
    if (isInstalling(*host))
        return replyJson(-1, QStringLiteral("正在安装宝塔，请稍等。"));
    const QString keyword = form.text(QStringLiteral("keyword")).trimmed();
    const qint64 page = qMax<qint64>(form.integer(QStringLiteral("page"), 1), 1);
    const qint64 offset = (page - 1) * kPanelPageSize;
    const int count = panelSiteCount(service, hostId);
    QJsonArray list;
    qint64 matched = 0;
    for (int n = 1; n <= count && list.size() < kPanelPageSize; ++n) {
        const QString name = panelSiteName(hostId, n);
        if (!keyword.isEmpty() && !name.contains(keyword, Qt::CaseInsensitive))
            continue;
        if (matched++ < offset)
            continue;
        list.append(QJsonObject{{QStringLiteral("id"), n},
                                {QStringLiteral("name"), name},
                                {QStringLiteral("path"), QString(QStringLiteral("/www/wwwroot/") + name)}});
    }
    return okReply({{QStringLiteral("web_list"), list}});
}

QByteArray importSite(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    store.advance();
    const qint64 hostId = form.integer(QStringLiteral("host_id"));
    const auto host = hostOf(service, hostId);
    if (!host)
        return replyJson(-1, QStringLiteral("服务器不存在"));
    const QString name = form.text(QStringLiteral("bt_web_name")).trimmed();
    if (name.isEmpty())
        return replyJson(-1, QStringLiteral("网站名称不能为空"));
    if (store.findByDomain(hostId, {name}))
        return replyJson(-1, QStringLiteral("网站已存在：") + name);
    static const char *bases[] = {"WordPress", "ZBlog", "EYouCms"};
    const qint64 sid = form.integer(QStringLiteral("bt_sid"));
    QString path = form.text(QStringLiteral("path")).trimmed();
    if (path.isEmpty())
        path = QStringLiteral("/www/wwwroot/") + name;
    store.add(QJsonObject{
        {QStringLiteral("domain"), QJsonArray{name}},
        {QStringLiteral("title"), name},
        {QStringLiteral("image"), QString()},
        {QStringLiteral("app_base"), QLatin1String(bases[qAbs(sid) % 3])},
        {QStringLiteral("gid"), 1},
        {QStringLiteral("host_id"), hostId},
        {QStringLiteral("host_name"), host->value(QStringLiteral("name")).toString()},
        {QStringLiteral("tip"), QString()},
        {QStringLiteral("msg"), QString()},
        {QStringLiteral("status"), 1},
        {QStringLiteral("ssl"), false},
        {QStringLiteral("ssl_auto"), 0},
        {QStringLiteral("a_user"), QString()},
        {QStringLiteral("a_pwd"), QString()},
        {QStringLiteral("path"), path},
        {QStringLiteral("bt_sid"), sid},
        {QStringLiteral("article_remain"), 0},
    });
    return okReply();
}

QJsonObject fileEntry(const QString &name, bool isDir, const QString &time)
{
    QString size;
    if (!isDir) {
        const uint bytes = qHash(name) % 90000 + 120;
        size = bytes < 1024 ? QString::number(bytes) + QStringLiteral(" B")
                            : QString::number(bytes / 1024.0, 'f', 1) + QStringLiteral(" KB");
    }
    return QJsonObject{{QStringLiteral("is_dir"), isDir},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("up_time"), time},
                       {QStringLiteral("size"), size}};
}

// The made-up folder at a depth below a website's root: what its CMS keeps at the root, two
// folders and a few files one level down, files only below that, nothing further down.
QJsonArray listing(const QString &base, const QStringList &below, const QString &time)
{
    QStringList folders;
    QStringList files;
    switch (below.size()) {
    case 0:
        if (base == u"WordPress") {
            folders = {QStringLiteral("wp-admin"), QStringLiteral("wp-content"),
                       QStringLiteral("wp-includes")};
            files = {QStringLiteral(".htaccess"), QStringLiteral("index.php"),
                     QStringLiteral("wp-config.php"), QStringLiteral("wp-login.php"),
                     QStringLiteral("robots.txt")};
        } else if (base == u"ZBlog") {
            folders = {QStringLiteral("zb_system"), QStringLiteral("zb_users")};
            files = {QStringLiteral("index.php"), QStringLiteral("feed.php"), QStringLiteral("search.php"),
                     QStringLiteral("robots.txt")};
        } else if (base == u"EYouCms") {
            folders = {QStringLiteral("application"), QStringLiteral("core"), QStringLiteral("data"),
                       QStringLiteral("public"), QStringLiteral("template")};
            files = {QStringLiteral("index.php"), QStringLiteral("login.php"), QStringLiteral("robots.txt")};
        } else {
            folders = {QStringLiteral("static"), QStringLiteral("uploads")};
            files = {QStringLiteral("index.html"), QStringLiteral("robots.txt")};
        }
        break;
    case 1:
        folders = {QStringLiteral("css"), QStringLiteral("images")};
        files = {QStringLiteral("index.php"), QStringLiteral("readme.txt")};
        break;
    case 2:
        files = {below.last() + QStringLiteral(".log"), QStringLiteral("index.html")};
        break;
    default:
        break;
    }
    QJsonArray out;
    for (const QString &folder : folders)
        out.append(fileEntry(folder, true, time));
    for (const QString &file : files)
        out.append(fileEntry(file, false, time));
    return out;
}

bool hasFolder(const QJsonArray &entries, const QString &name)
{
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QStringLiteral("is_dir")).toBool() &&
            entry.value(QStringLiteral("name")).toString() == name)
            return true;
    }
    return false;
}

QByteArray searchFiles(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    store.advance();
    const qint64 hostId = form.integer(QStringLiteral("host_id"));
    if (!hostOf(service, hostId))
        return replyJson(-1, QStringLiteral("服务器不存在"));
    const QString asked = form.text(QStringLiteral("path"));
    QStringList parts = asked.split(u'/', Qt::SkipEmptyParts);
    const QString path = u'/' + parts.join(u'/');

    SiteStore::Query query;
    query.hostId = hostId;
    for (const QJsonObject &record : store.search(query, 1, store.count()).records) {
        const QString root =
            u'/' + record.value(QStringLiteral("path")).toString().split(u'/', Qt::SkipEmptyParts).join(u'/');
        if (path != root && !path.startsWith(root + u'/'))
            continue;
        const QStringList below = path.mid(root.size()).split(u'/', Qt::SkipEmptyParts);
        const QString base = record.value(QStringLiteral("app_base")).toString();
        const QString time = record.value(QStringLiteral("create_time")).toString();
        for (qsizetype depth = 0; depth < below.size(); ++depth) {
            if (!hasFolder(listing(base, below.mid(0, depth), time), below.at(depth)))
                return replyJson(-1, QStringLiteral("目录不存在：") + asked);
        }
        return okReply({{QStringLiteral("file_list"), listing(base, below, time)}});
    }
    return replyJson(-1, QStringLiteral("目录不存在：") + asked);
}

} // namespace

void registerServerSiteMethods(StandinService &service)
{
    service.registerMethod(QStringLiteral("host.web.search"), searchPanelSites);
    service.registerMethod(QStringLiteral("web.import"), importSite);
    service.registerMethod(QStringLiteral("host.file.search"), searchFiles);
}
