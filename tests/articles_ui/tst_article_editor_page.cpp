// The article editor against the fake back-end: a loaded article fills the fields, typing is
// never overwritten and a load or a save refills them; a new article from the arguments; the
// form check; save as new (the box unticked at each opening), including a failed first try
// and the retries after it; the back button's result; delete with its result.
#include "article_script.h"

#include "articles/ui/article_editor_page.h"
#include "common/forms/category_chips.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/style/tap_area.h"
#include "frame/page_frame.h"

#include <QPushButton>
#include <QToolButton>

namespace {
QJsonObject storedArticle()
{
    QJsonObject record = article(7);
    record.insert("content", "<p>正文</p>");
    record.insert("album_id", 3);
    record.insert("author", "小王");
    return record;
}

// The fields of the request without the token, by name (a repeated name: its values joined by
// "|").
QHash<QString, QString> fieldsOf(const ReceivedRequest &request)
{
    QHash<QString, QString> fields;
    for (const QString &line : sentFields(request)) {
        const qsizetype eq = line.indexOf(u'=');
        const QString name = line.left(eq);
        const QString value = line.mid(eq + 1);
        fields.insert(name, fields.contains(name) ? fields.value(name) + u'|' + value : value);
    }
    return fields;
}

AlertDialog *openSave(ArticleEditorPage *editor)
{
    click(child<QPushButton>(editor, "saveArticleButton"));
    return waitForDialog<AlertDialog>();
}
} // namespace

class TestArticleEditorPage final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadFillsAndTypingStays();
    void newArticleFromArguments();
    void formCheckKeepsDialogOpen();
    void saveAsNewAfterFailedTry();
    void deleteClosesWithResult();
    void categoriesOfANewArticle();

private:
    std::unique_ptr<ServersUiFixture> m_ui;
};

void TestArticleEditorPage::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
}

void TestArticleEditorPage::cleanup()
{
    closeAllDialogs();
    dismissOverlay();
    m_ui.reset();
}

void TestArticleEditorPage::loadFillsAndTypingStays()
{
    m_ui->fake().holdReplies("article.get");
    m_ui->fake().setReply("article.get", articleReply(storedArticle()));
    openRoute("/article/edit", QJsonObject{{"article_id", 7}, {"title", "参数标题"}});
    ArticleEditorPage *editor = shownEditor();
    QVERIFY(editor);
    // The arguments' title shows at once; the loaded article replaces it whole.
    QCOMPARE(editor->titleInput()->text(), QStringLiteral("参数标题"));
    QVERIFY(m_ui->fake().waitForHeld("article.get"));
    m_ui->fake().holdReplies("article.get", false);
    m_ui->fake().releaseHeld("article.get");
    QTRY_COMPARE(editor->titleInput()->text(), QStringLiteral("文章标题7"));
    QCOMPARE(editor->contentInput()->text(), QStringLiteral("<p>正文</p>"));
    QCOMPARE(editor->keywordsInput()->text(), QStringLiteral("建站,教程"));
    QCOMPARE(editor->findChild<PageFrame *>()->titleLabel()->text(), QStringLiteral("编辑文章"));
    QTRY_VERIFY(!isOverlayShown());
    shoot(&m_ui->window(), "article_editor");

    // Typing stores into the map and is never refilled over; the keywords as typed.
    typeInto(editor->keywordsInput(), " a，b ,c ");
    QCOMPARE(editor->keywordsInput()->text(), QStringLiteral(" a，b ,c "));
    QCOMPARE(editor->article().value("keywords").toArray(), (QJsonArray{"a", "b ", "c"}));
    typeInto(editor->titleInput(), "新标题");
    QCOMPARE(editor->article().value("title").toString(), QStringLiteral("新标题"));
    QCOMPARE(editor->titleInput()->text(), QStringLiteral("新标题"));

    // An action on the map refills the fields, cursor at the end.
    QJsonObject changed = editor->article();
    changed.insert("description", "机器写的摘要");
    editor->setArticle(changed);
    QCOMPARE(editor->descriptionInput()->text(), QStringLiteral("机器写的摘要"));
    QCOMPARE(editor->keywordsInput()->text(), QStringLiteral("a,b ,c"));

    // Back without a save: an empty map.
    auto result = start(openRoute("/article/edit"));
    QVERIFY(m_ui->fake().waitForRequest("article.get", 2));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.get")), (QStringList{"method=article.get", "article_id=0"}));
    ArticleEditorPage *second = shownEditor();
    QVERIFY(second && second != editor);
    QTRY_VERIFY(!isOverlayShown());
    click(second->findChild<PageFrame *>()->backButton());
    QTRY_VERIFY(result->done);
    QCOMPARE(result->value, QJsonValue(QJsonObject()));
}

