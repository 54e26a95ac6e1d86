// The writing instruction panel in a dialog of the real main window over the fake back-end:
// what it opens on from the settings, the model choice and the languages that follow it, the
// modes and their boxes, what validation writes or refuses, and the history of sets.
#include "writing_fixture.h"

#include "common/dialogs/dialog_launcher.h"
#include "common/forms/labelled_checkbox.h"
#include "common/dialogs/selectable_list_dialog.h"
#include "writing/ui/api_account_dialog.h"
#include "writing/ui/writing_instructions_panel.h"

#include <QListWidget>
#include <QVBoxLayout>

using namespace WritingTest;

namespace {
// A dialog that shows the panel, as the writing dialogs do.
class PanelHost final : public DialogLayer
{
public:
    // The layout reparents the panel to this dialog, so the dialog owns it and deletes it. The
    // options are moved straight through into the panel, so the host has nothing left of them
    // afterwards.
    explicit PanelHost(WritingInstructionsPanelOptions options)
    {
        setObjectName("panelHost");
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 20, 20, 20);
        panel = new WritingInstructionsPanel(std::move(options));
        layout->addWidget(panel);
        setFixedWidth(420);
    }
    // Borrowed for the tests' convenience; it is valid only as long as the host dialog lives.
    WritingInstructionsPanel *panel = nullptr;
};

// The accounts differ on purpose: 2 has an alias, which shows in its label, 3 has none, and 4 has
// neither key nor model, so choosing it leads to the account dialog instead of a plain choice.
QJsonArray textAccounts()
{
    return QJsonArray{account(2, "通义千问", "text", 1, keyAndModel("sk-1", "qwen-max"), "主"),
                      account(3, "DeepSeek", "text", 1, keyAndModel("sk-2", "deepseek-chat")),
                      account(4, "Kimi", "text", 0, keyAndModel("", ""))};
}

// Ids count from 1 in list order. With the three languages of init(), 中文 is 1, 英语 is 2 and 日语 is
// 3, and the tests choose and compare languages by these numbers.
QJsonArray named(const QStringList &names)
{
    QJsonArray list;
    for (int i = 0; i < names.size(); ++i)
        list.append(QJsonObject{{"id", i + 1}, {"name", names.at(i)}});
    return list;
}
} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so no row sees
// the requests, settings or dialogs of another. A test sets its replies and settings first, then
// calls openPanel(), then drives the child widgets by object name.
class TestWritingInstructionsPanel final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensOnDefaults();
    void rememberedModelAndLanguage_data();
    void rememberedModelAndLanguage();
    void callerAccount();
    void modelChangeReloadsLanguages();
    void unconfiguredModelThroughAccountDialog();
    void modesAndValidation_data();
    void modesAndValidation();
    void failedLoads();
    void historyRestoreAndDelete();

private:
    // Gives a null pointer when the panel does not settle in time, so callers check the result
    // with QVERIFY before they use it.
    WritingInstructionsPanel *openPanel(WritingInstructionsPanelOptions options = {});
    std::unique_ptr<ServersUiFixture> m_ui;
    // The dialog of the latest openPanel() call, not owned here. Tests compare it with topDialog()
    // to see that a dialog opened above it has closed.
    PanelHost *m_host = nullptr;
};

// The replies are in place before a panel exists, because load() asks for the accounts and the
// languages at once.
void TestWritingInstructionsPanel::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
    m_ui->fake().setReply("api.account.search", accountList(textAccounts()));
    // Answers whatever has no reply of its own. The language list depends on the model name sent:
    // DeepSeek gets 中文 alone, any other name, the empty one included, gets three languages. Other
    // methods get a bare success.
    m_ui->fake().setDefaultReply([](const ReceivedRequest &request) -> QByteArray {
        if (request.method == "lan.search")
            return languages(request.form.text("g_name") == "DeepSeek" ? named({"中文"}) : named({"中文", "英语", "日语"}));
        return json(QJsonObject{{"code", 0}, {"msg", ""}});
    });
}

// The borrowed dialog pointer is dropped before the fixture goes, so nothing can reach a dialog of
// an earlier row through it.
void TestWritingInstructionsPanel::cleanup()
{
    m_host = nullptr;
    m_ui.reset();
}

