// The GPT model choice and the translation choice in the real main window over the fake
// back-end: what they open on from the settings, their refusals in order, an unconfigured pick
// going through the account dialog, and a settings file free of credentials afterwards.
#include "writing_fixture.h"

#include "common/dialogs/dialog_launcher.h"
#include "writing/ui/api_account_dialog.h"
#include "writing/ui/gpt_select_dialog.h"
#include "writing/ui/translation_select_dialog.h"

#include <QPushButton>

using namespace WritingTest;

namespace {
using Result = std::optional<QJsonObject>;

// Three accounts for the three states the tests need: status 1 (id 2) can be chosen directly,
// while 0 (id 3) and -1 (id 4) both lead to the account dialog. Account 2 alone carries a remark,
// so its label becomes name, " - " and remark, while the other two show the bare name.
QJsonArray textAccounts()
{
    return QJsonArray{account(2, "通义千问", "text", 1, keyAndModel("sk-qwen-secret", "qwen-max"), "主"),
                      account(3, "Kimi", "text", 0, keyAndModel("", "moonshot-v1-8k")),
                      account(4, "DeepSeek", "text", -1, keyAndModel("sk-deep-secret", "deepseek-chat"))};
}

// Account 9 has status 1 and can be selected at once; account 10 has status 0 and an empty key, so
// a click on it opens the account dialog. The two credential fields of account 9 are among the
// texts settingsHoldNoCredentials searches the settings file for.
QJsonArray transAccounts(int baiduStatus = 1)
{
    return QJsonArray{account(9, "百度翻译", "trans", baiduStatus, {{"APPID", "2024"}, {"APISecret", "baidu-secret"}}),
                      account(10, "有道翻译", "trans", 0, keyAndModel("", ""))};
}

// The source side has an "auto" entry that the target side lacks, so the two dropdowns can open
// differently on first use: a detected source, but a target still to be picked.
QJsonArray sourceLanguages()
{
    return QJsonArray{QJsonObject{{"id", "auto"}, {"name", "自动检测"}}, QJsonObject{{"id", "zh"}, {"name", "中文"}},
                      QJsonObject{{"id", "en"}, {"name", "英语"}}};
}

// One id is a JSON string and the other a JSON number. translationFirstUse picks the number as "7"
// and expects the string "7" in both the settings and the result, so a strict comparison of JSON
// values would break it.
QJsonArray targetLanguages()
{
    return QJsonArray{QJsonObject{{"id", "zh"}, {"name", "中文"}}, QJsonObject{{"id", 7}, {"name", "英语"}}};
}

// Finds an interface button by its label, or returns null when no live one matches. Look the
// button up again after each step that may rebuild the row instead of keeping the pointer.
QAbstractButton *interfaceButton(QWidget *dialog, const QString &name)
{
    // The interface buttons share one object name, so the label has to tell them apart.
    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>("interfaceButton");
    for (QPushButton *button : buttons) {
        // A button marked "gone" may still be a child of the dialog with the same label as its
        // replacement, so it is passed over. isVisibleTo asks about visibility relative to the
        // dialog and does not depend on the window being on screen.
        if (button->text() == name && !button->property("gone").toBool() && button->isVisibleTo(dialog))
            return button;
    }
    return nullptr;
}
} // namespace

// Each test opens one of the two dialogs through the launcher, works its widgets like a user, and
// then compares three things: the requests the fake received, the stored settings, and the value
// the launcher hands back.
class TestChoiceDialogs final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void gptOpensOnRemembered_data();
    void gptOpensOnRemembered();
    void gptUnconfiguredPickGoesThroughAccountDialog();
    void gptFailedLoad();
    void translationFirstUse();
    void translationRefusalsInOrder();
    void translationUnconfiguredRememberedIsDropped();
    void translationPickThroughAccountDialog();
    void translationLanguagesWithoutList();
    void settingsHoldNoCredentials();

