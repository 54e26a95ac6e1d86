#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// SiteRow: one website to be created on a server, as the add-sites dialog returns it: domain
// (";" between the domains, the main domain first), title, gid, host_id, host_name and, when
// the install picks random packages, app_pack (a SitePackage). The install and AI-building
// screens keep lists of them per server.
namespace SiteRows {

// A row the submit refused: its position (from 0) and the text to show.
struct Refusal
{
    int row = 0;
    QString message;
    bool operator==(const Refusal &) const = default;
};

// A blank row for the server (a Host: id and name are read) in the group gid; withPackage adds
// app_pack {id: 0}.
QJsonObject newRow(const QJsonObject &host, qint64 gid, bool withPackage);
// Keeps a row's app_pack whose id is above 0; otherwise stores a package chosen at random from
// packages. With no packages the row keeps (or gets) app_pack {id: 0}, which later fails its
// package path and is reported for that row.
void pickSitePackage(QJsonObject &row, const QJsonArray &packages);

// The submit's domain checks over the rows, in order: each row's domain text checked (see
// DomainCheck; messages carry "网站" + n + "："), a text repeating an earlier row's (letters
// compared without case) refused with "域名「" + text + "」重复输入。". Each row that passes gets
// its normalised text as domain, so a refusal at row k leaves rows before it normalised.
std::optional<Refusal> checkDomains(QJsonArray &rows);
// The text the existence check sends for a row: its domain in lower case.
QString lookupDomain(const QJsonObject &row);
// "域名「" + domain + "」已存在，请不要重复绑定。".
QString existsText(const QString &lowerDomain);
// The existence check: getWebsite with the server's id and each row's lookupDomain, one after
// another, stopping at the first row the server already has (code 0). Other codes count as
// absent.
QCoro::Task<std::optional<Refusal>> findExistingRow(QJsonArray rows, qint64 hostId);

// The bulk text built from the rows: per row with a domain, domain + "｜" + (title, or
// "网站标题" when empty) + "｜" + the name of its group (nothing when none matches) + LF.
QString bulkText(const QJsonArray &rows, const QJsonArray &groups);
// The bulk box's check: "请输入内容" when nothing but blanks was typed.
std::optional<QString> bulkTextRefusal(const QString &text);
// CR LF, then each remaining CR, become LF; each "｜" becomes "|".
QString normaliseBulkText(const QString &text);
// The rows of a (normalised) bulk text, one per non-empty line: domain = the first field
// trimmed, in lower case; title = the second field trimmed (empty for "网站标题"); gid = the id
// of the first group named like the trimmed third field, else 1. With packages (the dialog has
// package group ids) each row gets a random package.
QJsonArray parseBulkText(const QString &text, const QJsonArray &groups, const QJsonObject &host,
                         const std::optional<QJsonArray> &packages = std::nullopt);

} // namespace SiteRows
