// The server dialog against the fake back-end: the fields a new server is sent with in either
// login mode, the first refused field toasted, a key pair created from inside it, the panel
// binding asked for by code -10, and an edit that works on a copy of the row.
#include "servers_ui_fixture.h"

#include "base/settings_store.h"
#include "common/forms/dropdown_select.h"
#include "servers/ui/panel_binding_dialog.h"
#include "servers/ui/server_card.h"
#include "servers/ui/server_dialog.h"
#include "servers/ui/servers_page.h"
#include "servers/ui/ssh_key_dialog.h"
#include "common/forms/toggle_tabs.h"
#include "standin_cipher.h"
#include "support/dialog_waits.h"

#include <QComboBox>
#include <QToolButton>

namespace {
// init() makes this the session key, and editWorksOnACopy() enciphers stored passwords with it.
// Both must use the same value, or the edit dialog could not show "old pw".
const QString kSession = QStringLiteral("0123456789abcdef0123456789abcdef");

// Tests rely on these ids: 8 is chosen for a new server, 3 belongs to the edited one. The id 5
// must stay out of the list, as keyPairOfEdit() uses it for a pair that no longer exists.
const QJsonArray kPairs{QJsonObject{{"id", 3}, {"name", "办公室密钥"}},
                        QJsonObject{{"id", 8}, {"name", "备用密钥"}}};

// The record the back-end answers a save with. It has other fields than the form sends, such as
// bt_status, so comparing the whole object shows that the dialog hands back the answer and not its
// own input.
QJsonObject savedHost(qint64 id, const QString &name)
{
    return QJsonObject{{"id", id}, {"name", name}, {"port", 22}, {"alias", "新服务器"}, {"bt_status", 0}};
}

// Finds the dialog's controls by object name. It keeps a plain pointer and owns nothing, so it may
// be used only while the dialog is open.
struct Fields
{
    ServerDialog *dialog;
    TextInput *text(const char *name) const { return child<TextInput>(dialog, QLatin1String(name)); }
    void press(const char *name) const { click(child<QPushButton>(dialog, QLatin1String(name))); }
    void tab(const char *value) const
    {
        click(child<ToggleTabs>(dialog, "loginModeTabs")->button(QLatin1String(value)));
    }
    // Clicks the box, which flips it: "aaPanel" ticks panel_aaPanel, while "bt" on a new server
    // unticks panel_bt, as that one starts ticked.
    void panel(const char *value) const
    {
        clickBox(child<LabelledCheckbox>(dialog, QStringLiteral("panel_") + QLatin1String(value)));
    }
};
} // namespace

class TestServerDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addsServer_data();
    void addsServer();
    void refusesFields_data();
    void refusesFields();
    void createsKeyPairInside();
    void bindsPanelAccount();
    void bindingCancelledLeavesDialogOpen();
    void bindingStartsFromRememberedAccount();
    void editWorksOnACopy();
    void keyPairOfEdit_data();
    void keyPairOfEdit();
    void closingWhileSaveHeld();

private:
    // Without a record the dialog adds a server; given a record it edits that one.
    ServerDialog *openDialog(const QJsonObject &host = {});
    std::unique_ptr<ServersUiFixture> m_ui;
    std::shared_ptr<Outcome<std::optional<QJsonObject>>> m_result;
};

void TestServerDialog::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
    // The dialog needs the session key to decipher a stored password, so it is set before any test
    // opens one.
    globals().sessionKey = kSession;
    m_ui->fake().setReply("ssh.search", QJsonObject{{"ssh_list", kPairs}});
}

void TestServerDialog::cleanup()
{
    // The outcome is dropped before the fixture, so nothing of the dialog is held while the
    // fixture is taken down.
    m_result.reset();
    m_ui.reset();
}

// Returns null on a timeout, so callers check the pointer before using it. On success the key
// pairs are already loaded and a test can choose one at once.
ServerDialog *TestServerDialog::openDialog(const QJsonObject &host)
{
    // Counted before the launch, so the wait is for the search this dialog sends and not for an
    // earlier one.
    const int searches = int(m_ui->fake().requests("ssh.search").size());
    m_result = start(DialogLauncher::openServerDialog(host));
    auto *dialog = waitForDialog<ServerDialog>();
    // The request alone is not enough: its reply is applied later, so the list must also have
    // reached the 2 pairs of kPairs.
    if (!dialog || !m_ui->fake().waitForRequest("ssh.search", searches + 1) ||
        !QTest::qWaitFor([&] { return dialog->keyPairs().size() == kPairs.size(); }))
        return nullptr;
    return dialog;
}

