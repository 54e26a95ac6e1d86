// The rewrite settings dialog in the real main window over the fake back-end, opened through its
// launcher: the rows and size each caller's title gives, the map it returns, what it keeps in or
// leaves out of the settings by the caller's arguments, the parts to rewrite and the caller's
// categories arriving while the dialog is in use.
#include "writing_fixture.h"

#include "codes_ui/codes_ui_support.h"
#include "common/forms/category_chips.h"
#include "writing/ui/rewrite_settings_dialog.h"
#include "writing/ui/writing_instructions_panel.h"

using namespace WritingTest;

namespace {
// The tests refer to these accounts by id: 2 in the stored setting, and "2" or "3" when choosing
// from the dropdown.
QJsonArray textAccounts()
{
    return QJsonArray{account(2, "通义千问", "text", 1, keyAndModel("sk-1", "qwen-max")),
                      account(3, "DeepSeek", "text", 1, keyAndModel("sk-2", "deepseek-chat"))};
}

// The numeric id is the code of the key's first character, for example 97 for "aaaaaa" and 98 for
// "bbbbbb". Keys must therefore not be empty, and they need different first letters to get
// different ids.
QJsonObject category(const QString &key, const QString &name)
{
    return QJsonObject{{"id", key.at(0).unicode()}, {"name", name}, {"parent_id", 0}, {"uni_key", key}};
}

// Lets JSON text be compared as objects, so key order and spacing do not matter. Text that is not
// an object gives an empty one.
QJsonObject parsed(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}
} // namespace

class TestRewriteSettingsDialog final : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls init and cleanup around every test function and every data row, so each row gets
    // its own window and fake back-end.
    void init();
    void cleanup();
    void answerByTitle_data();
    void answerByTitle();
    void refusalsAndParts();
    void callerArgumentsKeepSettings();
    void categoriesAfterChipsPicked();
    void publishingRow();

private:
    RewriteSettingsDialog *open(const QString &title, DialogLauncher::RewriteSettingsOptions options = {});
    // Replaced in init for each run; the dialogs, the requests and the fake replies of a test all
    // go through it.
    std::unique_ptr<ServersUiFixture> m_ui;
    // Holds the launcher's answer once the dialog is finished. Each call to open replaces it, so a
    // test reads the result of the dialog it opened last.
    std::shared_ptr<Outcome<std::optional<QJsonObject>>> m_outcome;
};

void TestRewriteSettingsDialog::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
    // The replies have to be in place before a dialog opens, because opening it already sends
    // requests.
    m_ui->fake().setReply("api.account.search", accountList(textAccounts()));
    m_ui->fake().setReply("lan.search", languages(QJsonArray{QJsonObject{{"id", 1}, {"name", "英语"}}}));
    // "bbbbbb" comes before "aaaaaa" on purpose: the tests can then tell the reply's order from
    // the order in which the caller named the keys.
    m_ui->fake().setReply("article.cate.search",
                          json(QJsonObject{{"code", 0},
                                           {"msg", ""},
                                           {"cate_list", QJsonArray{category("bbbbbb", "宠物"), category("aaaaaa", "猫")}}}));
}

void TestRewriteSettingsDialog::cleanup()
{
    // The outcome goes first, while the window and back-end its dialog ran on still exist.
    m_outcome.reset();
    m_ui.reset();
}

// Returns the dialog only once it is ready for input, or null when a step fails, so callers check
// the pointer first. Settings that should shape the dialog are written before this call.
RewriteSettingsDialog *TestRewriteSettingsDialog::open(const QString &title, DialogLauncher::RewriteSettingsOptions options)
{
    m_outcome = start(DialogLauncher::openRewriteSettingsDialog(title, std::move(options)));
    auto *dialog = waitForDialog<RewriteSettingsDialog>();
    // The order counts: the overlay is looked at only after the language request has been seen,
    // otherwise the check could pass before loading began. This is also the first "lan.search" of
    // each dialog, which is why later waits expect two.
    if (!dialog || !m_ui->fake().waitForRequest("lan.search") || !overlayGone())
        return nullptr;
    return dialog;
}

void TestRewriteSettingsDialog::answerByTitle_data()
{
    // The three boolean columns say whether the row of widgets exists at all in that layout, not
    // whether it is switched on.
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("parts");
    QTest::addColumn<bool>("categories");
    QTest::addColumn<bool>("publishing");

    QTest::newRow("rewrite") << "智能改写" << 560 << true << false << false;
    QTest::newRow("assist") << "智能辅写" << 520 << false << false << false;
    QTest::newRow("library") << "写作设置" << 560 << false << true << false;
    QTest::newRow("keywords") << "关键词写文章" << 600 << false << true << true;
    QTest::newRow("other") << "伪原创设置" << 600 << false << true << false;
}

