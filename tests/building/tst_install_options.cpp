// The install options: the back-office password rule, the ordered rows map as stored and as a
// route argument, the remembered back-office account, and the confirmation dialog's HTTPS
// boxes, Cloudflare check and back-office account form.
#include "install_test_support.h"

#include "building/site_admin_config.h"
#include "building/site_row_map.h"
#include "building/ui/site_admin_account.h"

#include <QTemporaryDir>

namespace {
// Shared by the rows that fail this check. The set contains the double quote, the hyphen and the
// underscore but no blank, which the rows below depend on.
const QString kSpecialsMessage = QStringLiteral("密码必须包含特殊字符：\n-_!@#$%^&*(),.?\":{}|<> 中任何一个");

// Makes one row for each key and keeps the order of the list: "9" becomes a single row built from
// 9 and "9.com". Keys should be numeric, because toLongLong() turns other text into 0.
SiteRowMap mapOf(const QStringList &keys)
{
    SiteRowMap map;
    for (const QString &key : keys)
        map.setRows(key, QJsonArray{InstallFixture::row(key.toLongLong(), key + ".com")});
    return map;
}

QCheckBox *box(QWidget *dialog, const char *name)
{
    return child<QCheckBox>(dialog, QLatin1String(name));
}

// Returns the captions of the ticked boxes in the fixed order of the names below, not in click
// order. Comparing with a one-item list thus checks both that this box is on and that the other
// three are off.
QStringList ticked(QWidget *dialog)
{
    QStringList out;
    for (const char *name : {"sslCloudflareBox", "sslZeroSslBox", "sslLetsEncryptBox", "sslAutomaticBox"}) {
        if (box(dialog, name)->isChecked())
            out.append(box(dialog, name)->text());
    }
    return out;
}
} // namespace

// init() and cleanup() run around every test function and every data row, so each starts with a
// fresh fixture. Dialogs are driven while their question is still pending, and the outcome is read
// from the object start() returns.
class TestInstallOptions final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void passwordRule_data();
    void passwordRule();
    void rowMapKeepsOrder();
    void rememberedAccount();
    void exclusiveHttpsBoxes();
    void cloudflareChoiceChecked();
    void accountFormChecks();

private:
    std::unique_ptr<InstallFixture> m_ui;
};

void TestInstallOptions::init()
{
    m_ui = std::make_unique<InstallFixture>();
    // If this fails in init(), QTest does not run the test function itself.
    QVERIFY(m_ui->ready());
}

void TestInstallOptions::cleanup()
{
    // Destroys the fixture before the next init(). Otherwise make_unique would build the new one
    // while the old still existed, as the assignment frees the old object last.
    m_ui.reset();
}

// The rows also fix the order of the checks: length, Chinese characters, special character, then
// variety. "Abcdef-12345中" has 13 characters and a hyphen, so the ideograph alone refuses it.
void TestInstallOptions::passwordRule_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    const QString tooSimple = QStringLiteral("密码过于简单，请加入大小写、特殊字符。");
    QTest::newRow("7 characters") << "Ab-1234" << "密码长度过短，请设置成 8 位以上";
    QTest::newRow("empty") << "" << "密码长度过短，请设置成 8 位以上";
    QTest::newRow("long and mixed with a CJK ideograph") << "Abcdef-12345中" << "密码不能包含中文";
    QTest::newRow("no special character") << "Abcdefgh1234" << kSpecialsMessage;
    QTest::newRow("a blank is not special") << "Abcd efgh12" << kSpecialsMessage;
    // Eight characters pass with three kinds, even without a digit. With two kinds the length
    // decides: "abcdefghij-" has 11 characters and is refused, "abcdefghijk-" has 12 and passes.
    QTest::newRow("8: upper, lower, special") << "ABCdef-g" << "";
    QTest::newRow("11: lower and special") << "abcdefghij-" << tooSimple;
    QTest::newRow("12: lower and special") << "abcdefghijk-" << "";
    QTest::newRow("8: digits and special") << "1234567_" << tooSimple;
    QTest::newRow("quote counts as special") << "Abcdefg\"" << "";
    // Eight characters, of which only the hyphen belongs to a known kind. Fullwidth letters do not
    // count as Chinese either, so the variety check is the one that refuses them.
    QTest::newRow("fullwidth letters are not a-z") << "ａｂｃｄｅｆｇ-" << tooSimple;
}

void TestInstallOptions::passwordRule()
{
    QFETCH(QString, password);
    QFETCH(QString, message);
    QCOMPARE(checkSiteAdminPassword(password), message);
}

