/*
 * Builds, checks and converts the rows of websites to be created. Rows start in newRow or
 * parseBulkText; checkDomains normalises their domains in place, and findExistingRow asks the
 * back-end about the domains as they then stand. Text from bulkText has to pass through
 * normaliseBulkText before parseBulkText, since the first writes "｜" and the last splits only at
 * "|".
 */
#include "sites/site_rows.h"

#include "base/json_read.h"
#include "sites/domain_check.h"
#include "sites/site_group_requests.h"
#include "sites/site_requests.h"

#include <QRandomGenerator>

namespace SiteRows {

namespace {
const QString kDomain = QStringLiteral("domain");
const QString kTitle = QStringLiteral("title");
const QString kGid = QStringLiteral("gid");
const QString kAppPack = QStringLiteral("app_pack");
const QString kTitlePlaceholder = QStringLiteral("网站标题");
const QString kBar = QStringLiteral("｜");

QString text(const QJsonObject &row, const QString &key)
{
    return JsonRead::text(row.value(key));
}
} // namespace

QJsonObject newRow(const QJsonObject &host, qint64 gid, bool withPackage)
{
    QJsonObject row{
        {kDomain, QString()},
        {kTitle, QString()},
        {kGid, gid},
        {QStringLiteral("host_id"), host.value(QStringLiteral("id"))},
        {QStringLiteral("host_name"), JsonRead::text(host.value(QStringLiteral("name")))},
    };
    if (withPackage)
        row.insert(kAppPack, QJsonObject{{QStringLiteral("id"), 0}});
    return row;
}

void pickSitePackage(QJsonObject &row, const QJsonArray &packages)
{
    // A missing app_pack reads as id 0, like the blank one from newRow, so both get a package. A
    // row that already has one keeps it, however often this is called.
    const QJsonObject current = JsonRead::object(row.value(kAppPack));
    if (JsonRead::integer(current.value(QStringLiteral("id")), 0) > 0)
        return;
    if (packages.isEmpty()) {
        row.insert(kAppPack, QJsonObject{{QStringLiteral("id"), 0}});
        return;
    }
    // bounded excludes its upper end, so the index runs from 0 to size - 1; the empty list has to
    // be dealt with before this.
    const auto at = QRandomGenerator::global()->bounded(int(packages.size()));
    row.insert(kAppPack, JsonRead::object(packages.at(at)));
}

std::optional<Refusal> checkDomains(QJsonArray &rows)
{
    QStringList earlier;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QJsonObject row = rows.at(i).toObject();
        const DomainCheck check = DomainCheck::check(text(row, kDomain));
        // The refusal's row counts from 0 and the message from 1: a bad third row gives row 2 and
        // a text for website 3.
        if (!check.ok())
            return Refusal{int(i), check.message(int(i) + 1)};
        for (const QString &other : earlier) {
            if (other.compare(check.domain(), Qt::CaseInsensitive) == 0)
                return Refusal{int(i),
                               QStringLiteral("域名「") + check.domain() + QStringLiteral("」重复输入。")};
        }
        earlier.append(check.domain());
        row.insert(kDomain, check.domain());
        // row is a copy, so the normalised domain reaches the caller's array only through this.
        rows.replace(i, row);
    }
    return std::nullopt;
}

QString lookupDomain(const QJsonObject &row)
{
    return text(row, kDomain).toLower();
}

QString existsText(const QString &lowerDomain)
{
    return QStringLiteral("域名「") + lowerDomain + QStringLiteral("」已存在，请不要重复绑定。");
}

QCoro::Task<std::optional<Refusal>> findExistingRow(QJsonArray rows, qint64 hostId)
{
    // The requests run one at a time, so the refusal names the lowest matching row. rows is held
    // by value because it is read again after each co_await.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString domain = lookupDomain(rows.at(i).toObject());
        WebsiteLookup lookup;
        lookup.host_id = hostId;
        lookup.domain = domain;
        auto reply = co_await getWebsite(lookup);
        if (reply.ok())
            co_return Refusal{int(i), existsText(domain)};
    }
    co_return std::nullopt;
}

QString bulkText(const QJsonArray &rows, const QJsonArray &groups)
{
    const QHash<qint64, QString> groupNames = SiteGroups::names(groups);
    QString out;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QString domain = text(row, kDomain);
        if (domain.isEmpty())
            continue;
        const QString title = text(row, kTitle);
        // The placeholder keeps the title field filled, and parseBulkText turns it back into an
        // empty title. A row for a.com without a title in a group named News becomes
        // "a.com｜网站标题｜News".
        out += domain + kBar + (title.isEmpty() ? kTitlePlaceholder : title) + kBar +
               groupNames.value(JsonRead::integer(row.value(kGid), 0)) + u'\n';
    }
    return out;
}

std::optional<QString> bulkTextRefusal(const QString &text)
{
    QString compact = text;
    compact.remove(u' ');
    if (compact.isEmpty())
        return QStringLiteral("请输入内容");
    return std::nullopt;
}

QString normaliseBulkText(const QString &text)
{
    QString out = text;
    // The pair goes first: replacing single CRs first would turn each CR LF into two line feeds.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    out.replace(kBar, QStringLiteral("|"));
    return out;
}

QJsonArray parseBulkText(const QString &text, const QJsonArray &groups, const QJsonObject &host,
                         const std::optional<QJsonArray> &packages)
{
    QJsonArray rows;
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(u'|');
        qint64 gid = 1;
        // at(2) needs the size check, while value(0) and value(1) below give an empty text for a
        // missing field. If News has id 4, "A.com|网站标题|News" gives a.com, no title and gid 4;
        // "b.com" alone gives gid 1.
        if (fields.size() >= 3)
            gid = SiteGroups::idOfName(groups, fields.at(2).trimmed()).value_or(1);
        QJsonObject row = newRow(host, gid, false);
        row.insert(kDomain, fields.value(0).trimmed().toLower());
        const QString title = fields.value(1).trimmed();
        row.insert(kTitle, title == kTitlePlaceholder ? QString() : title);
        // A list that is present but empty still adds app_pack with id 0; without a list the key
        // stays absent.
        if (packages)
            pickSitePackage(row, *packages);
        rows.append(row);
    }
    return rows;
}

} // namespace SiteRows
