// callBackend against a real loopback server: the session start, its bounds, the token and the
// transport failures.
#include "base/app_globals.h"
#include "base/backend_link.h"
#include "base/open_replies.h"
#include "base/session_token.h"
#include "base/settings_store.h"
#include "support/fake_backend.h"
#include "support/test_environment.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <optional>

namespace {
// Runs a coroutine to its end on the test's event loop.
template<typename T>
T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

QString call(Request request)
{
    return wait(callBackend(std::move(request)));
}

// Starts callBackend and keeps its reply in out when it comes, so that a test can wait for it
// with a bound.
QCoro::Task<> callInto(Request request, std::shared_ptr<std::optional<QString>> out)
{
    const QString reply = co_await callBackend(std::move(request));
    *out = reply;
}

// A peer on the back-end's port that answers the first request with an endless reply: the
// status line and headers (a length of 3 GB, or no length at all), then body bytes as fast as
// the client takes them, until it has sent stopAfter bytes of body.
class EndlessReplyPeer final : public QObject
{
public:
    EndlessReplyPeer(bool announceLength, qint64 stopAfter) : m_announceLength(announceLength), m_stopAfter(stopAfter)
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, &EndlessReplyPeer::accept);
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:") + QString::number(m_server.serverPort()); }
    qint64 sent() const { return m_sent; }
    // The body bytes sent when the client closed the connection; none while it is open.
    std::optional<qint64> closedAfter() const { return m_closedAfter; }

private:
    void accept()
    {
        QTcpSocket *socket = m_server.nextPendingConnection();
        if (m_socket) {
            socket->deleteLater();
            return;
        }
        m_socket = socket;
        connect(socket, &QTcpSocket::readyRead, this, &EndlessReplyPeer::answer);
        connect(socket, &QTcpSocket::bytesWritten, this, &EndlessReplyPeer::feed);
        connect(socket, &QTcpSocket::disconnected, this, [this] { m_closedAfter = m_sent; });
    }

    void answer()
    {
        m_request += m_socket->readAll();
        if (m_answered || !m_request.contains("\r\n\r\n"))
            return;
        m_answered = true;
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        head += m_announceLength ? "Content-Length: 3221225472\r\n" : "Connection: close\r\n";
        m_socket->write(head + "\r\n{\"code\":0,\"msg\":\"");
        feed();
    }

    void feed()
    {
        const QByteArray chunk(1024 * 1024, 'x');
        while (m_answered && !m_closedAfter && m_sent < m_stopAfter && m_socket->bytesToWrite() < 4 * chunk.size()) {
            m_socket->write(chunk);
            m_sent += chunk.size();
        }
    }

    QTcpServer m_server;
    QTcpSocket *m_socket = nullptr;
    QByteArray m_request;
    bool m_announceLength;
    bool m_answered = false;
    qint64 m_stopAfter;
    qint64 m_sent = 0;
    std::optional<qint64> m_closedAfter;
};

// The peak resident memory of this process (KiB).
qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

const QByteArray kInitReply = R"({"code":0,"msg":"","config":{"site_url":"https://s.example","open_article":true}})";
} // namespace

class TestBackendCall final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sessionRules_data();
    void sessionRules();
    void tokenGoesIntoTheCopyOnly();
    void tokenAfterClearIsSentEmpty();
    void transportFailures_data();
    void transportFailures();
    void backendDownSendsNoInit();
    void failureTextWithoutMethod();
    void managersEndWithTheEnvironment();
    void endlessReplyIsCut_data();
    void endlessReplyIsCut();
    void silentBackendEndsStartupCalls();

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeBackend> m_fake;
};

void TestBackendCall::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->openSettings();
    m_fake = std::make_unique<FakeBackend>();
    m_fake->setReply(QStringLiteral("api.init"), kInitReply);
}

void TestBackendCall::cleanup()
{
    m_fake.reset();
    m_env.reset();
}