private:
    // Both open helpers return null when the dialog or its data does not arrive in time, so
    // callers check the pointer before touching the dialog.
    GptSelectDialog *openGpt();
    TranslationSelectDialog *openTranslation();
    // Rebuilt for every test and every data row, so scripted replies and recorded requests do not
    // carry over.
    std::unique_ptr<ServersUiFixture> m_ui;
    // Outcome of the dialog opened last. done stays false while the dialog is open; value stays
    // empty when it closes without a choice. Opening another dialog replaces it, so check one
    // outcome before opening the next.
    std::shared_ptr<Outcome<Result>> m_result;
};

// Qt Test calls this before each data row as well as before each plain test function.
void TestChoiceDialogs::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    // A failed check here makes Qt Test skip the test function, so the tests can rely on a ready
    // window.
    QVERIFY(m_ui->ready());
    // Answers the methods a test has not scripted itself; a setReply in a test takes precedence,
    // as gptFailedLoad shows for the account search.
    m_ui->fake().setDefaultReply([](const ReceivedRequest &request) -> QByteArray {
        const QString type = request.form.text("type");
        // Both dialogs search accounts with the same method, so the reply depends on the type
        // field of the form.
        if (request.method == "api.account.search")
            return accountList(type == "trans" ? transAccounts() : textAccounts());
        // The two language lookups differ in is_from alone, which arrives as the text "true" or
        // "false".
        if (request.method == "ai.trans.lan")
            return languages(request.form.text("is_from") == "true" ? sourceLanguages() : targetLanguages());
        // Other methods get a bare success without data. A test that saves an account therefore
        // scripts its own reply, or the dialog would get no account back.
        return json(QJsonObject{{"code", 0}, {"msg", ""}});
    });
}

// Runs after a failed test as well, so the next row starts without an old outcome or window.
void TestChoiceDialogs::cleanup()
{
    m_result.reset();
    m_ui.reset();
}

GptSelectDialog *TestChoiceDialogs::openGpt()
{
    // Starts the launcher's task without waiting for its end, since it finishes only when the
    // dialog closes and the test still has to operate that dialog.
    m_result = start(DialogLauncher::openGptSelectDialog());
    GptSelectDialog *dialog = waitForDialog<GptSelectDialog>();
    // The placeholder is a choice too, so one entry means not loaded yet and the three accounts
    // bring the size to four. A failed load stays at one entry, hence the error toast as the
    // second way out of the wait.
    if (!dialog || !QTest::qWaitFor([&] { return dialog->choices().size() > 1 || overlayContent() == OverlayContent::ErrorToast; }))
        return nullptr;
    return dialog;
}

TranslationSelectDialog *TestChoiceDialogs::openTranslation()
{
    m_result = start(DialogLauncher::openTranslationSelectDialog());
    auto *dialog = waitForDialog<TranslationSelectDialog>();
    // Two requests are expected, one for the source and one for the target languages. They count
    // on arrival, so their replies may still be pending here.
    if (!dialog || !QTest::qWaitFor([&] { return m_ui->fake().requests("ai.trans.lan").size() == 2; }))
        return nullptr;
    // Anything but the busy overlay ends this wait, so a test with failing lookups gets its dialog
    // as well.
    if (!QTest::qWaitFor([&] { return overlayContent() != OverlayContent::Busy; }))
        return nullptr;
    // Lets events already queued by the replies run before the caller reads the widgets.
    QCoreApplication::processEvents();
    return dialog;
}

void TestChoiceDialogs::gptOpensOnRemembered_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<qint64>("apiId");
    QTest::newRow("nothing stored") << "" << qint64(0);
    QTest::newRow("configured") << R"({"id":2,"name":"通义千问"})" << qint64(2);
    // Account 3 is in the list but has status 0, so the dialog opens on the placeholder instead.
    QTest::newRow("not configured") << R"({"id":3,"name":"Kimi"})" << qint64(0);
    // The name matches a listed account but id 99 does not, so this row fails if the remembered
    // account is looked up by name.
    QTest::newRow("deleted") << R"({"id":99,"name":"Kimi"})" << qint64(0);
}

