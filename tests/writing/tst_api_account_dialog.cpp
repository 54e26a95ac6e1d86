// The AI account dialog in the real main window over the fake back-end: each provider's form
// (rows, model list, left button), the empty-field checks, what "提交" sends and returns, add
// mode, the delete with its confirmation, the console link, and the caller's account left as
// it was by a failed edit.
#include "writing_fixture.h"

#include "base/json_read.h"
#include "common/dialogs/dialog_launcher.h"
#include "writing/ui/api_account_dialog.h"

#include <QPushButton>
#include <QToolButton>

using namespace WritingTest;

namespace {
using Result = std::optional<QJsonObject>;

// Lists the rows a user would see, by object name and in the order findChildren() returns them, so
// comparing the list checks both which rows exist and how they are ordered.
QStringList visibleInputs(QWidget *dialog)
{
    QStringList names;
    const QList<FormField *> fields = dialog->findChildren<FormField *>();
    for (FormField *field : fields) {
        // isVisibleTo() asks whether the field would show once the dialog does, so a row hidden by
        // the form is skipped whether or not the window itself is on screen.
        if (field->isVisibleTo(dialog))
            names.append(field->objectName());
    }
    return names;
}

// A missing label yields an empty string, so the caller's comparison fails with a readable
// mismatch instead of dereferencing null.
QString dialogTitle(QWidget *dialog)
{
    auto *title = child<TextLabel>(dialog, "dialogTitle");
    return title ? title->text() : QString();
}
} // namespace

// Each test opens the dialog through open(), acts on the child widgets by object name, and then
// checks two sides: the request recorded by the fake back-end, and the outcome handed to the
// caller in m_result.
class TestApiAccountDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void forms_data();
    void forms();
    void modelListSave();
    void emptyFieldsRefused_data();
    void emptyFieldsRefused();
    void endpointRowsOnlyWhenHeld();
    void translationSendsNoAlias();
    void addAnother();
    void failedEditLeavesCallerAccount_data();
    void failedEditLeavesCallerAccount();
    void deleteWithConfirmation();
    void consoleLink();
    void emptyAccountOpens();

private:
    ApiAccountDialog *open(const QJsonObject &account, DialogLauncher::ApiAccountOptions options = {});
    std::unique_ptr<ServersUiFixture> m_ui;
    // Outcome of the latest open(). `done` turns true once the dialog has ended; `value` stays
    // empty after a cancel or close, and holds an object after a save or a delete.
    std::shared_ptr<Outcome<Result>> m_result;
};

// QtTest calls this before every test function and again before every data row, so each row starts
// with a new window and a new fake back-end.
void TestApiAccountDialog::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
}

// Runs even when a check stopped the test early, so a failed row still drops its outcome and
// window before the next init().
void TestApiAccountDialog::cleanup()
{
    m_result.reset();
    m_ui.reset();
}

// Starts the launcher call, then waits for the dialog it brings up. Callers verify the returned
// pointer themselves, because QVERIFY returns without a value and cannot be used in this function.
ApiAccountDialog *TestApiAccountDialog::open(const QJsonObject &account, DialogLauncher::ApiAccountOptions options)
{
    // Replaces the outcome of any earlier dialog, so a test that opens a second one must finish
    // its checks on the first beforehand.
    m_result = start(DialogLauncher::openApiAccountDialog(account, options));
    return waitForDialog<ApiAccountDialog>();
}

