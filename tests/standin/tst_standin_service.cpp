// The stand-in back-end as the client meets it: the session start it demands, the keys of its
// configuration, its token check and its saved records.
#include "base/app_globals.h"
#include "base/backend_link.h"
#include "base/settings_store.h"
#include "core/reply_json.h"
#include "standin_seal.h"
#include "standin_service.h"
#include "support/key_file_cases.h"
#include "support/test_environment.h"
#include "base/session_token.h"

#include <QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Runs an event loop until the coroutine is done, so a service living in this same thread can
// answer while the test waits here.
QString call(Request request)
{
    return QCoro::waitFor(callBackend(std::move(request)));
}
} // namespace

// init gives each test a fresh environment and service, but m_data is one folder for the whole
// run, so records that one test saves are still there for the next. Members are destroyed in
// reverse order, so the service goes before its folder.
class TestStandinService final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void demandsSessionStartFirst();
    void checksTokens();
    void stopsOnExit();
    void keepsRecordsAcrossRestart();
    void replyWritesCodeFirst();
    void keepsOnlyTheLatestRequests();
    void keyFileIsNeverReplaced_data();
    void keyFileIsNeverReplaced();

private:
    std::unique_ptr<TestEnvironment> m_env;
    QTemporaryDir m_data;
    std::unique_ptr<StandinService> m_service;
};

// Runs before every test function and every data row. Port 0 lets the system choose a free port,
// so the address can be built only once listen has succeeded.
void TestStandinService::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->openSettings();
    m_service = std::make_unique<StandinService>(m_data.path());
    QVERIFY(m_service->listen(0));
    globals().backendBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_service->port());
}

void TestStandinService::demandsSessionStartFirst()
{
    m_service->registerMethod("test.echo", [](StandinService &, const FormData &form) {
        return okReply({{"page", form.text("page")}});
    });
    m_service->requireTokens = false;
    // With a filled config the client sends test.echo straight away; an empty one would put
    // api.init first, and the refusal would not be seen.
    globals().setBackendConfig({{"stale", true}}); // a config from an earlier back-end

    // The first call is refused with code 17; callBackend starts the session and sends again.
    const BackendReply reply = BackendReply::decode(call(Request{{"method", "test.echo"}, {"page", 3}}));
    QCOMPARE(reply.code(), 0);
    QCOMPARE(reply.text("page"), QStringLiteral("3"));
    QStringList methods;
    for (const auto &logged : m_service->requestLog())
        methods.append(logged.method);
    // The refused call is logged as well, which gives the first of the two test.echo entries.
    QCOMPARE(methods, QStringList({"test.echo", "api.init", "test.echo"}));

    const QJsonObject config = globals().backendConfig();
    for (const char *key : {"site_url", "open_article", "open_product", "open_user_api", "logo", "show_version",
                            "auto_upgrade"})
        QVERIFY2(config.contains(QLatin1String(key)), key);
    QVERIFY(!config.contains("stale"));

    // api.pid.get names the process the service runs in.
    const BackendReply pid = BackendReply::decode(call(Request{{"method", "api.pid.get"}}));
    QCOMPARE(pid.integer("pid"), QCoreApplication::applicationPid());
    // Unknown methods fail with a message instead of hanging.
    QVERIFY(BackendReply::decode(call(Request{{"method", "no.such"}})).code() != 0);
}

void TestStandinService::checksTokens()
{
    m_service->registerMethod("test.secret", [](StandinService &, const FormData &) { return okReply(); });
    // Starts the session first, so that the refusals below come from the token check (-2) and not
    // from the missing start (17).
    call(Request{{"method", "api.init"}, {"agent_id", 1000}});
    QCOMPARE(BackendReply::decode(call(Request{{"method", "test.secret"}})).code(), -2);
    QCoro::waitFor(keepSessionToken("tok"));
    // The client now holds a token the service does not know, which is still -2; the call passes
    // once addToken names the same one.
    QCOMPARE(BackendReply::decode(call(Request{{"method", "test.secret"}})).code(), -2);
    m_service->addToken("tok");
    QCOMPARE(BackendReply::decode(call(Request{{"method", "test.secret"}})).code(), 0);
}

void TestStandinService::stopsOnExit()
{
    QSignalSpy exit(m_service.get(), &StandinService::exitRequested);
    QCOMPARE(BackendReply::decode(call(Request{{"method", "api.exit"}})).code(), 0);
    // wait counts only signals that arrive after it begins, so this passes only if exitRequested
    // comes after the reply has reached the client.
    QVERIFY(exit.wait(2000));
}

void TestStandinService::keepsRecordsAcrossRestart()
{
    m_service->area("hosts").insert("next_id", 7);
    m_service->saveArea("hosts");
    // The first service is gone before the second opens the folder, so the 7 can only come from
    // disk.
    m_service.reset();
    StandinService again(m_data.path());
    QCOMPARE(again.area("hosts").value("next_id").toInt(), 7);
    QVERIFY(again.area("empty").isEmpty());
}

void TestStandinService::replyWritesCodeFirst()
{
    // QJsonObject sorts its keys, so a comes before cate_list though it was given second; code and
    // msg still stand in front of both.
    QCOMPARE(replyJson(17, "x", {{"cate_list", QJsonArray()}, {"a", 1}}),
             QByteArray(R"({"code":17,"msg":"x","a":1,"cate_list":[]})"));
    QCOMPARE(replyJson(0, "引号\"", {}), QByteArray("{\"code\":0,\"msg\":\"引号\\\"\"}"));
}

// A service left running keeps the names of its latest requests only, the newest last.
void TestStandinService::keepsOnlyTheLatestRequests()
{
    const qsizetype limit = StandinService::requestLogLimit;
    // Five calls more than the limit, so test.n0 to test.n4 drop out and test.n5 is the oldest
    // left. They go straight to answer without HTTP or a session start; a call is logged whatever
    // its reply.
    for (qsizetype i = 0; i < limit + 5; ++i) {
        FormData form;
        form.append(FormPart{QStringLiteral("method"), "test.n" + QByteArray::number(i)});
        form.append(FormPart{QStringLiteral("page"), "1"});
        m_service->answer(form);
    }
    const QList<StandinService::LoggedCall> &log = m_service->requestLog();
    QCOMPARE(log.size(), limit);
    QCOMPARE(log.first().method, QStringLiteral("test.n5"));
    QCOMPARE(log.last().method, QStringLiteral("test.n%1").arg(limit + 4));
    QCOMPARE(log.last().fieldNames, QStringList({"method", "page"}));
}

void TestStandinService::keyFileIsNeverReplaced_data()
{
    KeyFileCases::addRows();
}

// A key file that is there but cannot be used now is never replaced by a fresh key.
void TestStandinService::keyFileIsNeverReplaced()
{
    QFETCH(bool, folder);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("standin.key"));
    KeyFileCases::spoil(path, folder);
    const StandinSeal seal(dir.path());
    const auto sealOnce = [&seal]() -> std::optional<QString> {
        const QString sealed = seal.seal(QStringLiteral("pw"));
        return sealed.isEmpty() ? std::nullopt : std::optional<QString>(sealed);
    };
    const QString folderPath = dir.path();
    // A new box has to read the key from the file, which shows that the text was sealed under the
    // 32 bytes check wrote and not under a key held only in memory.
    KeyFileCases::check(path, folder, sealOnce, [folderPath](const QString &sealed) {
        return StandinSeal(folderPath).open(sealed);
    });
}

QTEST_GUILESS_MAIN(TestStandinService)
#include "tst_standin_service.moc"
