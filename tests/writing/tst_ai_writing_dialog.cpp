// The AI writing dialog in the real main window, opened through its launcher: over the fake
// back-end its rows from the data map, the title dialog with titles made by the model, keyword
// extraction, the refusals, the requests of "开始写作" in order (a failing row, publishing on, a
// failed publishing start and a second press), queued rows kept out of the title dialog and
// of the extraction for every row, the publishing dialog's answer kept, what it returns however
// it closes and "人工撰写";
// over the stand-in back-end, queued articles that become drafts with their publishing tasks.
#include "writing_fixture.h"

#include "articles_area.h"
#include "codes_ui/codes_ui_support.h"
#include "common/forms/category_chips.h"
#include "publish_tasks_area.h"
#include "support/standin_window_fixture.h"
#include "writing/ui/ai_writing_dialog.h"
#include "writing/ui/publish_task_dialog.h"
#include "writing/ui/title_lines_dialog.h"
#include "writing/ui/writing_instructions_panel.h"

#include <QScrollBar>
#include <QScrollArea>

using namespace WritingTest;

namespace {
QJsonArray textAccounts()
{
    // Id 2 is the one init() remembers in text_select_gpt, and it comes back as api_id=2 in the
    // requests the tests check.
    return QJsonArray{account(2, "通义千问", "text", 1, keyAndModel("sk-1", "qwen-max"))};
}

// The text box called name of each writing row, top to bottom, so that index 0 is the first row on
// screen. Every row must have such a box: the sort reads the position of each one found.
QList<TextInput *> boxes(QWidget *dialog, const QString &name)
{
    // Rows made again leave their old widgets to a later deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<TextInput *> found;
    for (QWidget *row : dialog->findChildren<QWidget *>("writingItemRow"))
        found.append(row->findChild<TextInput *>(name));
    // findChildren follows the object tree, which need not be the order shown. The boxes sit in
    // different rows, so their positions are mapped to the window before they are compared.
    std::sort(found.begin(), found.end(), [](TextInput *a, TextInput *b) {
        return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
    });
    return found;
}

// The rows as they show, top to bottom: title box | keywords box, and "|已排队" on a queued row.
QStringList shownRows(AiWritingDialog *dialog)
{
    // As in boxes(): without this, rows already replaced but not yet deleted would be listed along
    // with the new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QWidget *> found = dialog->findChildren<QWidget *>("writingItemRow");
    std::sort(found.begin(), found.end(), [](QWidget *a, QWidget *b) {
        return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
    });
    QStringList out;
    for (QWidget *row : found) {
        QString shown = row->findChild<TextInput *>("itemTitleInput")->text() + u'|' +
                        row->findChild<TextInput *>("itemKeywordsInput")->text();
        // A queued row without keywords therefore reads "标题3||已排队": the title, an empty keywords
        // part, then the mark. The mark's label is looked for in the row itself, so a row without
        // one ends after its keywords.
        if (TextLabel *mark = row->findChild<TextLabel *>("queuedMark"))
            shown += u'|' + mark->text();
        out.append(shown);
    }
    return out;
}

// The rows as they show: title box | keywords box, in order.
QStringList rows(AiWritingDialog *dialog)
{
    // Read from the dialog's items(), not from its boxes, so a test can hold the data and the
    // widgets against each other. Keywords are joined with a comma, so one keyword "a,b" and the
    // two keywords "a" and "b" look alike here.
    QStringList out;
    for (const QJsonValue &value : dialog->items()) {
        const QJsonObject item = value.toObject();
        out.append(item.value("title").toString() + u'|' + JsonRead::textList(item.value("keywords")).join(u','));
    }
    return out;
}

// A successful answer to article.write.add, with the id the article is queued under. Its msg is
// empty, so message text found later on a returned article did not come from this reply.
QByteArray written(qint64 id, const QString &title)
{
    return json(QJsonObject{{"code", 0},
                            {"msg", ""},
                            {"article", QJsonObject{{"id", id}, {"title", title}, {"status", 3}, {"msg", ""}}}});
}

// Types titles into the rows from the top; there must be at least as many rows as titles. The
// boxes are looked up again for each title, so no pointer is kept from one typing to the next.
void typeTitles(AiWritingDialog *dialog, const QStringList &titles)
{
    for (int i = 0; i < titles.size(); ++i)
        typeInto(boxes(dialog, "itemTitleInput").at(i), titles.at(i));
}

// "提取" of the first row that has it, for every row.
void extractForEveryRow(AiWritingDialog *dialog)
{
    // Needs a dialog of several rows, because the question for a single row has no extractAllCheck
    // box (see keywordExtraction).
    click(dialog->findChildren<TextLabel *>("extractButton").first());
    auto *alert = waitForDialog<AlertDialog>("confirmDialog");
    // A failed QVERIFY leaves only this helper; the calling test goes on to its next line with the
    // failure recorded.
    QVERIFY(alert);
    clickBox(child<LabelledCheckbox>(alert, "extractAllCheck"));
    confirmTop();
}

// "开始写作" with publishing on, and "继续" in the question that follows.
void startWithPublishing(AiWritingDialog *dialog)
{
    // Publishing must be on. With it off, the press starts writing at once, as in
    // failedRowsAreReported, and there is no question to confirm.
    click(child<QPushButton>(dialog, "startButton"));
    confirmTop();
}

// The article.* methods the fake back-end received, oldest first. Model and language lookups are
// left out, so a test can compare the whole sequence of one press. Tests call clearRequests()
// before the press they want to look at alone.
QStringList methodsSent(FakeBackend &fake)
{
    QStringList out;
    for (const ReceivedRequest &request : fake.requests()) {
        if (request.method.startsWith("article."))
            out.append(request.method);
    }
    return out;
}
} // namespace

