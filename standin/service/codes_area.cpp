// Ad codes and link groups: the codes and links the user saves, which websites carry each
// (set by the websites screen's insert actions), and the pictures dropped onto an ad, kept in
// the data folder and served on the service's port.
#include "area_records.h"
#include "core/reply_json.h"
#include "picture_format.h"
#include "sites_area.h"
#include "standin_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

const QString kCodesArea = QStringLiteral("ad_codes");
const QString kLinksArea = QStringLiteral("links");
// Holds a "web" and a "link" table, each from a key to a list of website ids, and beside them the
// next_picture counter for picture names.
const QString kRelationsArea = QStringLiteral("code_relations");
const QString kAdPicturePath = QStringLiteral("/upload/ad/");
const QString kPictureFolder = QStringLiteral("ad_pictures");
constexpr qint64 kPageSize = 20;
constexpr qint64 kMaxPictureBytes = 20 * 1024 * 1024;

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Builds the setup object of a demo code. Text, image and link are arrays of two places, of which
// the second stays empty here; file is empty because none of the demo codes replaces a file.
QJsonObject setupOf(const char *image, const char *link)
{
    return QJsonObject{{QStringLiteral("text"), QJsonArray{QString(), QString()}},
                       {QStringLiteral("image"), QJsonArray{u8(image), QString()}},
                       {QStringLiteral("link"), QJsonArray{u8(link), QString()}},
                       {QStringLiteral("file"), QString()}};
}

QJsonArray demoCodes()
{
    const auto code = [](const char *name, const char *base, QJsonObject setup, const char *script) {
        return QJsonObject{{QStringLiteral("name"), u8(name)},
                           {QStringLiteral("base"), u8(base)},
                           {QStringLiteral("setup"), setup},
                           {QStringLiteral("script"), u8(script)}};
    };
    return QJsonArray{
        code("统计代码", "自定义", setupOf("", ""), "console.log('stat');"),
        code("左侧栏广告-夏季促销", "左侧栏广告", setupOf("", "https://www.example.com/summer"), ""),
        code("对联广告-新品上市", "对联广告", setupOf("", "https://www.example.com/new"), ""),
    };
}

// Link groups are their 12-digit gid; each link has an id of its own.
QJsonArray demoLinks()
{
    // The gid has to be 64 bits wide: 251016093000 is far above the 32-bit limit of 4294967295. A
    // group exists through its links, so the two links that share this gid form one group.
    const auto link = [](qint64 gid, const char *txt, const char *href) {
        return QJsonObject{{QStringLiteral("gid"), gid}, {QStringLiteral("txt"), u8(txt)}, {QStringLiteral("href"), u8(href)}};
    };
    return QJsonArray{
        link(251016093000, "建站教程", "https://www.example.com/guide"),
        link(251016093000, "SEO优化", "https://www.example.com/seo"),
        link(251105184512, "服务器推荐", "https://www.example.net/servers"),
        link(251120070809, "友情链接", "https://www.example.org/"),
    };
}

AreaRecords codeRecords(StandinService &service)
{
    return AreaRecords(service, kCodesArea, demoCodes);
}

AreaRecords linkRecords(StandinService &service)
{
    return AreaRecords(service, kLinksArea, demoLinks);
}