// `leftButton` is an object name: "deleteButton" or "cancelButton". The rows together show that it
// depends on add mode, on the account and on the provider, and not on `allowDelete` alone.
void TestApiAccountDialog::forms_data()
{
    QTest::addColumn<QJsonObject>("account");
    QTest::addColumn<bool>("addMode");
    QTest::addColumn<bool>("allowDelete");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("models");
    QTest::addColumn<QString>("leftButton");

    // Shared by both qwen rows, since add mode changes the title and the left button but leaves
    // the model list alone.
    const QStringList qwen{"通义千问-Max", "通义千问-Plus", "通义千问-Turbo", "通义千问-Long"};
    QTest::newRow("qwen, edit") << account(2, "通义千问", "text", 1, keyAndModel("sk-1", "qwen-plus")) << false << true
                                << "设置 通义千问 接口" << QStringList{"api_keyInput", "modelChoice", "aliasInput"} << qwen
                                << "deleteButton";
    // Same account and same allowed delete as the row above, yet the left button is cancel: add
    // mode wins over `allowDelete`.
    QTest::newRow("qwen, add") << account(2, "通义千问", "text", 1, keyAndModel("sk-1", "qwen-plus")) << true << true
                               << "新增 通义千问API" << QStringList{"api_keyInput", "modelChoice", "aliasInput"} << qwen
                               << "cancelButton";
    // Delete is allowed here and the dialog is in edit mode, but an account with 0 and an empty
    // key still gets cancel.
    QTest::newRow("unconfigured") << account(2, "Kimi", "text", 0, keyAndModel("", "")) << false << true
                                  << "设置 Kimi 接口" << QStringList{"api_keyInput", "modelChoice", "aliasInput"}
                                  << QStringList{"moonshot-v1-auto 自动选择模型", "moonshot-v1-8k", "moonshot-v1-32k",
                                                 "moonshot-v1-128k"}
                                  << "cancelButton";
    QTest::newRow("web, not deletable") << account(7, "豆包", "web", 1, keyAndModel("k", "doubao-seed-1-6-251015"))
                                        << false << false << "设置 豆包 接口"
                                        << QStringList{"api_keyInput", "modelChoice", "aliasInput"}
                                        << QStringList{"doubao-seed-1-6-251015"} << "cancelButton";
    // Labels are not the stored values: the account holds "cogview-3", while the list shows it as
    // "智谱-cogview-3".
    QTest::newRow("glm image") << account(4, "智谱清言", "image", 1, keyAndModel("k", "cogview-3")) << false << true
                               << "设置 智谱清言 接口" << QStringList{"api_keyInput", "modelChoice", "aliasInput"}
                               << QStringList{"智谱-cogview-3-plus", "智谱-cogview-3", "智谱-cogview-3-flash 免费"}
                               << "deleteButton";
    // The account holds only APPID, yet all four credential rows appear, so this form's rows come
    // from the provider and not from the keys present. There is no model list, so the empty
    // `models` column is never compared.
    QTest::newRow("spark") << account(1, "讯飞星火", "text", 1, {{"APPID", "a"}}) << false << true
                           << "设置 讯飞星火 接口"
                           << QStringList{"appidInput", "apisecretInput", "apikeyInput", "apiurlInput", "aliasInput"}
                           << QStringList() << "cancelButton";
    // Again only APPID is held and both credential rows show; this form has no alias row.
    QTest::newRow("baidu") << account(9, "百度翻译", "trans", 1, {{"APPID", "a"}}) << false << true
                           << "设置 百度翻译 接口" << QStringList{"appidInput", "apisecretInput"} << QStringList()
                           << "cancelButton";
    // Delete is offered although `allowDelete` is false. The model is a typed field here, next to
    // a choice of base platform.
    QTest::newRow("openapi") << account(8, "OpenApi", "text", -1, {{"BASE", "DeepSeek"}}) << false << false
                             << "设置 OpenApi 接口" << QStringList{"baseChoice", "api_keyInput", "modelInput", "aliasInput"}
                             << QStringList() << "deleteButton";
    // A lowercase name of type "trans" falls to the general key, model and alias form. It does
    // have a model list, so the empty `models` value is really compared.
    QTest::newRow("unknown name") << account(5, "deepseek", "trans", 1, {}) << false << true << "设置 deepseek 接口"
                                  << QStringList{"api_keyInput", "modelChoice", "aliasInput"} << QStringList()
                                  << "deleteButton";
}