// Drives the dialog as a person would and checks three things side by side: what it shows, what it
// sends and what its launcher returns. init() builds a window over the fake back-end for each
// test, a test scripts replies and settings before open(), and cleanup() takes it all down.
// Scripted replies made with queueReplies are used up one per request, so their order mirrors the
// order in which rows are sent. queuesThroughTheStandin brings its own window and service instead.
class TestAiWritingDialog final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around every test function and every data row, so rows
    // share no dialog, settings or scripted replies.
    void init();
    void cleanup();
    void rowsFromData_data();
    void rowsFromData();
    void titlesMadeByModel();
    void keywordExtraction();
    void refusals();
    void startInOrderWithFailures();
    void failedRowsAreReported();
    void queuedRowsStayQueued();
    void rowAnsweredWithoutId_data();
    void rowAnsweredWithoutId();
    void publishingAnswerKept_data();
    void publishingAnswerKept();
    void writeByHand();
    void closedWhileWriting();
    void queuesThroughTheStandin();

private:
    // Opens the dialog on data through the launcher; null when it does not come up loaded, so
    // callers check the pointer before using it.
    AiWritingDialog *open(const QJsonObject &data = {});
    // Null during queuesThroughTheStandin, so neither open() nor m_ui may be used there.
    std::unique_ptr<ServersUiFixture> m_ui;
    // The launcher's result. done turns true when the dialog has ended; value then holds the
    // queued articles, or nothing when the dialog was closed from outside.
    std::shared_ptr<Outcome<std::optional<QJsonArray>>> m_outcome;
};

void TestAiWritingDialog::init()
{
    // That test makes a StandinWindowFixture, which opens its own settings and window and resets
    // the globals as it starts, so nothing is set up here beforehand.
    if (QByteArray(QTest::currentTestFunction()) == "queuesThroughTheStandin")
        return;
    m_ui = std::make_unique<ServersUiFixture>();
    // When this fails, Qt Test skips the test function, so tests may take a working fixture for
    // granted.
    QVERIFY(m_ui->ready());
    // The remembered model lets the other tests press "开始写作" without choosing one. It has to be
    // stored before the dialog opens; refusals() removes it to see the dialog ask for a model.
    settings().setString("text_select_gpt", R"({"id":2,"name":"通义千问"})");
    m_ui->fake().setReply("api.account.search", accountList(textAccounts()));
    // Tests that choose no language still send language=英语, so the dialog takes this one up by
    // itself. refusals() swaps in a list with only 中文 to reach the state where no language is set.
    m_ui->fake().setReply("lan.search", languages(QJsonArray{QJsonObject{{"id", 1}, {"name", "英语"}}}));
}

void TestAiWritingDialog::cleanup()
{
    // Also runs after queuesThroughTheStandin, where both pointers are already null and reset()
    // does nothing.
    m_outcome.reset();
    m_ui.reset();
}

// Settings and replies that should affect the opening must be in place before this call. It
// returns once the language request has been sent and the overlay has gone, so a test does not
// begin on a half-loaded dialog.
AiWritingDialog *TestAiWritingDialog::open(const QJsonObject &data)
{
    // The outcome is kept in the member rather than awaited, because the tests work on the dialog
    // while the launcher is still waiting for it.
    m_outcome = start(DialogLauncher::openAiWritingDialog(data));
    auto *dialog = waitForDialog<AiWritingDialog>();
    if (!dialog || !m_ui->fake().waitForRequest("lan.search") || !overlayGone())
        return nullptr;
    return dialog;
}

void TestAiWritingDialog::rowsFromData_data()
{
    // "rows" is compared with the dialog's items and "keywordBoxes" with the text in its boxes, so
    // a row whose data and widgets differ fails.
    QTest::addColumn<QJsonObject>("data");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("keywordBoxes");
    QTest::addColumn<int>("deleteIcons");

    // Without data there is still one row to fill in, and a lone row has no delete icon.
    QTest::newRow("empty") << QJsonObject() << QStringList{"|"} << QStringList{""} << 0;
    // keywords is the list of one article: both words land in a single row.
    QTest::newRow("keywords") << QJsonObject{{"keywords", QJsonArray{"猫粮", "幼猫"}}} << QStringList{"|猫粮,幼猫"}
                              << QStringList{"猫粮,幼猫"} << 0;
    // keyword_list makes one row per entry, and an entry is not split over rows: "a,b" and "c"
    // give two rows, not three. With two rows, both have a delete icon.
    QTest::newRow("keyword list") << QJsonObject{{"keyword_list", QJsonArray{"a,b", "c"}}} << QStringList{"|a,b", "|c"}
                                  << QStringList{"a,b", "c"} << 2;
}

void TestAiWritingDialog::rowsFromData()
{
    QFETCH(QJsonObject, data);
    AiWritingDialog *dialog = open(data);
    QVERIFY(dialog);
    QCOMPARE(rows(dialog), column<QStringList>("rows"));
    QStringList shownKeywords;
    for (TextInput *box : boxes(dialog, "itemKeywordsInput"))
        shownKeywords.append(box->text());
    QCOMPARE(shownKeywords, column<QStringList>("keywordBoxes"));
    QCOMPARE(dialog->findChildren<QToolButton *>("removeItemButton").size(), column<int>("deleteIcons"));
    // The hints number the articles from 1, not from 0.
    QCOMPARE(boxes(dialog, "itemTitleInput").first()->lineEdit()->placeholderText(), QStringLiteral("输入文章1标题"));
    // "+ 继续增加文章" adds a row; the delete icons come with the second row and go with it.
    click(child<QPushButton>(dialog, "addItemButton"));
    // After the press there are at least two rows, so the icons must equal the rows: an empty
    // dialog goes from 1 row and 0 icons to 2 and 2.
    QTRY_COMPARE(dialog->findChildren<QToolButton *>("removeItemButton").size(), int(dialog->items().size()));
    // The layout is the same for every data row, so it is checked once, on the case with the most
    // rows: two from the data and the one just added.
    if (QByteArray(QTest::currentDataTag()) == "keyword list") {
        shoot(&m_ui->window(), "ai_writing_dialog");
        // The instruction panel's hints show whole, and "发布" lines up with the fields above it.
        QVERIFY(hintFits(child<TextInput>(dialog, "sectionInput")));
        QVERIFY(hintFits(child<TextInput>(dialog, "sectionWordsInput")));
        QCOMPARE(leftIn(child<QPushButton>(dialog, "autoPublishButton"), dialog),
                 leftIn(child<TextInput>(dialog, "sectionInput"), dialog));
        auto *panel = child<QScrollArea>(dialog, "writingPanelScroll");
        // Scrolled to its end so that the second picture shows the part of the panel that lies
        // below the visible area.
        panel->verticalScrollBar()->setValue(panel->verticalScrollBar()->maximum());
        shoot(&m_ui->window(), "ai_writing_dialog_panel_end");
    }
    // The last row's hint carries its own number: for "keyword list" that is 2 + 1 rows, so
    // 请输入文章3需要包含的关键词.
    QCOMPARE(boxes(dialog, "itemKeywordsInput").last()->textEdit()->placeholderText(),
             QStringLiteral("请输入文章") + QString::number(dialog->items().size()) + QStringLiteral("需要包含的关键词 多个用,隔开"));
    // Removes rows until one is left, for "keyword list" 3, 2, 1. The icons are looked up anew in
    // each round, because a removal may have replaced the widgets.
    while (dialog->items().size() > 1) {
        QTRY_VERIFY(!dialog->findChildren<QToolButton *>("removeItemButton").isEmpty());
        click(dialog->findChildren<QToolButton *>("removeItemButton").first());
    }
    QTRY_COMPARE(dialog->findChildren<QToolButton *>("removeItemButton").size(), 0);
}

