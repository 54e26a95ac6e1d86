// The login screen and its password recovery in the real main window: signing in and each way
// it fails, the "忘记密码?" link by configuration, and the recovery dialog with its countdown.
#include "frame/screen_test_support.h"

#include "account/ui/forgot_password_dialog.h"
#include "account/ui/login_page.h"
#include "account/password_recovery.h"
#include "frame/page_frame.h"
#include "common/style/text_label.h"
#include "core/reply_json.h"

#include <QPushButton>

using namespace ScreenTest;

namespace {
// What storedToken() has to return in the rows where signing in leaves no token behind.
const QString kNone = QStringLiteral("<none>");
// A marker for the reply column that is never sent as a body: signInFailures() recognises it and
// lets the fake drop the connection instead.
const QByteArray kDown = "<back-end down>";

// Null while a screen of another class is current, so a test has to be on "/login" before it
// dereferences the result.
LoginPage *loginPage()
{
    return qobject_cast<LoginPage *>(currentScreen());
}

// Searches the whole tree below root by object name and gives null when no TextInput has that
// name. The login page and the recovery dialog both have a "usernameInput", so the root passed
// decides which one is meant.
TextInput *input(QWidget *root, const QString &name)
{
    return root->findChild<TextInput *>(name);
}

// A sealed reply to admin.login. With the default of 6 parts in uni_key the sign-in succeeds;
// signInFailures_data() passes 5 to get a reply that deciphers but cannot be used.
QByteArray loginReply(int uniKeyParts = 6)
{
    return SignInReplies::sealed(
        {{"access_token", "tok-login"},
         {"uni_key", SignInReplies::uniKey(ScreenTest::sessionKey, uniKeyParts)},
         {"admin", QJsonObject{{"id", 7}, {"username", "boss"}, {"email", "b@example.com"}}}});
}

// Null when no dialog is open or the top one is of another class, so QTRY_VERIFY can poll it until
// the dialog appears.
ForgotPasswordDialog *openRecoveryDialog()
{
    return qobject_cast<ForgotPasswordDialog *>(topDialog());
}
} // namespace

// Each test builds its own ShellFixture, scripts the fake back-end, goes to "/login" and then
// works the widgets as a user would. Replies arrive through the event loop, so their results are
// awaited with the QTRY macros, while checks on what a click does at once use plain QCOMPARE.
class TestLoginScreen final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void signsIn();
    void signInFailures_data();
    void signInFailures();
    void forgotPasswordLink_data();
    void forgotPasswordLink();
    void recoveryDialog();
    void recoveryCountdownStopsWithTheDialog();
    void recoveryWithoutAdministrator();
};

// Qt Test runs this before every test function and every data row. The menu selection lives in
// globals(), outside the fixture, so it would otherwise carry over from one test to the next.
void TestLoginScreen::init()
{
    globals().menuIndex = 0;
    globals().menuSubIndex = 0;
}

void TestLoginScreen::signsIn()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    replaceRoute("/login");
    LoginPage *page = loginPage();
    QVERIFY(page);
    QTRY_VERIFY(page->isVisible());
    QVERIFY(!page->frame()->header());
    QVERIFY(!page->frame()->showsBackButton());
    QCOMPARE(input(page, "passwordInput")->lineEdit()->echoMode(), QLineEdit::Password);
    typeInto(input(page, "usernameInput"), "boss");
    typeInto(input(page, "passwordInput"), "secret 密码");
    screenshot(&shell.window(), "login_screen");

    // The reply is held back so that the test can look at the state in between. Without the hold
    // the answer could arrive before the busy overlay is checked.
    shell.fake().setReply("admin.login", loginReply());
    shell.fake().holdReplies("admin.login");
    click(visible<QPushButton>(page, "loginButton"));
    QVERIFY(shell.fake().waitForHeld("admin.login"));
    QCOMPARE(overlayContent(), OverlayContent::Busy);
    QCOMPARE(overlayText(), QStringLiteral("登录"));
    // Only the first four lines are compared, in order, so further fields may follow. The space
    // and the Chinese characters show that the password arrives exactly as typed.
    QCOMPARE(
        shell.fake().lastRequest("admin.login").fieldLines().mid(0, 4),
        (QStringList{"method=admin.login", "username=boss", "password=secret 密码", "version=25.10.23"}));
    shell.fake().releaseHeld();

    QTRY_COMPARE(currentRouteName(), QStringLiteral("/"));
    // Home has taken the place of the login screen instead of being put on top of it, so there is
    // no route to close that would lead back to the form.
    QVERIFY(!canCloseRoute());
    QCOMPARE(overlayContent(), OverlayContent::None);
    // Token, session key and administrator are the values loginReply() packed into the sealed
    // data, so these checks cover the whole path from deciphering to storing.
    QCOMPARE(storedToken(), QStringLiteral("tok-login"));
    QCOMPARE(globals().sessionKey, ScreenTest::sessionKey);
    QCOMPARE(globals().adminInfo().value("username").toString(), QStringLiteral("boss"));
}