void TestServerDialog::addsServer_data()
{
    QTest::addColumn<bool>("keyMode");
    QTest::addColumn<QString>("panel"); // the box ticked, or unticked when it is "bt"
    QTest::addColumn<QStringList>("sent");

    // One click on aaPanel is enough, as ticking it unticks bt. In password mode no pair goes out,
    // hence ssh_id=0.
    QTest::newRow("password, overseas panel") << false << "aaPanel"
                                              << QStringList{"method=host.add", "name=10.1.2.3",
                                                             "port=2222",       "user=admin",
                                                             "password=s3cret", "ssh_id=0",
                                                             "alias=新服务器",  "panel_name=aaPanel",
                                                             "bt_username=",    "fail2ban_status=false"};
    // With both boxes unticked the panel is sent as "installed". The password typed by the test is
    // dropped in key mode, so an empty one goes out beside ssh_id=8.
    QTest::newRow("key pair, no panel ticked")
        << true << "bt" << QStringList{"method=host.add", "name=10.1.2.3",
                                       "port=2222",       "user=admin",
                                       "password=",       "ssh_id=8",
                                       "alias=新服务器",  "panel_name=installed",
                                       "bt_username=",    "fail2ban_status=false"};
}

void TestServerDialog::addsServer()
{
    QFETCH(bool, keyMode);
    QFETCH(QString, panel);
    QFETCH(QStringList, sent);

    ServerDialog *dialog = openDialog();
    QVERIFY(dialog);
    const Fields f{dialog};
    QCOMPARE(child<TextLabel>(dialog, "dialogTitle")->text(), QStringLiteral("添加服务器"));
    QCOMPARE(f.text("portInput")->text(), QStringLiteral("22"));
    QCOMPARE(f.text("userInput")->text(), QStringLiteral("root"));
    QVERIFY(child<LabelledCheckbox>(dialog, "panel_bt")->value());
    QVERIFY(f.text("passwordInput")->isTextMasked());

    // The blanks around the address are there to be trimmed; the expected request has
    // name=10.1.2.3.
    typeInto(f.text("nameInput"), " 10.1.2.3 ");
    typeInto(f.text("portInput"), "2222");
    typeInto(f.text("userInput"), "admin");
    // Typed in both modes, so that the key row shows the hidden field's text is left out of the
    // request.
    typeInto(f.text("passwordInput"), "s3cret");
    typeInto(f.text("aliasInput"), "新服务器");
    if (keyMode) {
        f.tab("ssh");
        QVERIFY(!f.text("passwordInput")->isVisible());
        auto *pairs = child<DropdownSelect>(dialog, "keyPairSelect");
        QCOMPARE(pairs->labels(), (QStringList{"办公室密钥", "备用密钥"}));
        QCOMPARE(pairs->comboBox()->placeholderText(), QStringLiteral("请选择SSH密钥"));
        // Chosen by id in text form, not by position; it comes back as ssh_id=8.
        pairs->choose("8");
    }
    f.panel(panel.toLatin1().constData());
    // Holds in both rows for different reasons: in one the box was clicked itself, in the other
    // ticking aaPanel turned it off.
    QVERIFY(!child<LabelledCheckbox>(dialog, "panel_bt")->value());
    QCOMPARE(child<LabelledCheckbox>(dialog, "panel_aaPanel")->value(), panel == u"aaPanel");
    shoot(&m_ui->window(), keyMode ? "server_dialog_key" : "server_dialog_password");

    // Set before the press, since submitting sends the request at once.
    m_ui->fake().setReply("host.add", QJsonObject{{"host", savedHost(11, "10.1.2.3")}});
    f.press("submitButton");
    QTRY_VERIFY(m_result->done);
    QCOMPARE(sentFields(m_ui->fake().lastRequest("host.add")), sent);
    QCOMPARE(m_result->value, std::optional<QJsonObject>(savedHost(11, "10.1.2.3")));
}