void TestAiWritingDialog::titlesMadeByModel()
{
    // An earlier instruction, stored so that the test can see when it is replaced: after a reply
    // with titles, and not after a failed or empty one.
    settings().setString("article_make_title_ask", "旧指令");
    // One reply for each press that really sends: a failure, a success without titles, a success
    // with two. The press with an empty instruction must send nothing, or it would use up the
    // failure and shift every later check by one.
    m_ui->fake().queueReplies("article.title.make",
                              {failure(-1, "模型繁忙"), json(QJsonObject{{"code", 0}, {"msg", ""}, {"title_list", QJsonArray()}}),
                               json(QJsonObject{{"code", 0}, {"msg", ""}, {"title_list", QJsonArray{"猫粮怎么选", "幼猫喂养"}}})});
    AiWritingDialog *dialog = open(QJsonObject{{"keyword_list", QJsonArray{"猫", "狗"}}});
    QVERIFY(dialog);
    typeInto(boxes(dialog, "itemTitleInput").at(0), "已有标题");
    click(child<QPushButton>(dialog, "titleLinesButton"));
    auto *titles = waitForDialog<TitleLinesDialog>();
    QVERIFY(titles);
    QCOMPARE(child<TextInput>(titles, "titleInstructionInput")->text(), QStringLiteral("旧指令"));
    // Only the titled row is listed, as title, three full-width bars and keywords, with a line end
    // after it. The second row has the keyword 狗 but no title and is left out.
    QCOMPARE(child<TextInput>(titles, "titleLinesInput")->text(), QStringLiteral("已有标题｜｜｜猫\n"));
    typeInto(child<TextInput>(titles, "titleInstructionInput"), "");
    click(child<QPushButton>(titles, "makeTitlesButton"));
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("请输入指令"));
    tapAwayToast();
    typeInto(child<TextInput>(titles, "titleInstructionInput"), "请根据关键词 猫 生成2个标题\n要短");
    click(child<QPushButton>(titles, "makeTitlesButton"));
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("模型繁忙"));
    // The instruction goes out as one ask value per line, so two lines give two values.
    QCOMPARE(m_ui->fake().lastRequest("article.title.make").form.texts("ask"),
             (QStringList{"请根据关键词 猫 生成2个标题", "要短"}));
    QCOMPARE(m_ui->fake().lastRequest("article.title.make").form.text("api_id"), QStringLiteral("2"));
    tapAwayToast();
    click(child<QPushButton>(titles, "makeTitlesButton"));
    // Code 0 with an empty title_list is not taken as success: the dialog shows a message of its
    // own, since the reply carries none.
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("GPT无法理解指令，请优化指令。"));
    tapAwayToast();
    // Two presses have sent the new instruction by now, but neither brought titles, so the stored
    // one is still the old.
    QCOMPARE(settings().getString("article_make_title_ask").value_or(QString()), QStringLiteral("旧指令"));
    click(child<QPushButton>(titles, "makeTitlesButton"));
    // The made titles replace the text that was in the box; the line 已有标题 is gone.
    QTRY_COMPARE(child<TextInput>(titles, "titleLinesInput")->text(), QStringLiteral("猫粮怎么选\n幼猫喂养"));
    QCOMPARE(settings().getString("article_make_title_ask").value_or(QString()),
             QStringLiteral("请根据关键词 猫 生成2个标题\n要短"));
    shoot(&m_ui->window(), "title_lines_dialog");

    // Spaces alone count as no content, so the dialog refuses them and stays open.
    typeInto(child<TextInput>(titles, "titleLinesInput"), "   ");
    click(child<QPushButton>(titles, "submitButton"));
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("请输入内容"));
    tapAwayToast();
    // Three kinds of line: full-width bars with a full-width comma between keywords, a title
    // alone, and a line with two separators in plain bars.
    typeInto(child<TextInput>(titles, "titleLinesInput"), "猫粮怎么选｜｜｜猫粮，幼猫\n狗粮推荐\nx|||y|||z");
    QCOMPARE(child<TextInput>(titles, "titleLinesInput")->text(), QStringLiteral("猫粮怎么选｜｜｜猫粮，幼猫\n狗粮推荐\nx|||y|||z"));
    click(child<QPushButton>(titles, "submitButton"));
    // The cast gives both sides of the comparison the same pointer type, which QCOMPARE needs.
    QTRY_COMPARE(topDialog(), static_cast<DialogLayer *>(dialog));
    // The plain bars separate as well, but a line that splits into three parts keeps only its
    // title: "x|||y|||z" becomes "x|". The full-width comma has become a plain one between 猫粮 and
    // 幼猫.
    QTRY_COMPARE(rows(dialog), (QStringList{"猫粮怎么选|猫粮,幼猫", "狗粮推荐|", "x|"}));
    // Two rows became three, so the row widgets are waited for as well as the data.
    QTRY_COMPARE(boxes(dialog, "itemTitleInput").size(), 3);
    QCOMPARE(boxes(dialog, "itemKeywordsInput").at(0)->text(), QStringLiteral("猫粮,幼猫"));
}

