// The real client against the real stand-in back-end, from the first start to the signed-in
// home screen: with the demo administrator, and from a back-end without one.
#include "frame/screen_test_support.h"

#include "account/ui/admin_page.h"
#include "account/ui/admin_user_dialog.h"
#include "account/ui/login_page.h"
#include "frame/first_admin_dialog.h"
#include "frame/page_frame.h"
#include "frame/side_menu.h"
#include "building/ui/home_page.h"
#include "common/lists/tile_grid.h"
#include "standin_service.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>

using namespace ScreenTest;

namespace {
PageFrame *topFrame()
{
    QWidget *screen = currentScreen();
    return screen ? screen->findChild<PageFrame *>() : nullptr;
}

QToolButton *footButton(const QString &name)
{
    PageFrame *frame = topFrame();
    return frame ? visible<QToolButton>(frame->sideMenu(), name) : nullptr;
}

QStringList railNames()
{
    QStringList names;
    for (QToolButton *button : topFrame()->sideMenu()->findChildren<QToolButton *>("railDestination")) {
        if (button->isVisible())
            names.append(button->text());
    }
    return names;
}

// Types the name and password on the login screen and signs in.
void signIn(const QString &name, const QString &password)
{
    auto *page = qobject_cast<LoginPage *>(currentScreen());
    QVERIFY(page);
    QTRY_VERIFY(page->isVisible());
    typeInto(page->findChild<TextInput *>("usernameInput"), name);
    typeInto(page->findChild<TextInput *>("passwordInput"), password);
    click(visible<QPushButton>(page, "loginButton"));
}

// The agreement of the first signed-in start, accepted.
void acceptAgreement(QWidget *window)
{
    QTRY_VERIFY(topDialog() && topDialog()->findChild<QTextBrowser *>("usageAgreementText"));
    click(visible<QPushButton>(topDialog(), "confirmButton"));
    QTRY_COMPARE(openDialogCount(), 0);
    Q_UNUSED(window);
}
} // namespace

class TestSignInEndToEnd final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void demoAdministratorSignsIn();
    void firstAdministratorIsSet();

private:
    void startClient(ShellFixture &shell);

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<StandinService> m_service;
};

void TestSignInEndToEnd::init()
{
    globals().menuIndex = 0;
    globals().menuSubIndex = 0;
    m_data = std::make_unique<QTemporaryDir>();
}

void TestSignInEndToEnd::cleanup()
{
    m_service.reset();
    m_data.reset();
    qunsetenv("BRIVELLO_STANDIN_DEMO");
}

void TestSignInEndToEnd::startClient(ShellFixture &shell)
{
    m_service = std::make_unique<StandinService>(m_data->path());
    QVERIFY(m_service->listen(0));
    // The client meets the stand-in as at a real start: no configuration until api.init.
    globals().backendBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_service->port());
    globals().setBackendConfig({});
    shell.openHome();
}

void TestSignInEndToEnd::demoAdministratorSignsIn()
{
    ShellFixture shell(ShellFixture::Home::Real);
    QVERIFY(shell.ready());
    startClient(shell);

    // No session yet: the login screen, with the sections the back-end's configuration enables.
    QTRY_COMPARE_WITH_TIMEOUT(currentRouteName(), QStringLiteral("/login"), 10000);
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    QTRY_COMPARE(railNames(), (QStringList{"开始", "网站", "文库", "商品"}));

    signIn("admin", "wrong");
    QTRY_COMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(overlayText(), QStringLiteral("用户名或密码错误"));
    tapToast();
    auto *page = qobject_cast<LoginPage *>(currentScreen());
    page->findChild<TextInput *>("passwordInput")->lineEdit()->clear();
    signIn("", "admin123");

    // Signed in: the home screen authorises with the stored token and asks for the agreement.
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/"));
    acceptAgreement(&shell.window());
    QCOMPARE(globals().settings->getString("agree"), std::optional<QString>("25.10.23"));
    QVERIFY(storedToken() != u"<none>");
    QCOMPARE(globals().adminInfo().value("username").toString(), QStringLiteral("admin"));
    QTRY_VERIFY(footButton("signOutButton"));
    QCOMPARE(overlayContent(), OverlayContent::None);
    screenshot(&shell.window(), "signed_in_home");

    // The settings button leads to the users; the password comes enciphered with the session key.
    click(footButton("settingsButton"));
    QCOMPARE(currentRouteName(), QStringLiteral("/setting/admin"));
    auto *admins = qobject_cast<AdminPage *>(currentScreen());
    QTRY_COMPARE(admins->grid()->tiles().size(), 1);
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    click(admins->grid()->tiles().first());
    QTRY_VERIFY(qobject_cast<AdminUserDialog *>(topDialog()));
    QCOMPARE(topDialog()->findChild<TextInput *>("passwordInput")->text(), QStringLiteral("admin123"));
    click(visible<QPushButton>(topDialog(), "cancelButton"));
    QTRY_COMPARE(openDialogCount(), 0);

    // Signing out leads back through the home screen to the login screen.
    click(footButton("signOutButton"));
    QTRY_VERIFY(topDialog());
    click(visible<QPushButton>(topDialog(), "confirmButton"));
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/login"));
    QCOMPARE(storedToken(), QStringLiteral("<none>"));
}

void TestSignInEndToEnd::firstAdministratorIsSet()
{
    qputenv("BRIVELLO_STANDIN_DEMO", "none");
    ShellFixture shell(ShellFixture::Home::Real);
    QVERIFY(shell.ready());
    startClient(shell);

    // A back-end without administrator: a session without one, and the side menu offers to set it.
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/"));
    acceptAgreement(&shell.window());
    QTRY_VERIFY(footButton("firstAdminButton"));
    QVERIFY(!globals().sessionKey.isEmpty());
    click(footButton("firstAdminButton"));
    auto *dialog = qobject_cast<FirstAdminDialog *>(topDialog());
    QVERIFY(dialog);
    typeInto(dialog->findChild<TextInput *>("usernameInput"), "站长");
    typeInto(dialog->findChild<TextInput *>("passwordInput"), "pw-1234");
    typeInto(dialog->findChild<TextInput *>("repeatPasswordInput"), "pw-1234");
    typeInto(dialog->findChild<TextInput *>("emailInput"), "owner@example.com");
    click(visible<QPushButton>(dialog, "saveButton"));

    // Saved: the client starts again and the new administrator signs in.
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/login"));
    QCOMPARE(openDialogCount(), 0);
    // Nothing of the session without administrator stays: "设置管理员" opens nothing without
    // a session, there is no sign-out, and no rail entry leads past the login.
    QTRY_VERIFY(topFrame()->isVisible());
    QVERIFY(globals().sessionKey.isEmpty());
    QVERIFY(!footButton("signOutButton"));
    click(footButton("firstAdminButton"));
    QCOMPARE(openDialogCount(), 0);
    click(buttonWithText(topFrame()->sideMenu(), QStringLiteral("网站")));
    QTest::qWait(50);
    QCOMPARE(currentRouteName(), QStringLiteral("/login"));
    signIn("站长", "pw-1234");
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/"));
    QTRY_VERIFY(footButton("signOutButton"));
    QCOMPARE(globals().adminInfo().value("username").toString(), QStringLiteral("站长"));
    QCOMPARE(openDialogCount(), 0); // the agreement was accepted before
}

QTEST_MAIN(TestSignInEndToEnd)
#include "tst_sign_in_end_to_end.moc"