void TestArticleEditorPage::newArticleFromArguments()
{
    openRoute("/article/edit", QJsonObject{{"title", "AI的标题"}, {"keywords", QJsonArray{"一", "二"}}, {"album_id", 4}});
    ArticleEditorPage *editor = shownEditor();
    QVERIFY(editor);
    QTest::qWait(100);
    QVERIFY(m_ui->fake().requests("article.get").isEmpty());
    QCOMPARE(editor->titleInput()->text(), QStringLiteral("AI的标题"));
    QCOMPARE(editor->keywordsInput()->text(), QStringLiteral("一,二"));
    QCOMPARE(editor->article().value("album_id").toInteger(), 4);
    QCOMPARE(editor->article().value("id").toInteger(), 0);
    QCOMPARE(editor->findChild<PageFrame *>()->titleLabel()->text(), QStringLiteral("新增文章"));
}

void TestArticleEditorPage::formCheckKeepsDialogOpen()
{
    openRoute("/article/edit", QJsonObject{{"title", "只有标题"}});
    ArticleEditorPage *editor = shownEditor();
    QVERIFY(editor);
    typeInto(editor->keywordsInput(), "   ");
    AlertDialog *alert = openSave(editor);
    QVERIFY(alert);
    click(buttonWithText(alert, "确定"));
    QCOMPARE(overlayText(), QStringLiteral("输入文章内容"));
    QVERIFY(topDialog() == alert);
    QVERIFY(m_ui->fake().requests("article.save").isEmpty());
    // The check stored the fields: blanks only are no keywords.
    QCOMPARE(editor->article().value("keywords").toArray(), QJsonArray());
}

void TestArticleEditorPage::saveAsNewAfterFailedTry()
{
    m_ui->fake().setReply("article.get", articleReply(storedArticle()));
    auto result = start(openRoute("/article/edit", QJsonObject{{"article_id", 7}}));
    ArticleEditorPage *editor = shownEditor();
    QVERIFY(editor);
    QTRY_COMPARE(editor->titleInput()->text(), QStringLiteral("文章标题7"));
    QTRY_VERIFY(!isOverlayShown());

    QJsonObject savedNew = storedArticle();
    savedNew.insert("id", 31);
    savedNew.insert("parent_id", 7);
    savedNew.insert("title", "另存后的标题");
    m_ui->fake().queueReplies("article.save", {failure(1, "保存失败"), failure(1, "还是失败"), articleReply(savedNew)});

    AlertDialog *alert = openSave(editor);
    QVERIFY(alert);
    auto *asNew = child<LabelledCheckbox>(alert, "saveAsNewBox");
    QVERIFY(!asNew->value());
    clickBox(asNew);
    click(buttonWithText(alert, "确定"));
    QVERIFY(m_ui->fake().waitForRequest("article.save", 1));
    QTRY_COMPARE(overlayText(), QStringLiteral("保存失败"));
    QHash<QString, QString> sent = fieldsOf(m_ui->fake().requests("article.save").at(0));
    QCOMPARE(sent.value("id"), QStringLiteral("0"));
    QCOMPARE(sent.value("parent_id"), QStringLiteral("7"));
    QCOMPARE(sent.value("author"), QStringLiteral("小王"));
    QCOMPARE(sent.value("keywords"), QStringLiteral("建站|教程"));
    // The failure changed only what was sent: the editor still holds article 7.
    QCOMPARE(editor->article().value("id").toInteger(), 7);
    QVERIFY(topDialog() == alert);
    tapAwayToast();

    // A retry without the tick saves article 7 in place.
    clickBox(asNew);
    click(buttonWithText(alert, "确定"));
    QVERIFY(m_ui->fake().waitForRequest("article.save", 2));
    sent = fieldsOf(m_ui->fake().requests("article.save").at(1));
    QCOMPARE(sent.value("id"), QStringLiteral("7"));
    QVERIFY(!sent.contains("parent_id"));
    QTRY_COMPARE(overlayText(), QStringLiteral("还是失败"));
    tapAwayToast();

    // With the tick again: the right parent; success shows the new article.
    clickBox(asNew);
    click(buttonWithText(alert, "确定"));
    QVERIFY(m_ui->fake().waitForRequest("article.save", 3));
    sent = fieldsOf(m_ui->fake().requests("article.save").at(2));
    QCOMPARE(sent.value("id"), QStringLiteral("0"));
    QCOMPARE(sent.value("parent_id"), QStringLiteral("7"));
    QTRY_COMPARE(overlayText(), QStringLiteral("文章保存成功"));
    QTRY_VERIFY(topDialog() == nullptr);
    QCOMPARE(editor->titleInput()->text(), QStringLiteral("另存后的标题"));
    QCOMPARE(editor->article().value("id").toInteger(), 31);
    QCOMPARE(editor->findChild<PageFrame *>()->titleLabel()->text(), QStringLiteral("编辑文章"));

    // The next save dialog starts unticked.
    QTRY_VERIFY_WITH_TIMEOUT(!isOverlayShown(), 4000);
    alert = openSave(editor);
    QVERIFY(alert);
    QVERIFY(!child<LabelledCheckbox>(alert, "saveAsNewBox")->value());
    alert->finish();
    QTRY_VERIFY(topDialog() == nullptr);

    // The back button returns the last saved article.
    click(editor->findChild<PageFrame *>()->backButton());
    QTRY_VERIFY(result->done);
    QCOMPARE(result->value.toObject().value("id").toInteger(), 31);
    QCOMPARE(result->value.toObject().value("title").toString(), QStringLiteral("另存后的标题"));
}

