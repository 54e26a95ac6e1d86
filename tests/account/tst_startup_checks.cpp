// The update step (versions, the 300-second rule, auto_upgrade) and the usage agreement.
#include "account/startup_checks.h"
#include "base/app_globals.h"
#include "base/settings_store.h"
#include "support/test_environment.h"

#include <QCoroFuture>
#include <QTest>

// init() runs before every test function and every data row, so no settings or state file carries
// over from one row to the next.
class TestStartupChecks final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void comparesVersions_data();
    void comparesVersions();
    void checksForUpdate_data();
    void checksForUpdate();
    void updateTexts();
    void usageAgreement();

private:
    // Replaced by init(). The new environment is built before the assignment destroys the previous
    // one, so for a moment both exist.
    std::unique_ptr<TestEnvironment> m_env;
};

void TestStartupChecks::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->openSettings();
}

void TestStartupChecks::comparesVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // The expected sign of a against b. An uncomparable pair gives an empty optional, which
    // comparesVersions() maps to 99 because that is none of -1, 0 and 1.
    QTest::addColumn<int>("order"); // 99: not comparable
    QTest::newRow("equal") << "25.10.23"
                           << "25.10.23" << 0;
    QTest::newRow("next day") << "25.10.23"
                              << "25.10.24" << -1;
    // Joined digits would give 251023 against 2611 and the wrong order; here the first parts, 25
    // and 26, decide at once.
    QTest::newRow("part by part, not digit strings") << "25.10.23"
                                                     << "26.1.1" << -1;
    // As text "10" sorts before "9", so this row holds only if parts are compared as numbers.
    QTest::newRow("older latest") << "25.10.23"
                                  << "25.9.30" << 1;
    QTest::newRow("missing part counts as 0") << "25.10"
                                              << "25.10.0" << 0;
    QTest::newRow("longer is newer") << "25.10.23"
                                     << "25.10.23.1" << -1;
    QTest::newRow("leading zeros") << "25.010.23"
                                   << "25.10.23" << 0;
    QTest::newRow("empty latest") << "25.10.23"
                                  << "" << 99;
    // One unreadable part spoils the whole version, even where the parts before it are equal.
    QTest::newRow("letters") << "25.10.23"
                             << "25.10.23-beta" << 99;
    QTest::newRow("empty part") << "25.10.23"
                                << "25..23" << 99;
    // QString's own number conversion accepts "+26" and " 26", so this row and the next demand a
    // stricter check of the digits.
    QTest::newRow("sign") << "25.10.23"
                          << "+26.1.1" << 99;
    QTest::newRow("blank") << "25.10.23"
                           << " 26.1.1" << 99;
    // The first part exceeds 64 bits and must count as unreadable, not wrap round to some number.
    QTest::newRow("too large") << "25.10.23"
                               << "99999999999999999999999.1" << 99;
}

void TestStartupChecks::comparesVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(compareVersions(a, b).value_or(99), order);
}

