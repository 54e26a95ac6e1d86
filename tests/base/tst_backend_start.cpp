// Bringing up the back-end at start: a stale back-end is ended (only when it is one), the
// library is started in-process, and the executable is the fallback.
#include "base/app_globals.h"
#include "base/backend_link.h"
#include "base/backend_process.h"
#include "base/process_control.h"
#include "support/fake_backend.h"
#include "support/test_environment.h"
#include "core/reply_json.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <thread>

#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

QString builtAssets()
{
    return qEnvironmentVariable("BRIVELLO_TEST_ASSET_DIR");
}

void useBackendPort(quint16 port)
{
    qputenv("BRIVELLO_BACKEND_PORT", QByteArray::number(port));
    globals().backendBaseUrl = defaultBackendBaseUrl();
}

BackendReply ask(const char *method)
{
    Request request{{"method", method}};
    return QCoro::waitFor(requestBackend(std::move(request)));
}

// Waits until something answers api.pid.get on the configured port; its pid, or 0.
qint64 waitForBackend(int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const BackendReply reply = ask("api.pid.get");
        if (reply.ok())
            return reply.integer(QStringLiteral("pid"));
        QTest::qWait(50);
    }
    return 0;
}

bool processAlive(qint64 pid)
{
    return !ProcessControl::executableFileName(pid).isEmpty();
}
} // namespace

class TestBackendStart final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void nothingAnsweringLoadsTheLibrary();
    void staleBackendIsEndedFirst();
    void unrelatedPidIsLeftAlone_data();
    void unrelatedPidIsLeftAlone();
    void missingLibraryStartsTheExecutable();
    void bothMissingSetsTheStartupError();
    void clientRunsAgainstTheLibrary();
    void squatterGetsNoSecrets();
    void portLetGoAMomentLaterIsWaitedFor();

private:
    std::unique_ptr<TestEnvironment> m_env;
};

void TestBackendStart::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->openSettings();
    QVERIFY(QFile::exists(QDir(builtAssets()).filePath(ProcessControl::backendLibraryFileName())));
}

