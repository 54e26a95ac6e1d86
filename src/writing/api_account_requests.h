#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

// ApiAccount: an AI or translation account as the back-end lists it in account_list: id
// (integer), name (the provider's name), type ("text", "image", "trans" or "web"), alias, status
// (1 while it is configured and usable), sort, api (the provider's fields, sent as JSON text).

// api.account.search with type (an empty text lists every type); reply account_list, in the
// back-end's order.
QCoro::Task<BackendReply> searchApiAccounts(QString type = {});
// api.account.save: id (0 for a new account), name, type, alias, sort (always empty) and api as
// one JSON text; reply account, the account as the back-end now keeps it.
QCoro::Task<BackendReply> saveApiAccount(QString name, QString type, QJsonObject api, qint64 id = 0,
                                         QString alias = {});
// api.account.delete of one account.
QCoro::Task<BackendReply> deleteApiAccount(qint64 id);