void TestApiAccountDialog::forms()
{
    QFETCH(QJsonObject, account);
    ApiAccountDialog *dialog = open(account, {.addMode = column<bool>("addMode"), .allowDelete = column<bool>("allowDelete")});
    QVERIFY(dialog);
    QCOMPARE(dialogTitle(dialog), column<QString>("title"));
    QFETCH(QStringList, inputs);
    QCOMPARE(visibleInputs(dialog), inputs);
    // Forms without a model list skip this; the row comparison above has already settled which
    // forms must show one.
    if (auto *models = child<DropdownSelect>(dialog, "modelChoice"))
        QCOMPARE(models->labels(), column<QStringList>("models"));
    QFETCH(QString, leftButton);
    QVERIFY(child<QPushButton>(dialog, leftButton));
    // The object name alone would not catch a wrong caption, so the text is checked as well.
    QCOMPARE(child<QPushButton>(dialog, leftButton)->text(), QString(leftButton == "deleteButton" ? "删除" : "取消"));
    // Keys and secrets are masked.
    for (const QString &secret : {"api_keyInput", "apisecretInput", "apikeyInput"}) {
        // No form has all three of these inputs, so the absent ones are passed over.
        if (auto *input = child<TextInput>(dialog, secret))
            QVERIFY(input->isTextMasked());
    }
    QVERIFY(dialog->closesOnOutsideClick());
    if (QByteArray(QTest::currentDataTag()) == "spark" || QByteArray(QTest::currentDataTag()) == "openapi")
        shoot(&m_ui->window(), QStringLiteral("api_account_dialog_") + QTest::currentDataTag());
    // Rows with a delete button press submit instead, which keeps the confirmation dialog out of
    // this test; what submit leads to is left to the save tests. The other rows press cancel and
    // must end.
    click(child<QPushButton>(dialog, leftButton == "cancelButton" ? "cancelButton" : "submitButton"));
    if (leftButton == "cancelButton") {
        QTRY_VERIFY(m_result->done);
        // Done but without a value is how the caller recognises a cancel.
        QVERIFY(!m_result->value);
    }
}

// Follows one edit from the stored values on screen, through the request while it is in flight, to
// the account returned to the caller.
void TestApiAccountDialog::modelListSave()
{
    const QJsonObject given = account(2, "通义千问", "text", 1, keyAndModel("sk-old", "qwen-plus"), "旧名");
    ApiAccountDialog *dialog = open(given);
    QVERIFY(dialog);
    QCOMPARE(child<TextInput>(dialog, "api_keyInput")->text(), QStringLiteral("sk-old"));
    QCOMPARE(shown(child<DropdownSelect>(dialog, "modelChoice")), QStringLiteral("通义千问-Plus"));
    // The surrounding blanks must be gone when sent: "  sk-new  " becomes "sk-new" in the request
    // below.
    typeInto(child<TextInput>(dialog, "api_keyInput"), "  sk-new  ");
    // Clearing the alias in an edit does not erase it: the request below still carries the old
    // one, "旧名".
    typeInto(child<TextInput>(dialog, "aliasInput"), "");
    // choose() takes the stored value, not the label: "qwen-long" is what ends up under MODEL,
    // while the list shows "通义千问-Long".
    child<DropdownSelect>(dialog, "modelChoice")->choose("qwen-long");
    const QJsonObject back = account(2, "通义千问", "text", 1, keyAndModel("sk-new", "qwen-long"), "旧名");
    // The hold must be in place before the click; otherwise the reply could arrive and remove the
    // progress overlay before its text is read.
    m_ui->fake().holdReplies("api.account.save");
    m_ui->fake().setReply("api.account.save", saved(back));
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(m_ui->fake().waitForHeld("api.account.save"));
    QCOMPARE(overlayText(), QStringLiteral("正在保存API"));
    // An edit keeps the account's own id, 2. The api field is compared as exact text, which works
    // because QJsonObject writes its keys in sorted order.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("api.account.save")),
             (QStringList{"method=api.account.save", "id=2", "name=通义千问", "type=text", "alias=旧名", "sort=",
                          R"(api={"API_KEY":"sk-new","MODEL":"qwen-long"})"}));
    m_ui->fake().releaseHeld();
    QTRY_VERIFY(m_result->done);
    // The caller receives an account equal to the one in the reply.
    QCOMPARE(*m_result->value, back);
    QVERIFY(overlayGone());
}