void TestChoiceDialogs::gptOpensOnRemembered()
{
    QFETCH(QString, stored);
    // The empty row leaves the key unset instead of storing an empty text.
    if (!stored.isEmpty())
        settings().setString("text_select_gpt", stored);
    GptSelectDialog *dialog = openGpt();
    QVERIFY(dialog);
    QFETCH(qint64, apiId);
    QCOMPARE(dialog->apiId(), apiId);
    auto *choice = child<DropdownSelect>(dialog, "gptChoice");
    QCOMPARE(choice->labels(), (QStringList{"请选择GPT", "通义千问 - 主", "Kimi", "DeepSeek"}));
    QCOMPARE(shown(choice), apiId == 2 ? QStringLiteral("通义千问 - 主") : QStringLiteral("请选择GPT"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("api.account.search")), (QStringList{"method=api.account.search", "type=text"}));
    // With a remembered account this click already finishes the dialog; without one it is refused
    // and the dialog stays open.
    click(child<QPushButton>(dialog, "submitButton"));
    if (apiId == 0) {
        QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("请选择GPT"));
        QVERIFY(!m_result->done);
        // Choosing the configured account remembers its id and name only.
        tapAwayToast();
        choice->choose("2");
        QCOMPARE(settings().getString("text_select_gpt").value_or(QString()), QStringLiteral(R"({"id":2,"name":"通义千问"})"));
        // "0" is the placeholder. Going back to it clears the current id but leaves the stored
        // account alone, so the account has to be chosen again before the submit below can
        // succeed.
        choice->choose("0");
        QCOMPARE(dialog->apiId(), qint64(0));
        QCOMPARE(settings().getString("text_select_gpt").value_or(QString()), QStringLiteral(R"({"id":2,"name":"通义千问"})"));
        choice->choose("2");
        click(child<QPushButton>(dialog, "submitButton"));
    }
    QTRY_VERIFY(m_result->done);
    QCOMPARE(*m_result->value, (QJsonObject{{"api_id", 2}}));
}

void TestChoiceDialogs::gptUnconfiguredPickGoesThroughAccountDialog()
{
    // Starting on a configured account gives the cancelled pick something to fall back to.
    settings().setString("text_select_gpt", R"({"id":2,"name":"通义千问"})");
    GptSelectDialog *dialog = openGpt();
    QVERIFY(dialog);
    auto *choice = child<DropdownSelect>(dialog, "gptChoice");
    // Closed without saving: the previous choice stays.
    choice->choose("3");
    auto *accountDialog = waitForDialog<ApiAccountDialog>();
    QVERIFY(accountDialog);
    click(child<QPushButton>(accountDialog, "cancelButton"));
    // The account dialog closes asynchronously, so the test waits until the choice dialog is on
    // top again before reading it.
    QTRY_COMPARE(topDialog(), dialog);
    QTRY_COMPARE(shown(choice), QStringLiteral("通义千问 - 主"));
    QCOMPARE(dialog->apiId(), qint64(2));

    // Saved: the returned account takes the choice's place and is remembered.
    choice->choose("3");
    accountDialog = waitForDialog<ApiAccountDialog>();
    QVERIFY(accountDialog);
    typeInto(child<TextInput>(accountDialog, "api_keyInput"), "sk-kimi-secret");
    // Scripted before the click, because the dialog takes the account from this reply: status 1
    // makes it usable and the new remark ends up in the label.
    m_ui->fake().setReply("api.account.save", saved(account(3, "Kimi", "text", 1, keyAndModel("sk-kimi-secret", "moonshot-v1-8k"), "新")));
    click(child<QPushButton>(accountDialog, "submitButton"));
    QTRY_COMPARE(dialog->apiId(), qint64(3));
    QCOMPARE(shown(choice), QStringLiteral("Kimi - 新"));
    // The stored text holds id and name; the remark shown in the label is left out.
    QCOMPARE(settings().getString("text_select_gpt").value_or(QString()), QStringLiteral(R"({"id":3,"name":"Kimi"})"));

    // Saved but still not usable: taken, not remembered.
    choice->choose("4");
    accountDialog = waitForDialog<ApiAccountDialog>();
    QVERIFY(accountDialog);
    m_ui->fake().setReply("api.account.save", saved(account(4, "DeepSeek", "text", -1, keyAndModel("x", "deepseek-chat"))));
    click(child<QPushButton>(accountDialog, "submitButton"));
    QTRY_COMPARE(dialog->apiId(), qint64(4));
    // Account 3 is still the stored one although account 4 is current, so the next opening would
    // not start on an unusable account.
    QCOMPARE(settings().getString("text_select_gpt").value_or(QString()), QStringLiteral(R"({"id":3,"name":"Kimi"})"));
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_VERIFY(m_result->done);
    // Submitting needs a chosen id, not a usable status: account 4 came back with -1 and is still
    // the result.
    QCOMPARE(*m_result->value, (QJsonObject{{"api_id", 4}}));
}