void TestInstallOptions::rowMapKeepsOrder()
{
    // This order is neither numeric nor alphabetical, so sorting of either sort would show.
    // QJsonObject sorts its keys, which is why the map needs its own text form and route value to
    // keep them as written.
    const SiteRowMap map = mapOf({"9", "10", "2", "11"});
    QCOMPARE(map.keys(), (QStringList{"9", "10", "2", "11"}));
    // As stored text and as the route argument, read back in the order written.
    const std::optional<SiteRowMap> stored = SiteRowMap::fromJsonText(map.toJsonText());
    QVERIFY(stored);
    QCOMPARE(*stored, map);
    const QJsonObject arguments{{"web_map", map.toRouteValue()}};
    QCOMPARE(SiteRowMap::fromRouteValue(arguments.value("web_map")), map);
    // The result follows the map's order, not that of the ids asked for: 11 and 9 come back as
    // "9", "11". An id without an entry adds nothing, so 11, 9 and 77 count 1 + 1 + 0 = 2 rows.
    QCOMPARE(map.only({11, 9}).keys(), (QStringList{"9", "11"}));
    QCOMPARE(map.rowCount({11, 9, 77}), 2);

    // A stored text keeps the list items that are maps; other values become empty lists.
    const std::optional<SiteRowMap> odd = SiteRowMap::fromJsonText(
        R"({"5":[{"domain":"a.com"},3,"x"],"3":"text","4":{"domain":"b"},"k\"}":[]})");
    QVERIFY(odd);
    // The last key holds an escaped quote and a brace, so a reader that searched for these
    // characters without regard to strings would cut it short.
    QCOMPARE(odd->keys(), (QStringList{"5", "3", "4", "k\"}"}));
    // Of the three items under "5" just the first is an object; the number and the string are
    // dropped. Keys whose value is no list stay in the map with no rows.
    QCOMPARE(odd->rows("5").size(), 1);
    QCOMPARE(odd->rows("3").size(), 0);
    QCOMPARE(odd->rows("4").size(), 0);
    // A text whose top level is not an object gives no map at all, as opposed to an empty one.
    QVERIFY(!SiteRowMap::fromJsonText("[1,2]"));
    QVERIFY(!SiteRowMap::fromJsonText("not json"));
}

void TestInstallOptions::rememberedAccount()
{
    SettingsStore &store = InstallFixture::settings();
    SiteAdminConfig::store(store, {{"a_user", "boss"}, {"a_pwd", "Secret-Pass1"}, {"a_email", "b@c.cn"}, {"a_cache", true}});
    // The password never reaches the file as plain text.
    QVERIFY(!store.getString(SiteAdminConfig::settingsKey)->contains("Secret-Pass1"));
    QCOMPARE(SiteAdminConfig::load(store).value("a_pwd").toString(), QStringLiteral("Secret-Pass1"));

    // With the box off nothing is prefilled and no password is kept.
    SiteAdminConfig::store(store, {{"a_user", "boss"}, {"a_pwd", "Secret-Pass1"}, {"a_email", "b@c.cn"}, {"a_cache", false}});
    // Reads the stored text directly, since load() returns an empty form here and could not show
    // whether a password had been left behind.
    const QJsonObject stored = QJsonDocument::fromJson(store.getString(SiteAdminConfig::settingsKey)->toUtf8()).object();
    QCOMPARE(stored.value("a_pwd").toString(), QString());
    const QJsonObject form = SiteAdminConfig::load(store);
    QCOMPARE(form, (QJsonObject{{"a_user", ""}, {"a_pwd", ""}, {"a_email", ""}, {"a_cache", false}}));

    // A password that cannot be protected (no key file can be made) is not kept, nor is the
    // rest: the account remembered before stays.
    QTemporaryDir dir;
    // A folder takes the name of the key file, so the file cannot be created there and protecting
    // a password fails.
    QVERIFY(QDir(dir.path()).mkdir("secret.key"));
    SettingsStore broken(dir.path());
    broken.setString(SiteAdminConfig::settingsKey, R"({"a_user":"old"})");
    QVERIFY(!SiteAdminConfig::store(broken, {{"a_user", "boss"}, {"a_pwd", "Secret-Pass1"}, {"a_email", ""}, {"a_cache", true}}));
    QCOMPARE(broken.getString(SiteAdminConfig::settingsKey), QStringLiteral(R"({"a_user":"old"})"));
    // With the box off there is no password to protect, so the same store accepts the account even
    // without a key.
    QVERIFY(SiteAdminConfig::store(broken, {{"a_user", "boss"}, {"a_pwd", "Secret-Pass1"}, {"a_email", ""}, {"a_cache", false}}));

    // Unreadable or empty remembered values give the empty form.
    for (const QString &text : {QString("{}"), QString("[1]"), QString("garbage")}) {
        // Tried in turn: an object without fields, JSON that is not an object, and text that is
        // not JSON.
        store.setString(SiteAdminConfig::settingsKey, text);
        QCOMPARE(SiteAdminConfig::load(store), SiteAdminConfig::emptyForm());
    }
}