// True when the text contains each non-empty keyword, ignoring case. Empty keywords are skipped
// and an empty list matches everything, so a search without keywords filters nothing out.
bool matchesAll(const QStringList &keywords, const QString &text)
{
    for (const QString &keyword : keywords) {
        if (!keyword.isEmpty() && !text.contains(keyword, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// Which websites carry a code ("web") or a link group ("link"), by the code's id or the gid.
class Relations
{
public:
    // Keeps no copy of the table: each call reads the area again, so several short-lived objects
    // for the same kind see each other's changes. The service is held by reference and must
    // outlive the object.
    Relations(StandinService &service, QString kind) : m_service(service), m_kind(std::move(kind)) {}

    // A key without an entry gives an empty list. JSON object keys are strings, hence the
    // conversion of the number.
    QList<qint64> sites(qint64 key) const
    {
        QList<qint64> ids;
        for (const QJsonValue &value : table().value(QString::number(key)).toArray())
            ids.append(value.toInteger());
        return ids;
    }
    // Merges the ids into those already held, without duplicates and keeping the order: 3, 5
    // joined by 5, 8 becomes 3, 5, 8.
    void add(qint64 key, const QList<qint64> &ids)
    {
        QList<qint64> held = sites(key);
        for (qint64 id : ids) {
            if (!held.contains(id))
                held.append(id);
        }
        store(key, held);
    }
    // Returns whether the website was listed under the key, which callers use to tell the client
    // that there was nothing to remove. The list is stored again either way.
    bool remove(qint64 key, qint64 site)
    {
        QList<qint64> held = sites(key);
        const bool removed = held.removeAll(site) > 0;
        store(key, held);
        return removed;
    }
    void drop(qint64 key) { store(key, {}); }

private:
    QJsonObject table() const { return m_service.area(kRelationsArea).value(m_kind).toObject(); }
    // Writes one key's list. The table is a copy, so it is changed, put back under its kind and
    // saved; the other kind and the picture counter are not touched. An empty list removes the
    // key, so no empty entries build up in the area.
    void store(qint64 key, const QList<qint64> &ids)
    {
        QJsonObject all = table();
        if (ids.isEmpty()) {
            all.remove(QString::number(key));
        } else {
            QJsonArray list;
            for (qint64 id : ids)
                list.append(id);
            all.insert(QString::number(key), list);
        }
        m_service.area(kRelationsArea).insert(m_kind, all);
        m_service.saveArea(kRelationsArea);
    }

    StandinService &m_service;
    QString m_kind;
};

// A page of the websites that carry key, searched by title and domain.
QByteArray relationPage(StandinService &service, const QString &kind, qint64 key, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    const QStringList keywords = form.texts(QStringLiteral("keywords"));
    QJsonArray matched;
    // An id can outlast its website. Such ids are skipped here and do not count in the total, but
    // they stay in the table.
    for (qint64 id : Relations(service, kind).sites(key)) {
        const std::optional<QJsonObject> site = store.find(id);
        if (!site)
            continue;
        const QJsonArray domains = site->value(QStringLiteral("domain")).toArray();
        QStringList names;
        for (const QJsonValue &domain : domains)
            names.append(domain.toString());
        const QString title = site->value(QStringLiteral("title")).toString();
        // The line breaks keep a keyword from matching across two values. With title "shop" and
        // domain "a.com", the keyword "pa" finds nothing, though it would in the joined
        // "shopa.com".
        if (!matchesAll(keywords, title + u'\n' + names.join(u'\n')))
            continue;
        matched.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("title"), title},
                                   {QStringLiteral("domain"), domains}});
    }
    const qint64 page = qMax<qint64>(1, form.integer(QStringLiteral("page"), 1));
    QJsonArray rows;
    // Page 2 takes indexes 20 to 39, as far as there are matches. A page past the end gives no
    // rows, while the total still counts the matches on all pages.
    for (qint64 i = (page - 1) * kPageSize; i < matched.size() && i < page * kPageSize; ++i)
        rows.append(matched.at(i));
    return okReply({{QStringLiteral("total"), matched.size()}, {QStringLiteral("web_list"), rows}});
}

// Ad codes.

QByteArray searchAdCodes(StandinService &service, const FormData &form)
{
    const QStringList keywords = form.texts(QStringLiteral("keywords"));
    QJsonArray list;
    const AreaRecords codes = codeRecords(service);
    // Goes through the records from the last to the first, so the codes added most recently lead
    // the list. Keywords are looked for in the name alone, not in the script or the setup.
    for (qsizetype i = codes.all().size() - 1; i >= 0; --i) {
        const QJsonObject code = codes.all().at(i).toObject();
        if (matchesAll(keywords, code.value(QStringLiteral("name")).toString()))
            list.append(code);
    }
    return okReply({{QStringLiteral("code_list"), list}});
}

QByteArray getAdCode(StandinService &service, const FormData &form)
{
    const std::optional<QJsonObject> code = codeRecords(service).find(form.integer(QStringLiteral("id")));
    if (!code)
        return replyJson(-1, QStringLiteral("代码不存在"));
    return okReply({{QStringLiteral("item"), *code}});
}

// A replacement file stays inside the website's folder: a path from its root, without a way
// out of it or a character a file name cannot hold.
bool confinedPath(const QString &path)
{
    // A backslash is refused outright because Windows also takes it as a separator, and the split
    // on / below would not see the parts between backslashes.
    if (!path.startsWith(u'/') || path.contains(u'\\'))
        return false;
    // The first test covers the characters below 0x20; the category also takes in 0x7F to 0x9F.
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.category() == QChar::Other_Control)
            return false;
    }
    // Compares whole parts of the path, so /a/../b is refused while /a..b/c, where the dots belong
    // to a name, is accepted.
    return !path.split(u'/').contains(QStringLiteral(".."));
}

