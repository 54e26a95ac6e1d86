// The user management screen in the real main window: the user tiles, editing and adding a
// user in the user dialog, and signing out.
#include "frame/screen_test_support.h"
#include "support/quiet_screen.h"

#include "account/ui/admin_page.h"
#include "account/ui/admin_user_dialog.h"
#include "frame/page_frame.h"
#include "common/dialogs/alert_dialog.h"
#include "common/style/text_label.h"
#include "common/lists/tile_grid.h"
#include "core/client_cipher.h"
#include "core/reply_json.h"
#include "base/session_token.h"

#include <QPushButton>
#include <QToolButton>

using namespace ScreenTest;

namespace {
// Null when another kind of screen is showing, so the tests check the result before using it.
AdminPage *adminPage()
{
    return qobject_cast<AdminPage *>(currentScreen());
}

// Reads the names from the tiles' username property in grid order, so comparing the lists also
// checks the order on screen.
QStringList tileNames(AdminPage *page)
{
    QStringList names;
    for (QWidget *tile : page->grid()->tiles())
        names.append(tile->property("username").toString());
    return names;
}

// Gives the first tile with this name, or null when there is none.
QWidget *tile(AdminPage *page, const QString &name)
{
    for (QWidget *tile : page->grid()->tiles()) {
        if (tile->property("username").toString() == name)
            return tile;
    }
    return nullptr;
}

// Null while no dialog is open or another kind is on top, which lets QTRY_VERIFY poll it until the
// dialog appears.
AdminUserDialog *userDialog()
{
    return qobject_cast<AdminUserDialog *>(topDialog());
}

// The inputs are found by object name, so renaming one in the dialog makes this return null.
TextInput *field(QWidget *dialog, const QString &name)
{
    return dialog->findChild<TextInput *>(name);
}

// Builds one user as the list reply holds it. The password goes in exactly as given; a test that
// wants it readable in the dialog enciphers it with the session key first.
QJsonObject user(qint64 id, const QString &name, const QString &password, const QString &email = {})
{
    return {{"id", id}, {"username", name}, {"password", password}, {"email", email}};
}

QByteArray userList(const QJsonArray &users)
{
    return okReply({{"admin_list", users}});
}

// Opens the screen signed in, its list answered by users.
AdminPage *openScreen(ShellFixture &shell, const QJsonArray &users)
{
    // Everything the screen needs is set before the route opens, because opening it already
    // requests the list. The session key decides whether the passwords in that list can be read
    // later.
    QCoro::waitFor(keepSessionToken("tok-admin"));
    globals().storeSessionKey(ScreenTest::sessionKey);
    globals().setAdminInfo({{"id", 1}, {"username", "admin"}});
    // A value that differs from the 0 expected after signing out, so signsOut() can see that it
    // was reset.
    globals().menuIndex = -1;
    shell.fake().setReply("admin.search", userList(users));
    resetToRoute("/setting/admin");
    AdminPage *page = adminPage();
    // Waits for the overlay of the first load to go away. The outcome is not reported, so a caller
    // that depends on it checks the overlay itself.
    [[maybe_unused]] const bool loaded = QTest::qWaitFor([] { return overlayContent() == OverlayContent::None; });
    return page;
}
} // namespace

class TestAdminScreen final : public QObject
{
    Q_OBJECT

private slots:
    void opens_data();
    void opens();
    void editsUsers_data();
    void editsUsers();
    void addsUsers();
    void closingWaitsForTheSave_data();
    void closingWaitsForTheSave();
    void signsOut();
};

void TestAdminScreen::opens_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("tiles");
    QTest::addColumn<QString>("error");
    // Covers the order, a name that is not ASCII, and a name that would turn bold if the label
    // took it for markup.
    QTest::newRow("users in list order")
        << userList({user(1, "admin", "x"), user(2, "李四", "y"), user(3, "<b>王五</b>", "z")})
        << QStringList{"admin", "李四", "<b>王五</b>"} << "";
    QTest::newRow("an empty list") << userList({}) << QStringList() << "";
    // A failed request leaves the grid empty and shows the message of the reply, unlike an empty
    // list, which shows no message.
    QTest::newRow("a failed list") << replyJson(-1, "权限不足") << QStringList() << "权限不足";
}

