// The back-office account dialog through its launcher against the fake back-end: what it
// shows (the password deciphered but hidden), the copy, the account checks, the reset, and the
// result map that every way of closing hands back.
#include "servers_ui/servers_ui_fixture.h"

#include "sites/ui/site_admin_dialog.h"
#include "standin_cipher.h"

#include <QAction>
#include <QToolButton>

namespace {
// Enciphers the stored password and is also set as the session key in init(). The two must match,
// or the dialog could not decipher the password.
const QString kSessionKey = QStringLiteral("0123456789abcdef0123456789abcdef");
// The address expected for website(), built on the first of its two domains. It depends on the
// app_base value: with another one, showsTheAccount() expects no address at all.
const QString kAddress = QStringLiteral("https://demo.example.com/wp-admin");

// The password as the back-end keeps it (its cipher text differs on every call).
QString storedPassword()
{
    // Kept static so that every website() carries the same text. resultOnEveryClose() compares
    // whole maps built by separate calls, and a newly enciphered password would make equal
    // accounts differ.
    static const QString stored = StandinCipher::encipher("Secret-123", kSessionKey);
    return stored;
}

QJsonObject website()
{
    return QJsonObject{{"id", 8},
                       {"domain", QJsonArray{"demo.example.com", "www.demo.example.com"}},
                       {"title", "演示站"},
                       {"app_base", "WordPress"},
                       {"ssl", true},
                       {"a_user", "admin"},
                       {"a_pwd", storedPassword()}};
}

// Only the account name changes; a_pwd stays the stored one whatever password was typed. The name
// is therefore what tells one reset's result from another's.
QJsonObject resetWeb(const QString &user)
{
    QJsonObject web = website();
    web.insert("a_user", user);
    return web;
}

QByteArray resetReply(const QString &user)
{
    return json({{"code", 0}, {"msg", ""}, {"web", resetWeb(user)}});
}
} // namespace

class TestSiteAdminDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsTheAccount();
    void copiesWhatTheWebsiteHas();
    void checks_data();
    void checks();
    void resultOnEveryClose_data();
    void resultOnEveryClose();
    void closedWhileResetting();

private:
    SiteAdminDialog *openDialog(const QJsonObject &web = website());
    void resetWith(SiteAdminDialog *dialog, const QString &user, const QString &password);
    std::unique_ptr<ServersUiFixture> m_ui;
    // Holds the map handed back by the launcher's call; its value counts once done is set.
    std::shared_ptr<Outcome<QJsonObject>> m_result;
};

void TestSiteAdminDialog::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
    // Has to be set before a dialog opens, since the password field already shows the deciphered
    // text then.
    globals().sessionKey = kSessionKey;
}

void TestSiteAdminDialog::cleanup()
{
    m_result.reset();
    m_ui.reset();
}

SiteAdminDialog *TestSiteAdminDialog::openDialog(const QJsonObject &web)
{
    m_result = start(DialogLauncher::openSiteAdminDialog(web));
    auto *dialog = waitForDialog<SiteAdminDialog>();
    // Laid out and shown before it is driven.
    if (!dialog || !QTest::qWaitFor([dialog] {
            auto *close = dialog->findChild<QWidget *>("dialogCloseButton");
            return close && close->isVisible() && close->width() > 0;
        }))
        return nullptr;
    return dialog;
}

// The dialog opens with the account filled in, so the typed text has to replace it. The rows of
// checks_data() with an empty text depend on that.
void TestSiteAdminDialog::resetWith(SiteAdminDialog *dialog, const QString &user, const QString &password)
{
    typeInto(child<TextInput>(dialog, "usernameInput"), user);
    typeInto(child<TextInput>(dialog, "passwordInput"), password);
    click(child<QWidget>(dialog, "resetButton"));
}

