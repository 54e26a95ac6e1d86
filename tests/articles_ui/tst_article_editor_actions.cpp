// The editor's AI and insertion actions against the fake back-end: the GPT title, summary and
// keywords and the local keywords (request, busy text, where the answer lands, the error toast,
// no model chosen); AI writing stopped only by an empty title; the full translation in field
// order, skipping empty fields and stopping at its first failure; pictures and codes with their
// defaults; replies without their answer ("未返回内容", nothing changed) beside empty answers;
// the strip's order and the links' tooltips.
#include "article_script.h"

#include "articles/ui/article_editor_actions.h"
#include "articles/ui/article_editor_page.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/style/tap_area.h"

#include <QJsonDocument>

namespace {
// The empty summary is deliberate: it gives the translation a field to skip and the summary action
// a field to fill. Tests also rely on the title 文章标题7 and the keywords 建站 and 教程 that article(7)
// brings.
QJsonObject storedArticle()
{
    QJsonObject record = article(7);
    record.insert("content", "<p>正文第一段。</p>");
    record.insert("description", "");
    record.insert("author", "小王");
    return record;
}

// Builds a success envelope, code 0 with an empty msg, and lays the given keys over it. Since
// insert() replaces, a code or msg in rest would win. With nothing given, the reply is a success
// without an answer.
QByteArray reply(const QJsonObject &rest)
{
    QJsonObject object{{"code", 0}, {"msg", ""}};
    for (auto it = rest.begin(); it != rest.end(); ++it)
        object.insert(it.key(), it.value());
    return json(object);
}

// The translation service answers under "res", the same key that the picture and code insertion
// use.
QByteArray translated(const QString &text)
{
    return reply({{"res", text}});
}

// The dialog answers of the launchers, set per test.
QJsonValue g_gptAnswer = QJsonObject{{"api_id", 4}};
// Filled by the rewrite factory when the dialog is asked for; left empty, it proves that the
// dialog was never requested.
QString g_rewriteTitle;
// True if the caller passed any preset to the rewrite dialog; the editor is expected to pass none.
bool g_rewriteHadOptions = false;

void installScriptedDialogs()
{
    // Must be a reference: writing to a copy would leave the launchers with their real dialogs.
    auto &factories = DialogLauncher::factories();
    // The answer is read when the dialog is created, not when the factory is installed, so a test
    // can change g_gptAnswer at any time before the click.
    factories.gptSelectDialog = [] { return new ScriptedDialog(g_gptAnswer); };
    factories.rewriteSettingsDialog = [](const QString &title, const DialogLauncher::RewriteSettingsOptions &options) {
        g_rewriteTitle = title;
        g_rewriteHadOptions = options.apiId || options.script || options.cateKeys;
        // The script is JSON kept as text, and the write request is expected to carry it
        // unchanged.
        return new ScriptedDialog(QJsonObject{{"api_id", 3}, {"script", "{\"name\":\"短文\"}"}});
    };
    factories.translationSelectDialog = [] {
        return new ScriptedDialog(QJsonObject{{"api_name", "百度翻译"}, {"lan_from", "zh"}, {"lan_to", "en"}});
    };
    // Just the albums are answered, as with the groups below. Everything else the insert request
    // carries must come from the editor's own defaults.
    factories.imageInsertDialog = [] { return new ScriptedDialog(QJsonObject{{"album_ids", QJsonArray{2, 3}}}); };
    factories.codeInsertDialog = [] { return new ScriptedDialog(QJsonObject{{"group_ids", QJsonArray{4}}}); };
}

// Waits for a scripted dialog and presses its save button, which hands the prepared answer to the
// editor. Returns false if no dialog appears, so callers wrap it in QVERIFY.
bool saveTopDialog()
{
    auto *dialog = waitForDialog<ScriptedDialog>();
    if (!dialog)
        return false;
    click(dialog->saveButton());
    return true;
}
} // namespace

