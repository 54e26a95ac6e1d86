#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>

#include <optional>

class QObject;

// The usual wait of a screen or dialog for one reply: the busy indicator on behalf of owner
// while request runs; then the indicator goes, or the failure's text shows as an error toast.
// Answers the reply when it succeeded and owner still exists, none otherwise. When owner closes
// while it waits, its busy indicator goes with it.
QCoro::Task<std::optional<BackendReply>> awaitWithBusy(QObject *owner, QCoro::Task<BackendReply> request);