// Shows the host, starts the load and returns once the panel has settled, whether the load
// succeeded or failed. Settings the panel should open on must be written before this call, and so
// must the replies that differ from those of init().
WritingInstructionsPanel *TestWritingInstructionsPanel::openPanel(WritingInstructionsPanelOptions options)
{
    m_host = new PanelHost(std::move(options));
    openDialog(m_host);
    WritingInstructionsPanel *panel = m_host->panel;
    panel->load();
    // The load ends in one of two ways: the language request goes out, or the accounts fail and an
    // error toast appears. The count must be exactly 1, so a test that opens a second panel has to
    // clear the recorded requests first, as failedLoads() does.
    if (!QTest::qWaitFor([&] { return m_ui->fake().requests("lan.search").size() == 1 || overlayContent() == OverlayContent::ErrorToast; }))
        return nullptr;
    // A recorded request does not mean that its reply has been applied. Waiting for the busy
    // overlay to go closes that gap; a toast may be showing by then.
    if (!QTest::qWaitFor([&] { return overlayContent() != OverlayContent::Busy; }))
        return nullptr;
    return panel;
}

// With nothing in the settings, the panel shows the default set: professional mode, 英语 and empty
// boxes.
void TestWritingInstructionsPanel::opensOnDefaults()
{
    WritingInstructionsPanel *panel = openPanel();
    QVERIFY(panel);
    // No model is chosen yet, so the languages are asked for with an empty model name.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("lan.search")), (QStringList{"method=lan.search", "g_name="}));
    QCOMPARE(panel->chosenModelId(), qint64(0));
    QCOMPARE(shown(child<DropdownSelect>(panel, "modelChoice")), QStringLiteral("请选择GPT模型"));
    QCOMPARE(child<DropdownSelect>(panel, "modelChoice")->labels(),
             (QStringList{"请选择GPT模型", "通义千问 - 主", "DeepSeek", "Kimi"}));
    QVERIFY(child<LabelledCheckbox>(panel, "professionalMode")->value());
    QVERIFY(!child<LabelledCheckbox>(panel, "simpleMode")->value());
    QCOMPARE(shown(child<DropdownSelect>(panel, "languageChoice")), QStringLiteral("英语"));
    // Mode 02 shows the section rows and hides the word count; mode 01 does the reverse.
    QVERIFY(child<TextInput>(panel, "sectionInput")->isVisible());
    QVERIFY(!child<TextInput>(panel, "wordsInput")->isVisible());
    // A stored count of 0 appears as an empty box, and an empty box is read back as 0, so the
    // round trip changes nothing.
    QCOMPARE(child<TextInput>(panel, "sectionInput")->text(), QString());
    QCOMPARE(child<QToolButton>(panel, "sectionWordsHelp")->toolTip(),
             QStringLiteral("数值越大每个章节的字数越多，参考范围：300～1000"));
    QVERIFY(panel->validate());
    // The result has role and style as empty texts, which the default script leaves out.
    // QJsonObject compares by key, so the order written here does not matter.
    QCOMPARE(panel->script(), (QJsonObject{{"mode", "02"}, {"language", "英语"}, {"command", QJsonArray()}, {"words", 0},
                                           {"section", 0}, {"section_words", 0}, {"role", ""}, {"style", ""}}));
    shoot(&m_ui->window(), "writing_instructions_panel");
}

// Each row stores a model and a language, then names the model that ends up chosen, the model name
// sent with the language request and the text the language box shows.
void TestWritingInstructionsPanel::rememberedModelAndLanguage_data()
{
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("language");
    QTest::addColumn<qint64>("model");
    QTest::addColumn<QString>("gName");
    QTest::addColumn<QString>("languageShown");

    QTest::newRow("configured, language kept") << R"({"id":2,"name":"通义千问"})" << "日语" << qint64(2) << "通义千问" << "日语";
    // DeepSeek writes 中文 alone in this fixture, so the stored 英语 is dropped and the box falls back
    // to its hint, which ends in a blank because no language follows it.
    QTest::newRow("language the model lacks") << R"({"id":3,"name":"DeepSeek"})" << "英语" << qint64(3) << "DeepSeek"
                                              << "指定语种 ";
    // Account 4 is not configured, so the remembered choice is ignored: the id is 0, the name sent
    // is empty, and the full list that comes back still contains 英语.
    QTest::newRow("not configured") << R"({"id":4,"name":"Kimi"})" << "英语" << qint64(0) << "" << "英语";
}

