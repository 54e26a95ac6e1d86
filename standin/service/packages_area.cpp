// Site packages: the basic packages, the online catalogue by category and page, the packages
// kept on this computer (imported from a dropped archive, made by exporting a website, deleted),
// the pictures of all of them served on the service's own port, and the size and bytes of a
// local picture for the export dialog.
#include "packages_area.h"

#include "core/reply_json.h"
#include "site_store.h"
#include "standin_service.h"

#include <QBuffer>
#include <QCache>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {
const QString kArea = QStringLiteral("packages");
const QString kPicturePath = QStringLiteral("/standin/picture/");
constexpr int kCatalogSize = 120;
constexpr int kDefaultPageSize = 50;
constexpr qint64 kDefaultExportDelayMs = 3000;

// The digest as 32 lowercase hexadecimal digits. Packages are compared by this exact text, so
// every md5 made here has to use the same form.
QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Gives a package record its full set of fields, so that callers only insert what differs. The
// picture is a key, not an address; packageForReply turns it into one, and an empty key means no
// picture.
QJsonObject package(const QString &md5, const QString &name, const QString &base, const QString &version,
                    const QString &picture)
{
    return QJsonObject{
        {QStringLiteral("md5"), md5},
        {QStringLiteral("name"), name},
        {QStringLiteral("version"), version},
        {QStringLiteral("picture"), picture},
        {QStringLiteral("base"), base},
        {QStringLiteral("desc"), QString(name + QStringLiteral("，安装即用。"))},
        {QStringLiteral("dep_name"), QStringLiteral("演示开发者")},
        {QStringLiteral("dep_site"), QString()},
        {QStringLiteral("preview"), QString()},
        {QStringLiteral("path"), QString()},
        {QStringLiteral("is_agent"), false},
    };
}

// The md5s count up from 1 so that the demo package groups can name the same packages. The fourth
// package has neither version nor picture, which covers the empty case of both.
QJsonArray demoLocalPackages()
{
    const auto demoMd5 = [](int n) { return QStringLiteral("%1").arg(n, 32, 16, QChar(u'0')); };
    return QJsonArray{
        package(demoMd5(1), QStringLiteral("WordPress企业官网"), QStringLiteral("WordPress"), QStringLiteral("6.4"),
                QStringLiteral("local-1")),
        package(demoMd5(2), QStringLiteral("WordPress个人博客"), QStringLiteral("WordPress"), QStringLiteral("6.4"),
                QStringLiteral("local-2")),
        package(demoMd5(3), QStringLiteral("ZBlog资讯站"), QStringLiteral("ZBlog"), QStringLiteral("1.7"),
                QStringLiteral("local-3")),
        package(demoMd5(4), QStringLiteral("EYouCms企业站"), QStringLiteral("EYouCms"), QString(), QString()),
    };
}

// A category's id is its position here plus 1, for the catalogue's "cid" as well as for the
// category list. Reordering the names changes what an id means.
const QStringList &categoryNames()
{
    static const QStringList names{QStringLiteral("企业官网"), QStringLiteral("个人博客"), QStringLiteral("资讯门户"),
                                   QStringLiteral("电商商城"), QStringLiteral("落地页")};
    return names;
}

// The online catalogue: the same packages on every call, each in one category.
QJsonObject catalogPackage(int n)
{
    static const QStringList bases{QStringLiteral("WordPress"), QStringLiteral("ZBlog"), QStringLiteral("EYouCms")};
    // Everything follows from n. For n = 7 the category is 7 % 5 + 1 = 3, the base is entry 7 % 3
    // = 1 (ZBlog), the version is 2.7, and there is no picture because 7 is divisible by 7.
    const qint64 category = n % categoryNames().size() + 1;
    // The md5 is taken from a fixed text with n in it, not from file contents. That keeps it the
    // same on every call, which isKnownPackage relies on to recognise a package it was given
    // earlier.
    QJsonObject record = package(md5Of(QByteArray("catalog-") + QByteArray::number(n)),
                                 categoryNames().at(category - 1) + QStringLiteral("模板") + QString::number(n),
                                 bases.at(n % bases.size()), QStringLiteral("2.%1").arg(n % 10),
                                 n % 7 == 0 ? QString() : QStringLiteral("online-%1").arg(n));
    record.insert(QStringLiteral("id"), 1000 + n);
    record.insert(QStringLiteral("cid"), category);
    record.insert(QStringLiteral("is_agent"), true);
    return record;
}