void TestAdminScreen::opens()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, tiles);
    QFETCH(QString, error);

    ShellFixture shell;
    QVERIFY(shell.ready());
    // This test does not use openScreen(), which returns only after the load, because it has to
    // look at the screen while the list is still on its way.
    globals().menuIndex = -1;
    shell.fake().setReply("admin.search", reply);
    // Without holding the reply the busy overlay could be gone before the check gets to it.
    shell.fake().holdReplies("admin.search");
    resetToRoute("/setting/admin");
    AdminPage *page = adminPage();
    QVERIFY(page);
    QVERIFY(shell.fake().waitForHeld("admin.search"));
    QCOMPARE(overlayContent(), OverlayContent::Busy);
    shell.fake().releaseHeld();
    // The overlay passes from busy to nothing or to the error once the reply is handled, so the
    // end state is polled.
    QTRY_COMPARE(overlayContent(), error.isEmpty() ? OverlayContent::None : OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), error);
    QCOMPARE(tileNames(page), tiles);

    // Header: the title, no back button, the two actions.
    PageFrame *frame = page->frame();
    QCOMPARE(frame->titleLabel()->text(), QStringLiteral("用户管理"));
    QVERIFY(!frame->showsBackButton());
    QCOMPARE(visible<QToolButton>(frame, "addUserButton")->toolTip(), QStringLiteral("添加用户"));
    QCOMPARE(visible<QToolButton>(frame, "signOutButton")->toolTip(), QStringLiteral("退出登陆"));
    // The rows with an empty or a failed list have no tile to measure.
    if (!tiles.isEmpty()) {
        QWidget *first = page->grid()->tiles().first();
        QTRY_VERIFY(first->isVisible());
        // The width may shrink with the window but stays within 200, while the height is fixed at
        // 60.
        QVERIFY(first->width() <= 200);
        QCOMPARE(first->height(), 60);
        // A name is shown as it is, never as markup.
        QCOMPARE(first->findChild<TextLabel *>()->text(), tiles.first());
        // Another route is opened over the page and closed again; the page has to survive this and
        // become visible once more.
        openRoute(QuietScreen::thirdRoute);
        closeRoute();
        QTRY_VERIFY(page->isVisible());
        screenshot(&shell.window(), "user_management");
    }
}

void TestAdminScreen::editsUsers_data()
{
    QTest::addColumn<QString>("sealedWith"); // the key the password came enciphered with
    QTest::addColumn<QString>("shownPassword");
    QTest::addColumn<bool>("submit");
    // The first two rows differ only in how the dialog is left, so they show that the same typing
    // is saved in one case and dropped in the other.
    QTest::newRow("submit") << ScreenTest::sessionKey << "pw-李" << true;
    QTest::newRow("cancel after typing") << ScreenTest::sessionKey << "pw-李" << false;
    // Another key: the ciphertext is never offered as the password, the form asks for one.
    QTest::newRow("password sealed with another key") << "fedcba9876543210fedcba9876543210"
                                                      << "" << true;
}

