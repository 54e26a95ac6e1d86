// The home screen's start-up in the real main window: the authorisation as a table of replies
// (what the overlay shows, where the client goes, what is kept and sent), the attempt texts,
// the role check, the update step, the forced update, the usage agreement, and a home screen
// closed while it waits.
#include "frame/screen_test_support.h"

#include "account/authorisation.h"
#include "base/backend_link.h"
#include "building/ui/home_page.h"
#include "common/dialogs/alert_dialog.h"
#include "common/style/text_label.h"
#include "core/reply_json.h"
#include "base/session_token.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

using namespace ScreenTest;

namespace {
// A marker and not a reply: authorisationReplies makes the fake drop the connection for it.
const QByteArray kDown = "<back-end down>";
// Means "no token" or "never agreed" in the tables. It has to match what storedToken() returns
// when nothing is stored, because the two are compared directly.
const QString kNone = QStringLiteral("<none>");

// Null when another screen is current, for example after the move to the login. A test that may
// have left the home screen has to check before using it.
HomePage *home()
{
    return qobject_cast<HomePage *>(currentScreen());
}

// Hidden buttons are left out, so comparing the list shows what the user can choose, and in which
// order the buttons were added.
QStringList buttonTexts(QWidget *dialog)
{
    QStringList texts;
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->isVisible())
            texts.append(button->text());
    }
    return texts;
}

QString description(QWidget *alert)
{
    auto *label = alert->findChild<QLabel *>("alertDescription");
    return label ? label->text() : QString();
}

// The open dialogs, oldest first.
QList<DialogLayer *> dialogs(QWidget *window)
{
    // Skips hidden and finished dialogs, so a dialog counts as closed as soon as it finishes and
    // not when its widget is deleted.
    QList<DialogLayer *> open;
    for (DialogLayer *dialog : window->findChildren<DialogLayer *>()) {
        if (dialog->isVisible() && !dialog->isFinished())
            open.append(dialog);
    }
    return open;
}

// Recognised by the text area it contains, since the dialog itself is a plain DialogLayer here.
DialogLayer *agreementDialog(QWidget *window)
{
    for (DialogLayer *dialog : dialogs(window)) {
        if (dialog->findChild<QTextBrowser *>("usageAgreementText"))
            return dialog;
    }
    return nullptr;
}

AlertDialog *updateDialog(QWidget *window)
{
    for (DialogLayer *dialog : dialogs(window)) {
        if (dialog->objectName() == u"updateDialog")
            return qobject_cast<AlertDialog *>(dialog);
    }
    return nullptr;
}

void acceptedAgreement()
{
    // The version equals the client's own, which is what suppresses the agreement; an older one
    // would bring the dialog up over the screen under test.
    globals().settings->setString("agree", "25.10.23");
}
} // namespace

class TestHomeStartup final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void authorisationReplies_data();
    void authorisationReplies();
    void attemptTexts();
    void laterHomeScreensStartWithoutText();
    void silentBackendIsRetried();
    void endedSessionLeavesNothingBehind();
    void roleCheck_data();
    void roleCheck();
    void updateStep_data();
    void updateStep();
    void forcedUpdate();
    void usageAgreement_data();
    void usageAgreement();
    void homeClosedWhileWaiting();
};

void TestHomeStartup::init()
{
    // The menu selection lives in the globals of the process, so one test's navigation would carry
    // over into the next without this.
    globals().menuIndex = 0;
    globals().menuSubIndex = 0;
}