// Each row gives the one toast and the one marked field expected. The checks run in the order
// address, port, then password or key pair, and the first refusal ends them.
void TestServerDialog::refusesFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("keyMode");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<OverlayContent>("kind");
    QTest::addColumn<QString>("marked"); // the first refused field carries the red border

    // Address, port and password are all missing, yet only the address is reported and marked.
    QTest::newRow("everything empty")
        << ""
        << ""
        << "" << false << "请输入服务器IP" << OverlayContent::InfoToast << "nameInput";
    QTest::newRow("bad address") << "256.1.1.1"
                                 << "22"
                                 << "pw" << false << "服务器IP格式错误:256.1.1.1" << OverlayContent::InfoToast
                                 << "nameInput";
    QTest::newRow("underscore") << "a_b.example.com"
                                << "22"
                                << "pw" << false << "服务器IP格式错误:a_b.example.com"
                                << OverlayContent::InfoToast << "nameInput";
    // The port is empty too, but the address is refused first, so the port message does not
    // appear.
    QTest::newRow("no port") << "中文.网址"
                             << ""
                             << "pw" << false << "服务器IP格式错误:中文.网址" << OverlayContent::InfoToast
                             << "nameInput";
    // This address passes, so the check gets as far as the port, where a single blank counts as
    // empty.
    QTest::newRow("port only") << "example.中国"
                               << " "
                               << "pw" << false << "请输入端口" << OverlayContent::InfoToast << "portInput";
    QTest::newRow("password blanks") << "192.168.1.1"
                                     << "22"
                                     << "  " << false << "请输入SSH密码" << OverlayContent::InfoToast
                                     << "passwordInput";
    // The empty password is no fault in key mode. The missing pair is told with an error toast,
    // where the other rows get an info toast.
    QTest::newRow("no key pair chosen")
        << "192.168.1.1"
        << "22"
        << "" << true << "请选择SSH密钥对" << OverlayContent::ErrorToast << "keyPairSelect";
}

void TestServerDialog::refusesFields()
{
    QFETCH(QString, name);
    QFETCH(QString, port);
    QFETCH(QString, password);
    QFETCH(bool, keyMode);
    QFETCH(QString, toast);
    QFETCH(OverlayContent, kind);
    QFETCH(QString, marked);

    ServerDialog *dialog = openDialog();
    QVERIFY(dialog);
    const Fields f{dialog};
    typeInto(f.text("nameInput"), name);
    // Replaces the 22 the field starts with, which is how a row can leave the port empty.
    typeInto(f.text("portInput"), port);
    typeInto(f.text("passwordInput"), password);
    if (keyMode)
        f.tab("ssh");
    f.press("submitButton");
    QTRY_COMPARE(overlayText(), toast);
    QCOMPARE(overlayContent(), kind);
    // Goes through all four fields, so a second field marked by mistake, or a mark on the wrong
    // one, fails the test as well.
    for (const char *field : {"nameInput", "portInput", "passwordInput", "keyPairSelect"})
        QCOMPARE(child<FormField>(dialog, QLatin1String(field))->isMarkedInvalid(),
                 marked == QLatin1String(field));
    // Gives a request sent in spite of the refusal time to arrive before the list is found empty.
    QTest::qWait(50);
    QVERIFY(m_ui->fake().requests("host.add").isEmpty());
    QCOMPARE(topDialog(), dialog);
}

