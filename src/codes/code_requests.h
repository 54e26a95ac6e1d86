#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// Ad codes and link groups as other screens list them. Each request sends through callBackend
// and returns the decoded reply; none shows anything. Keywords go out as the search text split
// at every blank (an empty list for no text).

// code.web.search: keywords. Reply: code_list (AdCode records: id, name, ...).
QCoro::Task<BackendReply> searchAdCodes(QString keyword = {});
// code.link.search: gid (0: one entry per link group), keywords. Reply: link_list; with gid 0
// each entry carries its group's gid (link groups have no name), otherwise the links of that
// group (SiteLink: id, gid, txt, href).
QCoro::Task<BackendReply> searchLinks(QString keyword = {}, qint64 gid = 0);

// code.web.get: id. Reply: item (AdCode).
QCoro::Task<BackendReply> getAdCode(qint64 id);
// code.web.save: id (0 for a new code), base, setup (as JSON text), script. Reply: item (id,
// base, name).
QCoro::Task<BackendReply> saveAdCode(qint64 id, QJsonObject code);
// code.web.delete: id.
QCoro::Task<BackendReply> deleteAdCode(qint64 id);
// code.web.relation: code_id, keywords, page. Reply: total, web_list (the websites carrying it).
QCoro::Task<BackendReply> searchAdCodeSites(qint64 codeId, QString keyword, int page);
// code.web.remove: code_id, web_id.
QCoro::Task<BackendReply> removeAdCodeFromSite(qint64 codeId, qint64 webId);
// image.url.get: image_path (a local file). Reply: url, the address the back-end serves it at.
QCoro::Task<BackendReply> imageUrl(QString localPath);

// code.link.save: id (0 for a new link), gid, txt, href of one SiteLink.
QCoro::Task<BackendReply> saveLink(QJsonObject link);
// code.link.relation: link_gid, keywords, page. Reply: total, web_list.
QCoro::Task<BackendReply> searchLinkGroupSites(qint64 gid, QString keyword, int page);
// code.link.delete in its three forms. Each refuses a gid of 0 or less without a request (the
// back-end would read it as no group); deleteLinks sends nothing for no ids and
// removeLinkGroupFromSite refuses a website id of 0 or less, since either would otherwise go out
// as the delete of the whole group.
QCoro::Task<BackendReply> deleteLinks(qint64 gid, QList<qint64> linkIds);
QCoro::Task<BackendReply> removeLinkGroupFromSite(qint64 gid, qint64 webId);
QCoro::Task<BackendReply> deleteLinkGroup(qint64 gid);

namespace LinkGroups {
// The link_list of searchLinks with gid 0 as picker entries: each entry's name is its gid in
// exact decimal digits (never through a double).
QJsonArray pickerEntries(const QJsonArray &linkList);
// The gid of a group made at that local time: the year without its first digit, then month,
// day, hour, minute and second with two digits each, read as one decimal number.
qint64 newGid(const QDateTime &localTime);
} // namespace LinkGroups
