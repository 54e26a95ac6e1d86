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
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTcpServer>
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

// Runs a call and keeps what it answered, for a test that goes on while it waits.
QCoro::Task<> callInto(Request request, std::shared_ptr<std::optional<QString>> answer)
{
    const QString reply = co_await callBackend(std::move(request));
    *answer = reply;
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

QTEST_GUILESS_MAIN(TestBackendCall)
#include "tst_backend_call.moc"
