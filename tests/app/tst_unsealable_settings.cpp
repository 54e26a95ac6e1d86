// A settings folder whose key file cannot be read or made (a folder has its name), so that the
// settings refuse every secret: what was given is used all the same. Signing in, by the login
// screen or by the start-up authorisation, leaves this run signed in with the new token and
// nothing stored, so the next start asks for a sign-in; the site back-office account and the
// panel binding go on with what was typed and tell the person it was not kept.
#include "frame/screen_test_support.h"

#include "account/account_requests.h"
#include "account/ui/login_page.h"
#include "building/site_admin_config.h"
#include "building/ui/site_admin_account.h"
#include "servers/bt_account_form.h"
#include "servers/ui/panel_binding_dialog.h"
#include "common/dialogs/alert_dialog.h"
#include "common/forms/labelled_checkbox.h"

#include <QFile>
#include <QPushButton>

using namespace ScreenTest;

namespace {

bool fileHoldsToken()
{
    globals().settings->flush();
    QFile file(globals().settings->filePath());
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("access_token");
}

QByteArray loginReply(const QString &token)
{
    return SignInReplies::sealed({{"access_token", token},
                                  {"uni_key", SignInReplies::uniKey(sessionKey, 6)},
                                  {"admin", QJsonObject{{"id", 7}, {"username", "boss"}}}});
}

} // namespace

class TestUnsealableSettings final : public QObject
{
    Q_OBJECT

private slots:
    void signInWithoutStoredToken_data();
    void signInWithoutStoredToken();
    void unkeptSecretIsUsedAndTold_data();
    void unkeptSecretIsUsedAndTold();
};

void TestUnsealableSettings::signInWithoutStoredToken_data()
{
    QTest::addColumn<bool>("byLoginScreen");
    QTest::addColumn<QString>("token");
    // The first request after the token came.
    QTest::addColumn<QString>("nextMethod");
    QTest::newRow("login screen") << true << "tok-login" << "admin.auth";
    QTest::newRow("start-up authorisation") << false << "tok-auth" << "admin.role.get";
}

void TestUnsealableSettings::signInWithoutStoredToken()
{
    QFETCH(bool, byLoginScreen);
    QFETCH(QString, token);
    QFETCH(QString, nextMethod);

    ShellFixture shell(ShellFixture::Home::Real);
    QVERIFY(shell.ready());
    globals().settings->setString("agree", "25.10.23").waitForFinished();
    // A token of an earlier sign-in, sealed with the key of then.
    QVERIFY(globals().settings->setString("access_token", "tok-old").result());
    const QByteArray key = shell.environment().openSettingsWithoutKey();
    QVERIFY(!key.isEmpty());
    QCOMPARE(storedToken(), QStringLiteral("<none>"));

    shell.fake().setReply("admin.auth", signedInReply({{"id", 7}, {"username", "boss"}}, "25.10.23", 6, token));
    shell.fake().setReply("admin.role.get", QJsonObject{{"role", QJsonObject{{"opened", true}}}});
    if (byLoginScreen) {
        shell.fake().setReply("admin.login", loginReply(token));
        resetToRoute("/login");
        auto *page = qobject_cast<LoginPage *>(currentScreen());
        QVERIFY(page);
        QTRY_VERIFY(page->isVisible());
        typeInto(page->findChild<TextInput *>("usernameInput"), "boss");
        typeInto(page->findChild<TextInput *>("passwordInput"), "pw");
        click(visible<QPushButton>(page, "loginButton"));
    } else {
        shell.openHome();
    }

    // Signed in for this run: the next request carries the token that came.
    QVERIFY(shell.fake().waitForRequest(nextMethod));
    QVERIFY2(shell.fake().lastRequest(nextMethod).fieldLines().contains("access_token=" + token),
             qPrintable(shell.fake().lastRequest(nextMethod).fieldLines().join(u' ')));
    QCOMPARE(globals().sessionKey, sessionKey);
    QCOMPARE(globals().adminInfo().value("id").toInt(), 7);
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/"));

    // Nothing is stored, not even the older token.
    QCOMPARE(storedToken(), QStringLiteral("<none>"));
    QVERIFY(!fileHoldsToken());

    // The next start, with the key readable again, sends no token: the back-end asks for a
    // sign-in.
    shell.environment().openSettingsWithKey(key);
    QCOMPARE(storedToken(), QStringLiteral("<none>"));
    QVERIFY(QCoro::waitFor(authAdmin()).ok());
    QCOMPARE(shell.fake().lastRequest("admin.auth").fieldLines(),
             (QStringList{"method=admin.auth", "version=25.10.23"}));
}

void TestUnsealableSettings::unkeptSecretIsUsedAndTold_data()
{
    QTest::addColumn<bool>("siteAccount");
    QTest::addColumn<QString>("settingsKey");
    QTest::newRow("site back-office account") << true << SiteAdminConfig::settingsKey;
    QTest::newRow("panel binding") << false << BtAccountForm::settingsKey;
}

void TestUnsealableSettings::unkeptSecretIsUsedAndTold()
{
    QFETCH(bool, siteAccount);
    QFETCH(QString, settingsKey);

    ShellFixture shell;
    QVERIFY(shell.ready());
    shell.environment().openSettingsWithoutKey();

    QJsonObject expected;
    std::shared_ptr<Outcome<QJsonObject>> outcome;
    if (siteAccount) {
        outcome = start(askSiteAdminAccount(&shell.window()));
        QTRY_VERIFY(topDialog() && topDialog()->findChild<TextInput *>("adminUserInput"));
        DialogLayer *dialog = topDialog();
        typeInto(dialog->findChild<TextInput *>("adminUserInput"), "boss");
        typeInto(dialog->findChild<TextInput *>("adminPasswordInput"), "Good-Pass123");
        typeInto(dialog->findChild<TextInput *>("adminEmailInput"), "me@site.cn");
        click(visible<QPushButton>(dialog, "confirmButton"));
        expected = {{"a_user", "boss"}, {"a_pwd", "Good-Pass123"}, {"a_email", "me@site.cn"}, {"a_cache", true}};
    } else {
        outcome = start(bindPanelAccount(nullptr, 7));
        QTRY_VERIFY(qobject_cast<PanelBindingDialog *>(topDialog()));
        auto *dialog = qobject_cast<PanelBindingDialog *>(topDialog());
        typeInto(dialog->phoneInput(), "13900000000");
        typeInto(dialog->passwordInput(), "vendor-pw");
        click(visible<QPushButton>(dialog, "bindButton"));
        expected = {{"username", "13900000000"}, {"password", "vendor-pw"}, {"cache", true}};
    }

    // What was typed is used, and the person learns that it was not kept.
    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->value, expected);
    QTRY_COMPARE(overlayText(), QStringLiteral("未能保存到本机"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    QVERIFY(!globals().settings->containsKey(settingsKey));
}

QTEST_MAIN(TestUnsealableSettings)
#include "tst_unsealable_settings.moc"
