// The live load of one server against a real loopback WebSocket: the first frame, the frames
// read, the reconnection once a second, the connection key and the failure text.
#include "base/app_globals.h"
#include "core/api_server.h"
#include "servers/server_load_monitor.h"
#include "support/fake_backend.h"
#include "support/test_environment.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>

namespace {
const QByteArray kFrame = R"({"system":{"cpu":[50],"mem":{"memRealUsed":512,"memTotal":1024},)"
                          R"("load":{"one":1,"max":4},"bt_authed":true},"logs":{}})";

// The server side: every connection and the frames each one received.
class LoadSockets final : public QObject
{
    Q_OBJECT

public:
    explicit LoadSockets(ApiServer &server)
    {
        server.setLoadSocketHandler([this](QWebSocket *socket, const QByteArray &path) {
            paths.append(path);
            const int index = int(sockets.size());
            sockets.append(socket);
            received.append(QStringList());
            connect(socket, &QWebSocket::textMessageReceived, this,
                    [this, index](const QString &text) { received[index].append(text); });
        });
    }

    QWebSocket *last() const { return sockets.isEmpty() ? nullptr : sockets.last().data(); }
    bool isOpen(int index) const
    {
        return sockets.value(index) && sockets.at(index)->state() == QAbstractSocket::ConnectedState;
    }

    QList<QPointer<QWebSocket>> sockets;
    QList<QStringList> received;
    QByteArrayList paths;
};

QJsonObject host(const QString &password = "pw", const QString &alias = "主站")
{
    return QJsonObject{{"id", 1},        {"name", "203.0.113.5"}, {"port", 22},    {"password", password},
                       {"alias", alias}, {"panel_name", "bt"},    {"bt_status", 1}};
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
} // namespace

class TestServerLoadMonitor final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addressFromBackendBase();
    void namesServerAndReadsFrames();
    void reconnectsAfterDrop_data();
    void reconnectsAfterDrop();
    void reconnectsOnKeyChange_data();
    void reconnectsOnKeyChange();
    void failureShownAndRetried();
    void oversizedMessageClosesTheSocket_data();
    void oversizedMessageClosesTheSocket();
    void destroyingClosesTheSocket();

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeBackend> m_fake;
    std::unique_ptr<LoadSockets> m_sockets;
};

void TestServerLoadMonitor::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_fake = std::make_unique<FakeBackend>();
    m_fake->useAsBackend();
    m_sockets = std::make_unique<LoadSockets>(m_fake->server());
}

void TestServerLoadMonitor::cleanup()
{
    m_sockets.reset();
    m_fake.reset();
    m_env.reset();
}

void TestServerLoadMonitor::addressFromBackendBase()
{
    globals().backendBaseUrl = "http://127.0.0.1:16898";
    QCOMPARE(ServerLoadMonitor::socketUrl(), QUrl("ws://127.0.0.1:16898/socket.host.system"));
    QCOMPARE(ServerLoadMonitor::connectionKey(host("p")), QStringLiteral("203.0.113.522p"));
}

void TestServerLoadMonitor::namesServerAndReadsFrames()
{
    ServerLoadMonitor monitor(host());
    QSignalSpy frames(&monitor, &ServerLoadMonitor::frameReceived);
    QTRY_COMPARE(m_sockets->received.value(0), QStringList{"203.0.113.5"});
    QCOMPARE(m_sockets->paths.value(0), QByteArray("/socket.host.system"));
    QVERIFY(monitor.isConnected());

    m_sockets->last()->sendTextMessage(QString::fromUtf8(kFrame));
    QTRY_COMPARE(frames.size(), 1);
    QCOMPARE(HostLoad::gaugeText(monitor.view().cpu), QStringLiteral("50.0%"));
    QCOMPARE(monitor.view().memoryLabel, QStringLiteral("512/1024(MB)"));
    QCOMPARE(monitor.view().loadWord, QStringLiteral("运行流畅"));

    // A frame that is not a JSON object changes nothing; the next good one is read.
    const HostLoadView before = monitor.view();
    m_sockets->last()->sendTextMessage("not json");
    m_sockets->last()->sendTextMessage(R"({"system":{"msg":"安装中"}})");
    QTRY_COMPARE(frames.size(), 2);
    QCOMPARE(before.logTitle, QString());
    QCOMPARE(monitor.view().logTitle, QStringLiteral("宝塔日志"));
    QCOMPARE(monitor.view().logContent, QStringLiteral("安装中"));
    // The name went once, on one connection.
    QCOMPARE(m_sockets->sockets.size(), 1);
    QCOMPARE(m_sockets->received.value(0), QStringList{"203.0.113.5"});
}

void TestServerLoadMonitor::reconnectsAfterDrop_data()
{
    QTest::addColumn<bool>("abort");
    QTest::newRow("closed by the back-end") << false;
    QTest::newRow("connection lost") << true;
}