void TestHomeStartup::authorisationReplies_data()
{
    // Each row gives what the client starts with (reply, token, start-up error), then where it
    // ends and what it shows, stores and sends.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("tokenBefore");
    QTest::addColumn<QString>("startupError");
    QTest::addColumn<QString>("route");
    QTest::addColumn<OverlayContent>("overlay");
    QTest::addColumn<QString>("shownText");
    // Selects how the test waits: for a scheduled retry, or for the final route, overlay and
    // request count.
    QTest::addColumn<bool>("retry");
    QTest::addColumn<QString>("tokenAfter");
    // Compared for the rows without a retry; the others are caught while their next request is
    // still waiting for its delay.
    QTest::addColumn<int>("authRequests");
    QTest::addColumn<bool>("roleChecked");

    QTest::newRow("status 0: the login screen")
        << signedOutReply() << kNone << ""
        << "/login" << OverlayContent::None << "" << false << kNone << 1 << false;
    QTest::newRow("good sign-in: the session is kept")
        << signedInReply() << "tok-old"
        << ""
        << "/" << OverlayContent::None << "" << false << "tok-new" << 1 << true;
    // Two requests: the first sends tok-old and gets -2, the sign-out drops the token and
    // authorises again, and the same -2, now without a token, leads to the login.
    QTest::newRow("-2 with a token: sign-out, then the login screen")
        << replyJson(-2, "登录已失效") << "tok-old"
        << ""
        << "/login" << OverlayContent::None << "" << false << kNone << 2 << false;
    QTest::newRow("-2 without a token: the login screen at once")
        << replyJson(-2, "登录已失效") << kNone << ""
        << "/login" << OverlayContent::None << "" << false << kNone << 1 << false;
    QTest::newRow("-3: about to open, tried again")
        << replyJson(-3, "服务启动中") << kNone << ""
        << "/" << OverlayContent::Busy << "即将开启" << true << kNone << 2 << false;
    QTest::newRow("-7: stopped") << replyJson(-7, "授权已过期") << kNone << ""
                                 << "/" << OverlayContent::Busy << "授权已过期，请联系客服。" << false
                                 << kNone << 1 << false;
    QTest::newRow("-13: stopped") << replyJson(-13, "设备未授权") << kNone << ""
                                  << "/" << OverlayContent::Busy << "设备未授权，请联系客服。" << false
                                  << kNone << 1 << false;
    QTest::newRow("other code: its msg, tried again")
        << replyJson(-5, "服务异常") << kNone << ""
        << "/" << OverlayContent::Busy << "服务异常" << true << kNone << 1 << false;
    QTest::newRow("back-end down: starting, tried again")
        << kDown << kNone << ""
        << "/" << OverlayContent::Busy << "正在启动" << true << kNone << 1 << false;
    QTest::newRow("data that does not decipher")
        << SignInReplies::withData("eyJzdGF0dXMiOjF9") << kNone << ""
        << "/" << OverlayContent::Busy << "系统错误101" << true << kNone << 1 << false;
    QTest::newRow("no data") << replyJson(0, "") << kNone << ""
                             << "/" << OverlayContent::Busy << "系统错误101" << true << kNone << 1 << false;
    // The token is already stored when the key fails, so tok-new remains, but the client stays on
    // the home screen with an error toast and asks for no role.
    QTest::newRow("uni_key of 5 parts: no session key")
        << signedInReply({{"id", 3}}, "25.10.23", 5) << kNone << ""
        << "/" << OverlayContent::ErrorToast << "系统初始化错误01" << false << "tok-new" << 1 << false;
    // The reply alone would leave "即将开启" standing; the start-up error comes after it and replaces
    // it.
    QTest::newRow("the start-up error is shown last")
        << replyJson(-3, "服务启动中") << kNone << "启动异常，请联系客服。"
        << "/" << OverlayContent::Busy << "启动异常，请联系客服。" << true << kNone << 1 << false;
}