void TestWritingInstructionsPanel::rememberedModelAndLanguage()
{
    // Both settings have to be written before openPanel(), since the panel takes its model and its
    // set from them while it opens.
    settings().setString("text_select_gpt", column<QString>("remembered"));
    QJsonObject script = WritingInstructions::defaultScript();
    script.insert("language", column<QString>("language"));
    script.insert("mode", "01");
    script.insert("words", 800);
    // The empty middle entry checks that a blank line survives: the list is joined with line
    // breaks and shows as 一, an empty line and 三.
    script.insert("command", QJsonArray{"一", "", "三"});
    settings().setString("article_start_script4", JsonText::compact(script));
    WritingInstructionsPanel *panel = openPanel();
    QVERIFY(panel);
    QCOMPARE(panel->chosenModelId(), column<qint64>("model"));
    QCOMPARE(m_ui->fake().lastRequest("lan.search").form.text("g_name"), column<QString>("gName"));
    QCOMPARE(shown(child<DropdownSelect>(panel, "languageChoice")), column<QString>("languageShown"));
    QVERIFY(child<LabelledCheckbox>(panel, "simpleMode")->value());
    QVERIFY(child<TextInput>(panel, "wordsInput")->isVisible());
    QVERIFY(!child<TextInput>(panel, "sectionInput")->isVisible());
    QCOMPARE(child<TextInput>(panel, "wordsInput")->text(), QStringLiteral("800"));
    QCOMPARE(child<TextInput>(panel, "commandInput")->text(), QStringLiteral("一\n\n三"));
}

// A panel opened for a given account prefers that account to the remembered model, and with
// remembersModel off its choices leave the setting alone.
void TestWritingInstructionsPanel::callerAccount()
{
    settings().setString("text_select_gpt", R"({"id":2,"name":"通义千问"})");
    // Designated initialisers must follow the order in which the options are declared; fields left
    // out keep their defaults.
    WritingInstructionsPanel *panel = openPanel({.modelHint = "请选择模型",
                                                 .sectionWordsHelp = false,
                                                 .callerAccountId = 3,
                                                 .choosesAccount = true,
                                                 .remembersModel = false});
    QVERIFY(panel);
    QCOMPARE(panel->chosenModelId(), qint64(3));
    // The remembered form of a model has just an id and a name. Finding a status here shows that
    // choosesAccount made the panel hold the matched account itself.
    QCOMPARE(panel->state().chosenModel().value("status").toInt(), 1);
    QVERIFY(!child<QToolButton>(panel, "sectionWordsHelp"));
    child<DropdownSelect>(panel, "modelChoice")->choose("2");
    QTRY_COMPARE(m_ui->fake().requests("lan.search").size(), 2);
    QCOMPARE(panel->chosenModelId(), qint64(2));
    QCOMPARE(settings().getString("text_select_gpt").value_or(QString()), QStringLiteral(R"({"id":2,"name":"通义千问"})"));
    child<DropdownSelect>(panel, "modelChoice")->choose("3");
    QTRY_COMPARE(m_ui->fake().requests("lan.search").size(), 3);
    // Account 3 differs from the remembered 2, so a setting that still names 2 proves that the
    // choice was not written.
    QCOMPARE(settings().getString("text_select_gpt").value_or(QString()), QStringLiteral(R"({"id":2,"name":"通义千问"})"));
    // Going back to the prompt entry, id 0, clears the model without asking for languages again,
    // so the count stays at 3.
    child<DropdownSelect>(panel, "modelChoice")->choose("0");
    QCOMPARE(panel->chosenModelId(), qint64(0));
    QCOMPARE(m_ui->fake().requests("lan.search").size(), 3);
}

