#pragma once

#include "base/backend_reply.h"
#include "base/selection_state.h"
#include "base/website_filter.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Requests about websites. Each sends through callBackend and returns the decoded reply; none
// shows anything. Keywords always go out as the search text split at every blank.

// What searchWebsites sends besides the page size.
struct WebsiteSearch
{
    qint64 page = 1;
    QString tap{};               // "installed", "tip", "task"; empty for none
    QList<qint64> ids{};         // only these websites (the refresh of running tasks)
    QList<qint64> status{};      // only websites in these states
    std::optional<qint64> gid{}; // sent empty when absent
    std::optional<qint64> host_id{};
    std::optional<QString> keyword{};  // split at blanks into keywords
    std::optional<QString> order_by{}; // sent empty when absent
};

// web.search: page, limit, tap, ids, status, gid, host_id, keywords, order_by.
// Reply: total, web_list (Website records).
QCoro::Task<BackendReply> searchWebsites(qint64 limit, WebsiteSearch search = {});

// Who getWebsite asks for: one website by id, or the website of a server holding a domain.
struct WebsiteLookup
{
    qint64 web_id = 0;
    qint64 host_id = 0;
    QString domain{}; // ";" between the domains
};
// web.get with web_id, host_id and domain (defaults included). Code 0 when a website matched,
// with it under web.
QCoro::Task<BackendReply> getWebsite(WebsiteLookup lookup);

// web.edit: web_id, title, domain, gid. Reply: web (the changed Website).
QCoro::Task<BackendReply> editWebsite(qint64 webId, QString title = {}, QString domain = {}, qint64 gid = 0);

// web.update: web_id, and gid only when given (the group change of a card).
QCoro::Task<BackendReply> updateWebsite(qint64 webId, std::optional<qint64> gid = std::nullopt);

// web.ssl.get: web_id. Reply: ssl, ssl_auto.
QCoro::Task<BackendReply> getWebsiteSsl(qint64 webId);
// web.ssl.close: web_id.
QCoro::Task<BackendReply> closeWebsiteSsl(qint64 webId);
// web.ssl.apply: tap, gid, host_id, keywords, check_all, check_ids, uncheck_ids, ssl_auto.
// A card sends its site alone: an empty filter and check_ids = {id}.
QCoro::Task<BackendReply> applyWebsiteSsl(WebsiteFilter filter, SelectionState selection, qint64 sslAuto);

// web.task.stop: gid, host_id, keywords, check_ids. No ids stops every task of the filter.
QCoro::Task<BackendReply> stopWebsiteTasks(WebsiteFilter filter, QList<qint64> checkIds = {});
// web.tip.clear: gid, host_id, keywords, check_all, check_ids, uncheck_ids (no tap).
QCoro::Task<BackendReply> clearWebsiteTips(WebsiteFilter filter, SelectionState selection);

// code.link.insert: tap, gid, host_id, keywords, check_all, check_ids, uncheck_ids, link_gid.
QCoro::Task<BackendReply> insertLinkGroup(WebsiteFilter filter, SelectionState selection, qint64 linkGid);
// code.web.insert: tap, gid, host_id, keywords, check_all, check_ids, uncheck_ids, code_id.
QCoro::Task<BackendReply> insertAdCode(WebsiteFilter filter, SelectionState selection, qint64 codeId);

// web.admin.reset: web_id, a_user, a_pwd (as typed; the back-end enciphers what it keeps).
// Reply: web.
QCoro::Task<BackendReply> resetSiteAdmin(qint64 webId, QString aUser, QString aPwd);

// app.group.pack.search: g_ids (package group ids). Reply: app_pack_list (SitePackage records).
QCoro::Task<BackendReply> searchGroupPackages(QList<qint64> groupIds);
