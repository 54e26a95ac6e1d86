#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>

// api.pid.get: the reply carries the back-end's process id as pid on code 0.
QCoro::Task<BackendReply> fetchBackendPid();

// Ends a back-end left from an earlier run, then starts the back-end: its library's start()
// from the asset folder, or when that fails its executable (detached), setting startupError.
// Then makes sure the port is served by that back-end: api.pid.get must answer this process's
// id (the library) or the started executable's. Otherwise startupError is set and callBackend
// sends nothing more to that port (globals().backendTrust). A process of the same user that
// reads this client's id and answers it passes; a stale or foreign service never gets the
// token or a password.
QCoro::Task<> startBackend();

// api.exit; the reply is not used.
QCoro::Task<BackendReply> exitBackend();

namespace BackendProcess {
// Whether the process that api.pid.get named may be ended: above 0, not this process, and
// running the back-end's executable or this client's own (a library back-end runs in a client).
bool mayTerminate(qint64 pid);
// Loads the library and calls start(); false when anything fails.
bool startLibrary(const QString &path);
inline const QString startupFailureText = QStringLiteral("启动异常，请联系客服。");
// How long a started executable may take to answer (while its port refuses connections), and
// how often it is asked meanwhile.
inline constexpr int executableWaitMs = 5000;
inline constexpr int pidPollMs = 100;
// Whether api.pid.get answers pid, asked again while it fails for up to waitMs.
QCoro::Task<bool> answersAs(qint64 pid, int waitMs);
} // namespace BackendProcess
