#pragma once

#include "core/api_server.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// A request the fake received: its method and every form part in the order sent.
struct ReceivedRequest
{
    QString method;
    FormData form;
    // The Content-Type header as it came, with the multipart boundary: the client draws a new
    // boundary for every post, so the same header twice is one post sent again by the HTTP
    // client itself (after a kept-alive connection closed under it).
    QByteArray contentType{};
    // name=value lines of the fields, in order (files as name=<file:fileName>), for comparisons.
    QStringList fieldLines() const;
};

// A scriptable back-end on a free loopback port. Every method answers {"code":0,"msg":""}
// unless a test sets its reply; api.init answers a configuration, api.pid.get code 0 with
// the pid of the test process (as the library back-end would). A test can queue a sequence of replies, hold replies until it releases them, or make
// the next call of a method fail at the transport.
class FakeBackend final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeBackend)

public:
    enum class Failure {
        Drop,       // the connection closes without an answer
        Cut,        // the reply stops in the middle of its body
        ServerError // HTTP status 500
    };

    explicit FakeBackend(QObject *parent = nullptr);
    ~FakeBackend() override;

    quint16 port() const { return m_server->port(); }
    QString baseUrl() const;
    // Points the client's globals at this fake and fills backendConfig, so that no api.init
    // precedes the first request (unless startSession is true: then the config is emptied).
    void useAsBackend(bool startSession = false);

    // Every later call of method answers json (as given, byte for byte).
    void setReply(const QString &method, const QByteArray &json);
    // The same with a reply built as the back-end writes it: code first, then msg, then rest.
    void setReply(const QString &method, const QJsonObject &rest, qint64 code = 0, const QString &msg = {});
    // The next calls of method answer these in turn, then the set reply again.
    void queueReplies(const QString &method, const QList<QByteArray> &replies);
    // While on, calls of method wait for releaseHeld (or for the test to end).
    void holdReplies(const QString &method, bool hold = true);
    int heldCount(const QString &method = {}) const;
    bool waitForHeld(const QString &method, int count = 1, int timeoutMs = 5000);
    void releaseHeld(const QString &method = {});
    // The reply of every method that has no reply of its own set (nor queued): by default the
    // plain success {"code":0,"msg":""}. An empty function restores that.
    using DefaultReply = std::function<QByteArray(const ReceivedRequest &request)>;
    void setDefaultReply(DefaultReply reply) { m_defaultReply = std::move(reply); }
    // While on, every call of every method waits for releaseHeld.
    void holdEveryReply(bool hold = true) { m_holdEvery = hold; }
    // Every later reply (also a held one once released) goes out delayMs after it was due; 0
    // answers at once. Drops the delays set per method.
    void setReplyDelay(int delayMs)
    {
        m_delayMs = delayMs;
        m_methodDelays.clear();
    }
    // The same for the calls of one method, in place of the delay of every reply.
    void setReplyDelay(const QString &method, int delayMs) { m_methodDelays.insert(method, delayMs); }
    // Calls answered since the last clearRequests, held ones not counted (delayed ones counted
    // once sent).
    int answeredCount() const { return m_answered; }
    // The next calls of method fail at the transport (Qt's HTTP client sends a request again
    // once when a kept-alive connection closes under it, so a drop needs two to reach a caller).
    void failNext(const QString &method, Failure failure, int times = 1);
    // Every later call of every method fails at the transport, until clearFailures.
    void failEvery(Failure failure) { m_failEvery = failure; }
    // Calls fail no more (what failNext and failEvery set is dropped).
    void clearFailures()
    {
        m_failures.clear();
        m_failEvery.reset();
    }

    QList<ReceivedRequest> requests() const { return m_requests; }
    QList<ReceivedRequest> requests(const QString &method) const;
    QStringList methods() const;
    ReceivedRequest lastRequest(const QString &method) const;
    bool waitForRequest(const QString &method, int count = 1, int timeoutMs = 5000);
    void clearRequests()
    {
        m_requests.clear();
        m_answered = 0;
    }

    // Every answered call of the WebSocket handler sees this server (for load-socket tests).
    ApiServer &server() { return *m_server; }

signals:
    void requestReceived(const QString &method);
    // The answer to a call went out (a reply, a cut reply, an error or a dropped connection).
    void answerSent(const QString &method);

private:
    void onCall(const ApiCall &call);
    QByteArray replyFor(const QString &method, const ReceivedRequest *request = nullptr);
    void answer(const QString &method, const HttpExchangePtr &exchange, const QByteArray &reply);

    ApiServer *m_server;
    QHash<QString, QByteArray> m_replies;
    QHash<QString, QList<QByteArray>> m_queued;
    QHash<QString, bool> m_hold;
    QHash<QString, std::pair<Failure, int>> m_failures;
    std::optional<Failure> m_failEvery;
    QList<std::pair<QString, ApiCall>> m_held;
    DefaultReply m_defaultReply;
    bool m_holdEvery = false;
    int m_delayMs = 0;
    QHash<QString, int> m_methodDelays;
    int m_answered = 0;
    QList<ReceivedRequest> m_requests;
};