// `cleared` names the input widget, and `key` is the JSON name its text is sent under. They differ
// in spelling, for example "apisecretInput" and "APISecret".
void TestApiAccountDialog::emptyFieldsRefused_data()
{
    QTest::addColumn<QJsonObject>("account");
    QTest::addColumn<QString>("cleared");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");

    // Every field is filled, so the one a row clears is the only empty one and its message the
    // only one expected.
    const QJsonObject spark{{"APPID", "a"}, {"APISecret", "b"}, {"APIKey", "c"}, {"APIUrl", "wss://d"}};
    QTest::newRow("APPID") << account(1, "讯飞星火", "text", 1, spark) << "appidInput" << "APPID" << "请输入APPID";
    QTest::newRow("APISecret") << account(1, "讯飞星火", "text", 1, spark) << "apisecretInput" << "APISecret" << "请输入APISecret";
    QTest::newRow("APIKey") << account(1, "讯飞星火", "text", 1, spark) << "apikeyInput" << "APIKey" << "请输入APIKey";
    QTest::newRow("APIUrl") << account(1, "讯飞星火", "text", 1, spark) << "apiurlInput" << "APIUrl" << "请输入APIUrl";
    QTest::newRow("translation secret") << account(9, "百度翻译", "trans", 1, {{"APPID", "a"}, {"APISecret", "b"}})
                                        << "apisecretInput" << "APISecret" << "请输入APISecret";
    // The stored model is empty as well, but only the key is complained about, and the save with a
    // blank key later in the test must still go out.
    QTest::newRow("key") << account(2, "DeepSeek", "text", 1, keyAndModel("k", "")) << "api_keyInput" << "API_KEY"
                         << "请输入API_KEY";
    QTest::newRow("typed model") << account(8, "OpenApi", "text", 1, {{"API_KEY", "k"}, {"MODEL", "m"}})
                                 << "modelInput" << "MODEL" << "请输入模型";
    // BASE_URL and THREAD have to be in the account for their rows to exist at all. The message
    // says POST_URL although the key is BASE_URL.
    QTest::newRow("post url") << account(8, "OpenApi", "text", 1,
                                         {{"API_KEY", "k"}, {"MODEL", "m"}, {"BASE_URL", "https://e"}, {"THREAD", "2"}})
                              << "base_urlInput" << "BASE_URL" << "请输入POST_URL";
    QTest::newRow("threads") << account(8, "OpenApi", "text", 1,
                                        {{"API_KEY", "k"}, {"MODEL", "m"}, {"BASE_URL", "https://e"}, {"THREAD", "2"}})
                             << "threadInput" << "THREAD" << "请输入并发数";
}

void TestApiAccountDialog::emptyFieldsRefused()
{
    ApiAccountDialog *dialog = open(column<QJsonObject>("account"));
    QVERIFY(dialog);
    auto *input = child<TextInput>(dialog, column<QString>("cleared"));
    QVERIFY(input);
    typeInto(input, "");
    click(child<QPushButton>(dialog, "submitButton"));
    QCOMPARE(toastOnce(OverlayContent::InfoToast), column<QString>("message"));
    QVERIFY(input->isMarkedInvalid());
    // Checked after the toast has appeared, so the click has been handled by then and the empty
    // list means the save was held back.
    QVERIFY(m_ui->fake().requests("api.account.save").isEmpty());
    // Blanks pass the check and are kept as an empty text.
    tapAwayToast();
    // The check looks at the raw text and trimming comes after it: three blanks are not empty, so
    // they pass, and are then sent as "".
    typeInto(input, "   ");
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(m_ui->fake().waitForRequest("api.account.save"));
    const QJsonObject api = JsonText::object(m_ui->fake().lastRequest("api.account.save").form.text("api"));
    QFETCH(QString, key);
    // Needed before the comparison below, because a missing key would also read as an empty
    // string.
    QVERIFY(api.contains(key));
    QCOMPARE(api.value(key).toString(), QString());
}