void TestStartupChecks::checksForUpdate_data()
{
    QTest::addColumn<bool>("startedBefore");
    QTest::addColumn<qint64>("lastCheck");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QJsonValue>("autoUpgrade"); // undefined: absent
    QTest::addColumn<bool>("shows");
    QTest::addColumn<qint64>("timeAfter");

    const QJsonValue absent(QJsonValue::Undefined);
    // The LL suffixes are needed: QtTest checks each value's type against its column, and a plain
    // int does not match qint64.
    QTest::newRow("newer, auto_upgrade true")
        << false << 0LL << 1000LL << "25.10.24" << QJsonValue(true) << true << 1000LL;
    QTest::newRow("newer, auto_upgrade false")
        << false << 0LL << 1000LL << "26.1.1" << QJsonValue(false) << false << 1000LL;
    QTest::newRow("newer, auto_upgrade absent")
        << false << 0LL << 1000LL << "26.1.1" << absent << false << 1000LL;
    QTest::newRow("same version") << false << 0LL << 1000LL << "25.10.23" << QJsonValue(true) << false
                                  << 1000LL;
    // Without an order between the versions no notice appears, yet the check counts as made and
    // the time moves to 1000.
    QTest::newRow("unreadable latest")
        << false << 0LL << 1000LL << "v26" << QJsonValue(true) << false << 1000LL;
    // Only 1000 - 900 = 100 s have passed, but startedBefore is false, and then the waiting time
    // does not apply.
    QTest::newRow("first home screen checks within 300 s")
        << false << 900LL << 1000LL << "26.1.1" << QJsonValue(true) << true << 1000LL;
    QTest::newRow("later screen within 300 s skips")
        << true << 800LL << 1000LL << "26.1.1" << QJsonValue(true) << false << 800LL;
    // 1000 - 700 = 300: the limit itself still skips, and the stored time stays at 700. One second
    // more, in the next row, checks.
    QTest::newRow("later screen at exactly 300 s skips")
        << true << 700LL << 1000LL << "26.1.1" << QJsonValue(true) << false << 700LL;
    QTest::newRow("later screen after 301 s checks")
        << true << 699LL << 1000LL << "26.1.1" << QJsonValue(true) << true << 1000LL;
    QTest::newRow("later screen, no update, time moves")
        << true << 100LL << 1000LL << "25.10.23" << QJsonValue(true) << false << 1000LL;
}

void TestStartupChecks::checksForUpdate()
{
    QFETCH(bool, startedBefore);
    QFETCH(qint64, lastCheck);
    QFETCH(qint64, now);
    QFETCH(QString, latest);
    QFETCH(QJsonValue, autoUpgrade);
    QFETCH(bool, shows);
    QFETCH(qint64, timeAfter);

    QJsonObject config{{"site_url", "https://brivello.example.com"}};
    // The absent row leaves the key out altogether, which differs from sending false.
    if (!autoUpgrade.isUndefined())
        config.insert("auto_upgrade", autoUpgrade);
    globals().setBackendConfig(config);
    globals().latestVersion = latest;
    globals().homeStartState = QJsonObject{{"status", startedBefore}, {"time", lastCheck}};

    QCOMPARE(checkForUpdate(startedBefore, now), shows);
    QCOMPARE(globals().homeStartState.value("time").toInteger(), timeAfter);
    // The status is true afterwards in every row, also where the check was skipped or no notice is
    // due.
    QCOMPARE(globals().homeStartState.value("status").toBool(), true);
}

void TestStartupChecks::updateTexts()
{
    globals().setBackendConfig({{"site_url", "https://brivello.example.com"}});
    globals().latestVersion = "25.10.24";
    QCOMPARE(updateNoticeText(), QStringLiteral("已发布最新版 v25.10.24，请到官网下载升级。"));
    // A text passed in replaces the built-in sentence entirely, version number included.
    QCOMPARE(updateNoticeText("请升级"), QStringLiteral("请升级"));
    QCOMPARE(updateDownloadUrl(true), QStringLiteral("https://brivello.example.com?must=true&old=25.10.23"));
    QCOMPARE(updateDownloadUrl(false),
             QStringLiteral("https://brivello.example.com?must=false&old=25.10.23"));
}

void TestStartupChecks::usageAgreement()
{
    SettingsStore *settings = globals().settings;
    QVERIFY(needsUsageAgreement()); // absent
    // Waiting here makes sure the older value is stored before the next question reads it.
    settings->setString("agree", "25.10.15").waitForFinished();
    QVERIFY(needsUsageAgreement()); // an earlier version
    acceptUsageAgreement();
    QCOMPARE(settings->getString("agree"), std::optional<QString>("25.10.23"));
    QVERIFY(!needsUsageAgreement());
    // It is kept in the file.
    SettingsStore *reopened = m_env->openSettings();
    QCOMPARE(reopened->getString("agree"), std::optional<QString>("25.10.23"));
}

QTEST_MAIN(TestStartupChecks)
#include "tst_startup_checks.moc"