// Built anew on each call and not kept in the records, so basic packages cannot be deleted through
// deletePackage.
QJsonArray basicPackages()
{
    QJsonArray list;
    int n = 1;
    for (const QString &base : {QStringLiteral("WordPress"), QStringLiteral("ZBlog"), QStringLiteral("EYouCms")}) {
        QJsonObject record = package(md5Of(base.toUtf8()), base, base, QStringLiteral("1.0"),
                                     QStringLiteral("basic-") + QString::number(n));
        // The number moves on only after the picture key has used it, so id 1 goes with "basic-1".
        record.insert(QStringLiteral("id"), n++);
        record.insert(QStringLiteral("is_basic"), true);
        record.insert(QStringLiteral("path"),
                      QString(QStringLiteral("/standin/basic/") + base.toLower() + QStringLiteral(".vsx.gz")));
        list.append(record);
    }
    return list;
}

// A picture larger than this is not read (its Base64 stays well under the client's reply cap).
constexpr qint64 kMostPictureBytes = 16 * 1024 * 1024;
// How many drawn pictures are kept, the most recently asked for: any name is answered without a
// session, so the pictures of names asked once must not pile up.
constexpr int kKeptPictures = 256;

// A small picture of its own for every picture key: a band of colours picked from the key.
QByteArray drawPicture(const QString &key)
{
    // The first six of the 16 digest bytes give the two colours, so a key gets the same picture
    // whenever it is drawn again, even after its cached copy was dropped.
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5);
    QImage image(160, 120, QImage::Format_RGB32);
    // The cast keeps a byte in 0 to 255. A plain char may be signed, and 0xF0 would then arrive as
    // -16, which is no valid colour component.
    const QColor top(quint8(hash.at(0)), quint8(hash.at(1)), quint8(hash.at(2)));
    const QColor bottom(quint8(hash.at(3)), quint8(hash.at(4)), quint8(hash.at(5)));
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 160, 120);
    gradient.setColorAt(0, top.lighter(130));
    gradient.setColorAt(1, bottom);
    painter.fillRect(image.rect(), gradient);
    painter.fillRect(QRect(16, 16, 128, 18), QColor(255, 255, 255, 200));
    painter.fillRect(QRect(16, 44, 60, 60), QColor(255, 255, 255, 140));
    painter.fillRect(QRect(84, 44, 60, 26), QColor(255, 255, 255, 110));
    painter.fillRect(QRect(84, 78, 60, 26), QColor(255, 255, 255, 110));
    // Painting has to be finished before the image is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Kept or generated records go out through here, so that each is given an image address in place
// of its picture key.
QJsonArray forReply(const StandinService &service, const QJsonArray &packages)
{
    QJsonArray list;
    for (const QJsonValue &value : packages)
        list.append(packageForReply(service, value.toObject()));
    return list;
}

QByteArray searchBasic(StandinService &service, const FormData &)
{
    return okReply({{QStringLiteral("app_list"), forReply(service, basicPackages())}});
}