QByteArray saveAdCode(StandinService &service, const FormData &form)
{
    const QString base = form.text(QStringLiteral("base"));
    const QJsonDocument setupDocument = QJsonDocument::fromJson(form.text(QStringLiteral("setup")).toUtf8());
    // Text that does not parse and JSON that is an array are both refused, so setup is a real
    // object from here on.
    if (!setupDocument.isObject())
        return replyJson(-1, QStringLiteral("广告设置格式错误"));
    const QJsonObject setup = setupDocument.object();
    const QString script = form.text(QStringLiteral("script"));
    if (script.isEmpty())
        return replyJson(-1, QStringLiteral("请输入代码"));
    // The file field counts only for the kind that replaces a file, so other kinds are saved
    // whatever it holds.
    if (base == QStringLiteral("替换文件") && !confinedPath(setup.value(QStringLiteral("file")).toString()))
        return replyJson(-1, QStringLiteral("文件路径不正确"));
    AreaRecords codes = codeRecords(service);
    const qint64 id = form.integer(QStringLiteral("id"));
    // The record is built anew from the form and has neither id nor name; both branches below have
    // to supply them before it is complete.
    QJsonObject record{{QStringLiteral("base"), base}, {QStringLiteral("setup"), setup},
                       {QStringLiteral("script"), script}};
    if (id > 0) {
        const std::optional<QJsonObject> held = codes.find(id);
        if (!held)
            return replyJson(-1, QStringLiteral("代码不存在"));
        // replace() gets the new record, not the held one, so the id and the name are carried
        // over. Changing the base therefore does not rename a code.
        record.insert(QStringLiteral("id"), id);
        record.insert(QStringLiteral("name"), held->value(QStringLiteral("name")));
        codes.replace(record);
        // The websites that carry it get the new script.
        SiteStore &store = SiteStore::of(service);
        store.advance();
        // The relations may still list a website that has been removed, so each is looked up
        // before a task is started on it.
        for (qint64 site : Relations(service, QStringLiteral("web")).sites(id)) {
            if (store.find(site))
                store.startTask(site, SiteStore::Task{QStringLiteral("正在同步广告代码"), QStringLiteral("广告代码同步完成")});
        }
    } else {
        // The name contains the id, which is known only after add(), so a new code is stored
        // twice: first without a name, then with it. Base 左侧栏广告 and id 4 give 左侧栏广告-4; with an
        // empty base it is 代码-4.
        record = codes.add(record);
        const QString name = (base.isEmpty() ? QStringLiteral("代码") : base) + u'-' +
                             QString::number(record.value(QStringLiteral("id")).toInteger());
        record.insert(QStringLiteral("name"), name);
        codes.replace(record);
    }
    return okReply({{QStringLiteral("item"), record}});
}

QByteArray deleteAdCode(StandinService &service, const FormData &form)
{
    const qint64 id = form.integer(QStringLiteral("id"));
    if (!codeRecords(service).remove(id))
        return replyJson(-1, QStringLiteral("代码不存在"));
    // Reached only when the code existed. Dropping its key keeps the table from listing websites
    // for a code that is gone.
    Relations(service, QStringLiteral("web")).drop(id);
    return okReply();
}

QByteArray adCodeSites(StandinService &service, const FormData &form)
{
    return relationPage(service, QStringLiteral("web"), form.integer(QStringLiteral("code_id")), form);
}