void TestAdminScreen::editsUsers()
{
    QFETCH(QString, sealedWith);
    QFETCH(QString, shownPassword);
    QFETCH(bool, submit);

    ShellFixture shell;
    QVERIFY(shell.ready());
    // openScreen() always stores ScreenTest::sessionKey. In the third row the password is
    // enciphered with another key, so the dialog cannot open it and shows an empty field.
    const QString sealed = ClientCipher::encipher(QStringLiteral("pw-李"), sealedWith);
    const QJsonArray users{user(1, "admin", "x"), user(2, "李四", sealed, "li@example.com")};
    AdminPage *page = openScreen(shell, users);
    QVERIFY(page);
    QCOMPARE(overlayContent(), OverlayContent::None);

    click(tile(page, "李四"));
    QTRY_VERIFY(userDialog());
    AdminUserDialog *dialog = userDialog();
    QCOMPARE(dialog->findChild<TextLabel *>("dialogTitle")->text(), QStringLiteral("编辑用户"));
    QCOMPARE(field(dialog, "usernameInput")->text(), QStringLiteral("李四"));
    // The field holds the deciphered password or nothing. The input is masked, so the text is read
    // from the widget and not from what is painted.
    QCOMPARE(field(dialog, "passwordInput")->text(), shownPassword);
    QCOMPARE(field(dialog, "passwordInput")->lineEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog->findChild<QWidget *>("adminUserForm")->size(), QSize(370, 200));
    // The list keeps what the back-end sent.
    QCOMPARE(page->users().at(1).toObject().value("password").toString(), sealed);
    // One picture is enough, taken in the row that shows a password and submits.
    if (submit && !shownPassword.isEmpty())
        screenshot(&shell.window(), "user_dialog_edit");
    // The typed text is added to what the field holds: 李四 becomes 李四2, the name expected in the
    // update.
    typeInto(field(dialog, "usernameInput"), "2");

    if (!submit) {
        click(visible<QPushButton>(dialog, "cancelButton"));
        QTRY_COMPARE(openDialogCount(), 0);
        // One request from opening the screen and one after the dialog closed. The list is loaded
        // again even when nothing was saved.
        QTRY_COMPARE(shell.fake().requests("admin.search").size(), 2);
        QCOMPARE(shell.fake().requests("admin.update").size(), 0);
        QCOMPARE(tileNames(page), (QStringList{"admin", "李四"}));
        return;
    }
    click(visible<QPushButton>(dialog, "submitButton"));
    // The dialog itself refuses an empty password and stays open. The toast is dismissed before
    // typing goes on, and the second submit goes through.
    if (shownPassword.isEmpty()) {
        QCOMPARE(overlayContent(), OverlayContent::InfoToast);
        QCOMPARE(overlayText(), QStringLiteral("请输入密码"));
        QCOMPARE(topDialog(), dialog);
        tapToast();
        typeInto(field(dialog, "passwordInput"), "fresh");
        click(visible<QPushButton>(dialog, "submitButton"));
    }
    // The reload after the save must already find the new list, so this reply is set before the
    // wait below lets the dialog close.
    shell.fake().setReply("admin.search", userList({user(1, "admin", "x"), user(2, "李四2", sealed)}));
    QTRY_COMPARE(openDialogCount(), 0);
    // Only the first five lines are compared. The request is made signed in, so the access token
    // follows them.
    QCOMPARE(shell.fake().lastRequest("admin.update").fieldLines().mid(0, 5),
             (QStringList{"method=admin.update", "admin_id=2", "username=李四2",
                          "password=" + (shownPassword.isEmpty() ? QStringLiteral("fresh") : shownPassword),
                          "email=li@example.com"}));
    // The new name comes from the reloaded list, not from the text typed into the dialog.
    QTRY_COMPARE(tileNames(page), (QStringList{"admin", "李四2"}));
    QCOMPARE(overlayContent(), OverlayContent::None);
}

