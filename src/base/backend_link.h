#pragma once

#include "base/backend_reply.h"
#include "base/request.h"

#include <QCoroTask>
#include <QString>

class QNetworkAccessManager;

// The one way to the back-end. Adds the run's session token (AppGlobals::accessToken) to its
// copy of the request, posts it as a multipart form to backendBaseUrl + "/api_v1" and returns
// the reply text. Starts the back-end session (api.init) when the configuration is still empty
// or the reply asks for it with code 17, at most once per call, and then sends the request
// again. A failure of the HTTP transport comes back as the reply
// {"code":101,"msg":"网络连接失败01:<kind> : <method>"}.
QCoro::Task<QString> callBackend(Request request);

// callBackend, then the reply decoded (a text that is not a JSON object gives code 102).
QCoro::Task<BackendReply> requestBackend(Request request);

// api.init with agent_id 1000, decoded.
QCoro::Task<BackendReply> initBackendSession();

// A call of the back-end start (api.pid.get), decoded: it goes, with any session start it
// leads to, without the session token, also while the back-end is being checked (see
// BackendTrust); nothing goes once the back-end was found foreign.
QCoro::Task<BackendReply> requestStartupCall(Request request);

namespace BackendLink {
// The start-up's own calls (api.pid.get, api.init and admin.auth) are aborted after this long
// without progress, so a service that accepts and never answers turns into the transport
// failure and frees its connection; other requests wait as long as the back-end works.
inline constexpr int startupCallTimeoutMs = 5000;
// The most a reply may hold; a longer one is aborted and comes back as the transport failure
// (OperationCanceledError). Far above any page of the back-end: its largest reply, a picture of
// its 20 MB limit in Base64, is about 27 MB.
inline constexpr qint64 maxReplyBytes = 64 * 1024 * 1024;
// The long-lived network manager every request goes through.
QNetworkAccessManager &network();
// Posts sent whose reply has not come back yet.
int requestsInFlight();
// The text of the local failure reply for a transport failure of the given kind.
QString transportFailureText(const QString &kind, const QString &method);
} // namespace BackendLink