// Changes the relation and nothing else: unlike an insert, it starts no task on the website.
QByteArray removeAdCode(StandinService &service, const FormData &form)
{
    if (!Relations(service, QStringLiteral("web"))
             .remove(form.integer(QStringLiteral("code_id")), form.integer(QStringLiteral("web_id"))))
        return replyJson(-1, QStringLiteral("该网站未插入此代码"));
    return okReply();
}

QByteArray insertAdCode(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    store.advance();
    const qint64 codeId = form.integer(QStringLiteral("code_id"));
    if (!codeRecords(service).find(codeId))
        return replyJson(-1, QStringLiteral("代码不存在"));
    // The code and the selection are both checked before the first task starts, so a refused
    // request changes neither the websites' tasks nor the relations.
    const QList<qint64> ids = SiteFields::selected(store, form);
    if (ids.isEmpty())
        return replyJson(-1, QStringLiteral("请勾选需要插入代码的站点"));
    for (qint64 id : ids)
        store.startTask(
            id, SiteStore::Task{QStringLiteral("正在插入广告代码"), QStringLiteral("广告代码插入完成")});
    // A website that already carries the code gets its task again but is still listed once,
    // because add() skips ids it holds.
    Relations(service, QStringLiteral("web")).add(codeId, ids);
    return okReply();
}

// Pictures.

