// The servers' request functions as the back-end receives them: method, every field and their
// order, numbers as integers, a server's nested maps as bracketed fields, maps the back-end keeps
// whole as JSON text.
#include "base/app_globals.h"
#include "servers/cdn_account_requests.h"
#include "servers/host_requests.h"
#include "servers/panel_readiness.h"
#include "servers/panel_requests.h"
#include "servers/server_form.h"
#include "servers/ssh_key_requests.h"
#include "support/fake_backend.h"
#include "support/test_environment.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTest>

using RequestCall = QCoro::Task<BackendReply> (*)();
Q_DECLARE_METATYPE(RequestCall)

namespace {
const qint64 kBigId = 9007199254740993; // not exact as a double

QJsonObject storedHost()
{
    return QJsonObject{
        {"id", 5},
        {"name", "10.0.0.5"},
        {"port", 2222},
        {"user", "root"},
        {"password", "pw"},
        {"ssh_id", 0},
        {"alias", "主站"},
        {"panel_name", "bt"},
        {"bt_username", "13800000000"},
        {"bt_status", 1},
        {"cpu", 2},
        {"config", QJsonObject{{"fail2Ban", QJsonObject{{"status", true}, {"cc_max_try", 12}}}}},
    };
}
} // namespace

class TestServerRequests final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fields_data();
    void fields();
    void keyPairSaveRefusedLocally_data();
    void keyPairSaveRefusedLocally();
    void panelReadiness_data();
    void panelReadiness();

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeBackend> m_fake;
};

void TestServerRequests::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->openSettings();
    m_fake = std::make_unique<FakeBackend>();
    m_fake->useAsBackend();
}

void TestServerRequests::cleanup()
{
    m_fake.reset();
    m_env.reset();
}