class TestArticleEditorActions final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void linksAndStripOrder();
    void fieldActions_data();
    void fieldActions();
    void fieldActionFailuresAndNoModel();
    void repliesWithoutTheirAnswer_data();
    void repliesWithoutTheirAnswer();
    void aiWritingNeedsOnlyATitle();
    void translationInOrder();
    void translationStopsAtFirstFailure_data();
    void translationStopsAtFirstFailure();
    void picturesAndCodesWithDefaults_data();
    void picturesAndCodesWithDefaults();

private:
    // Opens the editor on a stored record and returns when it is filled in, or returns null. The
    // load's requests are already cleared on return.
    ArticleEditorPage *openStored(const QJsonObject &record = storedArticle());
    std::unique_ptr<ServersUiFixture> m_ui;
};

void TestArticleEditorActions::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
    // One test changes this global, so it is set back before each of them.
    g_gptAnswer = QJsonObject{{"api_id", 4}};
    installScriptedDialogs();
}

void TestArticleEditorActions::cleanup()
{
    closeAllDialogs();
    // Some tests end with a toast still showing, which would otherwise be there when the next one
    // begins.
    dismissOverlay();
    m_ui.reset();
    // The factories are reached through a static call and outlive the fixture, so they are emptied
    // here by hand.
    DialogLauncher::factories() = {};
}

ArticleEditorPage *TestArticleEditorActions::openStored(const QJsonObject &record)
{
    // The reply is set before the route opens, since the editor asks for the article on opening.
    m_ui->fake().setReply("article.get", articleReply(record));
    openRoute("/article/edit", QJsonObject{{"article_id", record.value("id")}});
    ArticleEditorPage *editor = shownEditor();
    if (!editor || !QTest::qWaitFor([&] {
            // The title in the input shows that the record has reached the form; the vanished
            // overlay shows that the load is over and that links can be clicked.
            return editor->titleInput()->text() == record.value("title").toString() && !isOverlayShown();
        }))
        return nullptr;
    // Forgets the requests made by loading, so the counts in the tests start with the action
    // itself.
    m_ui->fake().clearRequests();
    return editor;
}

void TestArticleEditorActions::linksAndStripOrder()
{
    ArticleEditorPage *editor = openStored();
    QVERIFY(editor);
    const QList<std::pair<const char *, const char *>> tooltips{
        {"aiTitleLink", "GPT生成文章标题"},   {"aiSummaryLink", "GPT生成文章摘要"},
        {"aiKeywordsLink", "GPT提取关键词"},  {"localKeywordsLink", "从本地关键词库提取"},
        {"aiWritingLink", "GPT改写文章"},     {"translateLink", "全文翻译"},
        {"imagesLink", "随机给文章配图"},     {"codesLink", "给文章插入代码"}};
    for (const auto &[name, tooltip] : tooltips) {
        auto *link = child<TapArea>(editor, name);
        // The name goes into the failure message, as the loop would otherwise not tell which link
        // is missing.
        QVERIFY2(link, name);
        QCOMPARE(link->toolTip(), QString::fromUtf8(tooltip));
    }
    // The strip under the content, left to right.
    QWidget *strip = child<QWidget>(editor, "contentActionStrip");
    QList<TapArea *> links = strip->findChildren<TapArea *>();
    // findChildren() follows the object tree, not the screen, so the links are sorted by position
    // before their order is judged.
    std::sort(links.begin(), links.end(), [](TapArea *a, TapArea *b) { return a->x() < b->x(); });
    QStringList texts;
    for (TapArea *link : links)
        texts.append(link->findChild<TextLabel *>()->text());
    QCOMPARE(texts, (QStringList{"插入代码", "图库配图", "翻译", "智能辅写"}));
}

