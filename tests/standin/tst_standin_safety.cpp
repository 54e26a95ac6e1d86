// The stand-in back-end as an account service over its wire: the secrets a person enters are
// sealed in its files, it answers only its own client, requests without a session stay cheap,
// and nothing it queued for its files is lost when it ends.
#include "admin_area.h"
#include "articles/image_requests.h"
#include "base/backend_link.h"
#include "core/http_server.h"
#include "servers/server_load_monitor.h"
#include "support/raw_http.h"
#include "support/standin_fixture.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <functional>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// The figure of the process's memory named by field in /proc/self/status, in KiB; 0 elsewhere.
qint64 memoryKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// A multipart request for the method, as raw bytes with the header lines given.
QByteArray rawCall(const QByteArray &method, const QByteArray &headerLines)
{
    const QByteArray body = "--b\r\nContent-Disposition: form-data; name=\"method\"\r\n\r\n" + method + "\r\n--b--\r\n";
    return "POST /api_v1 HTTP/1.1\r\n" + headerLines + "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray handshake(const QByteArray &headerLines)
{
    return "GET /socket.host.system HTTP/1.1\r\n" + headerLines +
           "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
           "Sec-WebSocket-Version: 13\r\n\r\n";
}

int statusOf(const std::optional<RawHttp::Response> &response)
{
    return response ? response->status : 0;
}

// The recovery code the service last wrote for a name.
QString writtenCode(StandinFixture &standin)
{
    QFile file(standin.dataPath(QLatin1String(AdminArea::recoveryCodeFileName)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QRegularExpression("\\d{6}").match(QString::fromUtf8(file.readAll())).captured();
}

const QString kPrivateKey = QStringLiteral("-----BEGIN PRIVATE KEY-----\nmarker-private-key\n-----END PRIVATE KEY-----");
} // namespace

class TestStandinSafety final : public QObject
{
    Q_OBJECT

private slots:
    void sealsSecretsAtRest();
    void sealsSecretsOfAnEarlierVersion();
    void answersOnlyItsOwnClient_data();
    void answersOnlyItsOwnClient();
    void clientSendsItsHostAndNoOrigin();
    void limitsRecoveryCodes();
    void limitsSignInFailures();
    void keepsFewDrawnPictures();
    void readsOnlyPictureFiles_data();
    void readsOnlyPictureFiles();
    void hashesPackagesAsAStream();
    void makesOwnerOnlyFolders();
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

void TestStandinSafety::answersOnlyItsOwnClient_data()
{
    // %1: the service's port.
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<bool>("served");
    QTest::newRow("client") << QByteArray("Host: 127.0.0.1:%1\r\n") << true;
    QTest::newRow("localhost") << QByteArray("Host: LocalHost:%1\r\n") << true;
    QTest::newRow("no host") << QByteArray() << false;
    QTest::newRow("host without port") << QByteArray("Host: 127.0.0.1\r\n") << false;
    QTest::newRow("other port") << QByteArray("Host: 127.0.0.1:1%1\r\n") << false;
    QTest::newRow("rebound name") << QByteArray("Host: attacker.example:%1\r\n") << false;
    QTest::newRow("web page") << QByteArray("Host: 127.0.0.1:%1\r\nOrigin: http://attacker.example\r\n") << false;
    QTest::newRow("sandboxed page") << QByteArray("Host: 127.0.0.1:%1\r\nOrigin: null\r\n") << false;
}

// A request or WebSocket handshake not addressed to the service's own host and port, or sent by
// a web page, is refused before anything reads it.
void TestStandinSafety::answersOnlyItsOwnClient()
{
    QFETCH(QByteArray, headers);
    QFETCH(bool, served);
    StandinFixture standin;
    QVERIFY(standin.start());
    const quint16 port = standin.service().port();
    headers.replace("%1", QByteArray::number(port));
    const int refused = 403;

    QSignalSpy exit(&standin.service(), &StandinService::exitRequested);
    const QByteArray method = served ? "api.pid.get" : "api.exit";
    QCOMPARE(statusOf(RawHttp::send(port, rawCall(method, headers))), served ? 200 : refused);
    QCOMPARE(standin.service().requestLog().size(), served ? 1 : 0);
    QCOMPARE(statusOf(RawHttp::send(port, "GET /standin/picture/a.png HTTP/1.1\r\n" + headers + "\r\n")),
             served ? 200 : refused);
    QCOMPARE(statusOf(RawHttp::send(port, handshake(headers))), served ? 101 : refused);
    QVERIFY(exit.isEmpty());
}

// The client's requests and its server-load socket name the back-end's host with its port and
// carry no Origin, as the stand-in demands.
void TestStandinSafety::clientSendsItsHostAndNoOrigin()
{
    TestEnvironment environment;
    environment.openSettings();
    HttpServer server;
    QList<QHash<QByteArray, QByteArray>> seen;
    server.setAdmission([&seen](const QHash<QByteArray, QByteArray> &headers) {
        seen.append(headers);
        return true;
    });
    server.setRequestHandler([](const HttpExchangePtr &exchange) { exchange->respondJson(R"({"code":0,"msg":""})"); });
    server.setWebSocketHandler("/socket.host.system", [](QWebSocket *, const QByteArray &) {});
    QVERIFY(server.listen(0));
    globals().backendBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    globals().setBackendConfig({{"site_url", "x"}});

    QCOMPARE(call(Request{{"method", "api.pid.get"}}).code(), 0);
    ServerLoadMonitor monitor(QJsonObject{{"name", "10.0.0.9"}});
    QTRY_VERIFY_WITH_TIMEOUT(monitor.isConnected(), 10000);
    QVERIFY(seen.size() >= 2);
    for (const auto &headers : std::as_const(seen)) {
        QCOMPARE(headers.value("host"), "127.0.0.1:" + QByteArray::number(server.port()));
        QVERIFY(!headers.contains("origin"));
    }
    QVERIFY(seen.last().contains("sec-websocket-key"));
}

// A new code for a name comes a minute after the last at the soonest, three within a quarter
// of an hour pause the name for a quarter of an hour, and a code lives ten minutes.
void TestStandinSafety::limitsRecoveryCodes()
{
    StandinFixture standin;
    QVERIFY(standin.start());
    startSession();
    qint64 now = 1'000'000;
    standin.service().secondsNow = [&now] { return now; };
    const auto send = [&now](qint64 at) {
        now = 1'000'000 + at;
        const BackendReply reply = call(Request{{"method", "captcha.forget.send"}, {"username", "admin"}});
        return reply.ok() ? QStringLiteral("sent") : reply.msg();
    };
    const QString tooSoon = QStringLiteral("验证码发送过于频繁，请稍后再试");
    const QString tooMany = QStringLiteral("验证码请求次数过多，请15分钟后再试");
    QCOMPARE(send(0), "sent");
    QCOMPARE(send(10), tooSoon);
    QCOMPARE(send(59), tooSoon);
    QCOMPARE(send(60), "sent");
    QCOMPARE(send(120), "sent");
    QCOMPARE(send(200), tooMany);
    QCOMPARE(send(120 + 899), tooMany);
    QCOMPARE(send(120 + 900), "sent");
    const QString code = writtenCode(standin);
    QVERIFY(!code.isEmpty());

    // The code is gone after ten minutes; a reset with the next one frees the name at once.
    now += 600;
    const auto reset = [](const QString &given) {
        const BackendReply reply = call(Request{{"method", "admin.forget"}, {"username", "admin"},
                                                {"password", "fresh-pw"}, {"code", given}});
        return reply.ok() ? QStringLiteral("reset") : reply.msg();
    };
    QCOMPARE(reset(code), QStringLiteral("验证码已失效，请重新获取"));
    QCOMPARE(send(120 + 900 + 600), "sent");
    now += 30;
    QCOMPARE(reset(writtenCode(standin)), "reset");
    QCOMPARE(send(120 + 900 + 600 + 30), "sent");
}

// After five failed sign-ins for a name, known or not, further tries are refused at once for a
// time that grows with each failure after it; a success forgets the failures.
void TestStandinSafety::limitsSignInFailures()
{
    StandinFixture standin;
    QVERIFY(standin.start());
    startSession();
    qint64 now = 1'000'000;
    standin.service().secondsNow = [&now] { return now; };
    const auto signIn = [](const QString &name, const QString &password) {
        const BackendReply reply =
            call(Request{{"method", "admin.login"}, {"username", name}, {"password", password}});
        return reply.ok() ? QStringLiteral("signed in") : reply.msg();
    };
    const QString wrong = QStringLiteral("用户名或密码错误");
    const auto locked = [](int seconds) { return QStringLiteral("登录失败次数过多，请%1秒后再试").arg(seconds); };
    for (const QString name : {"admin", "ghost"}) {
        for (int i = 0; i < AdminArea::signInFailuresAllowed; ++i)
            QCOMPARE(signIn(name, "wrong"), wrong);
    }
    QCOMPARE(signIn("admin", "admin123"), locked(30));
    QCOMPARE(signIn("ghost", "admin123"), locked(30));
    now += 10;
    QCOMPARE(signIn("admin", "admin123"), locked(20));
    now += 20;
    QCOMPARE(signIn("ghost", "wrong"), wrong);
    QCOMPARE(signIn("ghost", "wrong"), locked(60));
    QCOMPARE(signIn("admin", "admin123"), "signed in");
    for (int i = 0; i < AdminArea::signInFailuresAllowed - 1; ++i)
        QCOMPARE(signIn("admin", "wrong"), wrong);
    QCOMPARE(signIn("admin", "admin123"), "signed in");
}

// Pictures are drawn for any name without a session: the ones kept stay few.
void TestStandinSafety::keepsFewDrawnPictures()
{
#ifdef __SANITIZE_ADDRESS__
    QSKIP("resident memory is measured in the plain build");
#endif
    StandinFixture standin;
    QVERIFY(standin.start());
    QNetworkAccessManager network;
    // Fetches the pictures of count names from the first, six at a time as the client's
    // network does; answers how many came.
    const auto fetch = [&](int first, int count) {
        int next = first;
        int done = 0;
        int ok = 0;
        QEventLoop loop;
        std::function<void()> request = [&] {
            QNetworkReply *reply = network.get(QNetworkRequest(
                QUrl(standin.service().ownAddress(QStringLiteral("/standin/picture/p%1.png").arg(next++)))));
            connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
                ok += reply->error() == QNetworkReply::NoError && reply->readAll().startsWith("\x89PNG");
                reply->deleteLater();
                if (++done == count)
                    loop.quit();
                else if (next < first + count)
                    request();
            });
        };
        for (int i = 0; i < 6; ++i)
            request();
        loop.exec();
        return ok;
    };
    QCOMPARE(fetch(0, 300), 300); // the pictures the service keeps, and the memory of the wire
    const qint64 before = memoryKiB("VmRSS:");
    QCOMPARE(fetch(300, 1300), 1300);
    const qint64 grown = memoryKiB("VmRSS:") - before;
    QVERIFY2(grown < 3 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(grown)));
}