void TestAiWritingDialog::keywordExtraction()
{
    m_ui->fake().setReply("article.keywords.take", json(QJsonObject{{"code", 0}, {"msg", ""}, {"keywords", QJsonArray{"猫", "粮"}}}));
    AiWritingDialog *dialog = open();
    QVERIFY(dialog);
    click(dialog->findChild<TextLabel *>("extractButton"));
    // The title is the text the model takes keywords from (sent below as content), so a row
    // without one is refused before any question appears.
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("请输入文章1的标题"));
    tapAwayToast();
    typeInto(boxes(dialog, "itemTitleInput").at(0), "猫粮怎么选");
    click(dialog->findChild<TextLabel *>("extractButton"));
    // confirmShown() gives the question's title and its text with a slash between them; this
    // question has no text.
    QCOMPARE(confirmShown(), QStringLiteral("提取关键词/"));
    // With one row there is nothing to choose between, so the box for extracting every row is not
    // offered.
    QVERIFY(!child<LabelledCheckbox>(topDialog(), "extractAllCheck"));
    confirmTop();
    QTRY_COMPARE(rows(dialog), QStringList{"猫粮怎么选|猫,粮"});
    QCOMPARE(m_ui->fake().lastRequest("article.keywords.take").form.text("content"), QStringLiteral("猫粮怎么选"));
    QTRY_COMPARE(boxes(dialog, "itemKeywordsInput").at(0)->text(), QStringLiteral("猫,粮"));

    // For every row: only titled rows without keywords are asked for.
    click(child<QPushButton>(dialog, "addItemButton"));
    click(child<QPushButton>(dialog, "addItemButton"));
    QTRY_COMPARE(boxes(dialog, "itemTitleInput").size(), 3);
    typeInto(boxes(dialog, "itemTitleInput").at(2), "狗粮推荐");
    // Forgets the single extraction above, so that the count below covers the extraction for every
    // row alone.
    m_ui->fake().clearRequests();
    extractForEveryRow(dialog);
    // Row 1 already has 猫,粮 and row 2 has no title, so row 3 is the one asked for: one request,
    // with 狗粮推荐 as its content.
    QTRY_COMPARE(rows(dialog), (QStringList{"猫粮怎么选|猫,粮", "|", "狗粮推荐|猫,粮"}));
    QVERIFY(overlayGone());
    QCOMPARE(m_ui->fake().requests("article.keywords.take").size(), 1);
    QCOMPARE(m_ui->fake().lastRequest("article.keywords.take").form.text("content"), QStringLiteral("狗粮推荐"));
    QCOMPARE(boxes(dialog, "itemKeywordsInput").at(2)->text(), QStringLiteral("猫,粮"));

    // A failing single extraction shows its message; the row stays.
    m_ui->fake().setReply("article.keywords.take", failure(-1, "提取失败"));
    // The keywords are emptied first; otherwise the old 猫,粮 would still stand after the failure
    // and the check that nothing was filled in would prove nothing.
    typeInto(boxes(dialog, "itemKeywordsInput").at(0), "");
    QCOMPARE(rows(dialog).first(), QStringLiteral("猫粮怎么选|"));
    click(dialog->findChildren<TextLabel *>("extractButton").first());
    QVERIFY(waitForDialog<AlertDialog>("confirmDialog"));
    confirmTop();
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("提取失败"));
    QCOMPARE(rows(dialog).first(), QStringLiteral("猫粮怎么选|"));
}

// The checks come in a fixed order: model, language, then a title or keywords. Each step puts
// right what the last message asked for, to reach the next refusal.
void TestAiWritingDialog::refusals()
{
    settings().remove("text_select_gpt");
    AiWritingDialog *dialog = open();
    QVERIFY(dialog);
    auto *startButton = child<QPushButton>(dialog, "startButton");
    click(startButton);
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("请选择GPT模型"));
    tapAwayToast();
    // Scripted before the model is chosen, because that choice fetches the languages again: one
    // request from opening, a second from here.
    m_ui->fake().setReply("lan.search", languages(QJsonArray{QJsonObject{{"id", 1}, {"name", "中文"}}}));
    child<DropdownSelect>(dialog, "modelChoice")->choose("2");
    QTRY_COMPARE(m_ui->fake().requests("lan.search").size(), 2);
    QVERIFY(overlayGone());
    click(startButton);
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("请指定文章语种"));
    tapAwayToast();
    // The refusals for a missing model and a missing language come before the instruction set is
    // stored, so its key does not exist yet.
    QVERIFY(!settings().containsKey("article_start_script4"));
    child<DropdownSelect>(dialog, "languageChoice")->choose("1");
    // An emptied keyword box counts as no keywords.
    typeInto(boxes(dialog, "itemKeywordsInput").at(0), "  ");
    click(startButton);
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("文章标题、关键词请至少填写1项"));
    QVERIFY(m_ui->fake().requests("article.write.add").isEmpty());
    // The set was saved first, both ways.
    QTRY_COMPARE(m_ui->fake().requests("article.script.save").size(), 1);
    // The language was chosen by its id, 1, but the stored set keeps its name.
    QCOMPARE(JsonText::object(settings().getString("article_start_script4").value_or(QString())).value("language").toString(),
             QStringLiteral("中文"));
    QVERIFY(!m_outcome->done);
}