void TestHomeStartup::authorisationReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, tokenBefore);
    QFETCH(QString, startupError);
    QFETCH(QString, route);
    QFETCH(OverlayContent, overlay);
    QFETCH(QString, shownText);
    QFETCH(bool, retry);
    QFETCH(QString, tokenAfter);
    QFETCH(int, authRequests);
    QFETCH(bool, roleChecked);

    ShellFixture shell(ShellFixture::Home::Real);
    QVERIFY(shell.ready());
    // This and the other preparations come before openHome, because opening the home screen starts
    // the authorisation at once.
    acceptedAgreement();
    globals().setAdminInfo({{"id", 5}, {"username", "kept"}});
    globals().startupError = startupError;
    if (tokenBefore != kNone)
        QCoro::waitFor(keepSessionToken(tokenBefore));
    if (reply == kDown)
        shell.fake().failNext("admin.auth", FakeBackend::Failure::Drop, 2);
    else
        shell.fake().setReply("admin.auth", reply);

    shell.openHome();
    // A QPointer, since the rows that end at the login replace this screen and may delete it while
    // the test still holds it.
    QPointer<HomePage> screen = home();
    QVERIFY(screen);
    // No earlier start is recorded in homeStartState, so this counts as the first one and its
    // texts carry no attempt number.
    QCOMPARE(screen->attempt().startedBefore, false);

    if (retry) {
        // The delay before the next attempt gives the checks below a quiet moment: the first
        // attempt has ended, so the count is 1, and the second has not begun.
        QTRY_VERIFY(screen->isRetryScheduled());
        QCOMPARE(screen->attempt().attemptCount, 1);
    } else {
        QTRY_COMPARE(currentRouteName(), route);
        QTRY_COMPARE(overlayContent(), overlay);
        QTRY_COMPARE(shell.fake().requests("admin.auth").size(), authRequests);
        // The busy "准备启动" stands until the reply is read: wait for what it leads to.
        QTRY_COMPARE(overlayText(), shownText);
    }
    // For the retry rows these are the first checks of the overlay; they can be immediate because
    // the texts are set by the time the retry is scheduled.
    QCOMPARE(overlayContent(), overlay);
    QCOMPARE(overlayText(), shownText);
    QCOMPARE(currentRouteName(), route);
    QCOMPARE(storedToken(), tokenAfter);
    // Staying on the home screen without a retry is a resting state: the screen still exists and
    // no timer is going to ask again.
    if (route == u"/" && !retry)
        QVERIFY(!screen.isNull() && !screen->isRetryScheduled());

    // What the first attempt sent.
    if (reply != kDown) {
        // The first request is the one to look at: after a sign-out a second one follows that no
        // longer has the token.
        const QStringList sent = shell.fake().requests("admin.auth").first().fieldLines();
        // Just the first two fields are fixed; the token line follows when a token was stored.
        QCOMPARE(sent.mid(0, 2), (QStringList{"method=admin.auth", "version=25.10.23"}));
        if (tokenBefore != kNone)
            QVERIFY(sent.contains("access_token=" + tokenBefore));
    }

    // The extra checks are picked by the beginning of the row's name. Renaming a row can switch
    // its checks off without a failure, and "-2" matches both of its rows.
    const QByteArray tag = QTest::currentDataTag();
    if (tag.startsWith("good sign-in")) {
        QCOMPARE(globals().sessionKey, ScreenTest::sessionKey);
        QCOMPARE(globals().adminInfo(), (QJsonObject{{"id", 3}, {"username", "boss"}}));
        QCOMPARE(globals().latestVersion, QStringLiteral("25.10.23"));
        // The side menu now offers the sign-out.
        QTRY_VERIFY(visible<QWidget>(screen, "signOutButton"));
    }
    // A stop is not a sign-out: the administrator from before the request is still there.
    if (tag.startsWith("-7"))
        QCOMPARE(globals().adminInfo(), (QJsonObject{{"id", 5}, {"username", "kept"}}));
    // handleAuthReply leaves the administrator alone for these replies, so the reset to id 0 comes
    // from the sign-out or login step that the screen carries out afterwards.
    if (tag.startsWith("-2") || tag.startsWith("status 0"))
        QCOMPARE(globals().adminInfo(), QJsonObject({{"id", 0}}));
    if (tag.startsWith("-7")) {
        QVERIFY(shell.window().findChild<QLabel *>("startupStopIcon"));
        screenshot(&shell.window(), "home_stopped");
    }
    // The role is asked for after a good sign-in and may come a little later, hence the wait; in
    // the other rows no request may have been made.
    if (roleChecked)
        QTRY_COMPARE(shell.fake().requests("admin.role.get").size(), 1);
    else
        QCOMPARE(shell.fake().requests("admin.role.get").size(), 0);
    if (tag.startsWith("-3: about"))
        screenshot(&shell.window(), "home_authorising");

    // A retried reply is asked again 3 seconds later.
    if (retry && tag.startsWith("-3: about")) {
        // The 5 seconds cover the 3-second delay and leave 2 for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(shell.fake().requests("admin.auth").size(), 2, 5000);
        QTRY_VERIFY(screen->isRetryScheduled());
        QCOMPARE(screen->attempt().attemptCount, 2);
    }
}