// Filters by category first and pages afterwards. The total counts all matches, not the rows of
// the page, so a client can work out how many pages there are.
QByteArray searchCatalog(StandinService &service, const FormData &form)
{
    QSet<qint64> categories;
    // Text that is not a number becomes 0, an id no category has. It still makes the set
    // non-empty, so it does not count as asking for everything.
    for (const QString &text : form.texts(QStringLiteral("cid_list")))
        categories.insert(text.toLongLong());
    // Pages count from 1. A page or page size of 0 or less is raised to 1.
    const qint64 page = qMax<qint64>(1, form.integer(QStringLiteral("page"), 1));
    const qint64 size = qMax<qint64>(1, form.integer(QStringLiteral("page_size"), kDefaultPageSize));
    QJsonArray matching;
    for (int n = 1; n <= kCatalogSize; ++n) {
        const QJsonObject record = catalogPackage(n);
        // No chosen category means all 120 packages; category 2 alone leaves 24 of them, n = 1, 6,
        // 11 and so on up to 116.
        if (categories.isEmpty() || categories.contains(record.value(QStringLiteral("cid")).toInteger()))
            matching.append(record);
    }
    QJsonArray pageRows;
    // With 120 matches and 50 to a page, page 3 covers indexes 100 to 119, which is 20 rows. Page
    // 4 would start at 150, so the loop does not run and the list is empty.
    for (qint64 i = (page - 1) * size; i < qMin<qint64>(matching.size(), page * size); ++i)
        pageRows.append(matching.at(i));
    return okReply({{QStringLiteral("app_list"), forReply(service, pageRows)},
                    {QStringLiteral("total"), matching.size()}});
}

QByteArray searchCategories(StandinService &, const FormData &)
{
    QJsonArray list;
    for (qsizetype i = 0; i < categoryNames().size(); ++i)
        list.append(QJsonObject{{QStringLiteral("id"), i + 1}, {QStringLiteral("name"), categoryNames().at(i)}});
    return okReply({{QStringLiteral("cate_list"), list}});
}

QByteArray searchLocal(StandinService &service, const FormData &)
{
    return okReply({{QStringLiteral("app_pack_list"), forReply(service, localPackageRecords(service).all())}});
}