void TestBackendStart::nothingAnsweringLoadsTheLibrary()
{
    useBackendPort(freePort());
    qputenv("BRIVELLO_ASSET_DIR", builtAssets().toUtf8());
    QCoro::waitFor(startBackend());
    QCOMPARE(globals().startupError, QString());
    QCOMPARE(globals().backendTrust, BackendTrust::Own);
    // The service runs inside this process.
    QCOMPARE(waitForBackend(), QCoreApplication::applicationPid());
    // api.exit stops it; the port is free again afterwards.
    QCOMPARE(QCoro::waitFor(exitBackend()).code(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(ask("api.pid.get").code(), 101, 5000);
}

void TestBackendStart::staleBackendIsEndedFirst()
{
#ifndef BRIVELLO_START_PROBE_DIR
    QSKIP("the probe library is built on Linux only");
#else
    // A back-end left from an earlier run: the executable, on a port of its own.
    QTemporaryDir standinData;
    QProcess stale;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BRIVELLO_STANDIN_DIR"), standinData.path());
    environment.insert(QStringLiteral("BRIVELLO_BACKEND_PORT"), QString::number(freePort()));
    stale.setProcessEnvironment(environment);
    stale.start(QDir(builtAssets()).filePath(ProcessControl::backendExecutableFileName()), {});
    QVERIFY(stale.waitForStarted());
    QTRY_COMPARE(ProcessControl::executableFileName(stale.processId()), ProcessControl::backendExecutableFileName());

    // The address answers with that process's id; no configuration is known yet.
    FakeBackend fake;
    fake.useAsBackend(true);
    const QByteArray stalePid = replyJson(0, {}, {{QStringLiteral("pid"), stale.processId()}});
    fake.queueReplies(QStringLiteral("api.pid.get"), {stalePid, stalePid});
    // The library's start() looks whether the stale process was already sent the termination.
    qputenv("BRIVELLO_PROBE_STALE_PID", QByteArray::number(stale.processId()));
    qunsetenv("BRIVELLO_PROBE_START_SAW");
    qputenv("BRIVELLO_ASSET_DIR", QByteArrayLiteral(BRIVELLO_START_PROBE_DIR));
    QCoro::waitFor(startBackend());

    // The first call asked for the configuration first, then the pid again; after the start
    // the pid once more, which this process's own answers (the fake's default).
    QCOMPARE(fake.methods(), (QStringList{QStringLiteral("api.pid.get"), QStringLiteral("api.init"),
                                          QStringLiteral("api.pid.get"), QStringLiteral("api.pid.get")}));
    QCOMPARE(qgetenv("BRIVELLO_PROBE_START_SAW"), QByteArrayLiteral("ended"));
    // (The start's own check may have let the event loop note its end already.)
    QVERIFY(stale.state() == QProcess::NotRunning || stale.waitForFinished(5000));
    QCOMPARE(stale.exitStatus(), QProcess::CrashExit); // ended by the termination signal
    QCOMPARE(globals().startupError, QString());
    QCOMPARE(globals().backendTrust, BackendTrust::Own);
    qunsetenv("BRIVELLO_PROBE_STALE_PID");
#endif
}

void TestBackendStart::unrelatedPidIsLeftAlone_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("another program") << "other";
    QTest::newRow("this process") << "self";
    QTest::newRow("zero") << "zero";
    QTest::newRow("negative") << "negative";
}

void TestBackendStart::unrelatedPidIsLeftAlone()
{
    QFETCH(QString, which);
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(other.waitForStarted());
    qint64 pid = 0;
    if (which == u"other")
        pid = other.processId();
    else if (which == u"self")
        pid = QCoreApplication::applicationPid();
    else if (which == u"negative")
        pid = -1;

    FakeBackend fake;
    fake.useAsBackend();
    fake.setReply(QStringLiteral("api.pid.get"), QJsonObject{{QStringLiteral("pid"), pid}});
    QTemporaryDir empty;
    qputenv("BRIVELLO_ASSET_DIR", empty.path().toUtf8());
    QCoro::waitFor(startBackend());
    QCOMPARE(fake.methods(), QStringList{QStringLiteral("api.pid.get")});
    QVERIFY(processAlive(other.processId()));
    QCOMPARE(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished();
}

void TestBackendStart::missingLibraryStartsTheExecutable()
{
    useBackendPort(freePort());
    QTemporaryDir assets;
    const QString executable = QDir(assets.path()).filePath(ProcessControl::backendExecutableFileName());
    QVERIFY(QFile::copy(QDir(builtAssets()).filePath(ProcessControl::backendExecutableFileName()), executable));
    qputenv("BRIVELLO_ASSET_DIR", assets.path().toUtf8());

    QCoro::waitFor(startBackend());
    QCOMPARE(globals().startupError, QStringLiteral("启动异常，请联系客服。"));
    // The start waited until the executable answered with the id it was started as.
    QCOMPARE(globals().backendTrust, BackendTrust::Own);
    const qint64 pid = waitForBackend();
    QVERIFY(pid > 0 && pid != QCoreApplication::applicationPid());
    QCOMPARE(ProcessControl::executableFileName(pid), ProcessControl::backendExecutableFileName());
    // The detached back-end outlives nothing of ours: api.exit ends it.
    QCOMPARE(QCoro::waitFor(exitBackend()).code(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 5000);
}

void TestBackendStart::bothMissingSetsTheStartupError()
{
    useBackendPort(freePort());
    QTemporaryDir assets;
    qputenv("BRIVELLO_ASSET_DIR", assets.path().toUtf8());
    QCoro::waitFor(startBackend());
    QCOMPARE(globals().startupError, QStringLiteral("启动异常，请联系客服。"));
    QCOMPARE(globals().backendTrust, BackendTrust::Foreign);
}

void TestBackendStart::clientRunsAgainstTheLibrary()
{
    const quint16 port = freePort();
    useBackendPort(port);
    QTemporaryDir home;
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BRIVELLO_BACKEND_PORT"), QString::number(port));
    environment.insert(QStringLiteral("BRIVELLO_SETTINGS_DIR"), home.filePath(QStringLiteral("settings")));
    environment.insert(QStringLiteral("BRIVELLO_STANDIN_DIR"), home.filePath(QStringLiteral("standin")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("BRIVELLO_ASSET_DIR"));
    client.setProcessEnvironment(environment);
    client.start(QDir(qEnvironmentVariable("BRIVELLO_TEST_BIN_DIR")).filePath(QStringLiteral("brivello")), {});
    QVERIFY(client.waitForStarted());
    // The client loaded the back-end library from its data folder: the service answers with
    // the client's own process id, and has started its session.
    QCOMPARE(waitForBackend(15000), client.processId());
    QCOMPARE(ask("api.init").code(), 0);
    client.terminate();
    QVERIFY(client.waitForFinished(10000));
}

// Another program holds the back-end's port, so the library's service cannot listen: the
// start-up's calls reach it without the token, the start counts as failed, and from then on
// nothing at all is sent there: neither the authorisation nor a sign-in.
void TestBackendStart::squatterGetsNoSecrets()
{
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(other.waitForStarted());
    FakeBackend squatter;
    squatter.useAsBackend(true);
    useBackendPort(squatter.port());
    squatter.setReply(QStringLiteral("api.pid.get"), QJsonObject{{QStringLiteral("pid"), other.processId()}});
    globals().accessToken = QStringLiteral("tok-secret");
    qputenv("BRIVELLO_ASSET_DIR", builtAssets().toUtf8());

    auto started = startBackend();
    // While the start makes sure of its back-end, nothing else goes out.
    QCOMPARE(globals().backendTrust, BackendTrust::Checking);
    const BackendReply early = ask("admin.auth");
    QCOMPARE(early.code(), 101);
    QVERIFY(early.msg().endsWith(QStringLiteral(" : admin.auth")));
    QCoro::waitFor(std::move(started));

    QCOMPARE(globals().startupError, QStringLiteral("启动异常，请联系客服。"));
    QCOMPARE(globals().backendTrust, BackendTrust::Foreign);
    const qsizetype seen = squatter.requests().size();
    QVERIFY(seen >= 3);
    Request login{{"method", "admin.login"}, {"data", "sealed"}};
    QCOMPARE(QCoro::waitFor(requestBackend(std::move(login))).code(), 101);
    QCOMPARE(ask("admin.auth").msg(),
             QStringLiteral("网络连接失败01:NetworkError.ConnectionRefusedError : admin.auth"));
    QCOMPARE(squatter.requests().size(), seen);
    for (const ReceivedRequest &request : squatter.requests()) {
        QVERIFY2(request.method == u"api.pid.get" || request.method == u"api.init", qPrintable(request.method));
        QVERIFY(!request.form.contains(QStringLiteral("access_token")));
    }
    QVERIFY(processAlive(other.processId()));
    other.kill();
    other.waitForFinished();
}

// A back-end ended by the start (or any program) still holds the port for a moment: the
// library's start() waits for it to let go, listens, and the start goes on as usual.
void TestBackendStart::portLetGoAMomentLaterIsWaitedFor()
{
#ifndef Q_OS_UNIX
    QSKIP("the port is held through POSIX sockets");
#else
    const int held = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(held >= 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Bound without listening: connections are refused at once, and the service cannot bind.
    QVERIFY(::bind(held, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    socklen_t length = sizeof address;
    QVERIFY(::getsockname(held, reinterpret_cast<sockaddr *>(&address), &length) == 0);
    useBackendPort(ntohs(address.sin_port));
    qputenv("BRIVELLO_ASSET_DIR", builtAssets().toUtf8());
    // start() runs on this thread: another one lets the port go.
    std::thread letGo([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        ::close(held);
    });
    QCoro::waitFor(startBackend());
    letGo.join();
    QCOMPARE(globals().startupError, QString());
    QCOMPARE(globals().backendTrust, BackendTrust::Own);
    QCOMPARE(QCoro::waitFor(exitBackend()).code(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(ask("api.pid.get").code(), 101, 5000);
#endif
}

QTEST_GUILESS_MAIN(TestBackendStart)
#include "tst_backend_start.moc"