void TestSiteAdminDialog::showsTheAccount()
{
    // Created before the address is clicked, so that the opened address is recorded in
    // browser.opened.
    UrlRecorder browser;
    SiteAdminDialog *dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(child<TextLabel>(dialog, "dialogTitle")->text(), QStringLiteral("管理后台"));
    QCOMPARE(child<TextLabel>(dialog, "backOfficeAddress")->text(), kAddress);
    QCOMPARE(child<TextInput>(dialog, "usernameInput")->text(), QStringLiteral("admin"));
    auto *password = child<TextInput>(dialog, "passwordInput");
    QCOMPARE(password->text(), QStringLiteral("Secret-123"));
    QVERIFY(password->isTextMasked());
    QCOMPARE(password->lineEdit()->echoMode(), QLineEdit::Password);
    shoot(&m_ui->window(), "site_admin_dialog");
    // Shown only when the user asks.
    password->revealAction()->trigger();
    QVERIFY(!password->isTextMasked());
    QCOMPARE(child<QWidget>(dialog, "resetButton")->toolTip(), QStringLiteral("重置账号密码"));

    click(child<TextLabel>(dialog, "backOfficeAddress"));
    QTRY_COMPARE(browser.opened, QList<QUrl>{QUrl(kAddress)});
    // Opening the address leaves the dialog in place.
    QCOMPARE(topDialog(), dialog);

    // A password that does not decipher is shown as stored; a CMS without a known back office
    // has no address to open.
    dialog->finish();
    QJsonObject other = website();
    other.insert("a_pwd", "stored-plain");
    other.insert("app_base", "Typecho");
    dialog = openDialog(other);
    QVERIFY(dialog);
    QCOMPARE(child<TextInput>(dialog, "passwordInput")->text(), QStringLiteral("stored-plain"));
    QCOMPARE(child<TextLabel>(dialog, "backOfficeAddress")->text(), QString());
}

void TestSiteAdminDialog::copiesWhatTheWebsiteHas()
{
    SiteAdminDialog *dialog = openDialog();
    QVERIFY(dialog);
    // Four parts joined by three line breaks: title, address, account and password, with no break
    // at the end.
    const QString loaded = "演示站\n后台地址：" + kAddress + "\n账号：admin\n密码：Secret-123";
    click(child<QPushButton>(dialog, "copyButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("已成功复制到粘贴板"));
    QCOMPARE(overlayContent(), OverlayContent::SuccessToast);
    QCOMPARE(QApplication::clipboard()->text(), loaded);
    QCOMPARE(QApplication::clipboard()->text().count(u'\n'), 3);
    // Without this the success toast of the first copy would satisfy the next wait before the
    // second copy was made.
    dismissOverlay();

    // Typed but not yet reset: the copy still carries the account the website has.
    typeInto(child<TextInput>(dialog, "usernameInput"), "editor");
    click(child<QPushButton>(dialog, "copyButton"));
    QTRY_COMPARE(overlayContent(), OverlayContent::SuccessToast);
    QCOMPARE(QApplication::clipboard()->text(), loaded);
    dismissOverlay();

    // After the reset the copy carries the new account.
    m_ui->fake().setReply("web.admin.reset", resetReply("editor"));
    resetWith(dialog, "editor", "New-pass-9");
    QTRY_COMPARE(overlayText(), QStringLiteral("重置成功"));
    dismissOverlay();
    click(child<QPushButton>(dialog, "copyButton"));
    QTRY_COMPARE(overlayContent(), OverlayContent::SuccessToast);
    // The reply still carries the old enciphered password, so New-pass-9 can only come from what
    // was typed for the reset.
    QCOMPARE(QApplication::clipboard()->text(),
             "演示站\n后台地址：" + kAddress + "\n账号：editor\n密码：New-pass-9");
}

// An account needs at least 3 characters and a password at least 5. The refused rows with text are
// one short, at 2 and 4; the last row has exactly 3 and 5 and passes only because its blanks
// count.
void TestSiteAdminDialog::checks_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("toast"); // empty: sent

    QTest::newRow("no account") << "" << "Secret-123" << "请输入账号";
    QTest::newRow("2 characters") << "ab" << "Secret-123" << "账号长度不能小于3位";
    QTest::newRow("no password") << "abc" << "" << "请输入密码";
    QTest::newRow("4 characters") << "abc" << "1234" << "密码长度不能小于5位";
    QTest::newRow("blanks count, nothing trimmed") << " ab" << "    a" << "";
}

void TestSiteAdminDialog::checks()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, toast);
    SiteAdminDialog *dialog = openDialog();
    QVERIFY(dialog);
    resetWith(dialog, user, password);
    if (toast.isEmpty()) {
        QVERIFY(m_ui->fake().waitForRequest("web.admin.reset"));
        // The account and password go out as typed, leading blanks included.
        QCOMPARE(sentFields(m_ui->fake().lastRequest("web.admin.reset")),
                 (QStringList{"method=web.admin.reset", "web_id=8", "a_user=" + user, "a_pwd=" + password}));
        QTRY_COMPARE(overlayText(), QStringLiteral("重置成功"));
    } else {
        QTRY_COMPARE(overlayText(), toast);
        QCOMPARE(overlayContent(), OverlayContent::InfoToast);
        // The toast alone does not prove that nothing was sent; the pause lets a stray request
        // arrive first.
        QTest::qWait(50);
        QVERIFY(m_ui->fake().requests("web.admin.reset").isEmpty());
    }
}