void TestRewriteSettingsDialog::answerByTitle()
{
    QFETCH(QString, title);
    // A stored publishing setup goes out with every title, shown or not.
    settings().setString("article_publish_setup", R"({"gid":5,"title":"任务_1234"})");
    // With an account stored, the model is already selected when the dialog opens, so this test
    // can submit without choosing one.
    settings().setString("text_select_gpt", R"({"id":2,"name":"通义千问"})");
    RewriteSettingsDialog *dialog = open(title);
    QVERIFY(dialog);
    QCOMPARE(dialog->height(), column<int>("height"));
    QCOMPARE(dialog->width(), 500);
    // A missing widget is found as null, so the pointer turned into a bool tells whether the
    // layout has the row.
    QCOMPARE(bool(child<LabelledCheckbox>(dialog, "rewrite_title")), column<bool>("parts"));
    QCOMPARE(bool(child<CategoryChips>(dialog, "categoryChips")), column<bool>("categories"));
    QCOMPARE(bool(child<QPushButton>(dialog, "autoPublishButton")), column<bool>("publishing"));
    QCOMPARE(shown(child<DropdownSelect>(dialog, "modelChoice")), QStringLiteral("通义千问"));
    if (column<bool>("categories"))
        QCOMPARE(child<TextLabel>(child<CategoryChips>(dialog, "categoryChips")->addButton(), QString())->text(),
                 QStringLiteral("添加分类"));
    // Whatever the layout, the panel's hints show whole, and "发布" lines up with its fields.
    QVERIFY(hintFits(child<TextInput>(dialog, "sectionInput")));
    if (column<bool>("publishing"))
        QCOMPARE(leftIn(child<QPushButton>(dialog, "autoPublishButton"), dialog),
                 leftIn(child<TextInput>(dialog, "sectionInput"), dialog));
    shoot(&m_ui->window(), "rewrite_settings_" + QString(QTest::currentDataTag()));
    // Drops what was requested while opening, so the save counted further down can only come from
    // the submit.
    m_ui->fake().clearRequests();
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_VERIFY(m_outcome->done);
    QVERIFY(m_outcome->value);
    const QJsonObject answer = *m_outcome->value;
    // keys() is sorted. The answer has the same six entries for every title, including entries
    // whose rows the layout does not show.
    QCOMPARE(answer.keys(), (QStringList{"api_id", "cate_keys", "cate_list", "publish", "rewrite", "script"}));
    QCOMPARE(answer.value("api_id").toInt(), 2);
    // "publish" and "script" travel as JSON text, while "rewrite" and the category lists are real
    // arrays.
    QCOMPARE(parsed(answer.value("publish").toString()), parsed(R"({"gid":5,"title":"任务_1234"})"));
    // Untouched, all four parts are returned in their default order, even for titles without the
    // checkboxes.
    QCOMPARE(answer.value("rewrite").toArray(), (QJsonArray{"title", "keywords", "description", "content"}));
    QCOMPARE(answer.value("cate_keys").toArray(), QJsonArray());
    const QJsonObject script = parsed(answer.value("script").toString());
    QCOMPARE(script.value("language").toString(), QStringLiteral("英语"));
    QCOMPARE(script.value("mode").toString(), QStringLiteral("02"));
    // The save may reach the back-end after the dialog has answered, so it is waited for.
    QTRY_COMPARE(m_ui->fake().requests("article.script.save").size(), 1);
    // The same text goes to three places: the back-end, the settings and the answer. Comparing it
    // as text rather than as parsed JSON makes sure they do not differ even in formatting.
    QCOMPARE(m_ui->fake().lastRequest("article.script.save").form.text("script"), answer.value("script").toString());
    QCOMPARE(settings().getString("article_start_script4").value_or(QString()), answer.value("script").toString());
    QVERIFY(settings().containsKey("article_publish_setup"));
}