// A new model brings a new language list, and a language that the list lacks is taken out of the
// set.
void TestWritingInstructionsPanel::modelChangeReloadsLanguages()
{
    WritingInstructionsPanel *panel = openPanel();
    QVERIFY(panel);
    // The id is 日语 in the three-language list that the panel opened with.
    child<DropdownSelect>(panel, "languageChoice")->choose("3");
    QCOMPARE(panel->script().value("language").toString(), QStringLiteral("日语"));
    child<DropdownSelect>(panel, "modelChoice")->choose("3");
    QTRY_COMPARE(m_ui->fake().requests("lan.search").size(), 2);
    QCOMPARE(m_ui->fake().lastRequest("lan.search").form.text("g_name"), QStringLiteral("DeepSeek"));
    // The request is recorded before its reply is applied, so the change of language needs a wait
    // of its own. The new list has no 日语, hence id 0 and an empty language.
    QTRY_COMPARE(panel->languageId(), qint64(0));
    QCOMPARE(panel->script().value("language").toString(), QString());
    QCOMPARE(shown(child<DropdownSelect>(panel, "languageChoice")), QStringLiteral("指定语种 "));
    QCOMPARE(settings().getString("text_select_gpt").value_or(QString()), QStringLiteral(R"({"id":3,"name":"DeepSeek"})"));
}

// Choosing an account without a key opens its account dialog, and the choice counts only after a
// successful save.
void TestWritingInstructionsPanel::unconfiguredModelThroughAccountDialog()
{
    WritingInstructionsPanel *panel = openPanel();
    QVERIFY(panel);
    child<DropdownSelect>(panel, "modelChoice")->choose("4");
    auto *accountDialog = waitForDialog<ApiAccountDialog>();
    QVERIFY(accountDialog);
    click(child<QPushButton>(accountDialog, "cancelButton"));
    // The cast gives both sides the same type, which QCOMPARE needs to compare the pointers. The
    // wait covers the time the account dialog takes to close.
    QTRY_COMPARE(topDialog(), static_cast<DialogLayer *>(m_host));
    // Cancelling leaves the earlier choice, here none, and sends no language request beyond the
    // one from opening.
    QCOMPARE(panel->chosenModelId(), qint64(0));
    QCOMPARE(m_ui->fake().requests("lan.search").size(), 1);

    child<DropdownSelect>(panel, "modelChoice")->choose("4");
    accountDialog = waitForDialog<ApiAccountDialog>();
    QVERIFY(accountDialog);
    typeInto(child<TextInput>(accountDialog, "api_keyInput"), "sk-kimi");
    // The save reply must be set before the click on submit. It returns account 4 with status 1, a
    // key and a model, and the panel can then choose it.
    m_ui->fake().setReply("api.account.save", saved(account(4, "Kimi", "text", 1, keyAndModel("sk-kimi", "moonshot-v1-8k"))));
    click(child<QPushButton>(accountDialog, "submitButton"));
    // After the save the panel carries on as for any configured model: it chooses the account,
    // asks for its languages and remembers its id and name.
    QTRY_COMPARE(panel->chosenModelId(), qint64(4));
    QTRY_COMPARE(m_ui->fake().requests("lan.search").size(), 2);
    QCOMPARE(m_ui->fake().lastRequest("lan.search").form.text("g_name"), QStringLiteral("Kimi"));
    QCOMPARE(settings().getString("text_select_gpt").value_or(QString()), QStringLiteral(R"({"id":4,"name":"Kimi"})"));
}

// Each row puts a bad text into one box and expects that box's own message. The flag picks the
// mode, because the box has to be on screen to be typed into.
void TestWritingInstructionsPanel::modesAndValidation_data()
{
    QTest::addColumn<bool>("simple");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("section count") << false << "sectionInput" << "3a" << "章节数量：应该输入正确的数字";
    QTest::newRow("section length") << false << "sectionWordsInput" << "长" << "章节长度：应该输入正确的数字";
    QTest::newRow("words") << true << "wordsInput" << "1.5" << "请输入纯数字";
}