void TestServerDialog::createsKeyPairInside()
{
    ServerDialog *dialog = openDialog();
    QVERIFY(dialog);
    const Fields f{dialog};
    f.tab("ssh");
    f.press("createKeyPairButton");
    auto *keys = waitForDialog<SshKeyDialog>();
    QVERIFY(keys);
    // Must be set before the tab is clicked, because switching to "make" already asks for the
    // keys.
    m_ui->fake().setReply("rsa.make",
                          QJsonObject{{"private_key", "PRIVATE"}, {"public_key", "ssh-rsa AAAA"}});
    click(child<ToggleTabs>(keys, "addModeTabs")->button("make"));
    // The made keys have to be there before submitting, as they are part of what is saved.
    QTRY_COMPARE(keys->madeKeys().value("public_key"), QJsonValue("ssh-rsa AAAA"));
    typeInto(child<TextInput>(keys, "nameInput"), "新密钥");
    // The id 21 is not in kPairs, so finding it chosen below can only come from this reply.
    const QJsonObject pair{
        {"id", 21}, {"name", "新密钥"}, {"private_key", "PRIVATE"}, {"public_key", "ssh-rsa AAAA"}};
    m_ui->fake().setReply("ssh.add", QJsonObject{{"ssh", pair}});
    click(child<QPushButton>(keys, "submitButton"));
    // The key dialog closes by itself after saving, and the same server dialog is on top again
    // with its state kept.
    QTRY_COMPARE(topDialog(), dialog);

    // The new pair is appended and chosen.
    auto *pairs = child<DropdownSelect>(dialog, "keyPairSelect");
    QTRY_COMPARE(pairs->labels(), (QStringList{"办公室密钥", "备用密钥", "新密钥"}));
    QCOMPARE(pairs->value(), QStringLiteral("21"));
    QCOMPARE(pairs->comboBox()->currentText(), QStringLiteral("新密钥"));
}