// Imports an archive by reference: its contents are read only to compute the md5, and the record
// keeps the path. Name and md5 come from the file, while base and version are set to fixed values.
QByteArray addPackage(StandinService &service, const FormData &form)
{
    const QString path = form.text(QStringLiteral("pack_path"));
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        return replyJson(1, QStringLiteral("站包文件不存在"));
    // The ending may be followed by more text, so "shop.vsx.gz.1" is accepted too. The comparison
    // is case-sensitive.
    if (!file.fileName().contains(QStringLiteral(".vsx.gz")))
        return replyJson(1, QStringLiteral("站包格式错误"));
    QFile archive(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    // addData reads the device to its end in pieces, so a large archive is not held in memory
    // whole. It returns false when reading fails.
    if (!archive.open(QIODevice::ReadOnly) || !hash.addData(&archive))
        return replyJson(1, QStringLiteral("站包文件无法读取"));
    const QString md5 = QString::fromLatin1(hash.result().toHex());
    QString name = file.fileName();
    // Cuts at the first occurrence, so "shop.vsx.gz" becomes "shop". The check above guarantees
    // that there is one. A file called just ".vsx.gz" leaves an empty name, which is replaced
    // below.
    name.truncate(name.indexOf(QStringLiteral(".vsx.gz")));
    AreaRecords records = localPackageRecords(service);
    for (const QJsonValue &value : records.all()) {
        // Duplicates are recognised by content, so a renamed copy is found as well. The answer is
        // still code 0, with a message that nothing needed importing, and the existing record
        // stays as it was.
        if (value.toObject().value(QStringLiteral("md5")).toString() == md5)
            return replyJson(0, QStringLiteral("站包已存在，无需重复导入"));
    }
    QJsonObject record = package(md5, name.isEmpty() ? QStringLiteral("未命名站包") : name, QStringLiteral("WordPress"),
                                 QStringLiteral("1.0"), QStringLiteral("import-") + md5);
    record.insert(QStringLiteral("path"), path);
    records.add(record);
    return replyJson(0, QStringLiteral("站包导入成功"));
}

// Looks the package up by md5, because that is what the client sends, but removes it by record id.
// Neither the archive file nor the groups that list the md5 are touched here.
QByteArray deletePackage(StandinService &service, const FormData &form)
{
    const QString md5 = form.text(QStringLiteral("md5"));
    AreaRecords records = localPackageRecords(service);
    for (const QJsonValue &value : records.all()) {
        const QJsonObject record = value.toObject();
        // An empty md5 matches nothing, so a request without one ends in the error reply and
        // cannot remove a record that lacks an md5.
        if (!md5.isEmpty() && record.value(QStringLiteral("md5")).toString() == md5) {
            records.remove(RecordRead::id(record.value(QStringLiteral("id"))));
            return okReply();
        }
    }
    return replyJson(1, QStringLiteral("站包不存在"));
}

// The export runs as a task on the website; when it ends the new package is kept.
QByteArray exportWebsite(StandinService &service, const FormData &form)
{
    const qint64 webId = form.integer(QStringLiteral("web_id"));
    SiteStore &store = SiteStore::of(service);
    const auto website = store.find(webId);
    if (!website)
        return replyJson(1, QStringLiteral("网站不存在"));
    const QString name = form.text(QStringLiteral("name"));
    if (name.isEmpty())
        return replyJson(1, QStringLiteral("请输入站包名称"));
    // The area may hold its own delay under "export_delay_ms"; without one the export takes 3000
    // ms.
    const qint64 delay = service.area(kArea).value(QStringLiteral("export_delay_ms")).toInteger(kDefaultExportDelayMs);
    // The task and the timer below get the same delay, so the new package appears at about the
    // time the website's task runs out.
    store.startTask(webId, SiteStore::Task{.msg = QStringLiteral("正在生成站包"), .tip = QString(), .durationMs = delay});
    // The current time in milliseconds is part of the hashed text, so exporting the same website
    // again under the same name and version later gives another md5, and with it a separate
    // package.
    const QString md5 = md5Of((QStringLiteral("export-%1-").arg(webId) + name + form.text(QStringLiteral("version")) +
                               QString::number(QDateTime::currentMSecsSinceEpoch()))
                                  .toUtf8());
    QJsonObject record = package(md5, name, website->value(QStringLiteral("app_base")).toString(),
                                 form.text(QStringLiteral("version")), QStringLiteral("export-") + md5);
    // Replaces the default description that package() has filled in; the developer fields below
    // are replaced in the same way.
    record.insert(QStringLiteral("desc"), form.text(QStringLiteral("desc")));
    record.insert(QStringLiteral("dep_name"), form.text(QStringLiteral("dep_name")));
    record.insert(QStringLiteral("dep_site"), form.text(QStringLiteral("dep_site")));
    // Kept in the record only. packageForReply takes it out again, so the local path does not
    // appear in package lists.
    record.insert(QStringLiteral("image_path"), form.text(QStringLiteral("image_path")));
    // The lambda runs after this call has returned, so it holds the finished record by value and
    // opens the package records anew. With the service as the timer's context, nothing is run once
    // the service is destroyed, and the guard checks the same.
    QPointer<StandinService> guard(&service);
    QTimer::singleShot(delay, &service, [guard, record] {
        if (guard)
            localPackageRecords(*guard).add(record);
    });
    return okReply();
}

QByteArray imageBase64(StandinService &, const FormData &form)
{
    const QString path = form.text(QStringLiteral("image_path"));
    // Only a regular file is opened (a pipe would block the service, a device never end), and
    // only one of a picture's size.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return replyJson(1, QStringLiteral("图片读取失败"));
    if (info.size() > kMostPictureBytes)
        return replyJson(1, QStringLiteral("图片不能超过16MB"));
    // The size is tested again on the opened file, because the path could have changed since the
    // first check.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential() || file.size() > kMostPictureBytes)
        return replyJson(1, QStringLiteral("图片读取失败"));
    // Asking for one byte more than allowed shows whether the file has outgrown the limit:
    // 16777216 bytes pass, and a result of 16777217 is refused.
    const QByteArray bytes = file.read(kMostPictureBytes + 1);
    if (bytes.size() > kMostPictureBytes)
        return replyJson(1, QStringLiteral("图片不能超过16MB"));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size is asked of the reader without loading the picture itself. Bytes that yield no
    // valid size are answered as not being a picture.
    const QSize size = reader.size();
    if (!size.isValid())
        return replyJson(1, QStringLiteral("不是有效的图片"));
    // The file's own bytes are sent, not a re-encoded picture. Base64 turns 3 bytes into 4
    // characters, so a file at the limit becomes 22369624 characters.
    return okReply({{QStringLiteral("width"), size.width()},
                    {QStringLiteral("height"), size.height()},
                    {QStringLiteral("base64"), QString::fromLatin1(bytes.toBase64())}});
}

} // namespace