void TestAdminScreen::addsUsers()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    AdminPage *page = openScreen(shell, {user(1, "admin", "x")});
    QVERIFY(page);

    click(visible<QToolButton>(page->frame(), "addUserButton"));
    QTRY_VERIFY(userDialog());
    AdminUserDialog *dialog = userDialog();
    QCOMPARE(dialog->findChild<TextLabel *>("dialogTitle")->text(), QStringLiteral("添加用户"));
    // The first time the add form is opened it is empty. Further down it is not.
    QCOMPARE(field(dialog, "usernameInput")->text(), QString());
    QCOMPARE(field(dialog, "passwordInput")->text(), QString());

    // An empty name is refused once; the dialog stays.
    click(visible<QPushButton>(dialog, "submitButton"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(overlayText(), QStringLiteral("请输入用户名"));
    QCOMPARE(topDialog(), dialog);
    // The empty name is caught before anything is sent.
    QCOMPARE(shell.fake().requests("admin.add").size(), 0);
    tapToast();

    // A refused add: the button waits while it is sent, the error shows and the dialog closes.
    typeInto(field(dialog, "usernameInput"), "王五");
    typeInto(field(dialog, "passwordInput"), "pw5");
    screenshot(&shell.window(), "user_dialog_add");
    shell.fake().setReply("admin.add", QJsonObject(), -1, QStringLiteral("用户名已存在"));
    // Holding the reply keeps the save under way, so the button can be checked while it waits.
    shell.fake().holdReplies("admin.add");
    QPushButton *submit = visible<QPushButton>(dialog, "submitButton");
    click(submit);
    QVERIFY(shell.fake().waitForHeld("admin.add"));
    QVERIFY(!submit->isEnabled());
    QCOMPARE(overlayContent(), OverlayContent::None); // no busy overlay during a save
    // The button is disabled, so this click must do nothing. The count of one admin.add request
    // below shows it.
    click(submit);
    shell.fake().releaseHeld();
    // Later replies to this method are to be answered at once again.
    shell.fake().holdReplies("admin.add", false);
    // The dialog closes on a refusal too. The user sees the error over the page, and what was
    // typed is not lost, as the next opening shows.
    QTRY_COMPARE(openDialogCount(), 0);
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), QStringLiteral("用户名已存在"));
    QCOMPARE(shell.fake().requests("admin.add").size(), 1);
    QCOMPARE(shell.fake().lastRequest("admin.add").fieldLines().mid(0, 4),
             (QStringList{"method=admin.add", "username=王五", "password=pw5", "email="}));
    // The opening made the first list request, and the refused add is followed by the second.
    QTRY_COMPARE(shell.fake().requests("admin.search").size(), 2);
    tapToast();

    // The next add starts from what was typed; the close cross saves nothing.
    click(visible<QToolButton>(page->frame(), "addUserButton"));
    QTRY_VERIFY(userDialog());
    // A new dialog was created, so the pointer to the closed one must not be used any more.
    dialog = userDialog();
    QCOMPARE(field(dialog, "usernameInput")->text(), QStringLiteral("王五"));
    QCOMPARE(field(dialog, "passwordInput")->text(), QStringLiteral("pw5"));
    click(visible<QToolButton>(dialog, "dialogCloseButton"));
    QTRY_COMPARE(openDialogCount(), 0);
    // Closing with the cross loads the list a third time, but the number of adds stays at one.
    QTRY_COMPARE(shell.fake().requests("admin.search").size(), 3);
    QCOMPARE(shell.fake().requests("admin.add").size(), 1);
    // The typed values are held by the page and not by the dialog, which is how they survive its
    // closing.
    QCOMPARE(page->addForm().value("username").toString(), QStringLiteral("王五"));
}

void TestAdminScreen::closingWaitsForTheSave_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QStringList>("tiles"); // after the reload
    // A refused add leaves the list as it was, and the reload still happens.
    QTest::newRow("refused add") << false << QByteArray(R"({"code":-1,"msg":"用户名已存在"})") << "用户名已存在"
                                 << QStringList{"admin", "李四"};
    QTest::newRow("saved edit") << true << okReply({}) << "" << QStringList{"admin", "李四2"};
}