// Follows one save through its detour: host.add is answered with -10, the binding alert asks for
// the account, bt.account.check and bt.account.save send it, and then host.add goes out again with
// the account's name. The user presses submit only once.
void TestServerDialog::bindsPanelAccount()
{
    ServerDialog *dialog = openDialog();
    QVERIFY(dialog);
    const Fields f{dialog};
    typeInto(f.text("nameInput"), "bt.example.com");
    typeInto(f.text("passwordInput"), "pw");
    // Used up in order: the first answer calls for the binding, the second accepts the repeated
    // request and gives the record with id 12.
    m_ui->fake().queueReplies("host.add",
                              {failure(-10, "中文版宝塔面板必须绑定宝塔账号"),
                               json({{"code", 0}, {"msg", ""}, {"host", savedHost(12, "bt.example.com")}})});
    f.press("submitButton");

    auto *binding = waitForDialog<PanelBindingDialog>();
    QVERIFY(binding);
    // Code -10 leads to the alert in place of an error toast.
    QVERIFY(!isOverlayShown());
    QVERIFY(binding->passwordInput()->isTextMasked());
    QVERIFY(!child<QWidget>(binding, "alertCloseButton"));
    shoot(&m_ui->window(), "panel_binding_alert");
    // Neither Esc nor a click outside closes it.
    QTest::keyClick(binding, Qt::Key_Escape);
    // The point lies near the corner of the alert's parent, outside the alert itself.
    QTest::mouseClick(binding->parentWidget(), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::qWait(50);
    QCOMPARE(topDialog(), binding);

    // A phone number of 10 characters is refused before anything is sent.
    typeInto(binding->phoneInput(), "1380000000");
    typeInto(binding->passwordInput(), "vendor pw");
    click(child<QPushButton>(binding, "bindButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请输入正确的手机号"));
    QVERIFY(m_ui->fake().requests("bt.account.check").isEmpty());
    tapAwayToast();

    // A failed check keeps the alert open with the typed values.
    m_ui->fake().queueReplies("bt.account.check", {failure(-1, "宝塔账号或密码错误")});
    // Eleven characters pass although the last one is a letter: the length is what the dialog
    // checks, not the digits.
    typeInto(binding->phoneInput(), "1380000000x");
    click(child<QPushButton>(binding, "bindButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("宝塔账号或密码错误"));
    QCOMPARE(topDialog(), binding);
    QCOMPARE(binding->phoneInput()->text(), QStringLiteral("1380000000x"));
    tapAwayToast();

    // Pressed again without retyping, which works because the failed check left both fields
    // filled.
    click(child<QPushButton>(binding, "bindButton"));
    QTRY_VERIFY(m_result->done);
    QCOMPARE(sentFields(m_ui->fake().lastRequest("bt.account.check")),
             (QStringList{"method=bt.account.check", "username=1380000000x", "password=vendor pw"}));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("bt.account.save")),
             (QStringList{"method=bt.account.save", "username=1380000000x", "password=vendor pw"}));
    // The refused request and its repeat make 2. The repeat is the last one, so it is the one that
    // must carry bt_username.
    QCOMPARE(m_ui->fake().requests("host.add").size(), 2);
    QCOMPARE(m_ui->fake().lastRequest("host.add").form.text("bt_username"), QStringLiteral("1380000000x"));
    QCOMPARE(m_result->value->value("id"), QJsonValue(12));

    // Remembered, its password not as plain text.
    const QString stored = globals().settings->getString("bt_account").value_or(QString());
    QVERIFY(stored.contains("1380000000x"));
    QVERIFY(!stored.contains("vendor pw"));
}

void TestServerDialog::bindingCancelledLeavesDialogOpen()
{
    ServerDialog *dialog = openDialog();
    QVERIFY(dialog);
    const Fields f{dialog};
    typeInto(f.text("nameInput"), "bt.example.com");
    typeInto(f.text("passwordInput"), "pw");
    // A standing reply, not a queued one: a repeated request would also be refused, and the count
    // of 1 below shows that none is sent.
    m_ui->fake().setReply("host.add", QJsonObject(), -10, "中文版宝塔面板必须绑定宝塔账号");
    f.press("submitButton");
    auto *binding = waitForDialog<PanelBindingDialog>();
    QVERIFY(binding);
    click(child<QPushButton>(binding, "cancelButton"));
    QTRY_COMPARE(topDialog(), dialog);
    QTest::qWait(50);
    QVERIFY(!isOverlayShown());
    QCOMPARE(m_ui->fake().requests("host.add").size(), 1);
    QVERIFY(m_ui->fake().requests("bt.account.check").isEmpty());
    // Cancelling the alert ends only the alert. The server dialog's outcome is still open, so the
    // user can go on editing or submit again.
    QVERIFY(!m_result->done);
    QVERIFY(!globals().settings->getString("bt_account").has_value());
}

void TestServerDialog::bindingStartsFromRememberedAccount()
{
    // The order matters. The box starts ticked, so the first pass leaves it alone and the account
    // is remembered. The second pass therefore finds it ticked again and one click turns it off.
    // With false first, the box would stay off and the pass for true would fail.
    for (const bool cache : {true, false}) {
        // With host id 7 the account is sent in host.bt.bind together with that id.
        auto first = start(bindPanelAccount(nullptr, 7));
        auto *binding = waitForDialog<PanelBindingDialog>();
        QVERIFY(binding);
        typeInto(binding->phoneInput(), "13900000000");
        typeInto(binding->passwordInput(), "pw12345");
        if (!cache)
            clickBox(binding->cacheBox());
        click(child<QPushButton>(binding, "bindButton"));
        QTRY_VERIFY(first->done);
        QCOMPARE(
            sentFields(m_ui->fake().lastRequest("host.bt.bind")),
            (QStringList{"method=host.bt.bind", "host_id=7", "username=13900000000", "password=pw12345"}));
        // A finished binding hands back an object that includes the flag; a cancelled one gives an
        // empty object, as checked at the end of the loop.
        QCOMPARE(first->value.value("cache"), QJsonValue(cache));

        // The next alert starts filled only while the flag is on.
        auto next = start(bindPanelAccount(nullptr));
        binding = waitForDialog<PanelBindingDialog>();
        QVERIFY(binding);
        QCOMPARE(binding->phoneInput()->text(), cache ? QStringLiteral("13900000000") : QString());
        QCOMPARE(binding->passwordInput()->text(), cache ? QStringLiteral("pw12345") : QString());
        QCOMPARE(binding->cacheBox()->value(), cache);
        // Closed before the next pass, so that waitForDialog() there finds the new alert and not
        // this one.
        click(child<QPushButton>(binding, "cancelButton"));
        QTRY_VERIFY(next->done);
        QVERIFY(next->value.isEmpty());
    }
}

void TestServerDialog::editWorksOnACopy()
{
    // Its ssh_id of 3 makes this a key login. The fields cpu and bt_status are not typed in the
    // form; they are there to show that a record keeps them through an edit.
    const QJsonObject stored{{"id", 5},
                             {"name", "10.0.0.5"},
                             {"port", 22},
                             {"user", "root"},
                             {"password", ""},
                             {"ssh_id", 3},
                             {"alias", "主站"},
                             {"panel_name", "bt"},
                             {"bt_username", "13800000000"},
                             {"bt_status", 1},
                             {"cpu", 2}};
    QJsonObject withPassword = stored;
    withPassword.insert("id", 6);
    withPassword.insert("name", "10.0.0.6");
    withPassword.insert("alias", "备机");
    // Stored enciphered with the session key, as the dialog expects it. With ssh_id 0 the record
    // opens in password mode.
    withPassword.insert("password", StandinCipher::encipher("old pw", kSession));
    withPassword.insert("ssh_id", 0);
    m_ui->fake().setReply("host.search", QJsonObject{{"host_list", QJsonArray{stored, withPassword}}});
    auto *page = m_ui->open<ServersPage>("/site/host");
    QVERIFY(page);
    QTRY_COMPARE(page->cards().size(), 2);

    // A stored key login opens in key mode with its pair chosen; the panel cannot change.
    click(page->card(5)->button("editButton"));
    auto *dialog = waitForDialog<ServerDialog>();
    QVERIFY(dialog);
    // The dialog is opened from the page and not by openDialog(), so the wait for the pairs is
    // made here; before that the select has no name to show for id 3.
    QTRY_COMPARE(dialog->keyPairs().size(), kPairs.size());
    QCOMPARE(child<TextLabel>(dialog, "dialogTitle")->text(), QStringLiteral("编辑服务器"));
    QCOMPARE(dialog->mode(), ServerForm::LoginMode::KeyPair);
    QCOMPARE(child<DropdownSelect>(dialog, "keyPairSelect")->comboBox()->currentText(),
             QStringLiteral("办公室密钥"));
    QVERIFY(!child<LabelledCheckbox>(dialog, "panel_bt")->box()->isEnabled());
    shoot(&m_ui->window(), "server_dialog_edit");

    // A failed save, then closing: the row keeps its values.
    typeInto(child<TextInput>(dialog, "aliasInput"), "未保存的别名");
    m_ui->fake().setReply("host.update", QJsonObject(), -1, "服务器已存在：10.0.0.6");
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("服务器已存在：10.0.0.6"));
    QCOMPARE(topDialog(), dialog);
    tapAwayToast();
    click(child<QPushButton>(dialog, "cancelButton"));
    QVERIFY(dialogsGone());
    // Compares the whole record, so a change to any field of it would be noticed, not just one to
    // the alias.
    QCOMPARE(page->servers().at(0).toObject(), stored);
    QCOMPARE(child<TextLabel>(page->card(5), "serverTitle")->text(), QStringLiteral("主站"));

    // A password login shows the deciphered password; the whole record goes with the update
    // and the saved record replaces the row.
    click(page->card(6)->button("editButton"));
    dialog = waitForDialog<ServerDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->mode(), ServerForm::LoginMode::Password);
    QCOMPARE(child<TextInput>(dialog, "passwordInput")->text(), QStringLiteral("old pw"));
    typeInto(child<TextInput>(dialog, "passwordInput"), "new pw");
    QJsonObject saved = withPassword;
    saved.insert("alias", "备机二");
    // The answer holds the new password enciphered, while the update below sends it as typed. The
    // page must take over the answer as it is.
    saved.insert("password", StandinCipher::encipher("new pw", kSession));
    m_ui->fake().setReply("host.update", QJsonObject{{"host", saved}});
    typeInto(child<TextInput>(dialog, "aliasInput"), "备机二");
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(dialogsGone());
    // Fields the form does not edit, such as cpu=2 and bt_status=1, go out unchanged along with
    // the edited ones.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("host.update")),
             (QStringList{"method=host.update", "id=6", "name=10.0.0.6", "port=22", "user=root",
                          "password=new pw", "ssh_id=0", "alias=备机二", "panel_name=bt",
                          "bt_username=13800000000", "bt_status=1", "cpu=2"}));
    QTRY_COMPARE(child<TextLabel>(page->card(6), "serverTitle")->text(), QStringLiteral("备机二"));
    QCOMPARE(page->servers().at(1).toObject(), saved);
}