// Counterpart to the "post url" and "threads" rows: this account holds neither BASE_URL nor
// THREAD, so the inputs must be absent and the keys must not slip into the request.
void TestApiAccountDialog::endpointRowsOnlyWhenHeld()
{
    ApiAccountDialog *dialog = open(account(8, "OpenApi", "text", 1, {{"BASE", "OpenAi"}, {"API_KEY", "k"}, {"MODEL", "gpt-4o"}}));
    QVERIFY(dialog);
    QVERIFY(!child<TextInput>(dialog, "base_urlInput"));
    QVERIFY(!child<TextInput>(dialog, "threadInput"));
    QCOMPARE(child<DropdownSelect>(dialog, "baseChoice")->labels(),
             (QStringList{"OpenAi", "智谱清言", "DeepSeek", "通义千问", "Kimi"}));
    child<DropdownSelect>(dialog, "baseChoice")->choose("Kimi");
    m_ui->fake().setReply("api.account.save", saved(account(8, "OpenApi", "text", 1, {})));
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(m_ui->fake().waitForRequest("api.account.save"));
    // Switching the base from OpenAi to Kimi changes BASE alone: the typed model "gpt-4o" stays,
    // and no endpoint keys are added.
    QCOMPARE(m_ui->fake().lastRequest("api.account.save").form.text("api"),
             QStringLiteral(R"({"API_KEY":"k","BASE":"Kimi","MODEL":"gpt-4o"})"));
    QTRY_VERIFY(m_result->done);
}

// The account does carry an alias, "备用", but the translation form has no row for it, so the
// request's alias must read as empty.
void TestApiAccountDialog::translationSendsNoAlias()
{
    ApiAccountDialog *dialog = open(account(9, "百度翻译", "trans", 1, {{"APPID", "a"}, {"APISecret", "b"}}, "备用"));
    QVERIFY(dialog);
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(m_ui->fake().waitForRequest("api.account.save"));
    QCOMPARE(m_ui->fake().lastRequest("api.account.save").form.text("alias"), QString());
    QCOMPARE(m_ui->fake().lastRequest("api.account.save").form.text("id"), QStringLiteral("9"));
}

void TestApiAccountDialog::addAnother()
{
    ApiAccountDialog *dialog =
        open(account(2, "通义千问", "text", 1, keyAndModel("sk-1", "qwen-turbo"), "主"), {.addMode = true});
    QVERIFY(dialog);
    // Add mode uses the given account as a template: key and alias start blank, while the chosen
    // model is carried over.
    QCOMPARE(child<TextInput>(dialog, "api_keyInput")->text(), QString());
    QCOMPARE(child<TextInput>(dialog, "aliasInput")->text(), QString());
    QCOMPARE(shown(child<DropdownSelect>(dialog, "modelChoice")), QStringLiteral("通义千问-Turbo"));
    typeInto(child<TextInput>(dialog, "api_keyInput"), "sk-2");
    typeInto(child<TextInput>(dialog, "aliasInput"), " 副 ");
    const QJsonObject back = account(11, "通义千问", "text", 1, keyAndModel("sk-2", "qwen-turbo"), "副");
    m_ui->fake().setReply("api.account.save", saved(back));
    shoot(&m_ui->window(), "api_account_dialog_add");
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_VERIFY(m_result->done);
    // Id 0 asks for a new account even though the template had id 2; the back-end's answer
    // supplies the real one, 11. The alias " 副 " is sent trimmed.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("api.account.save")),
             (QStringList{"method=api.account.save", "id=0", "name=通义千问", "type=text", "alias=副", "sort=",
                          R"(api={"API_KEY":"sk-2","MODEL":"qwen-turbo"})"}));
    QCOMPARE(*m_result->value, back);

    // OpenApi's typed model starts empty too.
    dialog = open(account(8, "OpenApi", "text", 1, {{"BASE", "OpenAi"}, {"API_KEY", "k"}, {"MODEL", "gpt"}}),
                  {.addMode = true});
    // This second dialog is only inspected, never submitted. The base choice carries over like the
    // model choice did, but the typed model is cleared like the key.
    QVERIFY(dialog);
    QCOMPARE(child<TextInput>(dialog, "modelInput")->text(), QString());
    QCOMPARE(shown(child<DropdownSelect>(dialog, "baseChoice")), QStringLiteral("OpenAi"));
}