// An empty reply means that nothing is scripted, kDown that the connection drops. "sent" tells
// whether a request may have left at all, "token" what is stored afterwards.
void TestLoginScreen::signInFailures_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<OverlayContent>("toast");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("token");

    const QByteArray none;
    // An empty field is caught on the screen itself: the toast comes without any request.
    QTest::newRow("no name") << ""
                             << "pw" << false << none << OverlayContent::InfoToast << "请输入用户名" << false
                             << kNone;
    QTest::newRow("no password, by Enter")
        << "boss"
        << "" << true << none << OverlayContent::InfoToast << "请输入密码" << false << kNone;
    QTest::newRow("refused") << "boss"
                             << "wrong" << false << replyJson(-1, "用户名或密码错误")
                             << OverlayContent::InfoToast << "用户名或密码错误" << true << kNone;
    QTest::newRow("refused, by Enter") << "boss"
                                       << "wrong" << true << replyJson(-1, "用户名或密码错误")
                                       << OverlayContent::InfoToast << "用户名或密码错误" << true << kNone;
    QTest::newRow("back-end down") << "boss"
                                   << "pw" << false << kDown << OverlayContent::InfoToast << "网络连接失败01"
                                   << true << kNone;
    QTest::newRow("no data") << "boss"
                             << "pw" << false << replyJson(0, "") << OverlayContent::InfoToast
                             << "系统错误102" << true << kNone;
    // The data here is readable JSON but not sealed. It has to end in the same message as a reply
    // without data, and its token "t" must not be stored.
    QTest::newRow("data that does not decipher")
        << "boss"
        << "pw" << false << SignInReplies::withData("{\"access_token\":\"t\"}") << OverlayContent::InfoToast
        << "系统错误102" << true << kNone;
    // The only row that leaves a token behind: the reply deciphers and "tok-login" is stored, yet
    // the sign-in fails on uni_key, so the route and the administrator stay as they were.
    QTest::newRow("uni_key of 5 parts") << "boss"
                                        << "pw" << false << loginReply(5) << OverlayContent::ErrorToast
                                        << "系统初始化错误02" << true << "tok-login";
}