void TestHomeStartup::attemptTexts()
{
    ShellFixture shell(ShellFixture::Home::Real);
    QVERIFY(shell.ready());
    // One reply for each attempt: the first causes the retry, the second ends the sequence at the
    // login.
    shell.fake().queueReplies("admin.auth", {replyJson(-3, "服务启动中"), signedOutReply()});
    // Holding the replies freezes an attempt midway, so the overlay can be read while the request
    // is still open.
    shell.fake().holdReplies("admin.auth");
    shell.openHome();

    // The first attempt of the process's first home screen.
    QVERIFY(shell.fake().waitForHeld("admin.auth"));
    QCOMPARE(overlayContent(), OverlayContent::Busy);
    QCOMPARE(overlayText(), QStringLiteral("准备启动"));
    screenshot(&shell.window(), "home_preparing");
    // Lets the waiting reply go, but the hold stays in force: the retry's request is caught again
    // below.
    shell.fake().releaseHeld();
    QTRY_COMPARE(overlayText(), QStringLiteral("即将开启"));

    // The next attempt keeps the previous text up while it waits.
    QVERIFY(shell.fake().waitForHeld("admin.auth", 1, 5000));
    QCOMPARE(overlayText(), QStringLiteral("即将开启"));
    // The count rises when an attempt fails and not when one begins, so it is still 1 while the
    // second attempt waits.
    QCOMPARE(home()->attempt().attemptCount, 1);
    shell.fake().releaseHeld();
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/login"));
    QCOMPARE(overlayContent(), OverlayContent::None);
}

void TestHomeStartup::laterHomeScreensStartWithoutText()
{
    ShellFixture shell(ShellFixture::Home::Real);
    QVERIFY(shell.ready());
    // This record is what makes the home screen count as started before. It must be set before
    // openHome, since the attempt is made from it.
    globals().homeStartState = QJsonObject{{"status", true}, {"time", QDateTime::currentSecsSinceEpoch()}};
    shell.fake().setReply("admin.auth", replyJson(-5, "服务异常"));
    shell.fake().holdReplies("admin.auth");
    shell.openHome();
    QVERIFY(home()->attempt().startedBefore);
    QVERIFY(shell.fake().waitForHeld("admin.auth"));
    QCOMPARE(overlayContent(), OverlayContent::Busy);
    // Busy with an empty text: a later start clears the text instead of showing "准备启动".
    QCOMPARE(overlayText(), QString());
    shell.fake().releaseHeld();
    // The counted text is shown first and replaced by msg at once: msg is what stays.
    QTRY_VERIFY(home()->isRetryScheduled());
    // The handler yields "服务异常，尝试第0次修复。" and then "服务异常" for this reply; the second one stands
    // during the delay.
    QCOMPARE(overlayText(), QStringLiteral("服务异常"));
}

// A back-end that accepts the authorisation and never answers (a hung one of an earlier run):
// the attempt ends after its bound and the retry texts show, as when nothing answers.
void TestHomeStartup::silentBackendIsRetried()
{
    ShellFixture shell(ShellFixture::Home::Real);
    QVERIFY(shell.ready());
    shell.fake().holdReplies("admin.auth");
    shell.openHome();
    QVERIFY(shell.fake().waitForHeld("admin.auth"));
    QCOMPARE(overlayText(), QStringLiteral("准备启动"));
    // The wait allows three times the bound; the count of 1 below shows that a single attempt
    // ended and not several.
    QTRY_VERIFY_WITH_TIMEOUT(home()->isRetryScheduled(), 3 * BackendLink::startupCallTimeoutMs);
    QCOMPARE(overlayContent(), OverlayContent::Busy);
    QCOMPARE(overlayText(), QStringLiteral("正在启动"));
    QCOMPARE(home()->attempt().attemptCount, 1);
}