void TestServerRequests::fields_data()
{
    QTest::addColumn<RequestCall>("call");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("search, keyword as typed") << RequestCall(+[] { return searchHosts(" a b "); })
                                              << QStringList{"method=host.search", "keyword= a b "};
    QTest::newRow("search without keyword")
        << RequestCall(+[] { return searchHosts(); }) << QStringList{"method=host.search", "keyword="};
    QTest::newRow("get, 64-bit id") << RequestCall(+[] { return getHost(kBigId); })
                                    << QStringList{"method=host.get", "host_id=9007199254740993"};
    QTest::newRow("delete") << RequestCall(+[] { return deleteHost(9); })
                            << QStringList{"method=host.delete", "host_id=9"};

    QTest::newRow("add: the new form as submitted") << RequestCall(+[] {
        ServerForm::Input input{
            " 1.2.3.4 ", " 22 ", "root", "secret", 0, " web ", ServerForm::LoginMode::Password};
        return saveHost(ServerForm::applied(ServerForm::newForm(), input));
    }) << QStringList{"method=host.add", "name=1.2.3.4",
                      "port=22",         "user=root",
                      "password=secret", "ssh_id=0",
                      "alias=web",       "panel_name=bt",
                      "bt_username=",    "fail2ban_status=false"};
    QTest::newRow("add in key mode with no panel ticked") << RequestCall(+[] {
        ServerForm::Input input{
            "a.example.com", "22", "root", "typed", 3, "", ServerForm::LoginMode::KeyPair};
        QJsonObject form = ServerForm::withPanelChoice(ServerForm::newForm(), ServerForm::panelBt, false);
        return saveHost(ServerForm::applied(form, input));
    }) << QStringList{"method=host.add", "name=a.example.com",
                      "port=22",         "user=root",
                      "password=",       "ssh_id=3",
                      "alias=",          "panel_name=installed",
                      "bt_username=",    "fail2ban_status=false"};
    QTest::newRow("update: the whole record, config as bracketed fields")
        << RequestCall(+[] { return saveHost(storedHost()); })
        << QStringList{"method=host.update",
                       "id=5",
                       "name=10.0.0.5",
                       "port=2222",
                       "user=root",
                       "password=pw",
                       "ssh_id=0",
                       "alias=主站",
                       "panel_name=bt",
                       "bt_username=13800000000",
                       "bt_status=1",
                       "config[fail2Ban][cc_max_try]=12",
                       "config[fail2Ban][status]=true",
                       "cpu=2"};
    QTest::newRow("protection as one JSON text")
        << RequestCall(+[] {
               return setHostConfig(
                   5, QJsonObject{{"status", false}, {"cc_max_try", 12.0}, {"cc_port", "80,443"}});
           })
        << QStringList{"method=host.config.set", "host_id=5",
                       R"(fail2ban={"cc_max_try":12,"cc_port":"80,443","status":false})"};

    QTest::newRow("vendor account check")
        << RequestCall(+[] { return checkBtAccount("13800000000", "p w"); })
        << QStringList{"method=bt.account.check", "username=13800000000", "password=p w"};
    QTest::newRow("vendor account bind")
        << RequestCall(+[] { return bindHostBtAccount(5, "13800000000", "pw"); })
        << QStringList{"method=host.bt.bind", "host_id=5", "username=13800000000", "password=pw"};
    QTest::newRow("vendor account save")
        << RequestCall(+[] { return saveBtAccount("13800000000", "pw"); })
        << QStringList{"method=bt.account.save", "username=13800000000", "password=pw"};
    QTest::newRow("panel login") << RequestCall(+[] { return getPanelAccount(5, PanelAccountType::account); })
                                 << QStringList{"method=host.bt.default.get", "host_id=5", "type=account"};
    QTest::newRow("temporary login") << RequestCall(+[] {
        return getPanelAccount(5, PanelAccountType::temp);
    }) << QStringList{"method=host.bt.default.get", "host_id=5", "type=temp"};
    QTest::newRow("panel login reset")
        << RequestCall(+[] { return setPanelAccount(5, "http://10.0.0.5:8888/x", "admin", "12345"); })
        << QStringList{"method=host.bt.default.set", "host_id=5", "panel_url=http://10.0.0.5:8888/x",
                       "username=admin", "password=12345"};

    QTest::newRow("key pairs") << RequestCall(+[] { return searchSshKeys(); })
                               << QStringList{"method=ssh.search"};
    QTest::newRow("key pair import") << RequestCall(+[] {
        return saveSshKey(QJsonObject{{"name", "k"}, {"private_key", "PEM"}, {"public_key", ""}});
    }) << QStringList{"method=ssh.add", "name=k", "private_key=PEM", "public_key="};
    QTest::newRow("key pair rename sends the pair back whole")
        << RequestCall(+[] {
               return saveSshKey(QJsonObject{{"id", 3},
                                             {"name", "new"},
                                             {"private_key", "ENC=="},
                                             {"public_key", "ssh-rsa AAA"},
                                             {"create_time", "2024-01-02 03:04:05"}});
           })
        << QStringList{"method=ssh.update",
                       "id=3",
                       "name=new",
                       "private_key=ENC==",
                       "public_key=ssh-rsa AAA",
                       "create_time=2024-01-02 03:04:05",
                       "ssh_id=3"};
    QTest::newRow("key pair generation")
        << RequestCall(+[] { return makeRsaKeyPair(); }) << QStringList{"method=rsa.make"};
    QTest::newRow("key pair delete") << RequestCall(+[] { return deleteSshKey(3); })
                                     << QStringList{"method=ssh.delete", "ssh_id=3"};

    QTest::newRow("Cloudflare accounts") << RequestCall(+[] { return searchCdnAccounts(); })
                                         << QStringList{"method=cdn.account.search", "base="};
    QTest::newRow("Cloudflare quick add") << RequestCall(+[] {
        return saveCdnAccount(CdnAccounts::cloudflareBase, "",
                              QJsonObject{{"account", "a@b.c"}, {"key", "k\"1"}});
    })
                                          << QStringList{"method=cdn.account.save", "id=0", "base=Cloudflare",
                                                         "name=", R"(api={"account":"a@b.c","key":"k\"1"})"};
    QTest::newRow("Cloudflare edit") << RequestCall(+[] {
        return saveCdnAccount("Cloudflare", "n", QJsonObject{{"account", "a"}, {"key", "b"}}, kBigId);
    })
                                     << QStringList{"method=cdn.account.save", "id=9007199254740993",
                                                    "base=Cloudflare", "name=n",
                                                    R"(api={"account":"a","key":"b"})"};
    QTest::newRow("Cloudflare get") << RequestCall(+[] { return getCdnAccount(4); })
                                    << QStringList{"method=cdn.account.get", "id=4"};
    QTest::newRow("Cloudflare delete") << RequestCall(+[] { return deleteCdnAccount(4); })
                                       << QStringList{"method=cdn.account.delete", "id=4"};
}