void TestServerLoadMonitor::reconnectsAfterDrop()
{
    QFETCH(bool, abort);
    ServerLoadMonitor monitor(host());
    QTRY_COMPARE(m_sockets->received.value(0), QStringList{"203.0.113.5"});
    if (abort)
        m_sockets->last()->abort();
    else
        m_sockets->last()->close();
    QTRY_VERIFY(!monitor.isConnected());
    QTRY_COMPARE_WITH_TIMEOUT(m_sockets->sockets.size(), 2, 3000);
    QTRY_COMPARE(m_sockets->received.value(1), QStringList{"203.0.113.5"});
    QTRY_VERIFY(monitor.isConnected());
    m_sockets->last()->sendTextMessage(QString::fromUtf8(kFrame));
    QTRY_COMPARE(HostLoad::gaugeText(monitor.view().cpu), QStringLiteral("50.0%"));
}

void TestServerLoadMonitor::reconnectsOnKeyChange_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("password") << "password" << QJsonValue("new-pw");
    QTest::newRow("port") << "port" << QJsonValue(2222);
    QTest::newRow("address") << "name" << QJsonValue("198.51.100.7");
}

void TestServerLoadMonitor::reconnectsOnKeyChange()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    ServerLoadMonitor monitor(host());
    QTRY_VERIFY(monitor.isConnected());

    // Another alias or panel state keeps the connection.
    QJsonObject changed = host("pw", "别名");
    changed.insert("bt_status", 0);
    monitor.setHost(changed);
    QVERIFY(monitor.isConnected());
    QCOMPARE(monitor.host().value("alias"), QJsonValue("别名"));

    changed.insert(key, value);
    monitor.setHost(changed);
    QVERIFY(!monitor.isConnected());
    QTRY_VERIFY(!m_sockets->isOpen(0));
    QTRY_COMPARE_WITH_TIMEOUT(m_sockets->sockets.size(), 2, 3000);
    QTRY_COMPARE(m_sockets->received.value(1), QStringList{changed.value("name").toString()});
    QCOMPARE(m_sockets->sockets.size(), 2);
}

void TestServerLoadMonitor::failureShownAndRetried()
{
    const quint16 port = closedPort();
    globals().backendBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
    ServerLoadMonitor monitor(host());
    QSignalSpy failures(&monitor, &ServerLoadMonitor::connectionFailed);
    QTRY_VERIFY(failures.size() >= 1);
    QCOMPARE(monitor.view().logTitle, QStringLiteral("连接失败01"));
    QVERIFY(monitor.view().logContent.startsWith(QStringLiteral("正在尝试重新连接，")));
    QVERIFY(monitor.view().logContent.size() > QStringLiteral("正在尝试重新连接，").size());
    // Tried again once a second.
    QTRY_VERIFY_WITH_TIMEOUT(failures.size() >= 2, 3000);

    // The back-end comes up on that port: the card reconnects and shows figures again.
    ApiServer backend;
    QVERIFY(backend.listen(port));
    LoadSockets sockets(backend);
    QTRY_COMPARE_WITH_TIMEOUT(sockets.received.value(0), QStringList{"203.0.113.5"}, 3000);
    sockets.last()->sendTextMessage(QString::fromUtf8(kFrame));
    QTRY_COMPARE(HostLoad::gaugeText(monitor.view().memory), QStringLiteral("50.0%"));
    QCOMPARE(monitor.view().logTitle, QString());
}

void TestServerLoadMonitor::oversizedMessageClosesTheSocket_data()
{
    QTest::addColumn<bool>("oneFrame");
    QTest::newRow("one 16 MB frame") << true;
    QTest::newRow("16 MB in frames of 512 KiB") << false;
}

// A message far over any load message closes that connection: the card shows its failure text
// and connects again, as after any failure.
void TestServerLoadMonitor::oversizedMessageClosesTheSocket()
{
    QFETCH(bool, oneFrame);
    ServerLoadMonitor monitor(host());
    QSignalSpy failures(&monitor, &ServerLoadMonitor::connectionFailed);
    QTRY_COMPARE(m_sockets->received.value(0), QStringList{"203.0.113.5"});
    QWebSocket *socket = m_sockets->last();
    const qint64 size = 16 * 1024 * 1024;
    if (oneFrame)
        socket->setOutgoingFrameSize(quint64(size) + 1024);
    socket->sendTextMessage(QString(size, u'x'));
    QTRY_VERIFY_WITH_TIMEOUT(!m_sockets->isOpen(0), 10000);
    QCOMPARE(failures.size(), 1);
    QCOMPARE(monitor.view().logTitle, QStringLiteral("连接失败01"));
    QVERIFY(monitor.view().logContent.startsWith(QStringLiteral("正在尝试重新连接，")));
    QTRY_COMPARE_WITH_TIMEOUT(m_sockets->received.value(1), QStringList{"203.0.113.5"}, 3000);
    QTRY_VERIFY(monitor.isConnected());
    m_sockets->last()->sendTextMessage(QString::fromUtf8(kFrame));
    QTRY_COMPARE(HostLoad::gaugeText(monitor.view().cpu), QStringLiteral("50.0%"));
}

void TestServerLoadMonitor::destroyingClosesTheSocket()
{
    auto monitor = std::make_unique<ServerLoadMonitor>(host());
    QTRY_VERIFY(m_sockets->isOpen(0));
    monitor.reset();
    QTRY_VERIFY(!m_sockets->isOpen(0));
    QCOMPARE(m_sockets->sockets.size(), 1);
}

QTEST_MAIN(TestServerLoadMonitor)
#include "tst_server_load_monitor.moc"