// Four rows and two presses. The first press queues rows 1 and 2 as ids 7 and 9, skips the empty
// row 3 and fails on row 4, and its publishing start fails too. The second press sends row 4
// alone, which becomes id 12, and then publishes all three.
void TestAiWritingDialog::startInOrderWithFailures()
{
    // Stored publishing options turn publishing on as the dialog opens, which the selected button
    // shows.
    settings().setString("article_start_publish", R"({"gid":11,"title":"任务_1111","web":{"check_all":true}})");
    m_ui->fake().queueReplies("article.write.add", {written(7, "猫粮"), written(9, "狗,粮"), failure(-1, "额度不足"),
                                                    written(12, "鱼缸")});
    m_ui->fake().queueReplies("article.publish.start", {failure(-1, "发布任务创建失败"), json(QJsonObject{{"code", 0}, {"msg", ""}})});
    AiWritingDialog *dialog = open();
    QVERIFY(dialog);
    QVERIFY(child<QPushButton>(dialog, "autoPublishButton")->property("selected").toBool());
    // Replaces the category picker with a scripted one that answers with this category. The chip
    // shows its path and name, 宠物 > 猫, while the request carries its uni_key as cate_keys.
    DialogLauncher::factories().categoryTreePickerDialog = [] {
        return new ScriptedDialog(QJsonObject{{"id", 3}, {"name", "猫"}, {"uni_key", "aaaaaa"}, {"path", QJsonArray{"宠物"}}});
    };
    click(child<CategoryChips>(dialog, "categoryChips")->addButton());
    auto *picker = waitForDialog<ScriptedDialog>();
    QVERIFY(picker);
    click(picker->saveButton());
    QTRY_COMPARE(child<CategoryChips>(dialog, "categoryChips")->labels(), QStringList{"宠物 > 猫"});
    typeInto(boxes(dialog, "itemTitleInput").at(0), "猫粮");
    for (int i = 0; i < 3; ++i)
        click(child<QPushButton>(dialog, "addItemButton"));
    QTRY_COMPARE(boxes(dialog, "itemTitleInput").size(), 4);
    // A full-width comma also separates keywords: the request below carries 狗 and 粮 as two values.
    typeInto(boxes(dialog, "itemKeywordsInput").at(1), "狗，粮");
    typeInto(boxes(dialog, "itemTitleInput").at(3), "鱼缸");
    // Drops the requests made while opening and filling in, so that the sequences below begin with
    // the first press.
    m_ui->fake().clearRequests();

    auto *startButton = child<QPushButton>(dialog, "startButton");
    click(startButton);
    QCOMPARE(confirmShown(), QStringLiteral("发布提醒/已开启写完后自动发布到网站，是否继续？"));
    // The set is saved before the question; "取消" queues nothing.
    QTRY_COMPARE(methodsSent(m_ui->fake()), QStringList{"article.script.save"});
    cancelTop();
    QTRY_COMPARE(topDialog(), static_cast<DialogLayer *>(dialog));
    QCOMPARE(methodsSent(m_ui->fake()), QStringList{"article.script.save"});

    click(startButton);
    confirmTop();
    // The message shown is that of the publishing start, although row 4 failed before it with
    // 额度不足.
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("发布任务创建失败"));
    // The first script.save belongs to the cancelled press, the second to this one. Three rows are
    // written for four shown, since the empty one is passed over, and publishing starts after the
    // last row has been answered, even though that row failed.
    QCOMPARE(methodsSent(m_ui->fake()), (QStringList{"article.script.save", "article.script.save", "article.write.add",
                                                     "article.write.add", "article.write.add", "article.publish.start"}));
    const QList<ReceivedRequest> adds = m_ui->fake().requests("article.write.add");
    // The whole request in order: a row without keywords sends no keywords field at all. The
    // script text is taken from the request itself, and its language is checked on its own below.
    QCOMPARE(sentFields(adds.at(0)), (QStringList{"method=article.write.add", "title=猫粮", "cate_keys=aaaaaa", "language=英语",
                                                  "api_id=2", "script=" + adds.at(0).form.text("script")}));
    QCOMPARE(adds.at(1).form.texts("keywords"), (QStringList{"狗", "粮"}));
    QCOMPARE(adds.at(2).form.text("title"), QStringLiteral("鱼缸"));
    QCOMPARE(JsonText::object(adds.at(0).form.text("script")).value("language").toString(), QStringLiteral("英语"));
    // Publishing names a range of ids, from the lowest to the highest queued here. Id 8 lies
    // between 7 and 9 but was not queued by this dialog, so it must be excluded or someone else's
    // article would be published.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.publish.start")),
             (QStringList{"method=article.publish.start", "min_id=7", "max_id=9", "exclude_ids=8",
                          "publish=" + JsonText::compact(dialog->publishing())}));
    // A failed publishing start does not end the dialog. The two written rows carry their mark,
    // which keeps the next press from writing them twice.
    QVERIFY(!m_outcome->done);
    QCOMPARE(dialog->findChildren<TextLabel *>("queuedMark").size(), 2);
    tapAwayToast();

    // Again: only the row not queued yet is written, then one start over every id queued here.
    m_ui->fake().clearRequests();
    click(startButton);
    confirmTop();
    QTRY_VERIFY(m_outcome->done);
    QCOMPARE(methodsSent(m_ui->fake()), (QStringList{"article.script.save", "article.write.add", "article.publish.start"}));
    QCOMPARE(m_ui->fake().lastRequest("article.write.add").form.text("title"), QStringLiteral("鱼缸"));
    // mid(1, 4) passes over the method and stops after two of the exclusions; the full list is
    // compared next.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.publish.start")).mid(1, 4),
             (QStringList{"min_id=7", "max_id=12", "exclude_ids=8", "exclude_ids=10"}));
    // Queued are 7, 9 and 12, so the gaps in 7 to 12 are 8, 10 and 11.
    QCOMPARE(m_ui->fake().lastRequest("article.publish.start").form.texts("exclude_ids"), (QStringList{"8", "10", "11"}));
    QVERIFY(m_outcome->value);
    // The result covers both presses: 7 and 9 from the first, 12 from the second.
    QCOMPARE(m_outcome->value->size(), 3);
    QStringList titles;
    for (const QJsonValue &article : *m_outcome->value) {
        // written() answered with an empty msg, so this text is put in by the client.
        QCOMPARE(article.toObject().value("msg").toString(), QStringLiteral("排队等待GPT辅写文章"));
        titles.append(article.toObject().value("title").toString());
    }
    QCOMPARE(titles, (QStringList{"猫粮", "狗,粮", "鱼缸"}));
}