void TestRewriteSettingsDialog::refusalsAndParts()
{
    RewriteSettingsDialog *dialog = open("智能改写");
    QVERIFY(dialog);
    auto *submit = child<QPushButton>(dialog, "submitButton");
    // No account is stored here, so nothing is selected and the first submit has to be refused.
    click(submit);
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("请选择GPT模型"));
    tapAwayToast();
    child<DropdownSelect>(dialog, "modelChoice")->choose("3");
    // The choice takes effect through the event loop, and the overlay must be gone again before
    // the checkboxes can be clicked.
    QTRY_COMPARE(dialog->panel()->chosenModelId(), qint64(3));
    QVERIFY(overlayGone());
    // All four parts start checked, so one click on each leaves none selected.
    for (const char *part : {"title", "keywords", "description", "content"})
        clickBox(child<LabelledCheckbox>(dialog, QStringLiteral("rewrite_") + part));
    QVERIFY(!child<LabelledCheckbox>(dialog, "rewrite_content")->value());
    click(submit);
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("改写项请至少选择一项"));
    tapAwayToast();
    // A refused submit leaves no trace: nothing is sent and nothing is stored.
    QVERIFY(m_ui->fake().requests("article.script.save").isEmpty());
    QVERIFY(!settings().containsKey("article_start_script4"));
    // Content is clicked before title, and the answer below lists them in that order.
    clickBox(child<LabelledCheckbox>(dialog, "rewrite_content"));
    clickBox(child<LabelledCheckbox>(dialog, "rewrite_title"));
    QVERIFY(child<LabelledCheckbox>(dialog, "rewrite_title")->value());
    click(submit);
    QTRY_VERIFY(m_outcome->done);
    QCOMPARE(m_outcome->value->value("rewrite").toArray(), (QJsonArray{"content", "title"}));
    QCOMPARE(m_outcome->value->value("api_id").toInt(), 3);
    // No publishing setup: "{}" goes back and none is kept.
    QCOMPARE(m_outcome->value->value("publish").toString(), QStringLiteral("{}"));
    QVERIFY(!settings().containsKey("article_publish_setup"));
    // The caller gave no account, so the one chosen in the dialog is remembered, reduced to its id
    // and name.
    QCOMPARE(settings().getString("text_select_gpt").value_or(QString()), QStringLiteral(R"({"id":3,"name":"DeepSeek"})"));
}

void TestRewriteSettingsDialog::callerArgumentsKeepSettings()
{
    settings().setString("text_select_gpt", R"({"id":2,"name":"通义千问"})");
    // The stored set and the caller's set differ in mode and role, and the stored account is 2
    // while the caller gives 3, so each check shows which source was used.
    settings().setString("article_start_script4", R"({"mode":"01","language":"英语","words":500})");
    const QString given = R"({"mode":"02","language":"英语","role":"宠物博主","command":[],"section":3,"section_words":0,"words":0})";
    RewriteSettingsDialog *dialog =
        open("写作设置", {.apiId = 3, .script = given, .cateKeys = QJsonArray{"aaaaaa", "gone00"}});
    QVERIFY(dialog);
    QCOMPARE(dialog->panel()->chosenModelId(), qint64(3));
    QCOMPARE(child<TextInput>(dialog, "roleInput")->text(), QStringLiteral("宠物博主"));
    // Chips appear once the category reply has come in. "gone00" is not in that reply and gets no
    // chip, and it is missing from the answer too.
    QTRY_COMPARE(child<CategoryChips>(dialog, "categoryChips")->labels(), QStringList{"猫"});
    child<DropdownSelect>(dialog, "modelChoice")->choose("2");
    // Choosing another model asks for the languages again. Waiting for this second request keeps
    // the overlay check below from passing too early.
    QTRY_COMPARE(m_ui->fake().requests("lan.search").size(), 2);
    QVERIFY(overlayGone());
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_VERIFY(m_outcome->done);
    QCOMPARE(m_outcome->value->value("cate_keys").toArray(), QJsonArray{"aaaaaa"});
    QCOMPARE(m_outcome->value->value("cate_list").toArray(), QJsonArray{category("aaaaaa", "猫")});
    QCOMPARE(parsed(m_outcome->value->value("script").toString()).value("role").toString(), QStringLiteral("宠物博主"));
    // The caller's account and set are the caller's: the settings keep theirs.
    QCOMPARE(settings().getString("text_select_gpt").value_or(QString()), QStringLiteral(R"({"id":2,"name":"通义千问"})"));
    QCOMPARE(settings().getString("article_start_script4").value_or(QString()),
             QStringLiteral(R"({"mode":"01","language":"英语","words":500})"));
    // Keeping the settings unchanged does not stop the instructions from being saved on the
    // back-end.
    QTRY_COMPARE(m_ui->fake().requests("article.script.save").size(), 1);

    // An account id of 0 and an empty set still count as given.
    m_ui->fake().clearRequests();
    // Neither value is usable, so the dialog shows the stored account 2 and the stored set with
    // its 500 words. Being given still matters at submit: the settings are not overwritten.
    dialog = open("写作设置", {.apiId = 0, .script = QString()});
    QVERIFY(dialog);
    QCOMPARE(dialog->panel()->chosenModelId(), qint64(2));
    QCOMPARE(dialog->panel()->script().value("words").toInt(), 500);
    // Without category keys from the caller there is nothing to look up.
    QVERIFY(m_ui->fake().requests("article.cate.search").isEmpty());
    // Account 3 differs from the stored 2, so the check after the submit can tell a kept setting
    // from an overwritten one.
    child<DropdownSelect>(dialog, "modelChoice")->choose("3");
    QTRY_COMPARE(m_ui->fake().requests("lan.search").size(), 2);
    QVERIFY(overlayGone());
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_VERIFY(m_outcome->done);
    QCOMPARE(settings().getString("text_select_gpt").value_or(QString()), QStringLiteral(R"({"id":2,"name":"通义千问"})"));
    QCOMPARE(settings().getString("article_start_script4").value_or(QString()),
             QStringLiteral(R"({"mode":"01","language":"英语","words":500})"));
}