void TestChoiceDialogs::gptFailedLoad()
{
    // Replaces the default account list for this test; openGpt then returns because of the error
    // toast.
    m_ui->fake().setReply("api.account.search", failure(-1, "读取失败"));
    GptSelectDialog *dialog = openGpt();
    QVERIFY(dialog);
    QCOMPARE(toastOnce(OverlayContent::ErrorToast), QStringLiteral("读取失败"));
    QCOMPARE(child<DropdownSelect>(dialog, "gptChoice")->labels(), (QStringList{"请选择GPT"}));
    // Clears the load error first, so the toast read next belongs to the submit click.
    tapAwayToast();
    click(child<QPushButton>(dialog, "submitButton"));
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("请选择GPT"));
    shoot(&m_ui->window(), "gpt_select_dialog");
}

void TestChoiceDialogs::translationFirstUse()
{
    TranslationSelectDialog *dialog = openTranslation();
    QVERIFY(dialog);
    // With no settings at all the dialog falls back to the first interface and to automatic
    // detection. The target language has no such default and must be picked.
    QCOMPARE(interfaceButton(dialog, "百度翻译")->property("selected").toBool(), true);
    QCOMPARE(interfaceButton(dialog, "有道翻译")->property("selected").toBool(), false);
    QCOMPARE(shown(child<DropdownSelect>(dialog, "sourceLanguage")), QStringLiteral("自动检测"));
    QCOMPARE(shown(child<DropdownSelect>(dialog, "targetLanguage")), QStringLiteral("选择翻译后的语言"));
    // The account search and both language lookups for the remembered interface went out together.
    QStringList lookups;
    for (const ReceivedRequest &request : m_ui->fake().requests("ai.trans.lan"))
        lookups.append(sentFields(request).join('&'));
    // The order in which the two requests arrive is not part of the check; sorting puts
    // is_from=false before is_from=true.
    lookups.sort();
    QCOMPARE(lookups, (QStringList{"method=ai.trans.lan&name=百度翻译&is_from=false",
                                   "method=ai.trans.lan&name=百度翻译&is_from=true"}));
    click(child<QPushButton>(dialog, "translateButton"));
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("请选择目标语言"));
    tapAwayToast();
    shoot(&m_ui->window(), "translation_select_dialog");
    // A language pick is written at once; ids compare as text.
    child<DropdownSelect>(dialog, "targetLanguage")->choose("7");
    QCOMPARE(settings().getString("trans_to").value_or(QString()), QStringLiteral("7"));
    QCOMPARE(shown(child<DropdownSelect>(dialog, "targetLanguage")), QStringLiteral("英语"));
    click(child<QPushButton>(dialog, "translateButton"));
    QTRY_VERIFY(m_result->done);
    QCOMPARE(*m_result->value, (QJsonObject{{"api_name", "百度翻译"}, {"lan_from", "auto"}, {"lan_to", "7"}}));
}