void TestStandinSafety::readsOnlyPictureFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("answer");
    QTest::newRow("picture") << "picture" << "ok";
    QTest::newRow("folder") << "folder" << "图片读取失败";
    QTest::newRow("over 16 MB") << "large" << "图片不能超过16MB";
#ifdef Q_OS_UNIX
    QTest::newRow("pipe") << "pipe" << "图片读取失败";
#endif
}

// image.base64.get looks at a path before it reads it: only a regular file of a picture's size.
void TestStandinSafety::readsOnlyPictureFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, answer);
    StandinFixture standin;
    QVERIFY(standin.start());
    startSession();
    const QString path = standin.dataPath("given");
    if (kind == u"picture") {
        QImage picture(16, 12, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(path, "PNG"));
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == u"large") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(16 * 1024 * 1024 + 1));
    }
    std::atomic<bool> answered = false;
    std::thread writer;
#ifdef Q_OS_UNIX
    if (kind == u"pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // Lets a reader that opened the pipe go on, so a service that opens it does not block.
        writer = std::thread([&answered, name = QFile::encodeName(path)] {
            while (!answered) {
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ::close(fd);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
#endif
    const BackendReply reply = call(Request{{"method", "image.base64.get"}, {"image_path", path}});
    answered = true;
    if (writer.joinable())
        writer.join();
    QCOMPARE(reply.ok() ? QStringLiteral("ok") : reply.msg(), answer);
    if (reply.ok()) {
        QCOMPARE(reply.integer("width"), 16);
        QVERIFY(QImage::fromData(QByteArray::fromBase64(reply.text("base64").toLatin1())).size() == QSize(16, 12));
    }
}

// A package archive is hashed as it is read, never held whole.
void TestStandinSafety::hashesPackagesAsAStream()
{
#ifdef __SANITIZE_ADDRESS__
    QSKIP("resident memory is measured in the plain build");
#endif
    StandinFixture standin;
    QVERIFY(standin.start());
    const QString path = standin.dataPath("big.vsx.gz");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(96 * 1024 * 1024));
    }
    startSession();
    const qint64 peak = memoryKiB("VmHWM:");
    QVERIFY(call(Request{{"method", "app.pack.add"}, {"pack_path", path}}).ok());
    const qint64 grown = memoryKiB("VmHWM:") - peak;
    QVERIFY2(grown < 32 * 1024, qPrintable(QStringLiteral("the peak grew by %1 KiB").arg(grown)));
    // The package is known by the hash of all its bytes.
    QFile archive(path);
    QVERIFY(archive.open(QIODevice::ReadOnly));
    QCryptographicHash hash(QCryptographicHash::Md5);
    QVERIFY(hash.addData(&archive));
    QStringList hashes;
    for (const QJsonValue &package : call(Request{{"method", "app.pack.search"}}).records("app_pack_list")) {
        if (package.toObject().value("name").toString() == u"big")
            hashes.append(package.toObject().value("md5").toString());
    }
    QCOMPARE(hashes, QStringList{QString::fromLatin1(hash.result().toHex())});
    // Brought again, it is known by that hash: nothing is added, and the reply says why.
    const BackendReply again = call(Request{{"method", "app.pack.add"}, {"pack_path", path}});
    QCOMPARE(again.code(), 0);
    QCOMPARE(again.msg(), QStringLiteral("站包已存在，无需重复导入"));
    qsizetype named = 0;
    for (const QJsonValue &package : call(Request{{"method", "app.pack.search"}}).records("app_pack_list"))
        named += package.toObject().value("name").toString() == u"big" ? 1 : 0;
    QCOMPARE(named, 1);
}

// Every folder the service makes in its data folder is its user's alone.
void TestStandinSafety::makesOwnerOnlyFolders()
{
    StandinFixture standin;
    QVERIFY(standin.start());
    startSession();
    const QJsonArray albums = call(Request{{"method", "image.album.search"}}).records("album_list");
    QVERIFY(!albums.isEmpty());
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const qint64 album = albums.first().toObject().value("id").toInteger();
    QCOMPARE(QCoro::waitFor(uploadImage(album, FilePart{.fileName = "a.png", .mediaType = "image/png", .bytes = buffer.data()})).code(), 0);
    QVERIFY(call(Request{{"method", "article.excel.demo"}}).ok());

    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QStringList folders{standin.dataPath("")};
    QDirIterator it(standin.dataPath(""), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.append(it.next());
    QVERIFY(folders.size() >= 3);
    for (const QString &folder : std::as_const(folders))
        QVERIFY2((QFile::permissions(folder) & others) == 0, qPrintable(folder));
}

QTEST_GUILESS_MAIN(TestStandinSafety)
#include "tst_standin_safety.moc"