void TestLoginScreen::signInFailures()
{
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(bool, byEnter);
    QFETCH(QByteArray, reply);
    QFETCH(OverlayContent, toast);
    QFETCH(QString, message);
    QFETCH(bool, sent);
    QFETCH(QString, token);

    ShellFixture shell;
    QVERIFY(shell.ready());
    replaceRoute("/login");
    LoginPage *page = loginPage();
    QTRY_VERIFY(page->isVisible());
    // Two drops, because the client's own second attempt would get through after a single one and
    // the row would not see the failure.
    if (reply == kDown)
        shell.fake().failNext("admin.login", FakeBackend::Failure::Drop, 2);
    else if (!reply.isEmpty())
        shell.fake().setReply("admin.login", reply);
    TextInput *name = input(page, "usernameInput");
    TextInput *secret = input(page, "passwordInput");
    typeInto(name, username);
    typeInto(secret, password);
    if (byEnter)
        QTest::keyClick(secret->lineEdit(), Qt::Key_Return);
    else
        click(visible<QPushButton>(page, "loginButton"));

    QTRY_COMPARE(overlayContent(), toast);
    // The column holds only the start of the text, as a toast may add details after it. On a
    // mismatch the full text is printed.
    QVERIFY2(overlayText().startsWith(message), qPrintable(overlayText()));
    // (A dropped connection is tried once more by the HTTP client itself.)
    QCOMPARE(shell.fake().requests("admin.login").isEmpty(), !sent);
    // The mark belongs on the first empty field: with "" and "pw" that is the name, with "boss"
    // and "" the password.
    if (!sent)
        QVERIFY((username.isEmpty() ? name : secret)->isMarkedInvalid());
    // The screen stays with what was typed.
    QCOMPARE(currentRouteName(), QStringLiteral("/login"));
    QCOMPARE(name->text(), username);
    QCOMPARE(secret->text(), password);
    QCOMPARE(storedToken(), token);
    // An id of 0 stands for nobody signed in. This holds for the row that stores a token too.
    QCOMPARE(globals().adminInfo(), QJsonObject({{"id", 0}}));
}

void TestLoginScreen::forgotPasswordLink_data()
{
    QTest::addColumn<QJsonObject>("config");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("opens"); // the address opened; empty: the recovery dialog
    QTest::newRow("recovery dialog") << QJsonObject{{"open_user_api", false},
                                                    {"site_url", "https://a.example.com"}}
                                     << true << "";
    // The address is site_url with "?pwd=forget" appended.
    QTest::newRow("web page") << QJsonObject{{"open_user_api", true}, {"site_url", "https://a.example.com"}}
                              << true << "https://a.example.com?pwd=forget";
    // With open_user_api on, the link leads to the site, so an empty site_url leaves nothing to
    // open and the link is hidden.
    QTest::newRow("web page without a site: no link")
        << QJsonObject{{"open_user_api", true}, {"site_url", ""}} << false << "";
}

void TestLoginScreen::forgotPasswordLink()
{
    QFETCH(QJsonObject, config);
    QFETCH(bool, shown);
    QFETCH(QString, opens);

    ShellFixture shell;
    QVERIFY(shell.ready());
    UrlRecorder browser;
    // Set before the route is opened, so that the screen comes up under the configuration of this
    // row.
    globals().setBackendConfig(config);
    shell.fake().setReply("admin.get", QJsonObject{{"admin", QJsonObject{{"username", "boss"}}}});
    replaceRoute("/login");
    LoginPage *page = loginPage();
    QTRY_VERIFY(page->isVisible());
    auto *link = visible<TextLabel>(page, "forgotPasswordLink");
    // visible() gives null for a hidden link, which lets one comparison cover both cases. The rows
    // without a link end just below.
    QCOMPARE(link != nullptr, shown);
    if (!shown)
        return;
    QCOMPARE(link->text(), QStringLiteral("忘记密码?"));
    click(link);
    // The dialog appears only after admin.get has answered and has to be awaited. The web page
    // opens within the click itself and must not ask for the administrator.
    if (opens.isEmpty()) {
        QTRY_VERIFY(openRecoveryDialog());
        QVERIFY(browser.opened.isEmpty());
    } else {
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(opens)});
        QCOMPARE(openDialogCount(), 0);
        QCOMPARE(shell.fake().requests("admin.get").size(), 0);
    }
}