void TestArticleEditorActions::fieldActions_data()
{
    // A row holds the link, the request it must send, the busy text, the reply, and where the
    // answer should appear. The method field is left out of "fields" because the test puts it in
    // front itself.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("busy");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("input"); // the field the answer lands in
    QTest::addColumn<QString>("shown");

    const QString content = QStringLiteral("content=<p>正文第一段。</p>");
    QTest::newRow("title") << "aiTitleLink" << "article.title.take" << QStringList{"api_id=4", content} << "生成标题"
                           << reply({{"title", "机器起的标题"}}) << "title" << "机器起的标题";
    QTest::newRow("summary") << "aiSummaryLink" << "article.desc.take" << QStringList{"api_id=4", content}
                             << "提取摘要" << reply({{"desc", "机器写的摘要"}}) << "description" << "机器写的摘要";
    // The answer is a list, while the input shows it joined by commas: ["正文","段落"] becomes 正文,段落.
    QTest::newRow("AI keywords") << "aiKeywordsLink" << "article.keywords.take" << QStringList{"api_id=4", content}
                                 << "提取关键词" << reply({{"keywords", QJsonArray{"正文", "段落"}}}) << "keywords"
                                 << "正文,段落";
    // The local lookup uses no model, so there is no api_id. Its method name differs by a single
    // letter: article.keyword.take here, article.keywords.take for the AI.
    QTest::newRow("local keywords") << "localKeywordsLink" << "article.keyword.take" << QStringList{content}
                                    << "提取关键词" << reply({{"keywords", QJsonArray{"建站"}}}) << "keywords"
                                    << "建站";
}

void TestArticleEditorActions::fieldActions()
{
    QFETCH(QString, link);
    QFETCH(QString, method);
    QFETCH(QStringList, fields);
    QFETCH(QString, busy);
    QFETCH(QByteArray, answer);
    QFETCH(QString, input);
    QFETCH(QString, shown);
    ArticleEditorPage *editor = openStored();
    QVERIFY(editor);
    m_ui->fake().setReply(method, answer);
    // Keeps the reply back, so that the sent fields and the busy text can be checked while the
    // action is running.
    m_ui->fake().holdReplies(method);
    click(child<TapArea>(editor, link));
    // The local lookup has no model to choose and asks for a plain confirmation instead; the other
    // links go through the scripted model dialog.
    if (link == QStringLiteral("localKeywordsLink")) {
        auto *alert = waitForDialog<AlertDialog>();
        QVERIFY(alert);
        QVERIFY(buttonWithText(alert, "确定"));
        QStringList texts;
        for (TextLabel *label : alert->findChildren<TextLabel *>())
            texts.append(label->text());
        QVERIFY(texts.contains("提取关键词"));
        QVERIFY(texts.contains("从本地词库提取文章关键词。"));
        click(buttonWithText(alert, "确定"));
    } else {
        QVERIFY(saveTopDialog());
    }
    QVERIFY(m_ui->fake().waitForHeld(method));
    QCOMPARE(sentFields(m_ui->fake().lastRequest(method)), QStringList{"method=" + method} + fields);
    // The dialog must have closed before the answer arrives, leaving the busy overlay alone on the
    // screen.
    QCOMPARE(topDialog(), nullptr);
    QCOMPARE(overlayText(), busy);
    m_ui->fake().holdReplies(method, false);
    m_ui->fake().releaseHeld(method);
    QTRY_VERIFY(!isOverlayShown());
    TextInput *field = input == QStringLiteral("title")         ? editor->titleInput()
                       : input == QStringLiteral("description") ? editor->descriptionInput()
                                                                 : editor->keywordsInput();
    QCOMPARE(field->text(), shown);
    // The article stores keywords as a list and the other fields as text, so the shown text is
    // split again before it is compared.
    if (input == QStringLiteral("keywords"))
        QCOMPARE(editor->article().value("keywords").toArray(), QJsonArray::fromStringList(shown.split(u',')));
    else
        QCOMPARE(editor->article().value(input).toString(), shown);
    // Nothing saved by the action itself.
    QVERIFY(m_ui->fake().requests("article.save").isEmpty());
    if (link == QStringLiteral("aiSummaryLink"))
        shoot(&m_ui->window(), "article_editor_after_ai");
}

