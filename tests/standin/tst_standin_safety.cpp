// The stand-in back-end as an account service over its wire: the secrets a person enters are
// sealed in its files, it answers only its own client, requests without a session stay cheap,
// and nothing it queued for its files is lost when it ends.
#include "base/backend_link.h"
#include "support/standin_fixture.h"

#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
BackendReply call(Request request)
{
    return BackendReply::decode(QCoro::waitFor(callBackend(std::move(request))));
}

// Starts the back-end session as the client's start-up does, so no request goes out twice.
void startSession()
{
    globals().setBackendConfig(StandinService::defaultConfig());
    call(Request{{"method", "api.init"}});
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The files under folder whose bytes hold the text.
QStringList filesHolding(const QString &folder, const QByteArray &text)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            found.append(file.fileName());
    }
    return found;
}

void writeFile(const QString &path, const QJsonObject &object)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(object).toJson());
}

// The secrets of one server, one key pair, one Cloudflare account, the vendor panel account,
// one panel login and one AI account, as the service answers them (bt_account: as it keeps it,
// no method answers it).
struct Secrets
{
    QString hostPassword;
    QString privateKey;
    QString cdnKey;
    QString panelAccount;
    QString panelLogin;
    QString aiKey;
    bool operator==(const Secrets &) const = default;
};

QString firstWithName(const QJsonArray &records, const QString &name, const char *key)
{
    for (const QJsonValue &value : records) {
        if (value.toObject().value("name").toString() == name)
            return value.toObject().value(QLatin1String(key)).toString();
    }
    return {};
}

Secrets secretsOf(StandinService &service, qint64 hostId, const QString &keyName, qint64 cdnId, qint64 aiId)
{
    Secrets secrets;
    secrets.hostPassword = call(Request{{"method", "host.get"}, {"host_id", hostId}}).object("host").value("password").toString();
    secrets.privateKey = firstWithName(call(Request{{"method", "ssh.search"}}).records("ssh_list"), keyName, "private_key");
    secrets.cdnKey = call(Request{{"method", "cdn.account.get"}, {"id", cdnId}})
                         .object("account").value("api").toObject().value("key").toString();
    secrets.panelAccount =
        service.area("hosts").value("bt_account").toObject().value("password").toString();
    secrets.panelLogin = call(Request{{"method", "host.bt.default.get"}, {"host_id", hostId}})
                             .object("bt_default").value("password").toString();
    for (const QJsonValue &value : call(Request{{"method", "api.account.search"}}).records("account_list")) {
        if (value.toObject().value("id").toInteger() == aiId)
            secrets.aiKey = value.toObject().value("api").toObject().value("API_KEY").toString();
    }
    return secrets;
}

const QString kPrivateKey = QStringLiteral("-----BEGIN PRIVATE KEY-----\nmarker-private-key\n-----END PRIVATE KEY-----");
} // namespace

class TestStandinSafety final : public QObject
{
    Q_OBJECT

private slots:
    void sealsSecretsAtRest();
    void sealsSecretsOfAnEarlierVersion();
};

void TestStandinSafety::sealsSecretsAtRest()
{
    StandinFixture standin;
    QVERIFY(standin.start());
    startSession();
    const BackendReply host = call(Request{{"method", "host.add"}, {"name", "10.0.0.9"}, {"port", 22},
                                           {"user", "root"}, {"password", "marker-host-password"},
                                           {"panel_name", "installed"}});
    QVERIFY2(host.ok(), qPrintable(host.msg()));
    const qint64 hostId = host.object("host").value("id").toInteger();
    QVERIFY(call(Request{{"method", "ssh.add"}, {"name", "标记密钥"}, {"private_key", kPrivateKey},
                         {"public_key", "ssh-rsa AAAA"}})
                .ok());
    const BackendReply cdn = call(Request{
        {"method", "cdn.account.save"}, {"name", "cf"},
        {"api", compact({{"account", "a@example.com"}, {"key", "marker-cdn-key"}})}});
    QVERIFY(cdn.ok());
    QVERIFY(call(Request{{"method", "bt.account.save"}, {"username", "13800000001"}, {"password", "marker-panel-account"}}).ok());
    QVERIFY(call(Request{{"method", "host.bt.default.set"}, {"host_id", hostId}, {"username", "panel"},
                         {"password", "marker-panel-login"}})
                .ok());
    const BackendReply ai = call(Request{{"method", "api.account.save"}, {"name", "Kimi"}, {"type", "text"},
                                         {"api", compact({{"API_KEY", "marker-ai-key"}, {"MODEL", "moonshot"}})}});
    QVERIFY(ai.ok());
    const Secrets expected{"marker-host-password", kPrivateKey + '\n', "marker-cdn-key",
                           "marker-panel-account", "marker-panel-login", "marker-ai-key"};
    const qint64 cdnId = cdn.object("account").value("id").toInteger();
    const qint64 aiId = ai.object("account").value("id").toInteger();
    QVERIFY(secretsOf(standin.service(), hostId, "标记密钥", cdnId, aiId) == expected);

    standin.stop();
    QCOMPARE(filesHolding(standin.dataPath(""), "marker"), QStringList());

    // A service started again on the folder answers every secret as before.
    QVERIFY(standin.start());
    startSession();
    QVERIFY(secretsOf(standin.service(), hostId, "标记密钥", cdnId, aiId) == expected);
    standin.stop();
    QCOMPARE(filesHolding(standin.dataPath(""), "marker"), QStringList());
}

