// Bringing up the back-end at start: a stale back-end is ended (only when it is one), the
// library is started in-process, and the executable is the fallback.
#include "base/app_globals.h"
#include "base/backend_link.h"
#include "base/backend_process.h"
#include "base/process_control.h"
#include "support/fake_backend.h"
#include "support/test_environment.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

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
    fake.setReply(QStringLiteral("api.pid.get"), QJsonObject{{QStringLiteral("pid"), stale.processId()}});
    // The library's start() looks whether the stale process was already sent the termination.
    qputenv("BRIVELLO_PROBE_STALE_PID", QByteArray::number(stale.processId()));
    qunsetenv("BRIVELLO_PROBE_START_SAW");
    qputenv("BRIVELLO_ASSET_DIR", QByteArrayLiteral(BRIVELLO_START_PROBE_DIR));
    QCoro::waitFor(startBackend());

    // The first call asked for the configuration first, then the pid again.
    QCOMPARE(fake.methods(), (QStringList{QStringLiteral("api.pid.get"), QStringLiteral("api.init"),
                                          QStringLiteral("api.pid.get")}));
    QCOMPARE(qgetenv("BRIVELLO_PROBE_START_SAW"), QByteArrayLiteral("ended"));
    QVERIFY(stale.waitForFinished(5000));
    QCOMPARE(stale.exitStatus(), QProcess::CrashExit); // ended by the termination signal
    QCOMPARE(globals().startupError, QString());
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

QTEST_GUILESS_MAIN(TestBackendStart)
#include "tst_backend_start.moc"