void TestAiWritingDialog::failedRowsAreReported()
{
    // Two rows and two presses take two replies each: both rows fail first, then one is written
    // and one fails.
    m_ui->fake().queueReplies("article.write.add", {failure(-1, "额度不足"), failure(-1, "额度已用完"), written(4, "猫粮"),
                                                    failure(-1, "标题过长")});
    AiWritingDialog *dialog = open(QJsonObject{{"keyword_list", QJsonArray{"猫", "狗"}}});
    QVERIFY(dialog);
    // Every row failing: the first failure's message, and the dialog stays.
    click(child<QPushButton>(dialog, "startButton"));
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("额度不足"));
    // The second row is tried although the first has failed; one failing row does not stop the
    // batch.
    QTRY_COMPARE(m_ui->fake().requests("article.write.add").size(), 2);
    QVERIFY(!m_outcome->done);
    tapAwayToast();
    // One row queued and one failing: the failure is shown and the queued article comes back.
    QPointer<QPushButton> startButton = child<QPushButton>(dialog, "startButton");
    QVERIFY(startButton);
    click(startButton);
    // One queued row is enough to end the dialog when publishing is off, though the other row
    // failed.
    QTRY_VERIFY(m_outcome->done);
    QCOMPARE(m_ui->fake().requests("article.write.add").size(), 4);
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("标题过长"));
    QVERIFY(m_outcome->value);
    QCOMPARE(m_outcome->value->size(), 1);
    QCOMPARE(m_outcome->value->first().toObject().value("id").toInt(), 4);
    QVERIFY(m_ui->fake().requests("article.publish.start").isEmpty());
}

// Follows rows 1 and 3, queued by the first press as 7 and 9, through everything that could touch
// them again: the delete icons, the title dialog, extraction and a second press. The failed
// publishing start is what keeps the dialog open for this.
void TestAiWritingDialog::queuedRowsStayQueued()
{
    settings().setString("article_start_publish", R"({"gid":11})");
    // The first press uses three replies (7, a failure, 9); the second uses the last two for the
    // rows added later.
    m_ui->fake().queueReplies("article.write.add", {written(7, "标题1"), failure(-1, "额度不足"), written(9, "标题3"),
                                                    written(10, "新1"), written(11, "新2")});
    m_ui->fake().queueReplies("article.publish.start", {failure(-1, "发布任务创建失败"), json(QJsonObject{{"code", 0}, {"msg", ""}})});
    m_ui->fake().setReply("article.keywords.take", json(QJsonObject{{"code", 0}, {"msg", ""}, {"keywords", QJsonArray{"猫"}}}));
    AiWritingDialog *dialog = open(QJsonObject{{"keyword_list", QJsonArray{"a", "b", "c"}}});
    QVERIFY(dialog);
    typeTitles(dialog, {"标题1", "标题2", "标题3"});
    // Leaves row 3 with a title and no keywords. Once queued it looks just like a row to extract
    // for, which the extraction below must still pass over.
    typeInto(boxes(dialog, "itemKeywordsInput").at(2), "");
    startWithPublishing(dialog);
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("发布任务创建失败"));
    tapAwayToast();
    QCOMPARE(shownRows(dialog), (QStringList{"标题1|a|已排队", "标题2|b", "标题3||已排队"}));
    // Only the row not queued can go.
    QCOMPARE(dialog->findChildren<QToolButton *>("removeItemButton").size(), 1);

    // The title dialog lists and replaces only the row not queued; the queued rows stay first.
    click(child<QPushButton>(dialog, "titleLinesButton"));
    auto *titles = waitForDialog<TitleLinesDialog>();
    QVERIFY(titles);
    QCOMPARE(child<TextInput>(titles, "titleLinesInput")->text(), QStringLiteral("标题2｜｜｜b\n"));
    typeInto(child<TextInput>(titles, "titleLinesInput"), "新1\n新2｜｜｜x");
    click(child<QPushButton>(titles, "submitButton"));
    QTRY_COMPARE(topDialog(), static_cast<DialogLayer *>(dialog));
    // 标题2 is replaced by the two new lines, which come after the queued rows, and those keep their
    // marks.
    QTRY_COMPARE(shownRows(dialog), (QStringList{"标题1|a|已排队", "标题3||已排队", "新1|", "新2|x"}));
    shoot(&m_ui->window(), "ai_writing_dialog_queued");

    // Keywords for every row: the queued row without keywords is not asked for.
    m_ui->fake().clearRequests();
    extractForEveryRow(dialog);
    QTRY_COMPARE(shownRows(dialog), (QStringList{"标题1|a|已排队", "标题3||已排队", "新1|猫", "新2|x"}));
    QVERIFY(overlayGone());
    QStringList asked;
    for (const ReceivedRequest &request : m_ui->fake().requests("article.keywords.take"))
        asked.append(request.form.text("content"));
    // 新2 brought its keyword x from the title dialog and 标题3 is queued, which leaves 新1.
    QCOMPARE(asked, QStringList{"新1"});

    // "开始写作" again writes the new rows alone and publishes every article queued here.
    m_ui->fake().clearRequests();
    startWithPublishing(dialog);
    QTRY_VERIFY(m_outcome->done);
    QStringList sent;
    for (const ReceivedRequest &request : m_ui->fake().requests("article.write.add"))
        sent.append(request.form.text("title"));
    QCOMPARE(sent, (QStringList{"新1", "新2"}));
    // Queued are 7, 9, 10 and 11, so 8 is the one gap to exclude.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.publish.start")).mid(1, 3),
             (QStringList{"min_id=7", "max_id=11", "exclude_ids=8"}));
    QVERIFY(m_outcome->value);
    QStringList returned;
    for (const QJsonValue &article : *m_outcome->value)
        returned.append(article.toObject().value("title").toString());
    // The articles come back in the order they were queued, those of the first press before the
    // new ones.
    QCOMPARE(returned, (QStringList{"标题1", "标题3", "新1", "新2"}));
}

