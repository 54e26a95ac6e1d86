// The library form of the stand-in as the client ends: every file it queued is written, whole,
// and its thread has ended, before the client's quit goes on.
#include "account/sign_in.h"
#include "base/app_globals.h"
#include "base/backend_link.h"
#include "support/test_environment.h"

#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLibrary>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
BackendReply call(Request request)
{
    return BackendReply::decode(QCoro::waitFor(callBackend(std::move(request))));
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// The records of an area file, or none when it is not whole JSON.
std::optional<QJsonArray> recordsIn(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    return document.object().value("records").toArray();
}
} // namespace

class TestStandinExit final : public QObject
{
    Q_OBJECT

private slots:
    void writesEverythingBeforeTheQuit();
};

void TestStandinExit::writesEverythingBeforeTheQuit()
{
    TestEnvironment environment;
    environment.openSettings();
    QTemporaryDir data;
    const quint16 port = freePort();
    qputenv("BRIVELLO_STANDIN_DIR", data.path().toUtf8());
    qputenv("BRIVELLO_BACKEND_PORT", QByteArray::number(port));
    // Large areas, so that their files are still being written when the client quits.
    qputenv("BRIVELLO_STANDIN_ARTICLES", "20000");
    qputenv("BRIVELLO_STANDIN_KEYWORDS", "20000");
    qputenv("BRIVELLO_STANDIN_PRODUCTS", "20000");
    globals().backendBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);

    QLibrary library(QDir(qEnvironmentVariable("BRIVELLO_TEST_ASSET_DIR")).filePath("brxcore"));
    const auto start = reinterpret_cast<void (*)()>(library.resolve("start"));
    QVERIFY2(start, qPrintable(library.errorString()));
    start();
    QTRY_VERIFY_WITH_TIMEOUT(call(Request{{"method", "api.pid.get"}}).ok(), 10000);
    QCOMPARE(int(QCoro::waitFor(signIn("admin", "admin123")).step), int(SignInStep::SignedIn));

    // Each of these answers before its files are written.
    for (const char *method : {"article.search", "article.keyword.search", "product.search"})
        call(Request{{"method", method}, {"page", 1}});
    constexpr int hosts = 40;
    for (int n = 0; n < hosts; ++n) {
        QVERIFY(call(Request{{"method", "host.add"}, {"name", QStringLiteral("10.9.0.%1").arg(n)}, {"port", 22},
                             {"user", "root"}, {"password", "pw"}, {"panel_name", "installed"}})
                    .ok());
    }

    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();

    // The thread has ended: nothing listens any more.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(!socket.waitForConnected(2000));
    // Every file is whole, and holds the last change.
    QDirIterator it(data.path(), {"*.json"}, QDir::Files);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QVERIFY2(recordsIn(path), qPrintable(path));
        ++files;
    }
    QVERIFY(files >= 4);
    const auto saved = recordsIn(QDir(data.path()).filePath("hosts.json"));
    QVERIFY(saved);
    QStringList names;
    for (const QJsonValue &host : *saved)
        names.append(host.toObject().value("name").toString());
    for (int n = 0; n < hosts; ++n)
        QVERIFY(names.contains(QStringLiteral("10.9.0.%1").arg(n)));
}

QTEST_GUILESS_MAIN(TestStandinExit)
#include "tst_standin_exit.moc"