void TestArticleEditorActions::fieldActionFailuresAndNoModel()
{
    ArticleEditorPage *editor = openStored();
    QVERIFY(editor);
    // No model chosen: nothing sent.
    g_gptAnswer = QJsonObject{{"api_id", 0}};
    click(child<TapArea>(editor, "aiTitleLink"));
    QVERIFY(saveTopDialog());
    // A pause is needed to prove an absence: a request sent late would otherwise slip past the
    // check.
    QTest::qWait(100);
    QVERIFY(m_ui->fake().requests("article.title.take").isEmpty());
    QVERIFY(!isOverlayShown());

    // Failures in the error toast, the field as it was.
    g_gptAnswer = QJsonObject{{"api_id", 4}};
    const QList<std::pair<const char *, const char *>> actions{{"aiTitleLink", "article.title.take"},
                                                               {"aiSummaryLink", "article.desc.take"},
                                                               {"aiKeywordsLink", "article.keywords.take"},
                                                               {"localKeywordsLink", "article.keyword.take"}};
    for (const auto &[link, method] : actions) {
        m_ui->fake().setReply(method, failure(5, "接口余额不足"));
        click(child<TapArea>(editor, link));
        // Wrapping the link in a QByteArray compares the characters; a bare == between two const
        // char pointers would compare addresses.
        if (QByteArray(link) == "localKeywordsLink") {
            auto *alert = waitForDialog<AlertDialog>();
            QVERIFY(alert);
            click(buttonWithText(alert, "确定"));
        } else {
            QVERIFY(saveTopDialog());
        }
        QTRY_COMPARE(overlayText(), QStringLiteral("接口余额不足"));
        QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
        // All four rounds expect the same text, so a toast left standing would satisfy the next
        // round's wait.
        tapAwayToast();
    }
    // Checked after all four failures, so none of them may have left a trace in its field.
    QCOMPARE(editor->titleInput()->text(), QStringLiteral("文章标题7"));
    QCOMPARE(editor->keywordsInput()->text(), QStringLiteral("建站,教程"));
    QCOMPARE(editor->descriptionInput()->text(), QString());

    // A new, empty article sends an empty content.
    openRoute("/article/edit", QJsonObject{{"title", ""}});
    ArticleEditorPage *blank = shownEditor();
    // The second condition rules out that the stored article's editor is still the one shown.
    QVERIFY(blank && blank != editor);
    m_ui->fake().setReply("article.desc.take", reply({{"desc", "空"}}));
    click(child<TapArea>(blank, "aiSummaryLink"));
    QVERIFY(saveTopDialog());
    // Waits for the second summary request, because the failing round above already sent the
    // first.
    QVERIFY(m_ui->fake().waitForRequest("article.desc.take", 2));
    // The content field is sent even when it is empty, not dropped from the request.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.desc.take")),
             (QStringList{"method=article.desc.take", "api_id=4", "content="}));
}

void TestArticleEditorActions::repliesWithoutTheirAnswer_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("emptied"); // the key an empty answer empties; "" for no answer

    // The envelope alone, with code 0, counts as a reply without an answer.
    QTest::newRow("title missing") << "aiTitleLink" << "article.title.take" << reply({}) << "";
    // An answer of the wrong type is treated like a missing one; the list is neither joined nor
    // reduced to its first item.
    QTest::newRow("title a list") << "aiTitleLink" << "article.title.take" << reply({{"title", QJsonArray{"标题"}}})
                                  << "";
    // Here the key is present and holds text, so the title is really emptied and no message
    // appears.
    QTest::newRow("title empty") << "aiTitleLink" << "article.title.take" << reply({{"title", ""}}) << "title";
    QTest::newRow("summary missing") << "aiSummaryLink" << "article.desc.take" << reply({}) << "";
    // The number must not be turned into the text "5".
    QTest::newRow("summary a number") << "aiSummaryLink" << "article.desc.take" << reply({{"desc", 5}}) << "";
    QTest::newRow("summary null") << "aiSummaryLink" << "article.desc.take" << reply({{"desc", QJsonValue::Null}})
                                  << "";
    QTest::newRow("summary empty") << "aiSummaryLink" << "article.desc.take" << reply({{"desc", ""}})
                                   << "description";
    QTest::newRow("AI keywords missing") << "aiKeywordsLink" << "article.keywords.take" << reply({}) << "";
    // Keywords have to come as a list; a text is not split at its separators.
    QTest::newRow("AI keywords a text") << "aiKeywordsLink" << "article.keywords.take"
                                        << reply({{"keywords", "正文;段落"}}) << "";
    QTest::newRow("AI keywords empty") << "aiKeywordsLink" << "article.keywords.take"
                                       << reply({{"keywords", QJsonArray()}}) << "keywords";
    QTest::newRow("local keywords missing") << "localKeywordsLink" << "article.keyword.take" << reply({}) << "";
    QTest::newRow("local keywords a map") << "localKeywordsLink" << "article.keyword.take"
                                          << reply({{"keywords", QJsonObject{{"a", "建站"}}}}) << "";
    QTest::newRow("writing missing") << "aiWritingLink" << "article.write" << reply({}) << "";
    QTest::newRow("writing a map") << "aiWritingLink" << "article.write" << reply({{"content", QJsonObject()}})
                                   << "";
    QTest::newRow("pictures missing") << "imagesLink" << "article.img.insert" << reply({}) << "";
    QTest::newRow("codes a list") << "codesLink" << "article.code.insert" << reply({{"res", QJsonArray{"<p>"}}})
                                  << "";
    // An empty result replaces the body as well, so the whole content is gone afterwards.
    QTest::newRow("codes empty") << "codesLink" << "article.code.insert" << reply({{"res", ""}}) << "content";
}