// A later authorisation finds the session gone (it expired, the back-end started again): the
// login screen shows nothing of the previous administrator and lets no one past it.
void TestHomeStartup::endedSessionLeavesNothingBehind()
{
    ShellFixture shell(ShellFixture::Home::Real);
    QVERIFY(shell.ready());
    acceptedAgreement();
    // Token, administrator and session key are all filled in, so that each can be seen to be
    // cleared separately.
    QCoro::waitFor(keepSessionToken("tok-old"));
    globals().setAdminInfo({{"id", 5}, {"username", "kept"}});
    globals().storeSessionKey(ScreenTest::sessionKey);
    shell.fake().setReply("admin.auth", signedOutReply());
    shell.openHome();
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/login"));
    QCOMPARE(storedToken(), kNone);
    QCOMPARE(globals().adminInfo(), QJsonObject({{"id", 0}}));
    QCOMPARE(globals().sessionKey, QString());
    QWidget *login = currentScreen();
    QTRY_VERIFY(login->isVisible());
    // The lookup finds nothing when the button is hidden as well as when it is absent; either will
    // do here.
    QVERIFY(!visible<QWidget>(login, "signOutButton"));
    QVERIFY(!visible<QWidget>(login, "settingsButton"));
    QAbstractButton *sites = buttonWithText(login, QStringLiteral("网站"));
    QVERIFY(sites);
    click(sites);
    // A navigation that must not happen cannot be waited for, so the event loop gets a short time
    // in which a wrong one would show.
    QTest::qWait(50);
    QCOMPARE(currentRouteName(), QStringLiteral("/login"));
}

void TestHomeStartup::roleCheck_data()
{
    QTest::addColumn<QByteArray>("role");
    QTest::addColumn<bool>("signsOut");
    QTest::newRow("opened false signs out") << okReply({{"role", QJsonObject{{"opened", false}}}}) << true;
    QTest::newRow("opened true") << okReply({{"role", QJsonObject{{"opened", true}}}}) << false;
    // The body says opened false as well, so the failure code alone keeps the session alive.
    QTest::newRow("failed role request changes nothing")
        << replyJson(-1, "失败", {{"role", QJsonObject{{"opened", false}}}}) << false;
}

void TestHomeStartup::roleCheck()
{
    QFETCH(QByteArray, role);
    QFETCH(bool, signsOut);

    ShellFixture shell(ShellFixture::Home::Real);
    QVERIFY(shell.ready());
    acceptedAgreement();
    // The second reply is meant for the authorisation that follows the sign-out. Where the role
    // keeps the session it is never fetched, and the count of 1 at the end confirms that.
    shell.fake().queueReplies("admin.auth", {signedInReply(), signedOutReply()});
    shell.fake().setReply("admin.role.get", role);
    shell.openHome();
    QTRY_COMPARE(shell.fake().requests("admin.role.get").size(), 1);
    if (signsOut) {
        QTRY_COMPARE(currentRouteName(), QStringLiteral("/login"));
        QCOMPARE(storedToken(), kNone);
        QCOMPARE(globals().adminInfo(), QJsonObject({{"id", 0}}));
        // One request for the sign-in and one after the sign-out.
        QCOMPARE(shell.fake().requests("admin.auth").size(), 2);
        return;
    }
    // Time for a wrong sign-out to show itself before the unchanged route, token and request count
    // are checked.
    QTest::qWait(200);
    QCOMPARE(currentRouteName(), QStringLiteral("/"));
    QCOMPARE(storedToken(), QStringLiteral("tok-new"));
    QCOMPARE(shell.fake().requests("admin.auth").size(), 1);
}