// Files written before the secrets were sealed are read as they are and sealed at their area's
// next write; a sealed field that no longer opens reads as empty and its record stays.
void TestStandinSafety::sealsSecretsOfAnEarlierVersion()
{
    StandinFixture standin;
    writeFile(standin.dataPath("hosts.json"),
              {{"seeded", true},
               {"next_id", 2},
               {"bt_account", QJsonObject{{"username", "13800000001"}, {"password", "marker-panel-account"}}},
               {"records", QJsonArray{QJsonObject{
                               {"id", 1}, {"name", "10.0.0.8"}, {"port", 22}, {"user", "root"},
                               {"password", "marker-host-password"}, {"ssh_id", 0}, {"panel_name", "installed"},
                               {"bt_status", 1},
                               {"panel_login", QJsonObject{{"panel_url", "http://10.0.0.8:8888/x"},
                                                           {"username", "panel"},
                                                           {"password", "marker-panel-login"}}}}}}});
    writeFile(standin.dataPath("ssh.json"),
              {{"seeded", true},
               {"next_id", 3},
               {"records", QJsonArray{QJsonObject{{"id", 1}, {"name", "标记密钥"}, {"private_key", kPrivateKey}},
                                      QJsonObject{{"id", 2}, {"name", "旧密钥"}, {"private_key", "seal1:bm90IHNlYWxlZA=="}}}}});
    writeFile(standin.dataPath("cdn.json"),
              {{"seeded", true},
               {"next_id", 2},
               {"records", QJsonArray{QJsonObject{{"id", 1}, {"name", "cf"},
                                                  {"api", QJsonObject{{"account", "a@example.com"}, {"key", "marker-cdn-key"}}}}}}});
    writeFile(standin.dataPath("api_accounts.json"),
              {{"seeded", true},
               {"next_id", 2},
               {"records", QJsonArray{QJsonObject{{"id", 1}, {"name", "Kimi"}, {"type", "text"}, {"status", 1},
                                                  {"api", QJsonObject{{"API_KEY", "marker-ai-key"}, {"MODEL", "m"}}}}}}});

    QVERIFY(standin.start());
    startSession();
    const Secrets expected{"marker-host-password", kPrivateKey, "marker-cdn-key",
                           "marker-panel-account", "marker-panel-login", "marker-ai-key"};
    QVERIFY(secretsOf(standin.service(), 1, "标记密钥", 1, 1) == expected);
    const QJsonArray keys = call(Request{{"method", "ssh.search"}}).records("ssh_list");
    QCOMPARE(keys.size(), 2);
    QCOMPARE(firstWithName(keys, "旧密钥", "private_key"), QString());

    for (const char *area : {"hosts", "ssh", "cdn", "api_accounts"})
        standin.service().saveArea(QLatin1String(area));
    QCOMPARE(filesHolding(standin.dataPath(""), "marker"), QStringList());
    standin.stop();
    QVERIFY(standin.start());
    startSession();
    QVERIFY(secretsOf(standin.service(), 1, "标记密钥", 1, 1) == expected);
}

QTEST_GUILESS_MAIN(TestStandinSafety)
#include "tst_standin_safety.moc"
