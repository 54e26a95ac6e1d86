// The stand-in back-end's install methods as the install and AI-building screens meet them:
// package paths, the demo ad with its picture served by the stand-in, the AI account, AI
// building (slow, failing once for some domains, rebuild accepted) and the websites it creates.
#include "base/app_globals.h"
#include "base/backend_link.h"
#include "building/install_requests.h"
#include "servers/host_requests.h"
#include "sites/site_requests.h"
#include "support/standin_fixture.h"
#include "writing/api_account_requests.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <tuple>

namespace {
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

QCoro::Task<QByteArray> fetch(QString address)
{
    QNetworkReply *reply = BackendLink::network().get(QNetworkRequest(QUrl(address)));
    co_await reply;
    const QByteArray bytes = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    reply->deleteLater();
    co_return bytes;
}

QJsonObject row(qint64 hostId, const QString &domain, const QString &title = {})
{
    return QJsonObject{{"gid", 1}, {"host_id", hostId}, {"domain", domain}, {"title", title}};
}
} // namespace

class TestInstallStandin final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void packagePaths();
    void adWithServedPicture();
    void webAccount();
    void aiBuildFailsOnceThenBuilds();
    void aiBuiltSiteInstalls();

private:
    std::unique_ptr<StandinFixture> m_standin;
};

void TestInstallStandin::init()
{
    m_standin = std::make_unique<StandinFixture>();
    QVERIFY(m_standin->start());
}

void TestInstallStandin::cleanup()
{
    m_standin.reset();
}

// A path is answered for the packages kept here and, when asked for, the basic and catalogue
// ones; never for a text that is not such a package's md5, nor for a package deleted.
void TestInstallStandin::packagePaths()
{
    const auto firstMd5 = [](const char *method, const char *list) {
        const BackendReply reply = wait(requestBackend(Request{{"method", method}, {"page", 1}}));
        return reply.records(QLatin1String(list)).first().toObject().value("md5").toString();
    };
    const QString local = firstMd5("app.pack.search", "app_pack_list");
    const QString basic = firstMd5("app.basic.search", "app_list");
    const QString catalogue = firstMd5("app.agent.search", "app_list");
    const BackendReply found = wait(getPackagePath(local));
    QCOMPARE(found.code(), 0);
    QVERIFY(found.text("pack_path").endsWith(local + ".vsx.gz"));
    QCOMPARE(wait(getPackagePath(catalogue, false, true)).code(), 0);
    QCOMPARE(wait(getPackagePath(basic, true, false)).code(), 0);

    // A row whose random package has no md5 fails its path, so the screen reports that row; so
    // do texts that are no package's md5 and packages of a list not asked for.
    const QList<std::tuple<QString, bool, bool>> refused{
        {"", false, false},           {"0123abcd", false, true},  {"../../../etc/passwd", false, true},
        {QString(32, u'f'), true, true}, {catalogue, false, false}, {basic, false, true}};
    for (const auto &[md5, isBasic, isAgent] : refused) {
        const BackendReply missing = wait(getPackagePath(md5, isBasic, isAgent));
        QVERIFY2(missing.code() != 0, qPrintable(md5));
        QVERIFY(!missing.msg().isEmpty());
    }
    QVERIFY(wait(requestBackend(Request{{"method", "app.pack.delete"}, {"md5", local}})).ok());
    QVERIFY(wait(getPackagePath(local)).code() != 0);
}

void TestInstallStandin::adWithServedPicture()
{
    const BackendReply reply = wait(searchAds());
    QCOMPARE(reply.code(), 0);
    const QJsonArray ads = reply.records("ad_list");
    QCOMPARE(ads.size(), 1);
    const QString picture = ads.first().toObject().value("img_url").toString();
    QVERIFY(picture.startsWith(globals().backendBaseUrl));
    QVERIFY(ads.first().toObject().value("click_url").toString().startsWith("https://"));
    QImage image;
    QVERIFY(image.loadFromData(wait(fetch(picture))));
    QVERIFY(image.width() > image.height());
}

void TestInstallStandin::webAccount()
{
    const BackendReply web = wait(searchApiAccounts("web"));
    QCOMPARE(web.code(), 0);
    const QJsonArray accounts = web.records("account_list");
    QCOMPARE(accounts.size(), 1);
    QCOMPARE(accounts.first().toObject().value("type").toString(), QStringLiteral("web"));
    QCOMPARE(accounts.first().toObject().value("status").toInteger(), 1);
    QVERIFY(accounts.first().toObject().value("id").toInteger() > 0);
}

void TestInstallStandin::aiBuildFailsOnceThenBuilds()
{
    // Some of these domains fail their first build; every one builds on the second try.
    int failedFirst = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 6; ++i) {
        const QString domain = QStringLiteral("ai%1.example.com").arg(i);
        BackendReply reply = wait(buildAiSite(row(1, domain), "做一个茶叶官网", 1));
        if (reply.code() != 0) {
            ++failedFirst;
            reply = wait(buildAiSite(row(1, domain), "做一个茶叶官网", 1));
        }
        QCOMPARE(reply.code(), 0);
        const QJsonObject web = reply.object("web");
        QVERIFY(web.value("id").toInteger() > 0);
        QCOMPARE(web.value("domain").toString(), domain);
        QCOMPARE(web.value("host_id").toInteger(), 1);
        QVERIFY(!web.value("title").toString().isEmpty());
        QVERIFY(web.value("preview").toString().startsWith("http://127.0.0.1:"));
    }
    QVERIFY(failedFirst > 0);
    QVERIFY(failedFirst < 6);
    // Each build takes seconds, not milliseconds.
    QVERIFY(timer.elapsed() >= 6 * 2000);
    // A rebuild is accepted at once; a build without instruction is refused.
    QCOMPARE(wait(buildAiSite(row(1, "ai0.example.com"), "x", 1, true)).code(), 0);
    QVERIFY(wait(buildAiSite(row(1, "ai9.example.com"), "", 1)).code() != 0);
}

void TestInstallStandin::aiBuiltSiteInstalls()
{
    const qint64 hostId = wait(searchHosts()).records("host_list").first().toObject().value("id").toInteger();
    const NewWebsite site{.appBase = "AiBuild", .appPack = "7", .domain = "ai-new.example.com", .gid = 1, .hostId = hostId};
    QCOMPARE(wait(addWebsite(site)).code(), 0);
    const QJsonObject created = wait(getWebsite({.host_id = hostId, .domain = "ai-new.example.com"})).object("web");
    QCOMPARE(created.value("app_base").toString(), QStringLiteral("AiBuild"));
    QCOMPARE(created.value("app_pack").toString(), QStringLiteral("7"));
    // The same domain on that server again is refused.
    QVERIFY(wait(addWebsite(site)).code() != 0);
}

QTEST_MAIN(TestInstallStandin)
#include "tst_install_standin.moc"