void TestHomeStartup::updateStep_data()
{
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QJsonValue>("autoUpgrade"); // undefined: absent
    QTest::addColumn<int>("lastCheckAgo");       // -1: the process's first home screen
    QTest::addColumn<bool>("shown");

    const QJsonValue absent(QJsonValue::Undefined);
    QTest::newRow("a day newer, auto_upgrade on") << "25.10.24" << QJsonValue(true) << -1 << true;
    // Compared part by part, 26 is above 25 and decides at once. Read as plain digits, 2611 would
    // be below 251023 and the update would be missed.
    QTest::newRow("newer by parts, not by digits") << "26.1.1" << QJsonValue(true) << -1 << true;
    QTest::newRow("auto_upgrade off") << "25.10.24" << QJsonValue(false) << -1 << false;
    // The notice needs an explicit true; a configuration without the key behaves as if it were
    // off.
    QTest::newRow("auto_upgrade absent") << "25.10.24" << absent << -1 << false;
    QTest::newRow("the client's own version") << "25.10.23" << QJsonValue(true) << -1 << false;
    // A version that cannot be read as numbers counts as not newer, so no notice appears.
    QTest::newRow("not a dotted number") << "latest" << QJsonValue(true) << -1 << false;
    // (Exactly 300 seconds is the update step's own test.)
    QTest::newRow("later home, checked within 300 s") << "25.10.24" << QJsonValue(true) << 290 << false;
    QTest::newRow("later home, checked over 300 s ago") << "25.10.24" << QJsonValue(true) << 310 << true;
}

void TestHomeStartup::updateStep()
{
    QFETCH(QString, latest);
    QFETCH(QJsonValue, autoUpgrade);
    QFETCH(int, lastCheckAgo);
    QFETCH(bool, shown);

    ShellFixture shell(ShellFixture::Home::Real);
    QVERIFY(shell.ready());
    // Collects the addresses the client opens, so the clicks below can be checked without starting
    // a browser.
    UrlRecorder browser;
    acceptedAgreement();
    // Starts from the existing configuration so that its other keys survive; an absent
    // auto_upgrade is left out altogether, which is a different case from false.
    QJsonObject config = globals().backendConfig();
    if (!autoUpgrade.isUndefined())
        config.insert("auto_upgrade", autoUpgrade);
    globals().setBackendConfig(config);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // With -1 no record is written, and the screen counts as the first of the process.
    if (lastCheckAgo >= 0)
        globals().homeStartState = QJsonObject{{"status", true}, {"time", now - lastCheckAgo}};
    shell.fake().setReply("admin.auth", signedInReply({{"id", 3}, {"username", "boss"}}, latest));
    shell.openHome();
    // These waits follow the start sequence step by step. Looking for the notice earlier would let
    // a row that expects none pass before the update step had run.
    QTRY_COMPARE(shell.fake().requests("admin.role.get").size(), 1);
    QTRY_COMPARE(globals().homeStartState.value("status").toBool(), true);
    // The update step follows the package lists of the start sequence.
    QTRY_COMPARE(shell.fake().requests("app.pack.search").size(), 1);
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    // A good sign-in does not raise the count; failed attempts do.
    QCOMPARE(home()->attempt().attemptCount, 0);

    AlertDialog *alert = updateDialog(&shell.window());
    // Checks both directions: a missing notice fails the row as much as an unwanted one.
    QCOMPARE(alert != nullptr, shown);
    if (!shown)
        return;
    // Showing the notice renews the time, so the 300 seconds start over. In the last row it moves
    // from 310 seconds ago to at least now.
    QVERIFY(globals().homeStartState.value("time").toInteger() >= now);
    QCOMPARE(visible<QLabel>(alert, "alertTitle")->text(), QStringLiteral("发现新版本"));
    QCOMPARE(description(alert), "已发布最新版 v" + latest + "，请到官网下载升级。");
    QCOMPARE(buttonTexts(alert), (QStringList{"暂不升级", "马上下载"}));
    if (QByteArray(QTest::currentDataTag()).startsWith("a day"))
        screenshot(&shell.window(), "update_notice");

    // "马上下载" opens the download page and leaves the notice open; "暂不升级" closes it.
    click(visible<QPushButton>(alert, "downloadButton"));
    // The address tells the page that the update is optional and which version the client has; the
    // forced update sends must=true instead.
    QCOMPARE(browser.opened, QList<QUrl>{QUrl("https://brivello.example.com?must=false&old=25.10.23")});
    QCOMPARE(overlayText(), QStringLiteral("已在浏览器打开"));
    tapToast();
    QVERIFY(updateDialog(&shell.window()));
    click(visible<QPushButton>(alert, "laterButton"));
    QTRY_VERIFY(!updateDialog(&shell.window()));
}