void TestRewriteSettingsDialog::categoriesAfterChipsPicked()
{
    // Stands in for the category picker and has to be set before the add button is clicked. Its
    // answer, "cccccc", is a category the back-end's reply does not contain.
    DialogLauncher::factories().categoryTreePickerDialog = [] {
        return new ScriptedDialog(QJsonObject{{"id", 9}, {"name", "鸟"}, {"uni_key", "cccccc"}});
    };
    settings().setString("text_select_gpt", R"({"id":2,"name":"通义千问"})");
    // Holding the reply opens a gap in which the user can pick a chip before the caller's
    // categories are known.
    m_ui->fake().holdReplies("article.cate.search");
    RewriteSettingsDialog *dialog = open("关键词写文章", {.cateKeys = QJsonArray{"aaaaaa", "bbbbbb"}});
    QVERIFY(dialog);
    // The request must be waiting before the picker is used; otherwise there might be nothing to
    // release later.
    QVERIFY(m_ui->fake().waitForHeld("article.cate.search"));
    auto *chips = child<CategoryChips>(dialog, "categoryChips");
    click(chips->addButton());
    auto *picker = waitForDialog<ScriptedDialog>();
    QVERIFY(picker);
    click(picker->saveButton());
    QTRY_COMPARE(chips->labels(), QStringList{"鸟"});
    m_ui->fake().releaseHeld("article.cate.search");
    // The late reply does not wipe the picked chip. The caller's categories come first, in the
    // reply's order and not the caller's, and the picked one follows.
    QTRY_COMPARE(chips->labels(), (QStringList{"宠物", "猫", "鸟"}));
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_VERIFY(m_outcome->done);
    QCOMPARE(m_outcome->value->value("cate_keys").toArray(), (QJsonArray{"bbbbbb", "aaaaaa", "cccccc"}));
}

void TestRewriteSettingsDialog::publishingRow()
{
    // Receives the options each time the scripted publishing dialog is opened, so it must outlive
    // both openings below.
    DialogLauncher::PublishTaskOptions given;
    scriptPublishTaskDialog(given, QJsonObject{{"gid", 8}, {"title", "任务_2000"}});
    settings().setString("article_publish_setup", R"({"gid":5})");
    RewriteSettingsDialog *dialog = open("关键词写文章");
    QVERIFY(dialog);
    auto *publish = child<QPushButton>(dialog, "autoPublishButton");
    // The stored setup alone makes the button start out selected.
    QVERIFY(publish->property("selected").toBool());
    click(publish);
    auto *scripted = waitForDialog<ScriptedDialog>();
    QVERIFY(scripted);
    QCOMPARE(given.values, (QJsonObject{{"gid", 5}}));
    QVERIFY(!given.scheduleRequired);
    // Cancelling switches publishing off instead of keeping the earlier setup: the button is
    // deselected, and the next opening starts from an empty object.
    click(scripted->cancelButton());
    QTRY_VERIFY(!publish->property("selected").toBool());
    click(publish);
    scripted = waitForDialog<ScriptedDialog>();
    QVERIFY(scripted);
    QCOMPARE(given.values, QJsonObject());
    click(scripted->saveButton());
    QTRY_VERIFY(publish->property("selected").toBool());
    // Nothing goes into the settings until "提交".
    QCOMPARE(settings().getString("article_publish_setup").value_or(QString()), QStringLiteral(R"({"gid":5})"));
    settings().setString("text_select_gpt", R"({"id":2,"name":"通义千问"})");
    // No account was stored when the dialog opened, so one is chosen here before submitting.
    child<DropdownSelect>(dialog, "modelChoice")->choose("2");
    QTRY_COMPARE(dialog->panel()->chosenModelId(), qint64(2));
    QVERIFY(overlayGone());
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_VERIFY(m_outcome->done);
    // The answer carries the setup saved in this dialog, gid 8, not the gid 5 that was stored when
    // it opened.
    QCOMPARE(parsed(m_outcome->value->value("publish").toString()), (QJsonObject{{"gid", 8}, {"title", "任务_2000"}}));
}

// Real widgets are shown and clicked, so this test needs the full application object, unlike the
// rules test.
QTEST_MAIN(TestRewriteSettingsDialog)
#include "tst_rewrite_settings_dialog.moc"
