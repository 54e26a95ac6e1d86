// Package groups as the add-sites dialog reads them (random packages per row): a demo set of
// groups and packages.
#include "core/reply_json.h"
#include "sites_area.h"
#include "standin_service.h"

namespace {

QJsonObject package(qint64 id, const char *name, const char *base, const char *version)
{
    const QString md5 = QStringLiteral("%1").arg(id, 32, 16, QChar(u'0'));
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("md5"), md5},
        {QStringLiteral("name"), QString::fromUtf8(name)},
        {QStringLiteral("version"), QLatin1String(version)},
        {QStringLiteral("image"), QString()},
        {QStringLiteral("base"), QLatin1String(base)},
        {QStringLiteral("desc"), QString::fromUtf8(name)},
        {QStringLiteral("path"), QString()},
        {QStringLiteral("is_basic"), false},
        {QStringLiteral("is_agent"), false},
    };
}

// Group 1 holds two packages, group 2 one, group 3 none.
QJsonArray packagesOf(qint64 groupId)
{
    switch (groupId) {
    case 1:
        return QJsonArray{package(1, "WordPress企业官网", "WordPress", "6.4"),
                          package(2, "WordPress个人博客", "WordPress", "6.4")};
    case 2:
        return QJsonArray{package(3, "ZBlog资讯站", "ZBlog", "1.7")};
    default:
        return {};
    }
}

QByteArray searchGroupPackages(StandinService &, const FormData &form)
{
    QJsonArray list;
    QSet<qint64> seen;
    for (const qint64 groupId : SiteFields::ids(form, QStringLiteral("g_ids"))) {
        for (const QJsonValue &value : packagesOf(groupId)) {
            const qint64 id = value.toObject().value(QStringLiteral("id")).toInteger();
            if (!seen.contains(id)) {
                seen.insert(id);
                list.append(value);
            }
        }
    }
    return okReply({{QStringLiteral("app_pack_list"), list}});
}

} // namespace

void registerPackageGroupMethods(StandinService &service)
{
    service.registerMethod(QStringLiteral("app.group.pack.search"), searchGroupPackages);
}