void TestArticleEditorActions::repliesWithoutTheirAnswer()
{
    // A code-0 reply without its answer changes nothing and says so; an empty text (or list)
    // is an answer.
    QFETCH(QString, link);
    QFETCH(QString, method);
    QFETCH(QByteArray, answer);
    QFETCH(QString, emptied);
    QJsonObject record = storedArticle();
    // The summary starts filled, since with an empty one the "summary empty" row could not be told
    // from an action that did nothing.
    record.insert("description", "原来的摘要");
    ArticleEditorPage *editor = openStored(record);
    QVERIFY(editor);
    // Taken after loading and before the click; it is the state that a reply without an answer
    // must leave untouched.
    QJsonObject expected = editor->article();
    m_ui->fake().setReply(method, answer);
    click(child<TapArea>(editor, link));
    if (link == QStringLiteral("localKeywordsLink")) {
        auto *alert = waitForDialog<AlertDialog>();
        QVERIFY(alert);
        click(buttonWithText(alert, "确定"));
    } else {
        QVERIFY(saveTopDialog());
    }
    QVERIFY(m_ui->fake().waitForRequest(method));
    if (emptied.isEmpty()) {
        QTRY_COMPARE(overlayText(), QStringLiteral("未返回内容"));
        // An absent answer is a notice and not an error, unlike the failed field actions, which
        // raise the error toast.
        QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    } else {
        QTRY_VERIFY(!isOverlayShown());
        // Emptied keywords become an empty list, the other fields an empty text, so each keeps its
        // type in the article.
        expected.insert(emptied, emptied == QStringLiteral("keywords") ? QJsonValue(QJsonArray()) : QJsonValue(""));
    }
    QTest::qWait(50);
    // All four fields are compared, not just the one the link is for, so an answer landing in the
    // wrong place is noticed too.
    for (const char *key : {"title", "content", "description", "keywords"})
        QCOMPARE(editor->article().value(key), expected.value(key));
    QCOMPARE(editor->titleInput()->text(), expected.value("title").toString());
    QCOMPARE(editor->contentInput()->text(), expected.value("content").toString());
    QCOMPARE(editor->descriptionInput()->text(), expected.value("description").toString());
    QCOMPARE(editor->keywordsInput()->text(), emptied == QStringLiteral("keywords") ? QString() : "建站,教程");
    // The expected values above were read from the editor itself. These literals tie them to the
    // stored record, so a wrongly loaded article cannot pass by agreeing with itself.
    if (emptied.isEmpty()) {
        QCOMPARE(editor->titleInput()->text(), QStringLiteral("文章标题7"));
        QCOMPARE(editor->contentInput()->text(), QStringLiteral("<p>正文第一段。</p>"));
        QCOMPARE(editor->descriptionInput()->text(), QStringLiteral("原来的摘要"));
    }
}