// The picture dropped onto an ad, copied into the data folder under a name of the service's own
// with the suffix of its detected format. What is not a picture is refused and not copied.
QByteArray pictureAddress(StandinService &service, const FormData &form)
{
    // The client sends a path, not the picture's bytes, so the file must be readable from the
    // machine the service runs on.
    const QFileInfo source(form.text(QStringLiteral("image_path")));
    if (!source.isFile() || !source.isReadable())
        return replyJson(-1, QStringLiteral("图片不存在"));
    if (source.size() > kMaxPictureBytes)
        return replyJson(-1, QStringLiteral("图片太大"));
    QFile in(source.filePath());
    if (!in.open(QIODevice::ReadOnly))
        return replyJson(-1, QStringLiteral("图片不存在"));
    // The limit is applied again to what is actually read, since the file may have grown after the
    // size check. Asking for one byte more than the limit tells a file of exactly 20971520 bytes,
    // which is accepted, from a larger one.
    const QByteArray bytes = in.read(kMaxPictureBytes + 1);
    if (bytes.size() > kMaxPictureBytes)
        return replyJson(-1, QStringLiteral("图片太大"));
    // The format comes from the content, so a picture with a wrong or missing suffix is still
    // accepted and gets the fitting one.
    const QString suffix = PictureFormat::suffixOf(bytes);
    if (suffix.isEmpty())
        return replyJson(-1, QStringLiteral("不是图片文件：") + source.fileName());
    QJsonObject &area = service.area(kRelationsArea);
    // Numbers start at 1. The counter is moved on and saved before the file is written: a failed
    // write leaves a gap in the numbers, whereas counting afterwards could hand out one name
    // twice.
    const qint64 number = area.value(QStringLiteral("next_picture")).toInteger(1);
    area.insert(QStringLiteral("next_picture"), number + 1);
    service.saveArea(kRelationsArea);
    const QString name = QString::number(number) + u'.' + suffix;
    const QDir folder(service.dataFolder() + u'/' + kPictureFolder);
    QFile out(folder.filePath(name));
    // The order matters: the folder has to exist before the file can be opened, and a short write
    // counts as a failure like the other two.
    if (!StandinService::makeOwnFolder(folder.path()) || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return replyJson(-1, QStringLiteral("图片保存失败"));
    return okReply({{QStringLiteral("url"), service.ownAddress(kAdPicturePath + name)}});
}

// Only pictures are served, whatever else an earlier run may have left in the folder.
bool servePicture(StandinService &service, const HttpExchangePtr &exchange)
{
    // Each return of false comes before respond() is called, so the exchange is left unanswered
    // for requests this function does not take.
    const QString path = QString::fromUtf8(exchange->path);
    if (!path.startsWith(kAdPicturePath))
        return false;
    const QString name = path.mid(kAdPicturePath.size());
    // Matches the names pictureAddress() gives, such as 12.png. The pattern has no room for a
    // slash or for two dots in a row, so a name cannot lead to another folder.
    if (!name.contains(QRegularExpression(QStringLiteral("^[0-9]+\\.[a-z0-9]+$"))))
        return false;
    // The pattern accepts any lower-case suffix, so the media type is the second filter as well as
    // the reply's content type.
    const QByteArray type = PictureFormat::mediaType(name.section(u'.', -1));
    if (type.isEmpty())
        return false;
    QFile file(service.dataFolder() + u'/' + kPictureFolder + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    exchange->respond(200, type, file.readAll());
    return true;
}

// Link groups.

bool knownLinkGroup(StandinService &service, qint64 gid)
{
    // There is no record for a group itself, so it is known as long as at least one link has its
    // gid.
    for (const QJsonValue &value : linkRecords(service).all()) {
        if (value.toObject().value(QStringLiteral("gid")).toInteger() == gid)
            return true;
    }
    return false;
}

QByteArray searchLinks(StandinService &service, const FormData &form)
{
    const qint64 gid = form.integer(QStringLiteral("gid"));
    const QStringList keywords = form.texts(QStringLiteral("keywords"));
    QJsonArray list;
    QSet<qint64> groups;
    for (const QJsonValue &value : linkRecords(service).all()) {
        const QJsonObject link = value.toObject();
        const qint64 linkGid = link.value(QStringLiteral("gid")).toInteger();
        // The gid is part of the searched text, so a group can be found by some of its digits as
        // well as by its words or addresses.
        const QString text = link.value(QStringLiteral("txt")).toString() + u'\n' +
                             link.value(QStringLiteral("href")).toString() + u'\n' + QString::number(linkGid);
        if (!matchesAll(keywords, text))
            continue;
        // Keywords have been applied by now, so a group is represented by its first matching link.
        // Among the demo links, "seo" shows group 251016093000 through its second link, as the
        // first does not contain it.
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

QByteArray saveLink(StandinService &service, const FormData &form)
{
    const qint64 gid = form.integer(QStringLiteral("gid"));
    const QString txt = form.text(QStringLiteral("txt"));
    const QString href = form.text(QStringLiteral("href"));
    // The gid need not be in use yet: saving a link under a new positive gid is what brings a
    // group into being.
    if (gid <= 0)
        return replyJson(-1, QStringLiteral("链接组不存在"));
    if (txt.isEmpty() || href.isEmpty())
        return replyJson(-1, QStringLiteral("请输入关键词和链接地址"));
    AreaRecords links = linkRecords(service);
    const qint64 id = form.integer(QStringLiteral("id"));
    QJsonObject record{{QStringLiteral("gid"), gid}, {QStringLiteral("txt"), txt}, {QStringLiteral("href"), href}};
    if (id > 0) {
        const std::optional<QJsonObject> held = links.find(id);
        // A link is changed within its own group only; an id that belongs to another gid is
        // answered as if it did not exist, so links cannot be moved this way.
        if (!held || held->value(QStringLiteral("gid")).toInteger() != gid)
            return replyJson(-1, QStringLiteral("链接不存在"));
        record.insert(QStringLiteral("id"), id);
        links.replace(record);
    } else {
        record = links.add(record);
    }
    return okReply({{QStringLiteral("item"), record}});
}

// With link_ids: those links of the group; with web_id: the group off that website; with
// neither: the whole group. Link ids that name no link are refused, never taken for neither.
QByteArray deleteLinks(StandinService &service, const FormData &form)
{
    const qint64 gid = form.integer(QStringLiteral("link_gid"));
    if (gid <= 0)
        return replyJson(-1, QStringLiteral("链接组不存在"));
    QList<qint64> ids;
    const QStringList given = form.texts(QStringLiteral("link_ids"));
    // Entries that are not positive numbers are dropped: "5", "x" and "-1" leave just 5.
    for (const QString &text : given) {
        bool ok = false;
        if (const qint64 id = text.trimmed().toLongLong(&ok); ok && id > 0)
            ids.append(id);
    }
    // Without this check a request with "x" as its one id would arrive below with an empty list
    // and, with no web_id, delete the whole group.
    if (!given.isEmpty() && ids.isEmpty())
        return replyJson(-1, QStringLiteral("链接不存在"));
    const qint64 webId = form.integer(QStringLiteral("web_id"));
    Relations relations(service, QStringLiteral("link"));
    // Link ids take precedence: when they are given, web_id is ignored.
    if (!ids.isEmpty()) {
        AreaRecords links = linkRecords(service);
        for (qint64 id : ids) {
            const std::optional<QJsonObject> link = links.find(id);
            // Ids that are unknown or belong to another group are passed over, and the reply is
            // still a success.
            if (link && link->value(QStringLiteral("gid")).toInteger() == gid)
                links.remove(id);
        }
        return okReply();
    }
    // Takes the group off one website; its links stay stored for the other websites.
    if (webId > 0) {
        if (!relations.remove(gid, webId))
            return replyJson(-1, QStringLiteral("该网站未插入此链接组"));
        return okReply();
    }
    AreaRecords links = linkRecords(service);
    QJsonArray &records = links.records();
    // Backwards, so that a removal does not shift records still to be checked; the array is edited
    // in place and saved once after the loop. A gid without links removes nothing and still
    // succeeds.
    for (qsizetype i = records.size() - 1; i >= 0; --i) {
        if (records.at(i).toObject().value(QStringLiteral("gid")).toInteger() == gid)
            records.removeAt(i);
    }
    links.save();
    // With the links gone, the group's list of websites goes too, so a later group with the same
    // gid starts on none.
    relations.drop(gid);
    return okReply();
}

QByteArray linkGroupSites(StandinService &service, const FormData &form)
{
    return relationPage(service, QStringLiteral("link"), form.integer(QStringLiteral("link_gid")), form);
}

QByteArray insertLinkGroup(StandinService &service, const FormData &form)
{
    SiteStore &store = SiteStore::of(service);
    store.advance();
    const qint64 gid = form.integer(QStringLiteral("link_gid"));
    // Follows the same order as insertAdCode(): group and selection are checked first, then the
    // tasks start, and the relation is recorded last.
    if (!knownLinkGroup(service, gid))
        return replyJson(-1, QStringLiteral("链接组不存在"));
    const QList<qint64> ids = SiteFields::selected(store, form);
    if (ids.isEmpty())
        return replyJson(-1, QStringLiteral("请勾选需要插入内外链的站点"));
    for (qint64 id : ids)
        store.startTask(id,
                        SiteStore::Task{QStringLiteral("正在插入内外链"), QStringLiteral("内外链插入完成")});
    Relations(service, QStringLiteral("link")).add(gid, ids);
    return okReply();
}

} // namespace

void registerCodeMethods(StandinService &service)
{
    service.registerMethod(QStringLiteral("code.web.search"), searchAdCodes);
    service.registerMethod(QStringLiteral("code.web.get"), getAdCode);
    service.registerMethod(QStringLiteral("code.web.save"), saveAdCode);
    service.registerMethod(QStringLiteral("code.web.delete"), deleteAdCode);
    service.registerMethod(QStringLiteral("code.web.relation"), adCodeSites);
    service.registerMethod(QStringLiteral("code.web.remove"), removeAdCode);
    service.registerMethod(QStringLiteral("code.web.insert"), insertAdCode);
    // Works together with the file handler below: the address this method returns lies under
    // kAdPicturePath, the prefix servePicture() answers, so the two have to be registered
    // together.
    service.registerMethod(QStringLiteral("image.url.get"), pictureAddress);
    service.registerMethod(QStringLiteral("code.link.search"), searchLinks);
    service.registerMethod(QStringLiteral("code.link.save"), saveLink);
    service.registerMethod(QStringLiteral("code.link.delete"), deleteLinks);
    service.registerMethod(QStringLiteral("code.link.relation"), linkGroupSites);
    service.registerMethod(QStringLiteral("code.link.insert"), insertLinkGroup);
    // Pictures are answered without a token, as a browser would fetch them.
    service.addFileHandler([&service](const HttpExchangePtr &exchange) { return servePicture(service, exchange); });
}
