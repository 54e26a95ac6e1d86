#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QString>

// ApiAccount: an AI or translation account as the back-end lists it in account_list: id
// (integer), name, type ("text", "image", "trans" or "web"), alias, status (1 while it is
// configured and usable), sort, api (the provider's fields, sent as JSON text).

// api.account.search with type (an empty text lists every type); reply account_list, in the
// back-end's order.
QCoro::Task<BackendReply> searchApiAccounts(QString type = {});