void TestArticleEditorActions::aiWritingNeedsOnlyATitle()
{
    // An empty title: no dialog, nothing sent.
    openRoute("/article/edit", QJsonObject{{"keywords", QJsonArray()}});
    ArticleEditorPage *editor = shownEditor();
    QVERIFY(editor);
    // An earlier test may have left a title here, which would look like a requested dialog.
    g_rewriteTitle.clear();
    click(child<TapArea>(editor, "aiWritingLink"));
    QTest::qWait(150);
    QCOMPARE(topDialog(), nullptr);
    QVERIFY(g_rewriteTitle.isEmpty());
    // The check for the empty title shows a toast, which has to go before the title is typed and
    // the link is clicked again.
    tapAwayToast();

    // A title and an empty body: the settings titled "智能辅写" alone, then the body written.
    typeInto(editor->titleInput(), "AI");
    // The first run takes the failure and the second the text, so the same editor also shows that
    // a failed attempt can be repeated.
    m_ui->fake().queueReplies("article.write", {failure(2, "写作失败"), reply({{"content", "<p>写好的正文</p>"}})});
    click(child<TapArea>(editor, "aiWritingLink"));
    // The form check tells of the empty body and goes on.
    QCOMPARE(overlayText(), QStringLiteral("输入文章内容"));
    tapAwayToast();
    QVERIFY(saveTopDialog());
    QCOMPARE(g_rewriteTitle, QStringLiteral("智能辅写"));
    QVERIFY(!g_rewriteHadOptions);
    QVERIFY(m_ui->fake().waitForRequest("article.write"));
    // No keywords: the empty list (no item on the wire).
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.write")),
             (QStringList{"method=article.write", "api_id=3", "title=AI", "script={\"name\":\"短文\"}"}));
    QTRY_COMPARE(overlayText(), QStringLiteral("写作失败"));
    // Failed writing is reported in the info toast, whereas the title, summary and keyword actions
    // use the error toast.
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(editor->contentInput()->text(), QString());
    tapAwayToast();

    // The body is still empty after the failure, so the form check speaks up again and its toast
    // is tapped away before the dialog is confirmed.
    click(child<TapArea>(editor, "aiWritingLink"));
    tapAwayToast();
    QVERIFY(saveTopDialog());
    QTRY_COMPARE(editor->contentInput()->text(), QStringLiteral("<p>写好的正文</p>"));
    QTRY_VERIFY(!isOverlayShown());
    QCOMPARE(editor->article().value("content").toString(), QStringLiteral("<p>写好的正文</p>"));
}