void TestServerDialog::keyPairOfEdit_data()
{
    QTest::addColumn<qint64>("sshId");
    QTest::addColumn<bool>("listHeld"); // "提交" pressed while the pairs are on their way
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("sent");  // the ssh_id sent; none: refused

    QTest::newRow("its pair listed") << qint64(3) << false << "办公室密钥" << "3";
    // The id 5 is not among 3 and 8, so once the list is in, nothing is shown and the save is
    // refused.
    QTest::newRow("its pair deleted") << qint64(5) << false << "" << "";
    // The same id, but the list has not come. Nothing can be shown yet, and still the stored 5 is
    // sent, because a missing list does not prove that the pair was deleted.
    QTest::newRow("pairs on their way") << qint64(5) << true << "" << "5";
}

// An edited key login sends the pair it shows: a pair the list no longer holds is no pair,
// while the list is still on its way the stored one stands.
void TestServerDialog::keyPairOfEdit()
{
    QFETCH(qint64, sshId);
    QFETCH(bool, listHeld);
    QFETCH(QString, shown);
    QFETCH(QString, sent);
    const QJsonObject stored{{"id", 5},       {"name", "10.0.0.5"}, {"port", 22},        {"user", "root"},
                             {"password", ""}, {"ssh_id", sshId},    {"alias", "主站"}, {"panel_name", "bt"}};
    // Held before opening, since the dialog asks for the pairs as it opens.
    if (listHeld)
        m_ui->fake().holdReplies("ssh.search");
    // openDialog() would wait for the full list, which does not come in the held row, so the
    // launch and the waits are written out here.
    m_result = start(DialogLauncher::openServerDialog(stored));
    auto *dialog = waitForDialog<ServerDialog>();
    QVERIFY(dialog);
    QVERIFY(m_ui->fake().waitForRequest("ssh.search"));
    if (!listHeld)
        QTRY_COMPARE(dialog->keyPairs().size(), kPairs.size());
    QCOMPARE(dialog->mode(), ServerForm::LoginMode::KeyPair);
    auto *pairs = child<DropdownSelect>(dialog, "keyPairSelect");
    QCOMPARE(pairs->comboBox()->currentText(), shown);
    if (!listHeld)
        QCOMPARE(pairs->comboBox()->placeholderText(), QStringLiteral("请选择SSH密钥"));
    m_ui->fake().setReply("host.update", QJsonObject{{"host", stored}});
    click(child<QPushButton>(dialog, "submitButton"));
    if (sent.isEmpty()) {
        QTRY_COMPARE(overlayText(), QStringLiteral("请选择SSH密钥对"));
        QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
        QVERIFY(pairs->isMarkedInvalid());
        // Leaves time for an update sent despite the toast, so the empty list below means that
        // none went out.
        QTest::qWait(50);
        QVERIFY(m_ui->fake().requests("host.update").isEmpty());
        QCOMPARE(topDialog(), dialog);
        return;
    }
    QVERIFY(m_ui->fake().waitForRequest("host.update"));
    QCOMPARE(m_ui->fake().lastRequest("host.update").form.text("ssh_id"), sent);
    QTRY_VERIFY(m_result->done);
    // Released only when the dialog has finished, so the pairs arrive too late to be of use and
    // must do no harm.
    m_ui->fake().releaseHeld("ssh.search");
}

