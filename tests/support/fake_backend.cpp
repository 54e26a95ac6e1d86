/*
 * Plays the back-end for tests over real HTTP on loopback. Each call reaches onCall, which logs
 * it, then applies a planned failure, then a hold, and otherwise has replyFor pick the reply and
 * answer send it, at once or after a delay. Held calls wait in m_held until releaseHeld or the
 * destructor. The state has no locks, and the wait helpers run the event loop so that calls can
 * arrive while a test waits.
 */
#include "fake_backend.h"

#include "base/app_globals.h"
#include "core/reply_json.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {
constexpr int kListenRetryMs = 5000;
} // namespace

QStringList ReceivedRequest::fieldLines() const
{
    QStringList lines;
    for (const FormPart &part : form.parts()) {
        if (part.isFile)
            lines.append(part.name + QStringLiteral("=<file:") + part.fileName + u'>');
        else
            lines.append(part.name + u'=' + QString::fromUtf8(part.value));
    }
    return lines;
}

FakeBackend::FakeBackend(QObject *parent) : QObject(parent), m_server(new ApiServer(this))
{
    // A loaded machine can run out of free loopback ports for a moment.
    const QDeadlineTimer deadline(kListenRetryMs);
    // Tries at least once, then again every 50 ms until the 5000 ms are over; qFatal then ends the
    // whole test program, since no test could run without a port.
    while (!m_server->listen(0)) {
        if (deadline.hasExpired())
            qFatal("FakeBackend: cannot listen on loopback: %s", qPrintable(m_server->errorString()));
        QThread::msleep(50);
    }
    m_server->setCallHandler([this](const ApiCall &call) { onCall(call); });
    setReply(QStringLiteral("api.init"),
             QJsonObject{{QStringLiteral("config"),
                          QJsonObject{{QStringLiteral("site_url"), QStringLiteral("https://brivello.example.com")},
                                      {QStringLiteral("open_article"), true},
                                      {QStringLiteral("open_product"), true},
                                      {QStringLiteral("show_version"), true}}}});
    // The pid a library back-end in this process answers, so that a back-end start accepts it.
    setReply(QStringLiteral("api.pid.get"), QJsonObject{{QStringLiteral("pid"), QCoreApplication::applicationPid()}});
}

FakeBackend::~FakeBackend()
{
    // Clients still waiting see their connection close instead of hanging. The server is a child
    // object, so it is still alive here and is deleted only afterwards.
    for (auto &held : m_held)
        held.second.exchange->drop();
    m_held.clear();
}

QString FakeBackend::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port());
}

void FakeBackend::useAsBackend(bool startSession)
{
    globals().backendBaseUrl = baseUrl();
    if (startSession)
        globals().setBackendConfig({});
    else
        globals().setBackendConfig(QJsonObject{{QStringLiteral("site_url"), QStringLiteral("https://brivello.example.com")},
                                               {QStringLiteral("open_article"), true},
                                               {QStringLiteral("open_product"), true},
                                               {QStringLiteral("show_version"), true}});
}

void FakeBackend::setReply(const QString &method, const QByteArray &json)
{
    m_replies.insert(method, json);
}

void FakeBackend::setReply(const QString &method, const QJsonObject &rest, qint64 code, const QString &msg)
{
    m_replies.insert(method, replyJson(code, msg, rest));
}

void FakeBackend::queueReplies(const QString &method, const QList<QByteArray> &replies)
{
    // Adds to what is still queued, so two calls in a row make one longer sequence.
    m_queued[method] += replies;
}

void FakeBackend::holdReplies(const QString &method, bool hold)
{
    // Turning the hold off affects later calls only; those already held still need releaseHeld.
    m_hold.insert(method, hold);
}

int FakeBackend::heldCount(const QString &method) const
{
    int count = 0;
    for (const auto &held : m_held) {
        if (method.isEmpty() || held.first == method)
            ++count;
    }
    return count;
}