void TestArticleEditorPage::deleteClosesWithResult()
{
    m_ui->fake().setReply("article.get", articleReply(storedArticle()));
    auto result = start(openRoute("/article/edit", QJsonObject{{"article_id", 7}}));
    ArticleEditorPage *editor = shownEditor();
    QVERIFY(editor);
    QTRY_VERIFY(!isOverlayShown());

    m_ui->fake().queueReplies("article.delete", {failure(1, "删除失败")});
    click(child<QToolButton>(editor, "deleteArticleButton"));
    AlertDialog *alert = waitForDialog<AlertDialog>();
    QVERIFY(alert);
    QCOMPARE(child<TextLabel>(alert, "confirmTitle")->text(), QStringLiteral("删除"));
    QCOMPARE(child<TextLabel>(alert, "confirmMessage")->text(), QStringLiteral("是否确定删除当前文章？"));
    QVERIFY(buttonWithText(alert, "取消"));
    click(buttonWithText(alert, "确定"));
    QTRY_COMPARE(overlayText(), QStringLiteral("删除失败"));
    QVERIFY(topDialog() == alert);
    QVERIFY(!result->done);
    tapAwayToast();

    click(buttonWithText(alert, "确定"));
    QTRY_VERIFY(result->done);
    // The result names the article deleted.
    QCOMPARE(result->value, QJsonValue(QJsonObject{{"is_delete", true}, {"id", 7}}));
    QCOMPARE(sentFields(m_ui->fake().requests("article.delete").last()),
             (QStringList{"method=article.delete", "status=0", "check_all=false", "check_ids=7", "cate_id=0",
                          "keyword_id=0", "keywords="}));
    QTRY_VERIFY(topDialog() == nullptr);
}

void TestArticleEditorPage::categoriesOfANewArticle()
{
    // The tree picker stands in as a bare dialog that the test closes with a category.
    DialogLauncher::factories().categoryTreePickerDialog = [] { return new DialogLayer; };
    const QJsonObject category{{"id", 2}, {"name", "行业动态"}, {"parent_id", 1}, {"uni_key", "100001100001"},
                               {"path", QJsonArray{"新闻资讯"}}};
    openRoute("/article/edit", QJsonObject{{"title", "新文章"}});
    ArticleEditorPage *editor = shownEditor();
    QVERIFY(editor);
    CategoryChips *chips = editor->categoryChips();
    QVERIFY(chips->labels().isEmpty());
    typeInto(editor->contentInput(), "正文");
    for (int attempt = 0; attempt < 2; ++attempt) {
        click(chips->addButton());
        QVERIFY(waitForDialog<DialogLayer>());
        topDialog()->finish(category);
        QTRY_VERIFY(topDialog() == nullptr);
    }
    QTRY_COMPARE(overlayText(), QStringLiteral("当前分类已存在"));
    tapAwayToast();
    QCOMPARE(chips->labels(), QStringList{"新闻资讯 > 行业动态"});
    // What was typed while the chips changed stays; the save sends both lists.
    QCOMPARE(editor->article().value("content").toString(), QStringLiteral("正文"));
    QCOMPARE(editor->article().value("cate_keys").toArray(), QJsonArray{"100001100001"});
    m_ui->fake().setReply("article.save", articleReply(QJsonObject{{"id", 40}, {"title", "新文章"}}));
    AlertDialog *alert = openSave(editor);
    QVERIFY(alert);
    click(buttonWithText(alert, "确定"));
    QVERIFY(m_ui->fake().waitForRequest("article.save"));
    const QHash<QString, QString> sent = fieldsOf(m_ui->fake().lastRequest("article.save"));
    QCOMPARE(sent.value("cate_keys"), QStringLiteral("100001100001"));
    QCOMPARE(sent.value("cate_list[0][name]"), QStringLiteral("行业动态"));
    QCOMPARE(sent.value("content"), QStringLiteral("正文"));
    // The saved article without categories clears the chips.
    QTRY_VERIFY(chips->labels().isEmpty());
    DialogLauncher::factories().categoryTreePickerDialog = nullptr;
}

QTEST_MAIN(TestArticleEditorPage)
#include "tst_article_editor_page.moc"
