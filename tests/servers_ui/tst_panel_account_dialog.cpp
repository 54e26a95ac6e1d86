// The panel default account dialog against the fake back-end: its loads per tab (again on
// every tap of a tab), the copies, opening the panel, the reset with its checks, the notice
// state, and a failed load that keeps what the dialog showed.
#include "servers_ui_fixture.h"

#include "servers/ui/panel_account_dialog.h"
#include "common/forms/toggle_tabs.h"

namespace {
// The replies and the expected values share this address, so the label, clipboard and browser
// checks all follow it. Its port 8888 is also written out in noticeState(), both in the message
// and in the expected clipboard text, so the two must be changed together.
const QString kUrl = QStringLiteral("http://203.0.113.5:8888/abcd1234");
// Differs from kUrl in scheme and path, so a check on the temporary tab cannot pass with the
// address of the login tab.
const QString kTempUrl = QStringLiteral("https://203.0.113.5:8888/login?tmp_token=xyz");

// The reply for type=account. The code stays 0 with a message too: the load succeeds, and a text
// in msg is what puts the dialog into its notice state.
QByteArray login(const QString &msg = {})
{
    return json(
        {{"code", 0},
         {"msg", msg},
         {"bt_default", QJsonObject{{"panel_url", kUrl}, {"username", "admin8"}, {"password", "p4ssw0rd"}}}});
}

// Carries only an address, no username or password, so the temporary tab has to manage without
// them.
QByteArray temporary()
{
    return json({{"code", 0}, {"msg", ""}, {"bt_default", QJsonObject{{"panel_url", kTempUrl}}}});
}
} // namespace

class TestPanelAccountDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsAndCopiesLogin();
    void temporaryTabLoadsOnEveryTap();
    void resetChecks_data();
    void resetChecks();
    void resets();
    void noticeState();
    void failedLoadKeepsWhatWasShown();
    void closingWhileLoadHeld();

private:
    PanelAccountDialog *openDialog(qint64 hostId = 5);
    void tapTab(PanelAccountDialog *dialog, const char *type);
    // Made anew for each test, so request counts start from nothing and no reply set by one test
    // reaches the next.
    std::unique_ptr<ServersUiFixture> m_ui;
    // Filled when the dialog ends: done turns true, and value stays empty if it was closed without
    // a result.
    std::shared_ptr<Outcome<std::optional<QJsonObject>>> m_result;
};

// Qt Test runs this before each test function and each data row. The account reply has to be in
// place first because the dialog loads as soon as it opens.
void TestPanelAccountDialog::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
    m_ui->fake().setReply("host.bt.default.get", login());
}

void TestPanelAccountDialog::cleanup()
{
    // The outcome is let go before the fixture, so the test holds nothing of the dialog while its
    // surroundings are torn down.
    m_result.reset();
    m_ui.reset();
}

// Returns null if the dialog, its request or the end of its load does not come in time. QVERIFY
// cannot be used here, since it returns without a value, so callers must check the pointer
// themselves.
PanelAccountDialog *TestPanelAccountDialog::openDialog(qint64 hostId)
{
    // Counted before the launch, so the wait below is for a new request: with 0 so far it waits
    // for the first one.
    const int loads = int(m_ui->fake().requests("host.bt.default.get").size());
    m_result = start(DialogLauncher::openPanelAccountDialog(hostId));
    auto *dialog = waitForDialog<PanelAccountDialog>();
    // A request that has arrived says nothing about its reply being shown. The overlay must be
    // gone as well before a test reads the fields.
    if (!dialog || !m_ui->fake().waitForRequest("host.bt.default.get", loads + 1) ||
        !QTest::qWaitFor([] { return !isOverlayShown(); }))
        return nullptr;
    return dialog;
}