bool FakeBackend::waitForHeld(const QString &method, int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (heldCount(method) < count) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

// The reply is chosen now and not on arrival, so a setReply made while the call was held takes
// effect. m_held is settled before the first answer goes out, because a slot on answerSent may
// hold or release calls itself.
void FakeBackend::releaseHeld(const QString &method)
{
    QList<std::pair<QString, ApiCall>> keep;
    QList<std::pair<QString, ApiCall>> release;
    for (auto &held : m_held)
        (method.isEmpty() || held.first == method ? release : keep).append(held);
    m_held = keep;
    for (auto &held : release) {
        const ReceivedRequest request{held.first, held.second.form};
        answer(held.first, held.second.exchange, replyFor(held.first, &request));
    }
}

void FakeBackend::failNext(const QString &method, Failure failure, int times)
{
    // Replaces an earlier plan for the method; the counts do not add up.
    m_failures.insert(method, {failure, times});
}

QList<ReceivedRequest> FakeBackend::requests(const QString &method) const
{
    QList<ReceivedRequest> result;
    for (const ReceivedRequest &request : m_requests) {
        if (request.method == method)
            result.append(request);
    }
    return result;
}

QStringList FakeBackend::methods() const
{
    QStringList result;
    for (const ReceivedRequest &request : m_requests)
        result.append(request.method);
    return result;
}

ReceivedRequest FakeBackend::lastRequest(const QString &method) const
{
    for (auto it = m_requests.crbegin(); it != m_requests.crend(); ++it) {
        if (it->method == method)
            return *it;
    }
    return {};
}

bool FakeBackend::waitForRequest(const QString &method, int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Requests logged before the wait began count too, back to the last clearRequests.
    while (requests(method).size() < count) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

// The order is queued reply, set reply, default function, plain success. A queued reply is used up
// by this call, while a set one stays. Since the constructor sets api.init and api.pid.get, the
// default function is not asked for those two.
QByteArray FakeBackend::replyFor(const QString &method, const ReceivedRequest *request)
{
    auto queued = m_queued.find(method);
    if (queued != m_queued.end() && !queued->isEmpty())
        return queued->takeFirst();
    const auto set = m_replies.constFind(method);
    if (set != m_replies.constEnd())
        return *set;
    if (m_defaultReply)
        return m_defaultReply(request ? *request : ReceivedRequest{method, {}});
    return okReply();
}

void FakeBackend::answer(const QString &method, const HttpExchangePtr &exchange, const QByteArray &reply)
{
    // A delay set for the method wins even when it is 0: with 200 for all and 0 for this one, it
    // is answered at once.
    const int delayMs = m_methodDelays.value(method, m_delayMs);
    if (delayMs <= 0) {
        ++m_answered;
        exchange->respondJson(reply);
        emit answerSent(method);
        return;
    }
    // The reply is fixed by now, so a later setReply does not change it. With this as context, the
    // timer does not fire once the fake is gone.
    QTimer::singleShot(delayMs, this, [this, method, exchange, reply] {
        ++m_answered;
        exchange->respondJson(reply);
        emit answerSent(method);
    });
}

void FakeBackend::onCall(const ApiCall &call)
{
    const QString method = call.method();
    const ReceivedRequest request{method, call.form, call.exchange->headers.value("content-type")};
    // Logged and signalled before anything is decided: failed and held calls show up in requests
    // too, and a directly connected slot can still change how this very call is answered.
    m_requests.append(request);
    emit requestReceived(method);

    const auto failure = m_failures.find(method);
    if (failure != m_failures.end() || m_failEvery) {
        Failure kind = m_failEvery.value_or(Failure::Drop);
        if (failure != m_failures.end()) {
            kind = failure->first;
            // With times 2 the count goes to 1, then to 0, where the plan is removed; the third
            // call is answered normally unless failEvery is on.
            if (--failure->second <= 0)
                m_failures.erase(failure);
        }
        switch (kind) {
        case Failure::Drop:
            call.exchange->drop();
            break;
        case Failure::Cut: {
            // Takes a queued reply just as a full answer would. Of a 20-byte reply, 10 is passed
            // as the place to cut.
            const QByteArray reply = replyFor(method, &request);
            call.exchange->respondCut(reply, reply.size() / 2);
            break;
        }
        case Failure::ServerError:
            call.exchange->respond(500, "text/plain", "server error");
            break;
        }
        // Failures signal answerSent but leave m_answered alone, so answeredCount does not include
        // them.
        emit answerSent(method);
        return;
    }
    if (m_holdEvery || m_hold.value(method)) {
        m_held.append({method, call});
        return;
    }
    answer(method, call.exchange, replyFor(method, &request));
}