// `toast` is the back-end's own message when it refuses, and the dialog's general "保存失败" when code
// 0 comes without a usable account.
void TestApiAccountDialog::failedEditLeavesCallerAccount_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("toast");
    QTest::newRow("refused") << failure(-1, "密钥无效") << "密钥无效";
    // Saved, the back-end says, but with nothing the screens could show as set up.
    QTest::newRow("answered without the account") << json(QJsonObject{{"code", 0}, {"msg", ""}}) << "保存失败";
    // An empty account object counts the same as no account at all.
    QTest::newRow("answered with an empty account")
        << json(QJsonObject{{"code", 0}, {"msg", ""}, {"account", QJsonObject()}}) << "保存失败";
}

// After a failure the dialog must stay open with the user's input, and the caller's own object
// must not have changed.
void TestApiAccountDialog::failedEditLeavesCallerAccount()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, toast);
    const QJsonObject given = account(2, "Kimi", "text", 1, keyAndModel("sk-old", "moonshot-v1-8k"), "甲");
    ApiAccountDialog *dialog = open(given);
    QVERIFY(dialog);
    typeInto(child<TextInput>(dialog, "api_keyInput"), "sk-new");
    m_ui->fake().setReply("api.account.save", reply);
    click(child<QPushButton>(dialog, "submitButton"));
    QCOMPARE(toastOnce(OverlayContent::ErrorToast), toast);
    QCOMPARE(topDialog(), dialog);
    // An unfinished outcome means the caller has been told nothing yet, so the user can still
    // correct the key and submit again.
    QVERIFY(!m_result->done);
    // The dialog's own record already has the new key "sk-new", which is why the caller's copy is
    // checked separately at the end.
    QCOMPARE(ApiAccountForm::api(dialog->record()).value("API_KEY").toString(), QStringLiteral("sk-new"));
    tapAwayToast();
    click(child<QToolButton>(dialog, "dialogCloseButton"));
    QTRY_VERIFY(m_result->done);
    // Closing after a failed save counts as a cancel, so the edited record is not handed out.
    QVERIFY(!m_result->value);
    QCOMPARE(given.value("api").toObject().value("API_KEY").toString(), QStringLiteral("sk-old"));
}

