#include "base/backend_link.h"

#include "base/app_globals.h"
#include "base/multipart.h"
#include "base/open_replies.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace {

const QString kAccessToken = QStringLiteral("access_token");

int g_inFlight = 0;

// Counts a post from its start to its reply (also when the reply is an error).
class InFlight final
{
public:
    InFlight() { ++g_inFlight; }
    ~InFlight() { --g_inFlight; }
    Q_DISABLE_COPY_MOVE(InFlight)
};
const QString kInitMethod = QStringLiteral("api.init");

// The calls a start-up waits on; nothing else the client sends has a time-out.
bool isStartupMethod(const QString &method)
{
    return method == kInitMethod || method == QLatin1String("api.pid.get") || method == QLatin1String("admin.auth");
}

QString methodName(const Request &request)
{
    return request.contains(QStringLiteral("method")) ? request.method() : QStringLiteral("null");
}

// The address of every request, parsed again only when the base address changes (tests point
// it at a server of their own).
const QUrl &apiUrl()
{
    static QString base;
    static QUrl url;
    if (url.isEmpty() || base != globals().backendBaseUrl) {
        base = globals().backendBaseUrl;
        url = QUrl(base + QStringLiteral("/api_v1"));
    }
    return url;
}

// How far Qt's network thread may read ahead of the body taken so far.
constexpr qint64 kReadAheadBytes = 1024 * 1024;

// A reply's body, taken from it as it arrives (one copy, the one decoding reads); the reply is
// aborted once its announced length or the bytes taken pass the limit. Lives with its reply.
class ReplyBody final : public QObject
{
public:
    explicit ReplyBody(QNetworkReply *reply) : QObject(reply), m_reply(reply)
    {
        connect(reply, &QNetworkReply::readyRead, this, &ReplyBody::take);
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            if (m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > BackendLink::maxReplyBytes)
                giveUp();
        });
    }

    void take()
    {
        if (tooLong)
            return;
        bytes += m_reply->readAll();
        if (bytes.size() > BackendLink::maxReplyBytes)
            giveUp();
    }

    QByteArray bytes;
    bool tooLong = false;

private:
    void giveUp()
    {
        tooLong = true;
        bytes = QByteArray();
        m_reply->abort();
    }

    QNetworkReply *m_reply;
};

// The body as it came (UTF-8 JSON), or the client's own failure text when nothing came.
struct PostResult
{
    bool delivered = false;
    QByteArray body;
};

QCoro::Task<PostResult> postOnce(const Request &request)
{
    const QByteArray boundary = Multipart::newBoundary();
    const QByteArray body = Multipart::encode(request, boundary);

    QNetworkRequest http(apiUrl());
    http.setHeader(QNetworkRequest::ContentTypeHeader, Multipart::contentType(boundary));
    http.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    http.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (isStartupMethod(methodName(request)))
        http.setTransferTimeout(BackendLink::startupCallTimeoutMs);

    QNetworkReply *reply = BackendLink::network().post(http, body);
    // The body is taken as it comes, and Qt's network thread reads only a little ahead of it:
    // a reply that announces or streams more than any back-end page is given up as soon as
    // that shows, never read to its end, however fast the peer sends.
    reply->setReadBufferSize(kReadAheadBytes);
    auto *collected = new ReplyBody(reply);
    const InFlight counted;
    co_await reply;

    PostResult result;
    QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError) {
        collected->take();
        if (collected->tooLong)
            error = QNetworkReply::OperationCanceledError;
    }
    if (error == QNetworkReply::NoError) {
        result.delivered = true;
        result.body = std::move(collected->bytes);
    } else {
        const char *key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
        const QString kind = QStringLiteral("NetworkError.")
                             + (key ? QString::fromLatin1(key) : QString::number(int(error)));
        result.body = BackendLink::transportFailureText(kind, methodName(request)).toUtf8();
    }
    reply->deleteLater();
    co_return result;
}

bool asksForSession(const QByteArray &body)
{
    return body.contains("\"code\":17,");
}

// The reply's body; replies are decoded from it directly, without a detour through text.
// A start-up call goes without the token, and also while the back-end is being checked.
QCoro::Task<QByteArray> send(Request request, bool mayStartSession, bool startupCall)
{
    const BackendTrust trust = globals().backendTrust;
    if (trust == BackendTrust::Foreign || (trust == BackendTrust::Checking && !startupCall)) {
        const QString refused = BackendLink::transportFailureText(QStringLiteral("NetworkError.ConnectionRefusedError"),
                                                                  methodName(request));
        co_return refused.toUtf8();
    }
    if (const std::optional<QString> &token = globals().accessToken; token && !startupCall)
        request.set(kAccessToken, *token);
    const PostResult first = co_await postOnce(request);
    if (!first.delivered)
        co_return first.body;

    const bool isInit = request.method() == kInitMethod;
    if (isInit || !mayStartSession)
        co_return first.body;
    if (!globals().backendConfig().isEmpty() && !asksForSession(first.body))
        co_return first.body;

    Request init{{"method", kInitMethod}, {"agent_id", 1000}};
    const QByteArray initBody = co_await send(std::move(init), false, startupCall);
    const QJsonValue config = BackendReply::decode(initBody).value(QStringLiteral("config"));
    if (!config.isObject())
        co_return first.body;
    globals().setBackendConfig(config.toObject());
    const QByteArray again = co_await send(std::move(request), false, startupCall);
    co_return again;
}

} // namespace

QCoro::Task<QString> callBackend(Request request)
{
    const QByteArray body = co_await send(std::move(request), true, false);
    co_return QString::fromUtf8(body);
}

QCoro::Task<BackendReply> requestBackend(Request request)
{
    const QByteArray body = co_await send(std::move(request), true, false);
    co_return BackendReply::decode(body);
}

QCoro::Task<BackendReply> initBackendSession()
{
    Request request{{"method", kInitMethod}, {"agent_id", 1000}};
    const QByteArray body = co_await send(std::move(request), false, false);
    co_return BackendReply::decode(body);
}

QCoro::Task<BackendReply> requestStartupCall(Request request)
{
    const QByteArray body = co_await send(std::move(request), true, true);
    co_return BackendReply::decode(body);
}

namespace BackendLink {

QNetworkAccessManager &network()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setProxy(QNetworkProxy::NoProxy);
        manager->setAutoDeleteReplies(false);
        cancelOpenRepliesAtExit(manager);
    }
    return *manager;
}

int requestsInFlight()
{
    return g_inFlight;
}

QString transportFailureText(const QString &kind, const QString &method)
{
    return BackendReply::failureText(BackendReply::transportFailureCode,
                                     QStringLiteral("网络连接失败01:") + kind + QStringLiteral(" : ") + method);
}

} // namespace BackendLink
