// The stand-in back-end's servers, key pairs and Cloudflare accounts as the client's request
// functions meet them: what is saved shows on the next load, secrets go out enciphered with
// the session key, and the load socket streams the servers' figures.
#include "base/app_globals.h"
#include "base/local_cipher.h"
#include "servers/cdn_account_requests.h"
#include "servers/host_requests.h"
#include "servers/panel_readiness.h"
#include "servers/panel_requests.h"
#include "servers/server_form.h"
#include "servers/server_load_monitor.h"
#include "servers/ssh_key_form.h"
#include "servers/ssh_key_requests.h"
#include "standin_cipher.h"
#include "support/standin_fixture.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTest>

namespace {
const QString kSession = QStringLiteral("fedcba9876543210fedcba9876543210");

template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

QJsonArray hosts(const QString &keyword = {})
{
    return wait(searchHosts(keyword)).records("host_list");
}

QStringList names(const QJsonArray &records, const char *key = "name")
{
    QStringList out;
    for (const QJsonValue &value : records)
        out.append(value.toObject().value(QLatin1String(key)).toString());
    return out;
}

QJsonObject byName(const QJsonArray &records, const QString &name)
{
    for (const QJsonValue &value : records) {
        if (value.toObject().value("name").toString() == name)
            return value.toObject();
    }
    return {};
}

QJsonObject newServer(const QString &address, const QString &panel, const QString &password = "pw")
{
    const ServerForm::Input input{
        address, "22", "root", password, 0, "新服务器", ServerForm::LoginMode::Password};
    return ServerForm::applied(ServerForm::withPanelChoice(ServerForm::newForm(), panel, true), input);
}
} // namespace

class TestServersStandin final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void demoRecords();
    void serverRoundTrip();
    void panelBindingAndInstall();
    void secretsUnderSessionKey();
    void keyPairs();
    void cloudflareAccounts();
    void protectionAndPanelLogin();
    void loadSocket();
    void cipherRoundTrip_data();
    void cipherRoundTrip();

private:
    std::unique_ptr<StandinFixture> m_standin;
};

void TestServersStandin::init()
{
    m_standin = std::make_unique<StandinFixture>();
    QVERIFY(m_standin->start());
}

void TestServersStandin::cleanup()
{
    m_standin.reset();
}

void TestServersStandin::demoRecords()
{
    const QJsonArray list = hosts();
    QCOMPARE(list.size(), 3);
    const QJsonObject ready = byName(list, "203.0.113.10");
    const QJsonObject installing = byName(list, "198.51.100.20");
    const QJsonObject unbound = byName(list, "192.0.2.30");
    QCOMPARE(ready.value("bt_status"), QJsonValue(1));
    QVERIFY(!ready.value("bt_username").toString().isEmpty());
    QCOMPARE(installing.value("bt_status"), QJsonValue(0));
    QCOMPARE(installing.value("password"), QJsonValue(""));
    QCOMPARE(unbound.value("panel_name"), QJsonValue("bt"));
    QCOMPARE(unbound.value("bt_username"), QJsonValue(""));
    for (const char *key : {"id", "port", "user", "ssh_id", "alias", "cpu", "mem", "os", "config"})
        QVERIFY2(ready.contains(QLatin1String(key)), key);
    QVERIFY(ready.value("config").toObject().value("fail2Ban").isObject());
    QVERIFY(!ready.contains("install_done_at"));

    const QJsonArray keys = wait(searchSshKeys()).records("ssh_list");
    QCOMPARE(keys.size(), 1);
    QCOMPARE(installing.value("ssh_id"), keys.first().toObject().value("id"));
    QVERIFY(keys.first().toObject().value("public_key").toString().startsWith("ssh-rsa "));
    QCOMPARE(wait(searchCdnAccounts()).records("account_list").size(), 1);
}