void TestWritingInstructionsPanel::modesAndValidation()
{
    QFETCH(bool, simple);
    WritingInstructionsPanel *panel = openPanel();
    QVERIFY(panel);
    // The blanks around the role are there to show that this text is kept as typed, unlike the
    // number boxes, where blanks around digits are ignored.
    typeInto(child<TextInput>(panel, "roleInput"), " 营销专家 ");
    typeInto(child<TextInput>(panel, "commandInput"), "一\n\n三");
    // Typed while the section rows are still visible. In the simple row the mode changes before
    // anything is validated, so this 4 is not written to the set.
    typeInto(child<TextInput>(panel, "sectionInput"), " 4 ");
    if (simple) {
        clickBox(child<LabelledCheckbox>(panel, "simpleMode"));
        QCOMPARE(panel->script().value("mode").toString(), QStringLiteral("01"));
        QVERIFY(!child<LabelledCheckbox>(panel, "professionalMode")->value());
        QVERIFY(child<TextInput>(panel, "wordsInput")->isVisible());
    }
    QFETCH(QString, box);
    typeInto(child<TextInput>(panel, box), column<QString>("text"));
    QVERIFY(!panel->validate());
    QCOMPARE(toastOnce(OverlayContent::InfoToast), column<QString>("refusal"));
    tapAwayToast();
    // An empty box counts as 0, so clearing the bad text is enough for validation to pass.
    typeInto(child<TextInput>(panel, box), "");
    QVERIFY(panel->validate());
    const QJsonObject script = panel->script();
    QCOMPARE(script.value("role").toString(), QStringLiteral(" 营销专家 "));
    QCOMPARE(script.value("command").toArray(), (QJsonArray{"一", "", "三"}));
    // Only the rows on screen write.
    const int section = simple || box == "sectionInput" ? 0 : 4;
    // Simple mode hides the section box, so its 4 stays out and the result is 0. The section count
    // row has just emptied the box, also 0. In the section length row the box still holds 4.
    QCOMPARE(script.value("section").toInt(), section);
    QCOMPARE(script.value("words").toInt(), 0);
    if (!simple) {
        // Clicking the mode that is already on switches to the other one, so a mode is still
        // chosen and the set now says 01.
        clickBox(child<LabelledCheckbox>(panel, "professionalMode"));
        QCOMPARE(panel->script().value("mode").toString(), QStringLiteral("01"));
        typeInto(child<TextInput>(panel, "wordsInput"), "900");
        QVERIFY(panel->validate());
        QCOMPARE(panel->script().value("words").toInt(), 900);
        // The section count written while its row was visible stays in the set after the switch;
        // validating in simple mode does not reset it.
        QCOMPARE(panel->script().value("section").toInt(), section);
    }
    panel->saveScript(true, true);
    QVERIFY(m_ui->fake().waitForRequest("article.script.save"));
    // Comparing parsed objects instead of text keeps key order and spacing out of the check. The
    // back-end and the settings must both receive the same set as script() returns.
    QCOMPARE(JsonText::object(m_ui->fake().lastRequest("article.script.save").form.text("script")), panel->script());
    QCOMPARE(JsonText::object(settings().getString("article_start_script4").value_or(QString())), panel->script());
}

// Failures differ in weight: languages and history end in an info toast on a usable panel, while
// failed accounts end in an error toast and stop the load.
void TestWritingInstructionsPanel::failedLoads()
{
    m_ui->fake().setReply("lan.search", failure(-1, "语种读取失败"));
    WritingInstructionsPanel *panel = openPanel();
    QVERIFY(panel);
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("语种读取失败"));
    // Without a new list there is nothing to check the language against, so the set keeps its 英语.
    QCOMPARE(panel->script().value("language").toString(), QStringLiteral("英语"));
    tapAwayToast();
    m_ui->fake().setReply("article.script.search", failure(-1, "历史读取失败"));
    click(child<QToolButton>(panel, "historyButton"));
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("历史读取失败"));
    // The count is still 1, the host itself: a failed history request opens no list dialog.
    QCOMPARE(openDialogCount(), 1);
    m_host->finish();

    // openPanel() waits for exactly one language request, and the first panel already sent one.
    // Without this the wait would end at once on the old entry.
    m_ui->fake().clearRequests();
    m_ui->fake().setReply("api.account.search", failure(-1, "账号读取失败"));
    panel = openPanel();
    QVERIFY(panel);
    QCOMPARE(toastOnce(OverlayContent::ErrorToast), QStringLiteral("账号读取失败"));
    // The languages are asked for after the accounts, so failed accounts mean no such request, and
    // the model box is left with its prompt alone.
    QVERIFY(m_ui->fake().requests("lan.search").isEmpty());
    QCOMPARE(child<DropdownSelect>(panel, "modelChoice")->labels(), (QStringList{"请选择GPT模型"}));
}

