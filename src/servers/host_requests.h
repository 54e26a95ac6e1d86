#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

// Requests about the user's servers (Host records). Each sends through callBackend and returns
// the decoded reply; none shows anything.

// host.search with the keyword as typed (not split, blanks kept). Reply: host_list.
QCoro::Task<BackendReply> searchHosts(QString keyword = {});
// host.get. Reply: host.
QCoro::Task<BackendReply> getHost(qint64 hostId);
// host.delete; the back-end removes the server's websites with it.
QCoro::Task<BackendReply> deleteHost(qint64 hostId);
// host.update with the whole form map when it has an id above 0, otherwise host.add with the
// map and fail2ban_status false; a nested map (config) goes as bracketed fields
// (config[fail2Ban][cc_max_try]). Reply: host (the saved record); code -10 asks for a panel
// vendor account in bt_username before the server can be added.
QCoro::Task<BackendReply> saveHost(QJsonObject form);
// host.config.set: the protection map (config.fail2Ban of a Host) as one JSON text.
QCoro::Task<BackendReply> setHostConfig(qint64 hostId, QJsonObject protection);

namespace HostRequests {
// The order in which a Host's own keys are sent.
const QStringList &fieldOrder();
} // namespace HostRequests