void TestLoginScreen::recoveryDialog()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    // The record has an id and a password besides the name, so that the form check below has
    // something that must be left out.
    shell.fake().setReply(
        "admin.get",
        QJsonObject{{"admin", QJsonObject{{"id", 1}, {"username", "boss"}, {"password", "sealed"}}}});
    shell.fake().setReply("captcha.forget.send", QJsonObject{{"to", "b***@example.com"}});
    replaceRoute("/login");
    LoginPage *page = loginPage();
    QTRY_VERIFY(page->isVisible());
    // Differs from the "boss" of admin.get on purpose: it shows that the dialog is filled from the
    // record, and at the end that the login form was left alone.
    typeInto(input(page, "usernameInput"), "typed");
    click(visible<TextLabel>(page, "forgotPasswordLink"));
    QTRY_VERIFY(openRecoveryDialog());
    ForgotPasswordDialog *dialog = openRecoveryDialog();
    QCOMPARE(overlayContent(), OverlayContent::None);
    QCOMPARE(dialog->width(), 320);
    QCOMPARE(input(dialog, "usernameInput")->text(), QStringLiteral("boss"));
    // Only the name of admin.get's record is kept.
    QCOMPARE(dialog->recovery()->form(), (QJsonObject{{"username", "boss"}, {"password", ""}, {"code", ""}}));
    QPushButton *code = dialog->codeButton();
    QCOMPARE(code->text(), QStringLiteral("发送邮箱验证码"));
    screenshot(&shell.window(), "recovery_dialog");

    // The name as it stands is what the code goes to.
    input(dialog, "usernameInput")->lineEdit()->clear();
    typeInto(input(dialog, "usernameInput"), "li");
    click(code);
    QTRY_COMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(overlayText(), QStringLiteral("验证码已发送至：b***@example.com"));
    QCOMPARE(shell.fake().lastRequest("captcha.forget.send").fieldLines().mid(0, 2),
             (QStringList{"method=captcha.forget.send", "username=li"}));
    // The countdown shows its full 60 seconds as soon as the code is sent, before the first tick.
    QCOMPARE(code->text(), QStringLiteral("重新获取(60s)"));
    QVERIFY(code->property("waiting").toBool());
    // The tick interval is still the default one here, so the step from 60 to 59 is awaited in
    // real time, for 2.5 seconds at most.
    QTRY_COMPARE_WITH_TIMEOUT(code->text(), QStringLiteral("重新获取(59s)"), 2500);
    screenshot(&shell.window(), "recovery_countdown");
    tapToast();

    // A second press while it counts down sends nothing.
    const QString refusal = "请" + QString::number(dialog->recovery()->countdown()) + "s后重试";
    click(code);
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), refusal);
    QCOMPARE(shell.fake().requests("captcha.forget.send").size(), 1);
    tapToast();
    // Sixty ticks later the button is idle again.
    dialog->recovery()->setTickInterval(5);
    // At 5 ms a tick even a full 60 ticks take about 0.3 seconds, well within the default five
    // seconds of QTRY_COMPARE.
    QTRY_COMPARE(code->text(), QStringLiteral("发送邮箱验证码"));
    QVERIFY(!code->property("waiting").toBool());

    // The reset: every field is required; a refusal keeps the dialog.
    click(visible<QPushButton>(dialog, "resetPasswordButton"));
    // Code and new password are both empty at this point; the code is asked for first, and nothing
    // is sent.
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(overlayText(), QStringLiteral("请输入验证码"));
    QCOMPARE(shell.fake().requests("admin.forget").size(), 0);
    tapToast();
    typeInto(input(dialog, "codeInput"), "123456");
    typeInto(input(dialog, "newPasswordInput"), "new-pw");
    shell.fake().setReply("admin.forget", QJsonObject(), -1, QStringLiteral("验证码错误"));
    shell.fake().holdReplies("admin.forget");
    QPushButton *reset = visible<QPushButton>(dialog, "resetPasswordButton");
    click(reset);
    QVERIFY(shell.fake().waitForHeld("admin.forget"));
    // The disabled button keeps a second reset from starting while the first is under way. Unlike
    // signing in, the reset shows no busy overlay.
    QVERIFY(!reset->isEnabled());
    QCOMPARE(overlayContent(), OverlayContent::None);
    // While the reset runs, "取消" and Esc leave the dialog waiting for its answer.
    click(visible<QPushButton>(dialog, "cancelButton"));
    // Gives a close that was merely queued the chance to run; otherwise the dialog would still be
    // found open for the wrong reason.
    QCoreApplication::processEvents();
    QCOMPARE(topDialog(), dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(topDialog(), dialog);
    shell.fake().releaseHeld();
    // Holding is switched off so that the second reset below is answered without another release.
    shell.fake().holdReplies("admin.forget", false);
    QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), QStringLiteral("验证码错误"));
    QCOMPARE(topDialog(), dialog);
    // The button works again and the fields are still filled, so the next click sends the same
    // form once more.
    QVERIFY(reset->isEnabled());
    tapToast();

    shell.fake().setReply("admin.forget", QJsonObject());
    click(reset);
    QTRY_COMPARE(overlayContent(), OverlayContent::SuccessToast);
    QCOMPARE(overlayText(), QStringLiteral("密码重置成功"));
    QTRY_COMPARE(openDialogCount(), 0);
    // The name is the edited "li", not the "boss" the dialog started with: the reset goes to the
    // same account as the code.
    QCOMPARE(shell.fake().lastRequest("admin.forget").fieldLines().mid(0, 4),
             (QStringList{"method=admin.forget", "username=li", "password=new-pw", "code=123456"}));
    // The login form is as it was.
    QCOMPARE(input(page, "usernameInput")->text(), QStringLiteral("typed"));
    QCOMPARE(currentRouteName(), QStringLiteral("/login"));
}