void TestServerDialog::closingWhileSaveHeld()
{
    ServerDialog *opened = openDialog();
    QVERIFY(opened);
    // Turns null once the dialog is deleted, which lets the test see its end without touching
    // freed memory.
    QPointer<ServerDialog> dialog(opened);
    typeInto(child<TextInput>(dialog, "nameInput"), "10.9.9.9");
    typeInto(child<TextInput>(dialog, "passwordInput"), "pw");
    m_ui->fake().holdReplies("host.add");
    click(child<QPushButton>(dialog, "submitButton"));
    // Closing must wait until the fake holds the request; otherwise the dialog might go before
    // anything was sent and the case would not be tested.
    QVERIFY(m_ui->fake().waitForHeld("host.add"));
    dismissOverlay();
    closeAllDialogs();
    QTRY_VERIFY(m_result->done);
    // Closed before the answer, so the outcome is empty even though the request had already gone
    // out.
    QVERIFY(!m_result->value);
    QTRY_VERIFY(!dialog);
    // The answer now reaches a save whose dialog is gone. The pause lets it be handled, and no
    // dialog may appear from it.
    m_ui->fake().releaseHeld("host.add");
    QTest::qWait(100);
    QVERIFY(!topDialog());
}

// The moc output is included below because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestServerDialog)
#include "tst_server_dialog.moc"
