#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QString>

// Requests about a server's hosting panel: the vendor account it is bound to, and the panel's
// own login. Each sends through callBackend and returns the decoded reply; none shows anything.

// bt.account.check: whether the vendor account is valid (used before a new server is added).
QCoro::Task<BackendReply> checkBtAccount(QString username, QString password);
// host.bt.bind: binds the panel of an existing server to the vendor account.
QCoro::Task<BackendReply> bindHostBtAccount(qint64 hostId, QString username, QString password);
// bt.account.save: keeps the vendor account with the back-end.
QCoro::Task<BackendReply> saveBtAccount(QString username, QString password);

namespace PanelAccountType {
inline const QString account = QStringLiteral("account"); // the panel's login
inline const QString temp = QStringLiteral("temp");       // a one-time temporary login link
} // namespace PanelAccountType

// host.bt.default.get with type "account" or "temp" (PanelAccountType). Reply: bt_default
// (panel_url, username, password) and msg, a warning about the panel when not empty.
QCoro::Task<BackendReply> getPanelAccount(qint64 hostId, QString type);
// host.bt.default.set: resets the panel's login name and password.
QCoro::Task<BackendReply> setPanelAccount(qint64 hostId, QString panelUrl, QString username,
                                          QString password);