void TestBackendCall::sessionRules_data()
{
    QTest::addColumn<bool>("configEmpty");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArrayList>("replies"); // the method's replies in turn
    QTest::addColumn<QByteArray>("initReply");
    QTest::addColumn<QStringList>("posts");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<bool>("configReplaced");

    const QByteArray ok = R"({"code":0,"msg":"","web_list":[]})";
    const QByteArray ok2 = R"({"code":0,"msg":"again"})";
    const QByteArray expired = R"({"code":17,"msg":"init","data":{}})";
    const QByteArray expiredLast = R"({"msg":"init","code":17})";

    QTest::newRow("empty config: request, init, request again")
        << true << "web.search" << QByteArrayList{ok, ok2} << kInitReply
        << QStringList{"web.search", "api.init", "web.search"} << ok2 << true;
    QTest::newRow("config present: one post")
        << false << "web.search" << QByteArrayList{ok} << kInitReply << QStringList{"web.search"} << ok << false;
    QTest::newRow("code 17 with a comma restarts the session")
        << false << "web.search" << QByteArrayList{expired, ok2} << kInitReply
        << QStringList{"web.search", "api.init", "web.search"} << ok2 << true;
    QTest::newRow("code 17 as the last key does not")
        << false << "web.search" << QByteArrayList{expiredLast} << kInitReply << QStringList{"web.search"}
        << expiredLast << false;
    QTest::newRow("at most one session start per call")
        << false << "web.search" << QByteArrayList{expired, expired} << kInitReply
        << QStringList{"web.search", "api.init", "web.search"} << expired << true;
    QTest::newRow("api.init itself never starts another")
        << true << "api.init" << QByteArrayList{} << QByteArray(R"({"code":17,"msg":"x"})")
        << QStringList{"api.init"} << QByteArray(R"({"code":17,"msg":"x"})") << false;
    QTest::newRow("init without config: first reply, no resend")
        << true << "web.search" << QByteArrayList{ok} << QByteArray(R"({"code":0,"msg":""})")
        << QStringList{"web.search", "api.init"} << ok << false;
    QTest::newRow("init reply not JSON: first reply, no resend")
        << true << "web.search" << QByteArrayList{ok} << QByteArray("<html>")
        << QStringList{"web.search", "api.init"} << ok << false;
    QTest::newRow("config not a map: first reply, no resend")
        << false << "web.search" << QByteArrayList{expired} << QByteArray(R"({"code":0,"config":[1]})")
        << QStringList{"web.search", "api.init"} << expired << false;
    QTest::newRow("init with {} replaces the config and resends")
        << true << "web.search" << QByteArrayList{ok, ok2} << QByteArray(R"({"code":0,"msg":"","config":{}})")
        << QStringList{"web.search", "api.init", "web.search"} << ok2 << true;
}

void TestBackendCall::sessionRules()
{
    QFETCH(bool, configEmpty);
    QFETCH(QString, method);
    QFETCH(QByteArrayList, replies);
    QFETCH(QByteArray, initReply);
    QFETCH(QStringList, posts);
    QFETCH(QByteArray, result);
    QFETCH(bool, configReplaced);

    m_fake->useAsBackend(configEmpty);
    const QJsonObject before{{QStringLiteral("marker"), 1}};
    if (!configEmpty)
        globals().setBackendConfig(before);
    m_fake->setReply(QStringLiteral("api.init"), initReply);
    m_fake->queueReplies(method, replies);

    Request request{{"method", method}, {"page", 1}};
    QCOMPARE(call(request), QString::fromUtf8(result));
    QCOMPARE(m_fake->methods(), posts);

    if (configReplaced) {
        const QJsonObject expected = BackendReply::decode(initReply).object(QStringLiteral("config"));
        QCOMPARE(globals().backendConfig(), expected);
    } else {
        QCOMPARE(globals().backendConfig(), configEmpty ? QJsonObject() : before);
    }
    // The session start sends agent_id 1000 (and the token fields, none here).
    if (method != u"api.init") {
        for (const ReceivedRequest &init : m_fake->requests(QStringLiteral("api.init")))
            QCOMPARE(init.fieldLines(), QStringList({"method=api.init", "agent_id=1000"}));
    }
}