void TestInstallOptions::exclusiveHttpsBoxes()
{
    // Nothing remembered: ZeroSSL.
    auto result = start(askAiInstallOptions(mapOf({"1"})));
    // The question is still unanswered at this point; its result object is filled in once the
    // dialog closes, hence the polling of "done" further down.
    auto *dialog = waitForDialog<InstallConfirmDialog>();
    QVERIFY(dialog);
    QCOMPARE(ticked(dialog), QStringList{"ZeroSSL"});
    QCOMPARE(box(dialog, "sslAutomaticBox")->toolTip(), QStringLiteral("先申请ZeroSSL证书，若失败则申请Let's Encrypt证书"));
    box(dialog, "sslAutomaticBox")->click();
    QCOMPARE(ticked(dialog), QStringList{"自动"});
    box(dialog, "sslLetsEncryptBox")->click();
    QCOMPARE(ticked(dialog), QStringList{"Let's Encrypt"});
    // Unticking the ticked box leaves no HTTPS.
    box(dialog, "sslLetsEncryptBox")->click();
    // Unlike radio buttons, the boxes may all be off. That state is a valid answer and comes back
    // as ssl_auto 0.
    QCOMPARE(ticked(dialog), QStringList{});
    click(child<QPushButton>(dialog, "confirmInstallButton"));
    // The AI variant asks for no back-office account and closes a moment later.
    QVERIFY(!waitForDialog<AlertDialog>("confirmDialog"));
    QTRY_VERIFY(result->done);
    QCOMPARE(result->value, (QJsonObject{{"ssl_auto", 0}}));
    QCOMPARE(InstallFixture::settings().getInt("web_install_ssl"), 0);

    // The next dialog starts from the confirmed choice; "取消" returns nothing.
    InstallFixture::settings().setInt("web_install_ssl", -1);
    result = start(askAiInstallOptions(mapOf({"1"})));
    dialog = waitForDialog<InstallConfirmDialog>();
    QVERIFY(dialog);
    QCOMPARE(ticked(dialog), QStringList{"自动"});
    click(child<QPushButton>(dialog, "cancelButton"));
    QTRY_VERIFY(result->done);
    // An empty object marks a cancelled question. A confirmed one has at least ssl_auto, even when
    // the choice is 0, so the two cannot be confused.
    QVERIFY(result->value.isEmpty());
    QCOMPARE(InstallFixture::settings().getInt("web_install_ssl"), -1);
}