void TestChoiceDialogs::translationRefusalsInOrder()
{
    // Stored empty texts count as "nothing chosen", unlike unset keys, which get the defaults seen
    // in translationFirstUse. Without these three lines the first two refusals would not appear.
    settings().setString("api_name", "");
    settings().setString("trans_from", "");
    settings().setString("trans_to", "");
    TranslationSelectDialog *dialog = openTranslation();
    QVERIFY(dialog);
    // Each pair holds the refusal expected now and the action that removes its cause, so the next
    // click must reach the next refusal. Three refused clicks are followed by a fourth that
    // succeeds.
    const QList<std::pair<QString, std::function<void()>>> steps{
        {"请选择翻译助手", [&] { click(interfaceButton(dialog, "百度翻译")); }},
        {"请选择源语言", [&] { child<DropdownSelect>(dialog, "sourceLanguage")->choose("zh"); }},
        {"请选择目标语言", [&] { child<DropdownSelect>(dialog, "targetLanguage")->choose("zh"); }},
    };
    for (const auto &[refusal, fix] : steps) {
        click(child<QPushButton>(dialog, "translateButton"));
        QCOMPARE(toastOnce(OverlayContent::InfoToast), refusal);
        tapAwayToast();
        fix();
        // Lets the pick take effect before translate is clicked again.
        QCoreApplication::processEvents();
    }
    click(child<QPushButton>(dialog, "translateButton"));
    QTRY_VERIFY(m_result->done);
    QCOMPARE(*m_result->value, (QJsonObject{{"api_name", "百度翻译"}, {"lan_from", "zh"}, {"lan_to", "zh"}}));
    QCOMPARE(settings().getString("api_name").value_or(QString()), QStringLiteral("百度翻译"));
}

void TestChoiceDialogs::translationUnconfiguredRememberedIsDropped()
{
    // This interface belongs to account 10, which has status 0.
    settings().setString("api_name", "有道翻译");
    settings().setString("trans_to", "zh");
    TranslationSelectDialog *dialog = openTranslation();
    QVERIFY(dialog);
    // The name can be judged only once the account list has arrived, so its removal from the
    // settings is polled for.
    QTRY_VERIFY(!settings().containsKey("api_name"));
    QVERIFY(!interfaceButton(dialog, "有道翻译")->property("selected").toBool());
    click(child<QPushButton>(dialog, "translateButton"));
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("请选择翻译助手"));
    // The lookups left with the remembered name before the account list showed it to be unusable;
    // dropping the name did not send new ones.
    QCOMPARE(m_ui->fake().lastRequest("ai.trans.lan").form.text("name"), QStringLiteral("有道翻译"));
}