void TestServersStandin::serverRoundTrip()
{
    const BackendReply added = wait(saveHost(newServer("a.example.com", ServerForm::panelInstalled)));
    QCOMPARE(added.code(), 0);
    const QJsonObject host = added.object("host");
    const qint64 id = host.value("id").toInteger();
    QVERIFY(id > 0);
    QCOMPARE(host.value("bt_status"), QJsonValue(1)); // nothing to install
    QCOMPARE(names(hosts()).value(0), QStringLiteral("a.example.com"));
    QCOMPARE(names(hosts("新服务器")), QStringList{"a.example.com"});
    QCOMPARE(names(hosts("A.EXAMPLE")), QStringList{"a.example.com"});

    // A second server at that address is refused.
    const BackendReply twice = wait(saveHost(newServer("A.example.com", ServerForm::panelInstalled)));
    QVERIFY(twice.code() != 0);
    QVERIFY(twice.msg().contains("服务器已存在"));
    QCOMPARE(hosts().size(), 4);

    // An edit sends the whole record back; the new values show on the next load.
    QJsonObject form = ServerForm::editForm(host);
    const ServerForm::Input input{
        "a.example.com", "2222", "admin", "pw2", 0, "改名", ServerForm::LoginMode::Password};
    const BackendReply updated = wait(saveHost(ServerForm::applied(form, input)));
    QCOMPARE(updated.code(), 0);
    const QJsonObject reloaded = byName(hosts(), "a.example.com");
    QCOMPARE(reloaded.value("alias"), QJsonValue("改名"));
    QCOMPARE(reloaded.value("port"), QJsonValue(2222));
    QCOMPARE(reloaded.value("user"), QJsonValue("admin"));
    QCOMPARE(reloaded.value("password"), QJsonValue("pw2"));
    QCOMPARE(wait(getHost(id)).object("host").value("alias"), QJsonValue("改名"));
    // Moving it onto another server's address is refused.
    form = ServerForm::editForm(reloaded);
    form.insert("name", "203.0.113.10");
    QVERIFY(wait(saveHost(form)).code() != 0);

    QCOMPARE(wait(deleteHost(id)).code(), 0);
    QVERIFY(!names(hosts()).contains("a.example.com"));
    QVERIFY(wait(getHost(id)).code() != 0);
    QVERIFY(wait(deleteHost(id)).code() != 0);

    // A key pair that does not exist is refused; so is a port out of range.
    QJsonObject keyed = newServer("b.example.com", ServerForm::panelInstalled, "");
    keyed.insert("ssh_id", 999);
    QVERIFY(wait(saveHost(keyed)).code() != 0);
    QJsonObject badPort = newServer("b.example.com", ServerForm::panelInstalled);
    badPort.insert("port", "70000");
    QVERIFY(wait(saveHost(badPort)).code() != 0);
}

void TestServersStandin::panelBindingAndInstall()
{
    QJsonObject form = newServer("10.1.2.3", ServerForm::panelBt);
    const BackendReply needsAccount = wait(saveHost(form));
    QCOMPARE(needsAccount.code(), -10);
    QVERIFY(!needsAccount.msg().isEmpty());

    QVERIFY(wait(checkBtAccount("1380000000", "pw")).code() != 0);
    QCOMPARE(wait(checkBtAccount("13800000000", "pw")).code(), 0);
    QCOMPARE(wait(saveBtAccount("13800000000", "pw")).code(), 0);
    form.insert("bt_username", "13800000000");
    const BackendReply added = wait(saveHost(form));
    QCOMPARE(added.code(), 0);
    const QJsonObject host = added.object("host");
    QVERIFY(isPanelInstalling(host));
    QCOMPARE(wait(checkPanelReadiness(host)).state, PanelReadiness::State::Installing);
    QVERIFY(wait(getPanelAccount(host.value("id").toInteger(), PanelAccountType::account)).code() != 0);

    // The install ends after a few seconds.
    QTRY_VERIFY_WITH_TIMEOUT(wait(checkPanelReadiness(host)).state == PanelReadiness::State::Ready, 8000);
    QCOMPARE(byName(hosts(), "10.1.2.3").value("bt_status"), QJsonValue(1));
}

void TestServersStandin::secretsUnderSessionKey()
{
    // Before sign-in secrets go out plain.
    QCOMPARE(byName(hosts(), "203.0.113.10").value("password"), QJsonValue("Demo-Passw0rd"));

    m_standin->service().sessionKeyForToken = [](const QString &) { return kSession; };
    globals().sessionKey = kSession;
    const QJsonObject ready = byName(hosts(), "203.0.113.10");
    const QString sent = ready.value("password").toString();
    QVERIFY(sent != u"Demo-Passw0rd");
    QCOMPARE(localCipher(sent, true), QStringLiteral("Demo-Passw0rd"));
    // The random prefix makes every reply differ.
    QVERIFY(byName(hosts(), "203.0.113.10").value("password").toString() != sent);
    // A server that logs in with a key pair has no password to encipher.
    QCOMPARE(byName(hosts(), "198.51.100.20").value("password"), QJsonValue(""));

    // The edit form deciphers it; saved again, it stays the same password.
    QCOMPARE(wait(saveHost(ServerForm::editForm(ready))).code(), 0);
    QCOMPARE(localCipher(byName(hosts(), "203.0.113.10").value("password").toString(), true),
             QStringLiteral("Demo-Passw0rd"));
    // Sent back as received (enciphered), it is read the same.
    QCOMPARE(wait(saveHost(ready)).code(), 0);
    QCOMPARE(localCipher(byName(hosts(), "203.0.113.10").value("password").toString(), true),
             QStringLiteral("Demo-Passw0rd"));

    // A generated pair comes enciphered, goes back as it came, and lists deciphered the same.
    const BackendReply made = wait(makeRsaKeyPair());
    QCOMPARE(made.code(), 0);
    const QString privateKey = made.text("private_key");
    QVERIFY(!privateKey.contains("PRIVATE KEY"));
    const QString shown = SshKeyForm::shownPrivateKey(made.json());
    QVERIFY(shown.startsWith("-----BEGIN RSA PRIVATE KEY-----"));
    QJsonObject pair =
        SshKeyForm::withGeneratedKeys(SshKeyForm::newForm(), privateKey, made.text("public_key"));
    pair.insert("name", "生成的密钥");
    const BackendReply saved = wait(saveSshKey(pair));
    QCOMPARE(saved.code(), 0);
    const QJsonObject listed = byName(wait(searchSshKeys()).records("ssh_list"), "生成的密钥");
    QCOMPARE(SshKeyForm::shownPrivateKey(listed).trimmed(), shown.trimmed());
    QCOMPARE(listed.value("public_key"), QJsonValue(made.text("public_key")));
}