void TestHomeStartup::forcedUpdate()
{
    ShellFixture shell(ShellFixture::Home::Real);
    QVERIFY(shell.ready());
    UrlRecorder browser;
    int quits = 0;
    // Counts the exit instead of performing it, so the test can go on to check what happened
    // before it.
    ApplicationExit::setQuitHandler([&quits] { ++quits; });
    shell.fake().setReply("admin.auth", replyJson(-12, "当前版本过低，请升级到最新版本"));
    shell.openHome();
    QTRY_VERIFY(updateDialog(&shell.window()));
    AlertDialog *alert = updateDialog(&shell.window());
    QCOMPARE(description(alert), QStringLiteral("当前版本过低，请升级到最新版本"));
    // The forced form has no "暂不升级", so there is no button that leads on into the client.
    QCOMPARE(buttonTexts(alert), QStringList{"马上下载"});
    QCOMPARE(overlayContent(), OverlayContent::None);
    // The reply is final for this version: asking again would bring the same answer, so no retry
    // is scheduled.
    QVERIFY(!home()->isRetryScheduled());
    screenshot(&shell.window(), "forced_update");

    click(visible<QPushButton>(alert, "downloadButton"));
    QCOMPARE(browser.opened, QList<QUrl>{QUrl("https://brivello.example.com?must=true&old=25.10.23")});
    tapToast();
    // It cannot be left: Esc does nothing; the window system's close still exits.
    QTest::keyClick(alert, Qt::Key_Escape);
    QCOMPARE(updateDialog(&shell.window()), alert);
    // close() returns false because the window refuses the event and runs the exit flow first: the
    // text appears, api.exit is sent, and the quit follows.
    QVERIFY(!shell.window().close());
    QCOMPARE(overlayText(), QStringLiteral("正在关闭软件"));
    QTRY_COMPARE(quits, 1);
    QCOMPARE(shell.fake().requests("api.exit").size(), 1);
}

void TestHomeStartup::usageAgreement_data()
{
    QTest::addColumn<QString>("agreed"); // <none>: never agreed
    QTest::addColumn<bool>("update");    // a newer version is offered too
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("accept");
    QTest::newRow("never agreed, above the update notice: accept") << kNone << true << true << true;
    // Agreement is tied to the version: 25.10.15 is not the client's 25.10.23, so the text has to
    // be accepted again.
    QTest::newRow("an older version agreed: refuse") << "25.10.15" << false << true << false;
    QTest::newRow("this version agreed") << "25.10.23" << false << false << false;
}