void TestChoiceDialogs::translationPickThroughAccountDialog()
{
    // A name that neither account has, so it differs from the unconfigured case: it stays in the
    // form instead of being dropped.
    settings().setString("api_name", "别的翻译");
    settings().setString("trans_to", "zh");
    TranslationSelectDialog *dialog = openTranslation();
    QVERIFY(dialog);
    // The remembered interface has no account: nothing is selected but the name still goes.
    QVERIFY(!interfaceButton(dialog, "百度翻译")->property("selected").toBool());
    click(interfaceButton(dialog, "有道翻译"));
    auto *accountDialog = waitForDialog<ApiAccountDialog>();
    QVERIFY(accountDialog);
    // Saved still unconfigured: nothing changes.
    m_ui->fake().setReply("api.account.save", saved(account(10, "有道翻译", "trans", 0, keyAndModel("", ""))));
    typeInto(child<TextInput>(accountDialog, "api_keyInput"), " ");
    click(child<QPushButton>(accountDialog, "submitButton"));
    QTRY_COMPARE(topDialog(), dialog);
    // The reply still has status 0, so the form keeps the old name.
    QCOMPARE(JsonRead::text(dialog->form().value("api_name")), QStringLiteral("别的翻译"));
    click(interfaceButton(dialog, "有道翻译"));
    accountDialog = waitForDialog<ApiAccountDialog>();
    QVERIFY(accountDialog);
    // Same account, now with status 1, which makes the pick count.
    m_ui->fake().setReply("api.account.save", saved(account(10, "有道翻译", "trans", 1, keyAndModel("yd-secret-key", ""))));
    typeInto(child<TextInput>(accountDialog, "api_keyInput"), "yd-secret-key");
    click(child<QPushButton>(accountDialog, "submitButton"));
    // The lookup runs anew on each try and tests for null, because the button may be replaced once
    // the saved account arrives.
    QTRY_VERIFY(interfaceButton(dialog, "有道翻译") && interfaceButton(dialog, "有道翻译")->property("selected").toBool());
    QCOMPARE(settings().getString("api_name").value_or(QString()), QStringLiteral("有道翻译"));
    // Closing without translating gives an empty result, yet the interface picked above has
    // already been stored.
    dialog->finish();
    QTRY_VERIFY(m_result->done);
    QVERIFY(!m_result->value);
}

void TestChoiceDialogs::translationLanguagesWithoutList()
{
    // One scripted failure answers both the source and the target lookup.
    m_ui->fake().setReply("ai.trans.lan", failure(-1, "不支持"));
    settings().setString("trans_to", "en");
    TranslationSelectDialog *dialog = openTranslation();
    QVERIFY(dialog);
    // The failed lookups leave no error toast behind; the dialog just has no languages to offer.
    QVERIFY(overlayGone());
    QVERIFY(child<DropdownSelect>(dialog, "sourceLanguage")->labels().isEmpty());
    // The remembered languages still go.
    click(child<QPushButton>(dialog, "translateButton"));
    QTRY_VERIFY(m_result->done);
    // The source comes from the default and the target from the settings, since neither could be
    // picked from the empty dropdowns.
    QCOMPARE(*m_result->value, (QJsonObject{{"api_name", "百度翻译"}, {"lan_from", "auto"}, {"lan_to", "en"}}));
}

// Takes both dialogs through to a result so that each has written its choice, then searches the
// raw settings file.
void TestChoiceDialogs::settingsHoldNoCredentials()
{
    GptSelectDialog *gpt = openGpt();
    QVERIFY(gpt);
    child<DropdownSelect>(gpt, "gptChoice")->choose("2");
    click(child<QPushButton>(gpt, "submitButton"));
    QTRY_VERIFY(m_result->done);
    TranslationSelectDialog *translation = openTranslation();
    QVERIFY(translation);
    click(interfaceButton(translation, "百度翻译"));
    child<DropdownSelect>(translation, "targetLanguage")->choose("zh");
    click(child<QPushButton>(translation, "translateButton"));
    QTRY_VERIFY(m_result->done);
    const QByteArray file = settingsFile();
    // These two keys prove that the choices reached the file; without them the absence of
    // credentials below would prove nothing.
    QVERIFY(file.contains("text_select_gpt"));
    QVERIFY(file.contains("trans_to"));
    // Field names are searched for along with values, so storing a whole account object is noticed
    // even if its values are empty.
    for (const QByteArray secret : {"sk-qwen-secret", "sk-deep-secret", "baidu-secret", "API_KEY", "APISecret", "2024"})
        QVERIFY2(!file.contains(secret), secret.constData());
}

// The dialogs are widgets, so the test needs the QApplication this macro creates. The moc include
// below is required because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestChoiceDialogs)
#include "tst_choice_dialogs.moc"