void TestLoginScreen::recoveryCountdownStopsWithTheDialog()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    shell.fake().setReply("admin.get", QJsonObject{{"admin", QJsonObject{{"username", "boss"}}}});
    replaceRoute("/login");
    QTRY_VERIFY(loginPage()->isVisible());
    click(visible<TextLabel>(loginPage(), "forgotPasswordLink"));
    QTRY_VERIFY(openRecoveryDialog());
    // QPointer turns null when its object is deleted, so the checks after the cancel can look at
    // both objects without touching freed memory.
    QPointer<ForgotPasswordDialog> dialog = openRecoveryDialog();
    QPointer<PasswordRecovery> recovery = dialog->recovery();
    click(dialog->codeButton());
    QTRY_VERIFY(recovery->isCountingDown());
    tapToast();

    click(visible<QPushButton>(dialog, "cancelButton"));
    // Straight after the click the object may be gone already or still await deletion. Either is
    // fine as long as the countdown no longer runs.
    QVERIFY(!recovery || !recovery->isCountingDown());
    QTRY_VERIFY(dialog.isNull());
    // The recovery object must not outlive its dialog, or it would stay behind each time the
    // dialog is closed.
    QTRY_VERIFY(recovery.isNull());
    QCOMPARE(openDialogCount(), 0);
}

// Two ways in which the link leads to no dialog: the back-end refuses admin.get, or the login
// screen is gone before the answer arrives.
void TestLoginScreen::recoveryWithoutAdministrator()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    shell.fake().setReply("admin.get", QJsonObject(), -1, QStringLiteral("尚未设置管理员"));
    replaceRoute("/login");
    QTRY_VERIFY(loginPage()->isVisible());
    click(visible<TextLabel>(loginPage(), "forgotPasswordLink"));
    QTRY_COMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(overlayText(), QStringLiteral("尚未设置管理员"));
    QCOMPARE(openDialogCount(), 0);
    tapToast();

    // The screen goes while admin.get is on its way: no dialog afterwards.
    shell.fake().setReply("admin.get", QJsonObject{{"admin", QJsonObject{{"username", "boss"}}}});
    shell.fake().holdReplies("admin.get");
    click(visible<TextLabel>(loginPage(), "forgotPasswordLink"));
    QVERIFY(shell.fake().waitForHeld("admin.get"));
    QPointer<LoginPage> page = loginPage();
    dismissOverlay();
    resetToRoute("/site/web");
    // The page has to be destroyed before the reply is released; a page still alive could open its
    // dialog and the case would not be tested.
    QTRY_VERIFY(page.isNull());
    shell.fake().releaseHeld();
    // A dialog that never comes cannot be polled for, so the late reply gets a fixed 300 ms to do
    // its work before the count is checked.
    QTest::qWait(300);
    QCOMPARE(openDialogCount(), 0);
    QCOMPARE(currentRouteName(), QStringLiteral("/site/web"));
}

// Supplies main() with the application object and runs the slots above. The moc output is included
// below because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