void TestArticleEditorActions::translationInOrder()
{
    ArticleEditorPage *editor = openStored();
    QVERIFY(editor);
    // One answer per expected request, in order: title, content, author, first keyword, second
    // keyword. An additional or missing query would shift the texts into the wrong fields.
    m_ui->fake().queueReplies("ai.trans", {translated("Title 7"), translated("<p>Body.</p>"), translated("Wang"),
                                           translated("site"), translated("guide")});
    m_ui->fake().holdReplies("ai.trans");
    click(child<TapArea>(editor, "translateLink"));
    QVERIFY(saveTopDialog());
    QVERIFY(m_ui->fake().waitForHeld("ai.trans"));
    QCOMPARE(overlayText(), QStringLiteral("全文翻译"));
    // The dialog's answer is renamed on the wire: api_name becomes trans_name, lan_from becomes
    // from, and lan_to becomes to.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("ai.trans")),
             (QStringList{"method=ai.trans", "trans_name=百度翻译", "query=文章标题7", "from=zh", "to=en"}));
    // Switched off before the release, because four more translations follow and would otherwise
    // be held in turn.
    m_ui->fake().holdReplies("ai.trans", false);
    m_ui->fake().releaseHeld("ai.trans");
    QTRY_VERIFY(!isOverlayShown());
    // The empty summary was not sent: title, content, author, then each keyword.
    QStringList queries;
    // The recorded requests are read in the order they were sent, which is the order under test.
    for (const ReceivedRequest &request : m_ui->fake().requests("ai.trans"))
        queries.append(request.form.text("query"));
    QCOMPARE(queries, (QStringList{"文章标题7", "<p>正文第一段。</p>", "小王", "建站", "教程"}));
    QCOMPARE(editor->titleInput()->text(), QStringLiteral("Title 7"));
    QCOMPARE(editor->contentInput()->text(), QStringLiteral("<p>Body.</p>"));
    QCOMPARE(editor->descriptionInput()->text(), QString());
    // Read from the article, since the test has no input for the author to look at.
    QCOMPARE(editor->article().value("author").toString(), QStringLiteral("Wang"));
    QCOMPARE(editor->keywordsInput()->text(), QStringLiteral("site,guide"));
    shoot(&m_ui->window(), "article_editor_translated");

    // An article without keywords keeps its empty list; the form check comes first.
    typeInto(editor->keywordsInput(), "");
    m_ui->fake().clearRequests();
    m_ui->fake().setReply("ai.trans", translated("again"));
    click(child<TapArea>(editor, "translateLink"));
    QVERIFY(saveTopDialog());
    // Three requests: title, content and author. The summary is still empty and there are no
    // keywords left to send.
    QTRY_COMPARE(m_ui->fake().requests("ai.trans").size(), 3);
    QTRY_VERIFY(!isOverlayShown());
    // The list must stay [] and not become [""], which is what splitting an empty text in Qt gives
    // by default.
    QCOMPARE(editor->article().value("keywords").toArray(), QJsonArray());
    typeInto(editor->contentInput(), "");
    m_ui->fake().clearRequests();
    click(child<TapArea>(editor, "translateLink"));
    // The same notice as in AI writing, but here it ends the action: no dialog opens and nothing
    // is sent.
    QCOMPARE(overlayText(), QStringLiteral("输入文章内容"));
    QTest::qWait(100);
    QCOMPARE(topDialog(), nullptr);
    QVERIFY(m_ui->fake().requests("ai.trans").isEmpty());
}

void TestArticleEditorActions::translationStopsAtFirstFailure_data()
{
    // The queued answers end with the one that breaks the run, so their number is also the number
    // of requests expected.
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<QStringList>("shown"); // title, content, author, keywords afterwards
    QTest::addColumn<QString>("toast");
    // The title was translated before the failure and stays so; there is no rollback. Author and
    // keywords are never reached.
    QTest::newRow("content fails") << QList<QByteArray>{translated("Title 7"), failure(9, "翻译失败")}
                                   << QStringList{"Title 7", "<p>正文第一段。</p>", "小王", "建站,教程"} << "翻译失败";
    // The keywords change as a unit: "site" had already arrived for the first one, yet both old
    // keywords remain because the second failed.
    QTest::newRow("second keyword fails")
        << QList<QByteArray>{translated("Title 7"), translated("<p>Body.</p>"), translated("Wang"),
                             translated("site"), failure(9, "翻译失败")}
        << QStringList{"Title 7", "<p>Body.</p>", "Wang", "建站,教程"} << "翻译失败";
    // A reply without its translation ends the run as a failure does.
    QTest::newRow("content without res") << QList<QByteArray>{translated("Title 7"), reply({})}
                                         << QStringList{"Title 7", "<p>正文第一段。</p>", "小王", "建站,教程"}
                                         << "未返回内容";
    QTest::newRow("author's res a list")
        << QList<QByteArray>{translated("Title 7"), translated("<p>Body.</p>"), reply({{"res", QJsonArray{"W"}}})}
        << QStringList{"Title 7", "<p>Body.</p>", "小王", "建站,教程"} << "未返回内容";
    // A null is no translation either, and again the finished first keyword is dropped with it.
    QTest::newRow("second keyword without res")
        << QList<QByteArray>{translated("Title 7"), translated("<p>Body.</p>"), translated("Wang"),
                             translated("site"), reply({{"res", QJsonValue::Null}})}
        << QStringList{"Title 7", "<p>Body.</p>", "Wang", "建站,教程"} << "未返回内容";
}