void TestHomeStartup::usageAgreement()
{
    QFETCH(QString, agreed);
    QFETCH(bool, update);
    QFETCH(bool, shown);
    QFETCH(bool, accept);

    ShellFixture shell(ShellFixture::Home::Real);
    QVERIFY(shell.ready());
    int quits = 0;
    ApplicationExit::setQuitHandler([&quits] { ++quits; });
    if (agreed != kNone)
        globals().settings->setString("agree", agreed);
    // The notice needs both auto_upgrade and a newer version, so the reply below offers 25.11.1;
    // otherwise it names the client's own version and no notice comes up.
    if (update) {
        QJsonObject config = globals().backendConfig();
        config.insert("auto_upgrade", true);
        globals().setBackendConfig(config);
    }
    shell.fake().setReply("admin.auth",
                          signedInReply({{"id", 3}, {"username", "boss"}}, update ? "25.11.1" : "25.10.23"));
    shell.openHome();
    // Both steps must be over before the lookup, or a dialog that is still to come would be taken
    // for one that is not shown.
    QTRY_COMPARE(shell.fake().requests("admin.role.get").size(), 1);
    QTRY_VERIFY(globals().homeStartState.value("status").toBool());

    DialogLayer *agreement = agreementDialog(&shell.window());
    QCOMPARE(agreement != nullptr, shown);
    if (!shown) {
        // With nothing to agree to and no update offered, the home screen is free of dialogs.
        QCOMPARE(openDialogCount(), 0);
        return;
    }
    // Our own Markdown text in a 600 x 400 area, on top of the update notice.
    QCOMPARE(topDialog(), agreement);
    // Both dialogs are open together, and the agreement being on top means it has to be answered
    // first.
    QCOMPARE(updateDialog(&shell.window()) != nullptr, update);
    auto *text = agreement->findChild<QTextBrowser *>("usageAgreementText");
    QCOMPARE(text->size(), QSize(600, 400));
    QVERIFY(text->toPlainText().contains(QStringLiteral("使用许可")));
    // The heading survives conversion back to Markdown, so the text was parsed as Markdown and not
    // inserted as plain text.
    QVERIFY(text->document()->toMarkdown().contains(QStringLiteral("## ")));
    QCOMPARE(buttonTexts(agreement), (QStringList{"不同意", "我同意本协议"}));
    if (update)
        screenshot(&shell.window(), "usage_agreement");

    if (accept) {
        click(visible<QPushButton>(agreement, "confirmButton"));
        QTRY_VERIFY(!agreementDialog(&shell.window()));
        // What is stored is the version agreed to and not a yes or no, which is how a later
        // version can ask again.
        QCOMPARE(globals().settings->getString("agree"), std::optional<QString>("25.10.23"));
        // Accepting removes just the agreement; the update notice below it is now the top dialog
        // and still open.
        QCOMPARE(topDialog(), updateDialog(&shell.window()));
        QCOMPARE(quits, 0);
        return;
    }
    // Refusing closes the application through the exit flow.
    click(visible<QPushButton>(agreement, "cancelButton"));
    QCOMPARE(overlayText(), QStringLiteral("正在关闭软件"));
    QTRY_COMPARE(quits, 1);
    QCOMPARE(shell.fake().requests("api.exit").size(), 1);
    // Refusing writes nothing: 25.10.15 is still stored, so the next start asks again.
    QCOMPARE(globals().settings->getString("agree"), std::optional<QString>(agreed));
}

void TestHomeStartup::homeClosedWhileWaiting()
{
    ShellFixture shell(ShellFixture::Home::Real);
    QVERIFY(shell.ready());
    globals().storeSessionKey(ScreenTest::sessionKey);

    // Its reply arrives after the screen has gone: nothing follows from it.
    shell.fake().setReply("admin.auth", signedInReply());
    shell.fake().holdReplies("admin.auth");
    shell.openHome();
    QVERIFY(shell.fake().waitForHeld("admin.auth"));
    QPointer<HomePage> closed = home();
    resetToRoute("/site/web");
    // The screen must really be destroyed before the reply is released, otherwise this would test
    // a living screen that is merely out of sight.
    QTRY_VERIFY(closed.isNull());
    shell.fake().releaseHeld();
    // Ends the hold, so that the second half gets its reply without a release.
    shell.fake().holdReplies("admin.auth", false);
    QTest::qWait(300);
    QCOMPARE(currentRouteName(), QStringLiteral("/site/web"));
    // The released reply carried tok-new, so an empty store shows that it was dropped and not
    // handled late.
    QCOMPARE(storedToken(), kNone);
    QCOMPARE(shell.fake().requests("admin.role.get").size(), 0);

    // A retry waiting for its 3 seconds ends with its screen.
    shell.fake().setReply("admin.auth", replyJson(-3, "服务启动中"));
    // Resets the count, so the single request expected at the end belongs to the second home
    // screen.
    shell.fake().clearRequests();
    shell.openHome();
    // The null check lets the condition be polled while the home screen is not yet the current
    // one.
    QTRY_VERIFY(home() && home()->isRetryScheduled());
    resetToRoute("/site/web");
    // Half a second beyond the moment the retry was due; a timer that had outlived its screen
    // would have sent a second request by now.
    QTest::qWait(authRetryDelayMs + 500);
    QCOMPARE(shell.fake().requests("admin.auth").size(), 1);
    QCOMPARE(currentRouteName(), QStringLiteral("/site/web"));
}

QTEST_MAIN(TestHomeStartup)
#include "tst_home_startup.moc"