void TestServerRequests::fields()
{
    QFETCH(RequestCall, call);
    QFETCH(QStringList, lines);

    const BackendReply reply = QCoro::waitFor(call());
    QCOMPARE(reply.code(), 0);
    const QList<ReceivedRequest> received = m_fake->requests();
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().fieldLines(), lines);
}

void TestServerRequests::keyPairSaveRefusedLocally_data()
{
    QTest::addColumn<QJsonObject>("form");
    QTest::addColumn<QString>("msg");
    QTest::newRow("no name") << QJsonObject{{"name", ""}, {"private_key", "PEM"}} << "请输入密钥对名称";
    QTest::newRow("no key (generation failed)")
        << QJsonObject{{"name", "k"}, {"private_key", ""}} << "RSA私钥不正确";
    QTest::newRow("no key at all") << QJsonObject{{"name", "k"}} << "RSA私钥不正确";
}

void TestServerRequests::keyPairSaveRefusedLocally()
{
    QFETCH(QJsonObject, form);
    QFETCH(QString, msg);
    const BackendReply reply = QCoro::waitFor(saveSshKey(form));
    QCOMPARE(reply.value("code"), QJsonValue("-1"));
    QCOMPARE(reply.code(), -1);
    QCOMPARE(reply.msg(), msg);
    QVERIFY(m_fake->requests().isEmpty());
}

void TestServerRequests::panelReadiness_data()
{
    QTest::addColumn<int>("rowStatus");
    QTest::addColumn<QByteArray>("reply"); // of host.get; empty when none may be sent
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("alias"); // of the record to go on with

    const auto state = [](PanelReadiness::State s) { return int(s); };
    QTest::newRow("ready row: no request") << 1 << QByteArray() << state(PanelReadiness::State::Ready) << ""
                                           << "row";
    QTest::newRow("installing, now ready: the fetched record")
        << 0 << QByteArray(R"({"code":0,"msg":"","host":{"id":5,"bt_status":1,"alias":"fetched"}})")
        << state(PanelReadiness::State::Ready) << ""
        << "fetched";
    QTest::newRow("still installing")
        << -1 << QByteArray(R"({"code":0,"msg":"","host":{"id":5,"bt_status":"-1"}})")
        << state(PanelReadiness::State::Installing) << "正在安装，请稍等。"
        << "";
    QTest::newRow("fetch fails") << 0 << QByteArray(R"({"code":-1,"msg":"服务器不存在"})")
                                 << state(PanelReadiness::State::Failed) << "服务器不存在"
                                 << "row";
}

void TestServerRequests::panelReadiness()
{
    QFETCH(int, rowStatus);
    QFETCH(QByteArray, reply);
    QFETCH(int, state);
    QFETCH(QString, message);
    QFETCH(QString, alias);

    if (!reply.isEmpty())
        m_fake->setReply("host.get", reply);
    const QJsonObject row{{"id", 5}, {"bt_status", rowStatus}, {"alias", "row"}};
    QCOMPARE(isPanelInstalling(row), !reply.isEmpty());
    const PanelReadiness result = QCoro::waitFor(checkPanelReadiness(row));
    QCOMPARE(int(result.state), state);
    QCOMPARE(result.message, message);
    QCOMPARE(result.host.value("alias").toString(), alias);
    QCOMPARE(m_fake->requests().size(), reply.isEmpty() ? 0 : 1);
    if (!reply.isEmpty())
        QCOMPARE(m_fake->lastRequest("host.get").fieldLines(), QStringList({"method=host.get", "host_id=5"}));
}

QTEST_MAIN(TestServerRequests)
#include "tst_server_requests.moc"