void TestInstallOptions::cloudflareChoiceChecked()
{
    InstallFixture::settings().setInt("web_install_ssl", 5);
    // The remembered account is looked up when the install is confirmed, so the dialog can open
    // with a choice that no longer exists and refuse it then.
    m_ui->fake().setReply("cdn.account.get", failure(-1, "账号不存在"));
    auto result = start(askInstallOptions({1}, mapOf({"1"})));
    auto *dialog = waitForDialog<InstallConfirmDialog>();
    QVERIFY(dialog);
    QCOMPARE(ticked(dialog), QStringList{"Cloudflare"});
    click(child<QPushButton>(dialog, "confirmInstallButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("所选的cloudflare账号不存在或已被删除，请重新选择。"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(m_ui->fake().lastRequest("cdn.account.get").form.text("id"), QStringLiteral("5"));
    // The dialog stays, and no back-office account is asked for.
    QCOMPARE(topDialog(), dialog);
    QVERIFY(!result->done);

    // A failed account search leaves the choice as it was.
    tapAwayToast();
    m_ui->fake().setReply("cdn.account.search", failure(-1, "网络繁忙"));
    // Clicking the box starts an account search before anything changes. When that fails, the tick
    // and the number 5 behind it must both stay, though a plain checkbox would have been unticked
    // by the click.
    box(dialog, "sslCloudflareBox")->click();
    QTRY_COMPARE(overlayText(), QStringLiteral("网络繁忙"));
    QCOMPARE(ticked(dialog), QStringList{"Cloudflare"});
    QCOMPARE(dialog->choice(), 5);

    // An account that exists lets the install go on to the account form.
    tapAwayToast();
    // Replaces the failing reply, so the same button now gets past the check without the choice
    // being made again.
    m_ui->fake().setReply("cdn.account.get", QJsonObject{{"account", QJsonObject{{"id", 5}}}});
    click(child<QPushButton>(dialog, "confirmInstallButton"));
    auto *account = waitForDialog<AlertDialog>("confirmDialog");
    QVERIFY(account);
    // Nothing is typed, so the "admin" checked below comes from the form's prefilled values.
    // accountFormChecks() removes the stored account and is told to enter a user name instead.
    click(child<QPushButton>(account, "confirmButton"));
    QTRY_VERIFY(result->done);
    QCOMPARE(result->value.value("ssl_auto").toInteger(), 5);
    QCOMPARE(result->value.value("a_user").toString(), QStringLiteral("admin"));
}

void TestInstallOptions::accountFormChecks()
{
    // Starts from an empty form: the first save then fails for want of a user name, and the later
    // check that cancelling stores nothing has a clear starting point.
    InstallFixture::settings().remove("web_install_config");
    auto result = start(askInstallOptions({1}, mapOf({"1"})));
    auto *dialog = waitForDialog<InstallConfirmDialog>();
    QVERIFY(dialog);
    // One server ticked: no server header.
    QVERIFY(dialog->findChildren<QWidget *>("confirmServerHeader").isEmpty());
    click(child<QPushButton>(dialog, "confirmInstallButton"));
    auto *account = waitForDialog<AlertDialog>("confirmDialog");
    QVERIFY(account);
    auto *user = child<TextInput>(account, "adminUserInput");
    auto *password = child<TextInput>(account, "adminPasswordInput");
    auto *email = child<TextInput>(account, "adminEmailInput");
    QVERIFY(password->isTextMasked());
    QVERIFY(child<LabelledCheckbox>(account, "keepAccountBox")->value());
    auto *save = child<QPushButton>(account, "confirmButton");

    click(save);
    QTRY_COMPARE(overlayText(), QStringLiteral("请输入管理员账号"));
    tapAwayToast();
    // The two texts differ in their blanks and are equal only once trimmed. "Same-Pass99" would
    // pass the password rule by itself, with 11 characters of four kinds, so the refusal must come
    // from the comparison with the user name.
    typeInto(user, "  Same-Pass99 ");
    typeInto(password, " Same-Pass99");
    typeInto(email, " me@site.cn ");
    click(save);
    QTRY_COMPARE(overlayText(), QStringLiteral("账号密码不要设置成一样的，不安全！"));
    tapAwayToast();
    // Five characters, and no longer equal to the user name, so the length check is reached.
    typeInto(password, "short");
    click(save);
    QTRY_COMPARE(overlayText(), QStringLiteral("密码长度过短，请设置成 8 位以上"));
    tapAwayToast();

    // Cancelling the account form goes back to the confirmation, which stays open.
    click(child<QPushButton>(account, "cancelButton"));
    QTRY_COMPARE(topDialog(), dialog);
    // The confirmation is busy while the account form is open; it has to be free again before its
    // button can be used a second time.
    QTRY_VERIFY(!dialog->isBusy());
    QVERIFY(!result->done);
    QVERIFY(!InstallFixture::settings().containsKey("web_install_config"));

    click(child<QPushButton>(dialog, "confirmInstallButton"));
    // Confirming again opens a new account form, so the inputs are looked up afresh and the
    // pointers taken from the cancelled one are not used any more.
    account = waitForDialog<AlertDialog>("confirmDialog");
    QVERIFY(account);
    typeInto(child<TextInput>(account, "adminUserInput"), "  boss ");
    typeInto(child<TextInput>(account, "adminPasswordInput"), " Good-Pass123 ");
    typeInto(child<TextInput>(account, "adminEmailInput"), " me@site.cn ");
    click(child<QPushButton>(account, "confirmButton"));
    QTRY_VERIFY(result->done);
    // The texts go on trimmed, and the account is remembered.
    QCOMPARE(result->value, (QJsonObject{{"a_user", "boss"},
                                         {"a_pwd", "Good-Pass123"},
                                         {"a_email", "me@site.cn"},
                                         {"a_cache", true},
                                         {"ssl_auto", -2}}));
    // Reads the password back through load(), which shows that what was stored for the next
    // install can be recovered and is the trimmed text.
    QCOMPARE(SiteAdminConfig::load(InstallFixture::settings()).value("a_pwd").toString(), QStringLiteral("Good-Pass123"));
}

QTEST_MAIN(TestInstallOptions)
#include "tst_install_options.moc"