// The one way to the kept packages, used by the package groups too, so that all callers name the
// same area and the same demo set.
AreaRecords localPackageRecords(StandinService &service)
{
    return AreaRecords(service, kArea, demoLocalPackages);
}

// Tells whether an md5 belongs to a package from the chosen sources. Local packages are always
// searched; the basic ones and the catalogue only when their flag is set.
bool isKnownPackage(StandinService &service, const QString &md5, bool basic, bool catalogue)
{
    const auto holds = [&md5](const QJsonArray &packages) {
        return std::any_of(packages.begin(), packages.end(), [&md5](const QJsonValue &package) {
            return package.toObject().value(QStringLiteral("md5")).toString() == md5;
        });
    };
    if (holds(localPackageRecords(service).all()) || (basic && holds(basicPackages())))
        return true;
    // The flag is part of the loop condition, so without it no catalogue package is built. With
    // it, records are made one at a time until one matches, up to 120.
    for (int n = 1; catalogue && n <= kCatalogSize; ++n) {
        if (catalogPackage(n).value(QStringLiteral("md5")).toString() == md5)
            return true;
    }
    return false;
}

// Works on its own copy of the record, so the kept one still has its picture key. The key is taken
// out and replaced by "image", a full address or an empty text when there is no picture.
QJsonObject packageForReply(const StandinService &service, QJsonObject package)
{
    const QString picture = package.take(QStringLiteral("picture")).toString();
    package.remove(QStringLiteral("image_path"));
    package.insert(QStringLiteral("image"), picture.isEmpty() ? QString() : ownPictureAddress(service, picture));
    return package;
}

// The key "local-1" becomes the path "/standin/picture/local-1.png". The file handler in
// registerPackagesArea takes this form apart again, so prefix and ending must be changed in both
// places.
QString ownPictureAddress(const StandinService &service, const QString &key)
{
    return service.ownAddress(kPicturePath + key + QStringLiteral(".png"));
}

void registerPackagesArea(StandinService &service)
{
    service.registerMethod(QStringLiteral("app.basic.search"), searchBasic);
    service.registerMethod(QStringLiteral("app.agent.search"), searchCatalog);
    service.registerMethod(QStringLiteral("app.agent.cate.search"), searchCategories);
    service.registerMethod(QStringLiteral("app.pack.search"), searchLocal);
    service.registerMethod(QStringLiteral("app.pack.add"), addPackage);
    service.registerMethod(QStringLiteral("app.pack.delete"), deletePackage);
    service.registerMethod(QStringLiteral("web.export"), exportWebsite);
    service.registerMethod(QStringLiteral("image.base64.get"), imageBase64);
    // Pictures are answered without a token, as a browser would fetch them.
    auto pictures = std::make_shared<QCache<QString, QByteArray>>(kKeptPictures);
    // The handler holds the cache by shared pointer, which keeps it alive for as long as the
    // handler exists, after this function has returned. Returning false means that the request was
    // not answered here.
    service.addFileHandler([pictures](const HttpExchangePtr &exchange) {
        const QString path = QString::fromUtf8(exchange->path);
        if (!path.startsWith(kPicturePath) || !path.endsWith(QStringLiteral(".png")))
            return false;
        // Drops the prefix and the four characters of ".png", which leaves the key that
        // ownPictureAddress was given.
        const QString key = path.mid(kPicturePath.size()).chopped(4);
        // A key is a single path segment: "/standin/picture/a/b.png" would give "a/b" and is
        // turned down, as is a path with no name before the ending.
        if (key.isEmpty() || key.contains(u'/'))
            return false;
        // The cache owns the inserted array and deletes it on eviction. Each entry has the default
        // cost of 1, so the limit counts pictures, not bytes.
        if (!pictures->contains(key))
            pictures->insert(key, new QByteArray(drawPicture(key)));
        // object() also marks the picture as recently used. The pointer belongs to the cache, so
        // it is used at once and not kept past a later insert.
        exchange->respond(200, "image/png", *pictures->object(key));
        return true;
    });
}