void TestServersStandin::keyPairs()
{
    const BackendReply made = wait(makeRsaKeyPair());
    const QString pem = made.text("private_key");
    QVERIFY(pem.startsWith("-----BEGIN RSA PRIVATE KEY-----"));

    // Importing a private key alone derives its public key.
    const BackendReply imported =
        wait(saveSshKey({{"name", "导入"}, {"private_key", pem}, {"public_key", ""}}));
    QCOMPARE(imported.code(), 0);
    const QJsonObject pair = imported.object("ssh");
    QCOMPARE(pair.value("public_key"), QJsonValue(made.text("public_key")));
    QVERIFY(!pair.value("create_time").toString().isEmpty());
    QVERIFY(wait(saveSshKey({{"name", "坏"}, {"private_key", "not a key"}})).code() != 0);

    // Renaming sends the pair back whole; only the name changes.
    QJsonObject renamed = pair;
    renamed.insert("name", "新名字");
    QCOMPARE(wait(saveSshKey(renamed)).code(), 0);
    const QJsonArray list = wait(searchSshKeys()).records("ssh_list");
    QCOMPARE(names(list), (QStringList{"演示密钥", "新名字"}));
    QCOMPARE(list.at(1).toObject().value("private_key"), pair.value("private_key"));

    // The demo pair is in use by a server; the new one is not.
    const qint64 demoId = list.at(0).toObject().value("id").toInteger();
    const BackendReply inUse = wait(deleteSshKey(demoId));
    QVERIFY(inUse.code() != 0);
    QVERIFY(inUse.msg().contains("198.51.100.20"));
    QCOMPARE(wait(deleteSshKey(pair.value("id").toInteger())).code(), 0);
    QCOMPARE(names(wait(searchSshKeys()).records("ssh_list")), QStringList{"演示密钥"});
}

void TestServersStandin::cloudflareAccounts()
{
    const BackendReply added = wait(saveCdnAccount(
        CdnAccounts::cloudflareBase, "", QJsonObject{{"account", "me@example.com"}, {"key", "k1"}}));
    QCOMPARE(added.code(), 0);
    const QJsonObject account = added.object("account");
    const qint64 id = account.value("id").toInteger();
    QVERIFY(id > 0);
    QCOMPARE(account.value("name"), QJsonValue("me@example.com")); // named by the back-end
    QCOMPARE(account.value("api").toObject().value("key"), QJsonValue("k1"));
    QCOMPARE(wait(getCdnAccount(id)).code(), 0);

    const BackendReply edited =
        wait(saveCdnAccount("Cloudflare", account.value("name").toString(),
                            QJsonObject{{"account", "me@example.com"}, {"key", "k2"}}, id));
    QCOMPARE(edited.code(), 0);
    const QJsonArray list = wait(searchCdnAccounts()).records("account_list");
    QCOMPARE(list.size(), 2);
    QCOMPARE(byName(list, "me@example.com").value("api").toObject().value("key"), QJsonValue("k2"));
    QVERIFY(wait(saveCdnAccount("Cloudflare", "", QJsonObject{{"account", ""}, {"key", "k"}})).code() != 0);

    QCOMPARE(wait(deleteCdnAccount(id)).code(), 0);
    QVERIFY(wait(getCdnAccount(id)).code() != 0);
    QCOMPARE(wait(searchCdnAccounts()).records("account_list").size(), 1);
}