void TestBackendCall::tokenGoesIntoTheCopyOnly()
{
    m_fake->useAsBackend();
    QVERIFY(wait(keepSessionToken(QStringLiteral("tok-1"))));
    Request request{{"method", "host.search"}, {"keyword", ""}};
    const Request kept = request;
    call(request);
    QCOMPARE(request, kept);
    QCOMPARE(m_fake->lastRequest(QStringLiteral("host.search")).fieldLines(),
             QStringList({"method=host.search", "keyword=", "access_token=tok-1"}));

    // A token already in the map is replaced in its place.
    Request withToken{{"access_token", "old"}, {"method", "host.search"}};
    call(withToken);
    QCOMPARE(m_fake->lastRequest(QStringLiteral("host.search")).fieldLines(),
             QStringList({"access_token=tok-1", "method=host.search"}));

    // With no token stored the request carries none.
    wait(dropSessionToken());
    call(Request{{"method", "host.search"}});
    QCOMPARE(m_fake->lastRequest(QStringLiteral("host.search")).fieldLines(), QStringList({"method=host.search"}));
}

void TestBackendCall::tokenAfterClearIsSentEmpty()
{
    m_fake->useAsBackend();
    QVERIFY(wait(clearCache(*globals().settings)));
    call(Request{{"method", "web.search"}});
    QCOMPARE(m_fake->lastRequest(QStringLiteral("web.search")).fieldLines(),
             QStringList({"method=web.search", "access_token="}));
}

void TestBackendCall::transportFailures_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("kind");
    QTest::newRow("connection drops") << int(FakeBackend::Failure::Drop)
                                      << QStringLiteral("NetworkError.RemoteHostClosedError");
    QTest::newRow("HTTP 500") << int(FakeBackend::Failure::ServerError)
                              << QStringLiteral("NetworkError.InternalServerError");
}

void TestBackendCall::transportFailures()
{
    QFETCH(int, failure);
    QFETCH(QString, kind);
    m_fake->useAsBackend();
    m_fake->failNext(QStringLiteral("web.search"), FakeBackend::Failure(failure), 2);
    const BackendReply reply = BackendReply::decode(call(Request{{"method", "web.search"}}));
    QCOMPARE(reply.code(), 101);
    QCOMPARE(reply.msg(), QStringLiteral("网络连接失败01:") + kind + QStringLiteral(" : web.search"));
}

void TestBackendCall::backendDownSendsNoInit()
{
    // A port nothing listens on.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    globals().backendBaseUrl = QStringLiteral("http://127.0.0.1:") + QString::number(port);
    globals().setBackendConfig({});

    const BackendReply reply = BackendReply::decode(call(Request{{"method", "web.sea\"rch"}}));
    QCOMPARE(reply.code(), 101);
    QCOMPARE(reply.msg(), QStringLiteral("网络连接失败01:NetworkError.ConnectionRefusedError : web.sea\"rch"));
    QVERIFY(globals().backendConfig().isEmpty());
}

void TestBackendCall::failureTextWithoutMethod()
{
    globals().backendBaseUrl = QStringLiteral("http://127.0.0.1:1");
    const BackendReply reply = BackendReply::decode(call(Request{{"page", 1}}));
    QCOMPARE(reply.code(), 101);
    QVERIFY(reply.msg().endsWith(QStringLiteral(" : null")));
}

void TestBackendCall::managersEndWithTheEnvironment()
{
    // A call still waiting when its test's environment goes ends with its transport failure,
    // and the network manager goes with the environment rather than with the application
    // object; the next environment's calls get a manager of their own.
    m_fake->useAsBackend(false);
    m_fake->holdReplies(QStringLiteral("web.search"));
    const QPointer<QNetworkAccessManager> first = &BackendLink::network();
    const auto answer = std::make_shared<std::optional<QString>>();
    callInto(Request{{"method", "web.search"}}, answer);
    QVERIFY(m_fake->waitForHeld(QStringLiteral("web.search")));

    m_env.reset();
    QVERIFY(answer->has_value());
    QCOMPARE(BackendReply::decode(answer->value()).code(), 101);
    QVERIFY(first.isNull());
    QCOMPARE(BackendLink::requestsInFlight(), 0);

    m_env = std::make_unique<TestEnvironment>();
    m_env->openSettings();
    m_fake->holdReplies(QStringLiteral("web.search"), false);
    m_fake->setReply(QStringLiteral("web.search"), QByteArray(R"({"code":0,"msg":"again"})"));
    m_fake->useAsBackend(false);
    QCOMPARE(BackendReply::decode(call(Request{{"method", "web.search"}})).msg(), QStringLiteral("again"));
}