// The caller sets the reply beforehand, as the tap sends the request at once. A QVERIFY that fails
// in here leaves only this helper; the test is marked failed but runs on.
void TestPanelAccountDialog::tapTab(PanelAccountDialog *dialog, const char *type)
{
    const int loads = int(m_ui->fake().requests("host.bt.default.get").size());
    click(child<ToggleTabs>(dialog, "panelTabs")->button(QLatin1String(type)));
    QVERIFY(m_ui->fake().waitForRequest("host.bt.default.get", loads + 1));
    // Waits for the busy state to end, not for the overlay to vanish: a failed load leaves an
    // error toast there, which failedLoadKeepsWhatWasShown() reads next.
    QTRY_VERIFY(overlayContent() != OverlayContent::Busy);
}

void TestPanelAccountDialog::showsAndCopiesLogin()
{
    UrlRecorder browser;
    PanelAccountDialog *dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(sentFields(m_ui->fake().lastRequest("host.bt.default.get")),
             (QStringList{"method=host.bt.default.get", "host_id=5", "type=account"}));
    QCOMPARE(child<TextLabel>(dialog, "dialogTitle")->text(), QStringLiteral("宝塔面板"));
    QCOMPARE(child<TextLabel>(dialog, "panelAddress")->text(), kUrl);
    QCOMPARE(child<TextInput>(dialog, "usernameInput")->text(), QStringLiteral("admin8"));
    auto *password = child<TextInput>(dialog, "passwordInput");
    QCOMPARE(password->text(), QStringLiteral("p4ssw0rd"));
    QVERIFY(password->isTextMasked());
    QVERIFY(!child<TextLabel>(dialog, "noticeText")->isVisible());
    shoot(&m_ui->window(), "panel_account_dialog");

    click(child<QPushButton>(dialog, "copyAddressButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("已成功复制到粘贴板"));
    QCOMPARE(QApplication::clipboard()->text(), kUrl);
    // Both copies toast the same text. Without this the second wait would be met by the first
    // toast, before the second copy is done.
    dismissOverlay();
    click(child<QPushButton>(dialog, "copyInfoButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("已成功复制到粘贴板"));
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("宝塔面板\n网址：") + kUrl + QStringLiteral("\n账号：admin8\n密码：p4ssw0rd"));
    dismissOverlay();

    // Comparing the whole list also shows that one click opens the address exactly once.
    click(child<TextLabel>(dialog, "panelAddress"));
    QTRY_COMPARE(browser.opened, QList<QUrl>{QUrl(kUrl)});
}

void TestPanelAccountDialog::temporaryTabLoadsOnEveryTap()
{
    PanelAccountDialog *dialog = openDialog();
    QVERIFY(dialog);
    // Replaced only after openDialog(), so the first load still got the account and the tap is
    // what brings in the temporary address.
    m_ui->fake().setReply("host.bt.default.get", temporary());
    tapTab(dialog, "temp");
    QCOMPARE(sentFields(m_ui->fake().lastRequest("host.bt.default.get")),
             (QStringList{"method=host.bt.default.get", "host_id=5", "type=temp"}));
    QCOMPARE(dialog->type(), QStringLiteral("temp"));
    QVERIFY(child<QWidget>(dialog, "tempLink")->isVisible());
    QVERIFY(!child<QWidget>(dialog, "usernameInput")->isVisible());
    QCOMPARE(child<TextLabel>(dialog, "tempLink")->text(), kTempUrl);
    // tapTab() only waits out the busy state, so the overlay is waited for separately to keep it
    // off the picture.
    QTRY_VERIFY(!isOverlayShown());
    shoot(&m_ui->window(), "panel_account_dialog_temp");

    // Tapping the tab shown asks again.
    tapTab(dialog, "temp");
    // One load on opening and one for each of the two taps makes 3.
    QCOMPARE(m_ui->fake().requests("host.bt.default.get").size(), 3);
    click(child<QPushButton>(dialog, "copyInfoButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("已成功复制到粘贴板"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("宝塔临时授权访问：") + kTempUrl);
    dismissOverlay();

    // Back on the login tab, typed texts give way to the loaded account.
    m_ui->fake().setReply("host.bt.default.get", login());
    tapTab(dialog, "account");
    QCOMPARE(m_ui->fake().lastRequest("host.bt.default.get").form.text("type"), QStringLiteral("account"));
    typeInto(child<TextInput>(dialog, "usernameInput"), "typed");
    tapTab(dialog, "account");
    QCOMPARE(child<TextInput>(dialog, "usernameInput")->text(), QStringLiteral("admin8"));
}

// The rows sit on both sides of each limit: a username of 2 characters is refused and 3 pass, a
// password of 4 is refused and 5 pass. The password rows use the valid "abc", because the username
// is checked first.
void TestPanelAccountDialog::resetChecks_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("toast"); // empty: accepted

    QTest::newRow("no username") << ""
                                 << "p4ssw0rd"
                                 << "请输入账号";
    QTest::newRow("2 characters") << "ab"
                                  << "p4ssw0rd"
                                  << "账号长度不能小于3位";
    QTest::newRow("no password") << "abc"
                                 << ""
                                 << "请输入密码";
    QTest::newRow("4 characters") << "abc"
                                  << "1234"
                                  << "密码长度不能小于5位";
    QTest::newRow("3 and 5 pass") << "abc"
                                  << "12345"
                                  << "";
}

void TestPanelAccountDialog::resetChecks()
{
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(QString, toast);
    PanelAccountDialog *dialog = openDialog();
    QVERIFY(dialog);
    // typeInto() replaces the loaded text, so a row with "" really leaves the field empty instead
    // of keeping admin8.
    typeInto(child<TextInput>(dialog, "usernameInput"), username);
    typeInto(child<TextInput>(dialog, "passwordInput"), password);
    click(child<QWidget>(dialog, "resetButton"));
    if (toast.isEmpty()) {
        QVERIFY(m_ui->fake().waitForRequest("host.bt.default.set"));
    } else {
        QTRY_COMPARE(overlayText(), toast);
        QCOMPARE(overlayContent(), OverlayContent::InfoToast);
        // A request sent late would slip past a check made at once, so the pause gives it time to
        // show up.
        QTest::qWait(50);
        QVERIFY(m_ui->fake().requests("host.bt.default.set").isEmpty());
    }
}

void TestPanelAccountDialog::resets()
{
    PanelAccountDialog *dialog = openDialog();
    QVERIFY(dialog);
    typeInto(child<TextInput>(dialog, "usernameInput"), "newadmin");
    typeInto(child<TextInput>(dialog, "passwordInput"), "newpass1");
    // The queue holds one failure, used up by the first press. The second press gets the fake's
    // standing reply and succeeds with the same typed values.
    m_ui->fake().queueReplies("host.bt.default.set", {failure(-1, "面板连接失败")});
    click(child<QWidget>(dialog, "resetButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("面板连接失败"));
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(child<TextInput>(dialog, "usernameInput")->text(), QStringLiteral("newadmin"));
    tapAwayToast();

    click(child<QWidget>(dialog, "resetButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("重置成功"));
    QCOMPARE(overlayContent(), OverlayContent::SuccessToast);
    // The address goes along with the new login, although the user typed only the other two
    // fields.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("host.bt.default.set")),
             (QStringList{"method=host.bt.default.set", "host_id=5", "panel_url=" + kUrl, "username=newadmin",
                          "password=newpass1"}));
    // The copy now carries the new login.
    dismissOverlay();
    click(child<QPushButton>(dialog, "copyInfoButton"));
    QTRY_COMPARE(QApplication::clipboard()->text(), QStringLiteral("宝塔面板\n网址：") + kUrl +
                                                        QStringLiteral("\n账号：newadmin\n密码：newpass1"));
}

void TestPanelAccountDialog::noticeState()
{
    UrlRecorder browser;
    // The message is set before opening, so the very first load brings the notice.
    m_ui->fake().setReply("host.bt.default.get", login("面板端口8888未放行"));
    PanelAccountDialog *dialog = openDialog();
    QVERIFY(dialog);
    auto *notice = child<TextLabel>(dialog, "noticeText");
    QVERIFY(notice->isVisible());
    // The label is the message plus a hint to tap it; the toasts below repeat the bare message.
    QCOMPARE(notice->text(), QStringLiteral("面板端口8888未放行，点我可复制端口到粘贴板。"));
    shoot(&m_ui->window(), "panel_account_dialog_notice");

    // Opening and resetting only repeat the notice.
    click(child<TextLabel>(dialog, "panelAddress"));
    QTRY_COMPARE(overlayText(), QStringLiteral("面板端口8888未放行"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    // The reset toasts the same text, so this one has to go first or the next wait would prove
    // nothing.
    tapAwayToast();
    click(child<QWidget>(dialog, "resetButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("面板端口8888未放行"));
    tapAwayToast();
    QTest::qWait(50);
    QVERIFY(browser.opened.isEmpty());
    QVERIFY(m_ui->fake().requests("host.bt.default.set").isEmpty());

    // The copies still work; the notice copies the panel's port.
    click(child<QPushButton>(dialog, "copyAddressButton"));
    QTRY_COMPARE(QApplication::clipboard()->text(), kUrl);
    dismissOverlay();
    click(notice);
    QTRY_COMPARE(QApplication::clipboard()->text(), QStringLiteral("8888"));
    QCOMPARE(overlayText(), QStringLiteral("已成功复制到粘贴板"));
}

void TestPanelAccountDialog::failedLoadKeepsWhatWasShown()
{
    PanelAccountDialog *dialog = openDialog();
    QVERIFY(dialog);
    // Set after a good load, so there is something shown to keep. The code -1 makes the tap on the
    // temporary tab fail.
    m_ui->fake().setReply("host.bt.default.get", QJsonObject(), -1, "服务器连接超时");
    tapTab(dialog, "temp");
    QTRY_COMPARE(overlayText(), QStringLiteral("服务器连接超时"));
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    // The tap must be undone in both places, the dialog's own type and the selected tab. If they
    // differed, the tab would name one kind of access while the fields showed the other.
    QCOMPARE(dialog->type(), QStringLiteral("account"));
    QCOMPARE(child<ToggleTabs>(dialog, "panelTabs")->current(), QStringLiteral("account"));
    QCOMPARE(child<TextLabel>(dialog, "panelAddress")->text(), kUrl);
    QCOMPARE(child<TextInput>(dialog, "usernameInput")->text(), QStringLiteral("admin8"));
}

void TestPanelAccountDialog::closingWhileLoadHeld()
{
    m_ui->fake().holdReplies("host.bt.default.get");
    // Started by hand, since openDialog() waits for the load to end and this test needs it still
    // pending.
    m_result = start(DialogLauncher::openPanelAccountDialog(5));
    // Turns null when the dialog is destroyed, so the check below never reads a deleted object.
    QPointer<PanelAccountDialog> dialog(waitForDialog<PanelAccountDialog>());
    QVERIFY(dialog);
    QVERIFY(m_ui->fake().waitForHeld("host.bt.default.get"));
    dismissOverlay();
    closeAllDialogs();
    QTRY_VERIFY(m_result->done);
    QVERIFY(!m_result->value);
    QTRY_VERIFY(!dialog);
    // The reply comes only after the dialog is gone. It must neither touch the destroyed dialog
    // nor bring one back, and the pause lets it be handled before the last check.
    m_ui->fake().releaseHeld("host.bt.default.get");
    QTest::qWait(100);
    QVERIFY(!topDialog());
}

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included after
// it.
QTEST_MAIN(TestPanelAccountDialog)
#include "tst_panel_account_dialog.moc"