void TestSiteAdminDialog::resultOnEveryClose_data()
{
    QTest::addColumn<QList<QByteArray>>("resets"); // the replies of the resets made, in turn
    QTest::addColumn<QString>("close");            // "cross", "cancel" or "closeRoute"
    QTest::addColumn<QString>("user");             // a_user of the result; empty: empty map

    QTest::newRow("no reset, cross") << QList<QByteArray>{} << "cross" << "";
    // A refused reset changes nothing on the website, so the result is the same empty map as
    // without a reset.
    QTest::newRow("refused only, cancel") << QList<QByteArray>{failure(-1, "网站连接失败")} << "cancel" << "";
    QTest::newRow("reset, cross") << QList<QByteArray>{resetReply("first")} << "cross" << "first";
    QTest::newRow("reset, cancel") << QList<QByteArray>{resetReply("first")} << "cancel" << "first";
    QTest::newRow("reset, closed from outside") << QList<QByteArray>{resetReply("first")} << "closeRoute"
                                                << "first";
    QTest::newRow("two resets: the last") << QList<QByteArray>{resetReply("first"), resetReply("second")}
                                          << "cancel" << "second";
    // A later refusal must not wipe the result of the reset that succeeded before it.
    QTest::newRow("reset, then refused: the first")
        << QList<QByteArray>{resetReply("first"), failure(-1, "网站连接失败")} << "cross" << "first";
}

void TestSiteAdminDialog::resultOnEveryClose()
{
    QFETCH(QList<QByteArray>, resets);
    QFETCH(QString, close);
    QFETCH(QString, user);
    SiteAdminDialog *dialog = openDialog();
    QVERIFY(dialog);
    m_ui->fake().queueReplies("web.admin.reset", resets);
    // The fields are left as loaded, so a reset with an unchanged account is sent too. The wait
    // takes the total number of requests, hence i + 1.
    for (int i = 0; i < resets.size(); ++i) {
        click(child<QWidget>(dialog, "resetButton"));
        QVERIFY(m_ui->fake().waitForRequest("web.admin.reset", i + 1));
        // Waits for either outcome, because the row does not say which resets are refused. A
        // refusal shows as an info toast here, not as an error toast.
        QTRY_VERIFY(overlayContent() == OverlayContent::SuccessToast ||
                    overlayContent() == OverlayContent::InfoToast);
        if (overlayContent() == OverlayContent::InfoToast)
            QCOMPARE(overlayText(), QStringLiteral("网站连接失败"));
        else
            QCOMPARE(overlayText(), QStringLiteral("重置成功"));
        QCOMPARE(topDialog(), dialog);
        dismissOverlay();
        // The old toast must be gone before the next round, or the wait above would accept it as
        // the new reset's outcome.
        QTRY_COMPARE(overlayContent(), OverlayContent::None);
    }
    if (close == u"cross")
        click(child<QToolButton>(dialog, "dialogCloseButton"));
    else if (close == u"cancel")
        click(child<QPushButton>(dialog, "cancelButton"));
    else
        closeRoute();
    QTRY_VERIFY(m_result->done);
    // The result is the whole website map from the last successful reply, not just the account.
    QCOMPARE(m_result->value, user.isEmpty() ? QJsonObject() : resetWeb(user));
}

void TestSiteAdminDialog::closedWhileResetting()
{
    SiteAdminDialog *dialog = openDialog();
    QVERIFY(dialog);
    // Keeps the reset unanswered, so the dialog is certain to be closed while the request is under
    // way.
    m_ui->fake().holdReplies("web.admin.reset");
    click(child<QWidget>(dialog, "resetButton"));
    QVERIFY(m_ui->fake().waitForHeld("web.admin.reset"));
    QCOMPARE(overlayText(), QStringLiteral("重置账号密码"));
    closeAllDialogs();
    QTRY_VERIFY(m_result->done);
    // No reset had succeeded when the dialog closed, so its result is empty, although the website
    // may still take the new account afterwards.
    QCOMPARE(m_result->value, QJsonObject());
    m_ui->fake().setReply("web.admin.reset", resetReply("late"));
    m_ui->fake().releaseHeld("web.admin.reset");
    // The reply is still handled after the dialog has gone, and the user is told of the outcome.
    QTRY_COMPARE(overlayText(), QStringLiteral("重置成功"));
}

QTEST_MAIN(TestSiteAdminDialog)
#include "tst_site_admin_dialog.moc"
