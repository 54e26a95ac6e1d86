#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

// What the back-end finds on a server: the sites of its hosting panel (ServerSite: id, name,
// path) for the import dialog, and a website's files for the file browser (ServerFile:
// is_dir, name, up_time, size). Each request sends through callBackend and returns the decoded
// reply; none shows anything.

// host.web.search: host_id, page, keyword (the text as typed, not split). The back-end sets
// the page size; a page of fewer than serverSitePageSize sites is the last. Reply: web_list.
QCoro::Task<BackendReply> searchServerSites(qint64 hostId, qint64 page, QString keyword = {});
// web.import: host_id, bt_sid (the site's id), bt_web_name (its name), path (its path).
QCoro::Task<BackendReply> importServerSite(qint64 hostId, QJsonObject site);
// host.file.search: host_id, path, refresh (true reads the folder afresh). Reply: file_list.
QCoro::Task<BackendReply> searchHostFiles(qint64 hostId, QString path, bool refresh = false);

namespace ServerSites {
inline constexpr int pageSize = 100;
// A page of fewer than pageSize sites ends the list.
bool isLastPage(const QJsonArray &page);
// Whether the page holds a site whose id is not in seen yet; adds the page's ids to seen.
// Import-all stops at a page that brings nothing new (a back-end that repeats its last page).
bool bringsNewSites(const QJsonArray &page, QSet<qint64> &seen);
// The text of a server in the import dialog's list: its alias, or its name when the alias is
// empty; and "主机：" + name + ":" + port.
QString serverTitle(const QJsonObject &host);
QString serverAddress(const QJsonObject &host);
} // namespace ServerSites
