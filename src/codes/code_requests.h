#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QJsonArray>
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

namespace LinkGroups {
// The link_list of searchLinks with gid 0 as picker entries: each entry's name is its gid in
// exact decimal digits (never through a double).
QJsonArray pickerEntries(const QJsonArray &linkList);
} // namespace LinkGroups