void TestServersStandin::protectionAndPanelLogin()
{
    const QJsonObject host = byName(hosts(), "203.0.113.10");
    const qint64 id = host.value("id").toInteger();
    const QJsonObject rules{{"status", false},      {"cc", true},          {"scan", false},
                            {"web_old", true},      {"web_new", false},    {"cc_max_try", 20},
                            {"cc_find_time", 6},    {"cc_band_time", 600}, {"cc_port", "80"},
                            {"scan_max_try", 12},   {"scan_find_time", 6}, {"scan_band_time", 86400},
                            {"scan_port", "80,443"}};
    QCOMPARE(wait(setHostConfig(id, rules)).code(), 0);
    QCOMPARE(wait(getHost(id)).object("host").value("config").toObject().value("fail2Ban").toObject(), rules);

    const BackendReply login = wait(getPanelAccount(id, PanelAccountType::account));
    QCOMPARE(login.code(), 0);
    const QJsonObject shown = login.object("bt_default");
    QVERIFY(shown.value("panel_url").toString().startsWith("http://203.0.113.10:8888/"));
    QVERIFY(!shown.value("username").toString().isEmpty());
    QCOMPARE(wait(getPanelAccount(id, PanelAccountType::account)).object("bt_default"), shown);

    QVERIFY(wait(setPanelAccount(id, shown.value("panel_url").toString(), "ab", "12345")).code() != 0);
    QCOMPARE(wait(setPanelAccount(id, shown.value("panel_url").toString(), "admin", "12345")).code(), 0);
    const QJsonObject reset = wait(getPanelAccount(id, PanelAccountType::account)).object("bt_default");
    QCOMPARE(reset.value("username"), QJsonValue("admin"));
    QCOMPARE(reset.value("password"), QJsonValue("12345"));

    // Every visit to the temporary tab gets a new link.
    const QString first =
        wait(getPanelAccount(id, PanelAccountType::temp)).object("bt_default").value("panel_url").toString();
    const QString second =
        wait(getPanelAccount(id, PanelAccountType::temp)).object("bt_default").value("panel_url").toString();
    QVERIFY(first.contains("tmp_token="));
    QVERIFY(first != second);
}

void TestServersStandin::loadSocket()
{
    const QJsonArray list = hosts();
    ServerLoadMonitor ready(byName(list, "203.0.113.10"));
    ServerLoadMonitor installing(byName(list, "198.51.100.20"));
    const QJsonObject unboundHost = byName(list, "192.0.2.30");
    ServerLoadMonitor unbound(unboundHost);

    QTRY_VERIFY(ready.view().cpu && ready.view().memory && ready.view().load);
    QVERIFY(ready.view().memoryLabel.endsWith("(MB)"));
    QVERIFY(ready.view().bound);
    QVERIFY(!ready.view().hasLog());
    QTRY_COMPARE(installing.view().logTitle, QStringLiteral("宝塔日志"));
    QVERIFY(!installing.view().cpu);
    QTRY_VERIFY(unbound.view().cpu);
    QVERIFY(!unbound.view().bound);

    // Binding the panel lifts the notice on a later frame.
    QCOMPARE(wait(bindHostBtAccount(unboundHost.value("id").toInteger(), "13800000000", "pw")).code(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(unbound.view().bound, 3000);
}

void TestServersStandin::cipherRoundTrip_data()
{
    QTest::addColumn<QString>("plain");
    QTest::newRow("empty") << "";
    QTest::newRow("ASCII") << "Demo-Passw0rd";
    QTest::newRow("Chinese") << "密码 with spaces";
    QTest::newRow("a private key")
        << "-----BEGIN RSA PRIVATE KEY-----\nMIIE\n-----END RSA PRIVATE KEY-----\n";
}

void TestServersStandin::cipherRoundTrip()
{
    QFETCH(QString, plain);
    const QString enciphered = StandinCipher::encipher(plain, kSession);
    QVERIFY(enciphered != plain);
    // The client's decipher reads what the stand-in enciphers.
    QCOMPARE(decipherWithKey(enciphered, kSession), plain);
    QCOMPARE(StandinCipher::decipher(enciphered, kSession), plain);
    // A wrong key never gives the plain text back (it may, by chance, pass the padding check).
    QVERIFY(StandinCipher::decipher(enciphered, "0123456789abcdef0123456789abcdef") != plain);
    QCOMPARE(StandinCipher::forReply(plain, QString()), plain);
    QCOMPARE(StandinCipher::fromRequest(plain, kSession), plain);
    // A key text that is no AES key leaves the text plain.
    QCOMPARE(StandinCipher::encipher(plain, "short"), plain);
    // The wrong key passes the padding check now and then: the stand-in takes such texts as no secret.
    for (int i = 0; i < 2000; ++i) {
        const QString sealed = StandinCipher::encipher(plain, kSession);
        QCOMPARE(StandinCipher::decipher(sealed, "0123456789abcdef0123456789abcdef"), sealed);
    }
}

QTEST_MAIN(TestServersStandin)
#include "tst_servers_standin.moc"