// Tries the deletion twice from one confirmation: first refused, then accepted.
void TestApiAccountDialog::deleteWithConfirmation()
{
    ApiAccountDialog *dialog = open(account(5, "DeepSeek", "text", -1, keyAndModel("k", "deepseek-chat")));
    QVERIFY(dialog);
    click(child<QPushButton>(dialog, "deleteButton"));
    auto *confirm = waitForDialog<AlertDialog>("confirmDialog");
    QVERIFY(confirm);
    QCOMPARE(child<TextLabel>(confirm, "confirmTitle")->text(), QStringLiteral("删除API"));
    // The account's name is placed in the question, so the user sees which one will go.
    QCOMPARE(child<TextLabel>(confirm, "confirmMessage")->text(), QStringLiteral("是否删除API DeepSeek ，删除后将无法找回。"));
    QCOMPARE(child<QPushButton>(confirm, "confirmButton")->text(), QStringLiteral("确定删除"));

    m_ui->fake().setReply("api.account.delete", failure(-1, "删除失败"));
    click(child<QPushButton>(confirm, "confirmButton"));
    QCOMPARE(toastOnce(OverlayContent::ErrorToast), QStringLiteral("删除失败"));
    // A refusal leaves the confirmation on top, which is what lets the second attempt below click
    // the same button.
    QCOMPARE(topDialog(), confirm);
    tapAwayToast();

    m_ui->fake().setReply("api.account.delete", json(QJsonObject{{"code", 0}, {"msg", ""}}));
    // Held before the click, so the overlay can be read while the deletion is still in flight.
    m_ui->fake().holdReplies("api.account.delete");
    click(child<QPushButton>(confirm, "confirmButton"));
    QVERIFY(m_ui->fake().waitForHeld("api.account.delete"));
    QCOMPARE(overlayText(), QStringLiteral("正在删除API"));
    m_ui->fake().releaseHeld();
    QTRY_VERIFY(m_result->done);
    // A deletion returns this marker instead of an account, so the caller can tell it from a save.
    QCOMPARE(*m_result->value, (QJsonObject{{"is_del", true}}));
    QCOMPARE(m_ui->fake().lastRequest("api.account.delete").form.text("id"), QStringLiteral("5"));
    // Both the confirmation and the account dialog must close. This is polled because the outcome
    // may be set before they are gone.
    QTRY_COMPARE(openDialogCount(), 0);
}

void TestApiAccountDialog::consoleLink()
{
    // Lives through both halves of the test, so the count at the end covers both clicks.
    UrlRecorder urls;
    ApiAccountDialog *dialog = open(account(2, "DeepSeek", "text", 1, keyAndModel("k", "")));
    QVERIFY(dialog);
    child<TextLabel>(dialog, "consoleLink")->setFocus();
    QTest::mouseClick(child<TextLabel>(dialog, "consoleLink"), Qt::LeftButton);
    QCOMPARE(toastOnce(OverlayContent::SuccessToast), QStringLiteral("已在浏览器打开"));
    QCOMPARE(urls.opened.size(), 1);
    QCOMPARE(urls.opened.first().scheme(), QStringLiteral("https"));
    dismissOverlay();
    QVERIFY(overlayGone());
    // Ends the first dialog so that its outcome is settled before the next open() replaces it.
    dialog->finish();
    QTRY_VERIFY(m_result->done);

    dialog = open(account(8, "OpenApi", "text", 1, {}));
    QVERIFY(dialog);
    QTest::mouseClick(child<TextLabel>(dialog, "consoleLink"), Qt::LeftButton);
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("请根据不同的平台自行申请，也可以对接自部署模型！"));
    // Still 1, from the first half: for OpenApi the link shows a hint and opens nothing.
    QCOMPARE(urls.opened.size(), 1);
}

// With no name, type or keys, the dialog must still open on the general form and be cancellable.
void TestApiAccountDialog::emptyAccountOpens()
{
    ApiAccountDialog *dialog = open({});
    QVERIFY(dialog);
    // The two spaces are right: the empty name sits between "设置 " and " 接口".
    QCOMPARE(dialogTitle(dialog), QStringLiteral("设置  接口"));
    QVERIFY(child<DropdownSelect>(dialog, "modelChoice")->labels().isEmpty());
    // Nothing is selected, so the list shows its prompt.
    QCOMPARE(shown(child<DropdownSelect>(dialog, "modelChoice")), QStringLiteral("请选择模型"));
    click(child<QPushButton>(dialog, "cancelButton"));
    QTRY_VERIFY(m_result->done);
}

// Supplies main() and runs the private slots, pairing each with its _data function. The moc
// include after it is needed because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TestApiAccountDialog)
#include "tst_api_account_dialog.moc"