void TestBackendCall::endlessReplyIsCut_data()
{
    QTest::addColumn<bool>("announceLength");
    QTest::newRow("a length of 3 GB") << true;
    QTest::newRow("no length") << false;
}

// A reply longer than any page: the client gives it up once the length or the bytes received
// pass the limit, closes the connection and answers the transport failure.
void TestBackendCall::endlessReplyIsCut()
{
    QFETCH(bool, announceLength);
    const qint64 margin = 16 * 1024 * 1024;
    EndlessReplyPeer peer(announceLength, BackendLink::maxReplyBytes + margin);
    globals().backendBaseUrl = peer.baseUrl();
    globals().setBackendConfig({{QStringLiteral("site_url"), QStringLiteral("https://s.example")}});
    const qint64 peakBefore = peakResidentKiB();

    auto reply = std::make_shared<std::optional<QString>>();
    callInto(Request{{"method", "web.search"}}, reply);
    QTRY_VERIFY_WITH_TIMEOUT(reply->has_value(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(peer.closedAfter().has_value(), 5000);
    QVERIFY2(*peer.closedAfter() < BackendLink::maxReplyBytes + margin, QByteArray::number(*peer.closedAfter()));
    const BackendReply decoded = BackendReply::decode(**reply);
    QCOMPARE(decoded.code(), 101);
    QCOMPARE(decoded.msg(), QStringLiteral("网络连接失败01:NetworkError.OperationCanceledError : web.search"));
#if !defined(__SANITIZE_ADDRESS__)
    // What the reply took is bounded by the limit (with Qt's own buffers), not by what was sent.
    QVERIFY2(peakResidentKiB() - peakBefore < 4 * BackendLink::maxReplyBytes / 1024,
             QByteArray::number(peakResidentKiB() - peakBefore));
#endif
}

// A service that accepts and never answers: the start-up's own calls end as the transport
// failure within their bound and give their connections up; any other request waits on.
void TestBackendCall::silentBackendEndsStartupCalls()
{
    m_fake->useAsBackend();
    m_fake->holdEveryReply();
    QElapsedTimer elapsed;
    elapsed.start();
    const QStringList bounded{QStringLiteral("api.pid.get"), QStringLiteral("admin.auth"), QStringLiteral("api.init")};
    QList<std::shared_ptr<std::optional<QString>>> replies;
    for (const QString &method : bounded) {
        replies.append(std::make_shared<std::optional<QString>>());
        callInto(Request{{"method", method}}, replies.last());
    }
    auto ordinary = std::make_shared<std::optional<QString>>();
    callInto(Request{{"method", "web.search"}}, ordinary);
    QVERIFY(m_fake->waitForHeld({}, 4));

    for (int i = 0; i < bounded.size(); ++i) {
        QTRY_VERIFY_WITH_TIMEOUT(replies.at(i)->has_value(), 3 * BackendLink::startupCallTimeoutMs);
        const BackendReply reply = BackendReply::decode(**replies.at(i));
        QCOMPARE(reply.code(), 101);
        QCOMPARE(reply.msg(), QStringLiteral("网络连接失败01:NetworkError.OperationCanceledError : ") + bounded.at(i));
    }
    // (Qt's time-out runs on a coarse timer, which may fire up to 5 % early.)
    QVERIFY2(elapsed.elapsed() >= BackendLink::startupCallTimeoutMs * 9 / 10, QByteArray::number(elapsed.elapsed()));
    QVERIFY(!ordinary->has_value());
    // The ordinary request is still answered when the service speaks at last.
    m_fake->holdEveryReply(false);
    m_fake->releaseHeld(QStringLiteral("web.search"));
    QTRY_VERIFY(ordinary->has_value());
    QCOMPARE(BackendReply::decode(**ordinary).code(), 0);
}

QTEST_GUILESS_MAIN(TestBackendCall)
#include "tst_backend_call.moc"