// "取消", the close cross and Esc do nothing while a save runs: the dialog closes with its
// reply, a refusal shows, and the list reloads after the save.
void TestAdminScreen::closingWaitsForTheSave()
{
    QFETCH(bool, edit);
    QFETCH(QByteArray, reply);
    QFETCH(QString, toast);
    QFETCH(QStringList, tiles);

    ShellFixture shell;
    QVERIFY(shell.ready());
    // Enciphered with the session key, so the edit dialog opens with a password it can read.
    const QString sealed = ClientCipher::encipher(QStringLiteral("pw-李"), ScreenTest::sessionKey);
    AdminPage *page = openScreen(shell, {user(1, "admin", "x"), user(2, "李四", sealed)});
    QVERIFY(page);
    if (edit)
        click(tile(page, "李四"));
    else
        click(visible<QToolButton>(page->frame(), "addUserButton"));
    QTRY_VERIFY(userDialog());
    AdminUserDialog *dialog = userDialog();
    typeInto(field(dialog, "usernameInput"), edit ? "李四2" : "王五");
    typeInto(field(dialog, "passwordInput"), "pw5");
    // Both cases follow the same steps from here on; only the request that is held and counted
    // differs.
    const QString method = edit ? QStringLiteral("admin.update") : QStringLiteral("admin.add");
    shell.fake().setReply(method, reply);
    // Set before the click, so the save cannot be answered before the three attempts to close.
    shell.fake().holdReplies(method);
    click(visible<QPushButton>(dialog, "submitButton"));
    QVERIFY(shell.fake().waitForHeld(method));

    click(visible<QPushButton>(dialog, "cancelButton"));
    // Gives a close that was merely queued the chance to happen. Without it the next check could
    // pass although the dialog was about to go.
    QCoreApplication::processEvents();
    QCOMPARE(topDialog(), dialog);
    click(visible<QToolButton>(dialog, "dialogCloseButton"));
    QCoreApplication::processEvents();
    QCOMPARE(topDialog(), dialog);
    // Escape is sent to the dialog itself, since it closes dialogs by a path of its own, without a
    // button.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(topDialog(), dialog);
    // Only the load from opening the screen so far: an ignored attempt to close must not start a
    // reload while the save is under way.
    QCOMPARE(shell.fake().requests("admin.search").size(), 1);

    // The next list is prepared before the save is released, because the reload follows as soon as
    // the dialog closes. An edit brings back the new name, a refused add the old list.
    shell.fake().setReply("admin.search", userList({user(1, "admin", "x"), user(2, edit ? "李四2" : "李四", sealed)}));
    shell.fake().holdReplies(method, false);
    shell.fake().releaseHeld(method);
    QTRY_COMPARE(openDialogCount(), 0);
    if (toast.isEmpty()) {
        QCOMPARE(overlayContent(), OverlayContent::None);
    } else {
        QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
        QCOMPARE(overlayText(), toast);
    }
    // One reload for the one closing. The ignored attempts have not left further reloads waiting.
    QTRY_COMPARE(shell.fake().requests("admin.search").size(), 2);
    QTRY_COMPARE(tileNames(page), tiles);
    // The save was sent once, whatever was clicked while it ran.
    QCOMPARE(shell.fake().requests(method).size(), 1);
}

void TestAdminScreen::signsOut()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    AdminPage *page = openScreen(shell, {user(1, "admin", "x")});
    QVERIFY(page);
    click(visible<QToolButton>(page->frame(), "signOutButton"));
    // The question is expected at once after the click, so it is not polled for. Any other kind of
    // dialog gives null and ends the test here.
    auto *alert = qobject_cast<AlertDialog *>(topDialog());
    QVERIFY(alert);
    QCOMPARE(visible<TextLabel>(alert, "confirmTitle")->text(), QStringLiteral("退出登录"));
    // The name in the question is that of the signed-in user set by openScreen(), not one taken
    // from the list.
    QCOMPARE(visible<TextLabel>(alert, "confirmMessage")->text(), QStringLiteral("是否退出当前账号 admin ?"));
    QCOMPARE(visible<QPushButton>(alert, "confirmButton")->text(), QStringLiteral("退出"));
    QCOMPARE(visible<QPushButton>(alert, "cancelButton")->text(), QStringLiteral("取消"));
    click(visible<QPushButton>(alert, "confirmButton"));
    // Signing out finishes some time after the click, so the route is polled first. The checks
    // below look at the state it leaves.
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/"));
    // The start route has nothing beneath it, so closing a route cannot lead back to the user list
    // after signing out.
    QVERIFY(!canCloseRoute());
    QCOMPARE(storedToken(), QStringLiteral("<none>"));
    QVERIFY(globals().sessionKey.isEmpty());
    // openScreen() had set -1, so the 0 here was written by signing out.
    QCOMPARE(globals().menuIndex, 0);
}

QTEST_MAIN(TestAdminScreen)
#include "tst_admin_screen.moc"