void TestAiWritingDialog::rowAnsweredWithoutId_data()
{
    // Answers with code 0 that still name no usable article: no article, no id, id 0, and an id
    // that is text. Each must leave its row unqueued.
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("no article") << json(QJsonObject{{"code", 0}, {"msg", ""}});
    QTest::newRow("article without id")
        << json(QJsonObject{{"code", 0}, {"msg", ""}, {"article", QJsonObject{{"title", "猫粮"}, {"status", 3}}}});
    QTest::newRow("id 0")
        << json(QJsonObject{{"code", 0}, {"msg", ""}, {"article", QJsonObject{{"id", 0}, {"title", "猫粮"}, {"status", 3}}}});
    QTest::newRow("id not a number")
        << json(QJsonObject{{"code", 0}, {"msg", ""}, {"article", QJsonObject{{"id", "x"}, {"title", "猫粮"}, {"status", 3}}}});
}

void TestAiWritingDialog::rowAnsweredWithoutId()
{
    QFETCH(QByteArray, reply);
    settings().setString("article_start_publish", R"({"gid":11})");
    // Per press, the answer without an id goes to row 猫粮 and the next reply to row 狗粮: first a
    // failure, then id 5.
    m_ui->fake().queueReplies("article.write.add", {reply, failure(-1, "额度不足"), reply, written(5, "狗粮")});
    m_ui->fake().setReply("article.publish.start", json(QJsonObject{{"code", 0}, {"msg", ""}}));
    AiWritingDialog *dialog = open(QJsonObject{{"keyword_list", QJsonArray{"猫", "狗"}}});
    QVERIFY(dialog);
    typeTitles(dialog, {"猫粮", "狗粮"});
    // Nothing queued: no publishing starts and the dialog stays.
    startWithPublishing(dialog);
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("额度不足"));
    QVERIFY(m_ui->fake().requests("article.publish.start").isEmpty());
    QVERIFY(!m_outcome->done);
    // Neither row has the mark, and both keep their text for the next press.
    QCOMPARE(shownRows(dialog), (QStringList{"猫粮|猫", "狗粮|狗"}));
    tapAwayToast();
    // The row answered without an id is sent again; publishing names only the article queued.
    startWithPublishing(dialog);
    QTRY_VERIFY(m_outcome->done);
    QCOMPARE(m_ui->fake().requests("article.write.add").size(), 4);
    // Index 2 is the first request of the second press, after the two of the first.
    QCOMPARE(m_ui->fake().requests("article.write.add").at(2).form.text("title"), QStringLiteral("猫粮"));
    // One queued article makes a range of one id, 5 to 5, with no gap and so no exclude_ids field.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.publish.start")),
             (QStringList{"method=article.publish.start", "min_id=5", "max_id=5", "publish={\"gid\":11}"}));
    QVERIFY(m_outcome->value);
    // The row that again got no id is not in the result, and it does not keep the dialog open
    // either.
    QCOMPARE(m_outcome->value->size(), 1);
    QCOMPARE(m_outcome->value->first().toObject().value("id").toInt(), 5);
}

void TestAiWritingDialog::publishingAnswerKept_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("stored");

    // A confirmed answer replaces the stored gid 11 by 8. Closing without confirming stores an
    // empty object, which turns publishing off instead of keeping the old options.
    QTest::newRow("confirmed") << true << R"({"gid":8})";
    QTest::newRow("closed without confirming") << false << "{}";
}

void TestAiWritingDialog::publishingAnswerKept()
{
    QFETCH(bool, confirm);
    QFETCH(QString, stored);
    DialogLauncher::PublishTaskOptions given;
    // Must come before the click on the publish button: it puts a scripted dialog in place of the
    // real one, notes in given what that dialog is opened with and answers gid 8 when saved.
    scriptPublishTaskDialog(given, QJsonObject{{"gid", 8}});
    settings().setString("article_start_publish", R"({"gid":11})");
    AiWritingDialog *dialog = open();
    QVERIFY(dialog);
    auto *publish = child<QPushButton>(dialog, "autoPublishButton");
    QVERIFY(publish->property("selected").toBool());
    click(publish);
    auto *scripted = waitForDialog<ScriptedDialog>();
    // The publishing dialog starts from the stored options, so a person changes them rather than
    // entering them again.
    QVERIFY(scripted && given.values == QJsonObject({{"gid", 11}}));
    click(confirm ? scripted->saveButton() : scripted->cancelButton());
    QTRY_COMPARE(topDialog(), static_cast<DialogLayer *>(dialog));
    // The store, the dialog's own options and the button must agree after either way of closing.
    QTRY_COMPARE(settings().getString("article_start_publish").value_or(QString()), stored);
    QCOMPARE(dialog->publishing(), JsonText::object(stored));
    QCOMPARE(publish->property("selected").toBool(), confirm);
}

void TestAiWritingDialog::writeByHand()
{
    m_ui->fake().queueReplies("article.write.add", {written(5, "猫粮")});
    // The failing start keeps the dialog open with article 5 already queued, the state in which
    // "人工撰写" has something to return.
    m_ui->fake().setReply("article.publish.start", failure(-1, "发布任务创建失败"));
    settings().setString("article_start_publish", R"({"gid":11})");
    AiWritingDialog *dialog = open(QJsonObject{{"keywords", QJsonArray{"猫"}}});
    QVERIFY(dialog);
    typeInto(boxes(dialog, "itemTitleInput").at(0), "猫粮");
    click(child<QPushButton>(dialog, "startButton"));
    confirmTop();
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("发布任务创建失败"));
    QCOMPARE(m_ui->fake().lastRequest("article.publish.start").form.text("min_id"), QStringLiteral("5"));
    // A single id leaves no gap in the range.
    QVERIFY(!m_ui->fake().lastRequest("article.publish.start").form.contains("exclude_ids"));
    tapAwayToast();
    // Left for the editor: the editor opens with the batch's keywords and categories, and the
    // article queued before still comes back.
    click(child<QPushButton>(dialog, "writeByHandButton"));
    QTRY_VERIFY(m_outcome->done);
    QVERIFY(m_outcome->value);
    QCOMPARE(m_outcome->value->size(), 1);
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/article/edit"));
    const QJsonObject arguments = currentRouteArguments();
    // The title 猫粮 was typed and its article queued, yet the editor opens with an empty title; the
    // keywords are those the dialog was opened with.
    QCOMPARE(arguments.value("title").toString(), QString());
    QCOMPARE(arguments.value("keywords").toArray(), QJsonArray{"猫"});
    QCOMPARE(arguments.value("cate_keys").toArray(), QJsonArray());
}