void TestArticleEditorActions::translationStopsAtFirstFailure()
{
    QFETCH(QList<QByteArray>, answers);
    QFETCH(QStringList, shown);
    QFETCH(QString, toast);
    ArticleEditorPage *editor = openStored();
    QVERIFY(editor);
    m_ui->fake().queueReplies("ai.trans", answers);
    click(child<TapArea>(editor, "translateLink"));
    QVERIFY(saveTopDialog());
    QTRY_COMPARE(overlayText(), toast);
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    // Leaves time for a request beyond the failure, which the count in the next line would reveal.
    QTest::qWait(100);
    QCOMPARE(m_ui->fake().requests("ai.trans").size(), answers.size());
    QCOMPARE(editor->titleInput()->text(), shown.at(0));
    QCOMPARE(editor->contentInput()->text(), shown.at(1));
    QCOMPARE(editor->article().value("author").toString(), shown.at(2));
    QCOMPARE(editor->keywordsInput()->text(), shown.at(3));
    // The stored list is checked beside the input, so a half-translated list in the article would
    // not go unnoticed.
    QCOMPARE(editor->article().value("keywords").toArray(), (QJsonArray{"建站", "教程"}));
}

void TestArticleEditorActions::picturesAndCodesWithDefaults_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("busy");
    const QString content = QStringLiteral("content=<p>正文第一段。</p>");
    // List values are sent as repeated fields, one per item: albums 2 and 3 give album_ids=2 and
    // album_ids=3. The last three fields were not answered by the dialog and are the editor's
    // defaults; align is sent although it is empty.
    QTest::newRow("pictures") << "imagesLink" << "article.img.insert"
                              << QStringList{content,         "album_ids=2",   "album_ids=3", "keywords=建站",
                                             "keywords=教程", "every=0",       "replace=false", "align="}
                              << "图库配图";
    // The dialog's group_ids travel as gid_list, while every=100 and max=1 are filled in by the
    // editor. Keywords are not sent for codes.
    QTest::newRow("codes") << "codesLink" << "article.code.insert"
                           << QStringList{content, "gid_list=4", "every=100", "max=1"} << "插入代码";
}

void TestArticleEditorActions::picturesAndCodesWithDefaults()
{
    QFETCH(QString, link);
    QFETCH(QString, method);
    QFETCH(QStringList, fields);
    QFETCH(QString, busy);
    ArticleEditorPage *editor = openStored();
    QVERIFY(editor);
    // The failure comes first, so the test can show that the body is unchanged before the second
    // run replaces it.
    m_ui->fake().queueReplies(method, {failure(4, "插入失败"), reply({{"res", "<p>正文第一段。</p><p>插入的</p>"}})});
    m_ui->fake().holdReplies(method);
    click(child<TapArea>(editor, link));
    QVERIFY(saveTopDialog());
    QVERIFY(m_ui->fake().waitForHeld(method));
    QCOMPARE(overlayText(), busy);
    QCOMPARE(sentFields(m_ui->fake().lastRequest(method)), QStringList{"method=" + method} + fields);
    // From here on replies pass straight through, which the second run depends on.
    m_ui->fake().holdReplies(method, false);
    m_ui->fake().releaseHeld(method);
    QTRY_COMPARE(overlayText(), QStringLiteral("插入失败"));
    // Insertion failures use the info toast, as writing and translation do.
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(editor->contentInput()->text(), QStringLiteral("<p>正文第一段。</p>"));
    tapAwayToast();

    click(child<TapArea>(editor, link));
    QVERIFY(saveTopDialog());
    // The reply's res replaces the whole body. It already contains the original paragraph, so
    // appending it would show that paragraph twice.
    QTRY_COMPARE(editor->contentInput()->text(), QStringLiteral("<p>正文第一段。</p><p>插入的</p>"));
    QTRY_VERIFY(!isOverlayShown());
    QCOMPARE(editor->article().value("content").toString(), QStringLiteral("<p>正文第一段。</p><p>插入的</p>"));
}

// Supplies main() and the application object; the .moc include after it provides the meta-object
// code for the class declared in this source file.
QTEST_MAIN(TestArticleEditorActions)
#include "tst_article_editor_actions.moc"