void TestWritingInstructionsPanel::historyRestoreAndDelete()
{
    WritingInstructionsPanel *panel = openPanel();
    QVERIFY(panel);
    QJsonObject kept = WritingInstructions::defaultScript();
    kept.insert("language", "日语");
    kept.insert("role", "编辑");
    kept.insert("section", 5);
    // A copy, so the change of language below leaves the first set as it is.
    QJsonObject other = kept;
    other.insert("language", "法语");
    const QJsonArray history{QJsonObject{{"id", 31}, {"name", "专业 · 日语"}, {"content", kept}},
                             QJsonObject{{"id", 32}, {"name", "专业 · 法语"}, {"content", JsonText::compact(other)}}};
    m_ui->fake().setReply("article.script.search", json(QJsonObject{{"code", 0}, {"msg", ""}, {"script_list", history}}));
    click(child<QToolButton>(panel, "historyButton"));
    auto *list = waitForDialog<SelectableListDialog>();
    QVERIFY(list);
    QVERIFY(child<TextLabel>(list, "dialogTitle"));
    QCOMPARE(child<TextLabel>(list, "dialogTitle")->text(), QStringLiteral("历史指令"));
    QCOMPARE(list->entryKeys(), (QStringList{"31", "32"}));

    // A double click deletes the entry.
    QListWidget *entries = list->entryList();
    const QRect second = entries->visualItemRect(entries->item(1));
    // A real double click begins with a single one, so a plain click comes first. It must not
    // restore entry 32 and close the list, or the delete that follows could not happen.
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(entries->viewport(), Qt::LeftButton, {}, second.center());
    QVERIFY(m_ui->fake().waitForRequest("article.script.delete"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.script.delete")), (QStringList{"method=article.script.delete", "id=32"}));
    QTRY_COMPARE(list->entryKeys(), (QStringList{"31"}));

    // A click restores the set into the boxes.
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entries->visualItemRect(entries->item(0)).center());
    // The list closes by itself after a restore, which leaves the host on top again.
    QTRY_COMPARE(topDialog(), static_cast<DialogLayer *>(m_host));
    QCOMPARE(child<TextInput>(panel, "roleInput")->text(), QStringLiteral("编辑"));
    QCOMPARE(child<TextInput>(panel, "sectionInput")->text(), QStringLiteral("5"));
    // The set stores the language by name; the id 3 is found by looking that name up in the
    // panel's current list.
    QCOMPARE(panel->languageId(), qint64(3));
    QCOMPARE(shown(child<DropdownSelect>(panel, "languageChoice")), QStringLiteral("日语"));

    // A set whose language the list lacks chooses none; the box's hint names it.
    QJsonObject foreign = kept;
    foreign.insert("language", "法语");
    m_ui->fake().setReply("article.script.search",
                          json(QJsonObject{{"code", 0}, {"msg", ""},
                                           {"script_list", QJsonArray{QJsonObject{{"id", 33}, {"name", "法"}, {"content", foreign}}}}}));
    click(child<QToolButton>(panel, "historyButton"));
    list = waitForDialog<SelectableListDialog>();
    QVERIFY(list);
    entries = list->entryList();
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entries->visualItemRect(entries->item(0)).center());
    QTRY_COMPARE(topDialog(), static_cast<DialogLayer *>(m_host));
    QCOMPARE(panel->languageId(), qint64(0));
    QCOMPARE(shown(child<DropdownSelect>(panel, "languageChoice")), QStringLiteral("指定语种 法语"));
    // The id is 0, yet the set keeps the foreign language. A restore preserves the name, whereas a
    // change of model empties it.
    QCOMPARE(panel->script().value("language").toString(), QStringLiteral("法语"));

    // No set kept yet: the list says so.
    m_ui->fake().setReply("article.script.search", json(QJsonObject{{"code", 0}, {"msg", ""}, {"script_list", QJsonArray()}}));
    click(child<QToolButton>(panel, "historyButton"));
    list = waitForDialog<SelectableListDialog>();
    QVERIFY(list);
    QVERIFY(list->entryKeys().isEmpty());
    QStringList texts;
    // Hidden labels are skipped, so the check covers what the user can see.
    for (TextLabel *label : list->findChildren<TextLabel *>()) {
        if (label->isVisible())
            texts.append(label->text());
    }
    QVERIFY2(texts.contains(QStringLiteral("历史指令")) && texts.contains(QStringLiteral("暂无历史指令")),
             qPrintable(texts.join(u'/')));
}

// Starts a QApplication, which widgets need. The test class is declared in a source file, so its
// generated moc code is included at the end.
QTEST_MAIN(TestWritingInstructionsPanel)
#include "tst_writing_instructions_panel.moc"