void TestAiWritingDialog::closedWhileWriting()
{
    // Holds the answer back, so that the dialog can be closed while its request is under way.
    m_ui->fake().holdReplies("article.write.add");
    AiWritingDialog *dialog = open();
    QVERIFY(dialog);
    typeInto(boxes(dialog, "itemTitleInput").at(0), "猫粮");
    click(child<QPushButton>(dialog, "startButton"));
    // Closing before the request has arrived would test an idle dialog instead.
    QVERIFY(m_ui->fake().waitForHeld("article.write.add"));
    closeAllDialogs();
    QTRY_VERIFY(m_outcome->done);
    // A dialog closed from outside ends without a value, unlike "人工撰写", which returns the queued
    // articles.
    QVERIFY(!m_outcome->value);
    m_ui->fake().releaseHeld("article.write.add");
    QTRY_COMPARE(m_ui->fake().answeredCount() > 0, true);
    // That nothing follows cannot be waited for, so the late answer is given a fixed time to have
    // an effect before the check.
    QTest::qWait(50);
    QVERIFY(m_ui->fake().requests("article.publish.start").isEmpty());
}

void TestAiWritingDialog::queuesThroughTheStandin()
{
    // Declared first so that it is destroyed last: the window and the service must outlast the
    // outcome and everything below that uses them.
    StandinWindowFixture fixture;
    QVERIFY(fixture.start());
    // The stand-in's configured text model, remembered.
    globals().settings->setString("text_select_gpt", R"({"id":2,"name":"通义千问"})");
    auto outcome = start(DialogLauncher::openAiWritingDialog(QJsonObject{{"keywords", QJsonArray{"猫粮"}}}));
    auto *dialog = waitForDialog<AiWritingDialog>();
    QVERIFY(dialog);
    // There is no fake back-end here to wait on, so the language itself is awaited; without one
    // the dialog would refuse to start.
    QTRY_COMPARE(dialog->panel()->languageId() > 0, true);
    QVERIFY(overlayGone());
    typeInto(boxes(dialog, "itemTitleInput").at(0), "幼猫猫粮怎么选");
    click(child<QPushButton>(dialog, "addItemButton"));
    QTRY_COMPARE(boxes(dialog, "itemTitleInput").size(), 2);
    typeInto(boxes(dialog, "itemTitleInput").at(1), "成猫换粮指南");

    // Publishing to every website, through the real publishing dialog.
    click(child<QPushButton>(dialog, "autoPublishButton"));
    auto *publishing = waitForDialog<PublishTaskDialog>();
    QVERIFY(publishing);
    QTRY_VERIFY(!publishing->siteGrid()->rows().isEmpty());
    QVERIFY(overlayGone());
    clickBox(child<LabelledCheckbox>(publishing, "allSitesCheck"));
    click(child<QPushButton>(publishing, "submitButton"));
    QVERIFY(waitForDialog<AlertDialog>("confirmDialog"));
    confirmTop();
    auto *notice = waitForDialog<AlertDialog>("confirmDialog");
    // Two questions follow one another under the same name, confirmDialog. Waiting for the one
    // that holds the notice text keeps the second confirmation from landing on the first, which
    // may still be closing.
    QTRY_VERIFY((notice = waitForDialog<AlertDialog>("confirmDialog")) && notice->findChild<QWidget *>("aiContentNoticeText"));
    confirmTop();
    QTRY_COMPARE(topDialog(), static_cast<DialogLayer *>(dialog));
    QTRY_VERIFY(!dialog->publishing().isEmpty());
    // The options are stored as soon as the publishing dialog is confirmed, before any writing
    // starts.
    QCOMPARE(JsonText::object(globals().settings->getString("article_start_publish").value_or(QString())),
             dialog->publishing());

    click(child<QPushButton>(dialog, "startButton"));
    confirmTop();
    // Writing both rows and starting publishing run through a real service, so this waits longer
    // than the five seconds QTRY_VERIFY allows.
    QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 10000);
    QVERIFY(outcome->value);
    QCOMPARE(outcome->value->size(), 2);
    QList<qint64> ids;
    for (const QJsonValue &article : *outcome->value)
        ids.append(article.toObject().value("id").toInteger());

    // Queued first, drafts a few seconds later, each with its publishing tasks.
    const auto statusOf = [&fixture](qint64 id) {
        // -1 for an article that is not there, so a missing one cannot pass for status 0, the
        // value expected right after queueing.
        const std::optional<QJsonObject> article = articleLibrary(fixture.service()).find(id);
        return article ? article->value("status").toInt() : -1;
    };
    QCOMPARE(statusOf(ids.at(0)), 0);
    QTRY_VERIFY_WITH_TIMEOUT(statusOf(ids.at(0)) == 1 && statusOf(ids.at(1)) == 1, 10000);
    const auto tasksFor = [&fixture](qint64 id) {
        int count = 0;
        // The comparison counts as 1 or 0, so this adds up the tasks that belong to the article.
        for (const QJsonValue &task : publishTaskRecords(fixture.service()).all())
            count += task.toObject().value("article_id").toInteger() == id;
        return count;
    };
    // Exactly one task per article: none would mean that publishing missed it, two that it was
    // started twice.
    QTRY_VERIFY(tasksFor(ids.at(0)) == 1 && tasksFor(ids.at(1)) == 1);
    // Read without a check because the status wait above has already found this article.
    const std::optional<QJsonObject> article = articleLibrary(fixture.service()).find(ids.at(0));
    QCOMPARE(article->value("title").toString(), QStringLiteral("幼猫猫粮怎么选"));
    QCOMPARE(article->value("keywords").toArray(), QJsonArray{"猫粮"});
}

// Provides main() and the application object that the widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestAiWritingDialog)
#include "tst_ai_writing_dialog.moc"
