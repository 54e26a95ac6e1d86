// The article list against the fake back-end: the first load and its fields, running rows
// with their badge and the 2-second poll, the box tick that stops the poll and the first row
// that restarts it, the tick and select-all refusals, tabs (the task tab too) chosen while a
// load or a poll is in flight, the search from the magnifier only, a failed next page asked
// for again only after a scroll back to the end, the editor's results (a delete after a save as
// new leaving the row opened), closing the page while its reply is held, and the recycled
// cards of a long list (each shows and acts on the row it is bound to; ticks stay with rows).
#include "article_script.h"

#include "articles/ui/article_editor_page.h"
#include "articles/ui/article_list_page.h"
#include "articles/ui/article_row.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/header_search.h"
#include "common/pictures/package_picture.h"
#include "common/style/tap_area.h"
#include "common/forms/toggle_tabs.h"

#include <QHash>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {
void clickTab(ArticleListPage *page, const QString &value)
{
    click(child<ToggleTabs>(page, "articleTabs")->button(value));
}

QString countText(ArticleListPage *page)
{
    return child<TextLabel>(page, "articleCount")->text();
}

// Saves the editor's article through its save dialog (as a new one when asked).
bool saveInEditor(ArticleEditorPage *editor, bool asNew = false)
{
    click(child<QPushButton>(editor, "saveArticleButton"));
    auto *alert = waitForDialog<AlertDialog>();
    if (!alert)
        return false;
    if (asNew)
        clickBox(child<LabelledCheckbox>(alert, "saveAsNewBox"));
    click(buttonWithText(alert, "确定"));
    return true;
}

// Deletes the editor's article through its confirmation.
bool deleteInEditor(ArticleEditorPage *editor)
{
    click(child<QToolButton>(editor, "deleteArticleButton"));
    auto *alert = waitForDialog<AlertDialog>();
    if (!alert)
        return false;
    click(buttonWithText(alert, "确定"));
    return true;
}
} // namespace

class TestArticleListPage final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstLoadRunningRowsAndPoll();
    void boxTickStopsPollFirstRowRestarts();
    void tickAndSelectAllRefusals();
    void tabChosenDuringLoadAndPoll();
    void shownTabTapsAskNoFurtherPage();
    void failedNextPageWaitsForAScroll_data();
    void failedNextPageWaitsForAScroll();
    void taskTab();
    void searchFromMagnifierOnly();
    void editorResultsReachTheRows();
    void deleteAfterSaveAsNewKeepsTheRow();
    void closingWhileReplyHeld();
    void recycledCardsFollowTheirRows();

private:
    ArticleListPage *openPage(const QJsonObject &arguments = {});
    std::unique_ptr<ServersUiFixture> m_ui;
};

void TestArticleListPage::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
}

void TestArticleListPage::cleanup()
{
    closeAllDialogs();
    dismissOverlay();
    m_ui.reset();
}

ArticleListPage *TestArticleListPage::openPage(const QJsonObject &arguments)
{
    if (arguments.isEmpty())
        openRoute("/article");
    else
        openRoute("/article", arguments);
    ArticleListPage *page = nullptr;
    if (!QTest::qWaitFor([&] { return (page = qobject_cast<ArticleListPage *>(currentScreen())) != nullptr; }))
        return nullptr;
    if (!QTest::qWaitFor([&] { return page->isPollRunning() && !isOverlayShown(); }))
        return nullptr;
    return page;
}

void TestArticleListPage::firstLoadRunningRowsAndPoll()
{
    QJsonArray list = drafts(1, 3);
    list.insert(1, article(8, 0, "正在配图"));
    QJsonObject covered = article(9, 1);
    covered.insert("thumbnail", "/upload/cover.png");
    list.append(covered);
    m_ui->fake().setReply("article.search", articleList(list));
    ArticleListPage *page = openPage({{"title", "分类：新闻"}, {"cate_id", 4}, {"keyword_id", 2}, {"gid", 5}});
    QVERIFY(page);
    QCOMPARE(sentFields(m_ui->fake().requests("article.search").first()),
             (QStringList{"method=article.search", "page=1", "limit=20", "keyword_id=2", "cate_id=4", "status=0",
                          "status=1"}));
    // The running row first, then the others in reply order.
    QCOMPARE(shownIds(page), (QList<qint64>{8, 1, 2, 3, 9}));
    QCOMPARE(countText(page), QStringLiteral("共发现 5/5 篇文章"));
    QCOMPARE(child<TextLabel>(page, "articleFooter")->text(), QString());
    QVERIFY(page->row(8)->showsBadge());
    QVERIFY(!page->row(1)->showsBadge());
    QCOMPARE(child<TextLabel>(page->row(8), "articleTaskText")->text(), QStringLiteral("正在配图"));
    QCOMPARE(page->row(9)->cover()->address(), m_ui->fake().baseUrl() + "/upload/cover.png");
    QVERIFY(page->row(1)->cover()->showsPlaceholder());
    QCOMPARE(child<TextLabel>(page, "pageTitle")->text(), QStringLiteral("分类：新闻"));

    // The badge's message goes to the clipboard.
    click(page->row(8)->badge());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("正在配图"));
    QCOMPARE(overlayText(), QStringLiteral("已成功复制到粘贴板"));
    shoot(&m_ui->window(), "article_list_drafts");

    // The poll asks for the running row alone; its ended task moves it below the running rows.
    m_ui->fake().clearRequests();
    QJsonObject ended = article(8, 1);
    ended.insert("title", "配图完成");
    m_ui->fake().setReply("article.search", articleList({ended}));
    QVERIFY(m_ui->fake().waitForRequest("article.search", 1, 4000));
    QCOMPARE(sentFields(m_ui->fake().requests("article.search").first()),
             (QStringList{"method=article.search", "page=1", "limit=100", "keyword_id=0", "cate_id=0", "status=0",
                          "status=1", "status=2", "ids=8"}));
    QTRY_COMPARE(child<TextLabel>(page->row(8), "articleTitle")->text(), QStringLiteral("配图完成"));
    QCOMPARE(shownIds(page), (QList<qint64>{8, 1, 2, 3, 9}));
    QVERIFY(!page->row(8)->showsBadge());
    QVERIFY(page->model().runningIds().isEmpty());
    // Nothing followed: the ticks send nothing.
    m_ui->fake().clearRequests();
    QTest::qWait(2300);
    QVERIFY(m_ui->fake().requests("article.search").isEmpty());
}

void TestArticleListPage::boxTickStopsPollFirstRowRestarts()
{
    m_ui->fake().setReply("article.search", articleList(drafts(1, 3)));
    ArticleListPage *page = openPage();
    QVERIFY(page);
    QCOMPARE(child<TextLabel>(page, "pageTitle")->text(), QStringLiteral("全部文章"));

    // A tick through the padded area leaves the poll running.
    click(page->row(2)->tickArea());
    QVERIFY(page->row(2)->showsTicked());
    QVERIFY(page->isPollRunning());
    QCOMPARE(page->model().selection().check_ids, QList<qint64>{2});
    click(page->row(2)->tickArea());
    QVERIFY(!page->row(2)->showsTicked());

    // Through the box itself it stops the poll; the list drawn with nothing selected starts a
    // new one.
    clickBox(page->row(3)->tickBox());
    QVERIFY(page->row(3)->showsTicked());
    QVERIFY(!page->isPollRunning());
    clickBox(page->row(3)->tickBox());
    QVERIFY(page->model().selection().isEmpty());
    QVERIFY(page->isPollRunning());
}

void TestArticleListPage::tickAndSelectAllRefusals()
{
    QJsonArray list = drafts(1, 2);
    list.append(article(5, 2, "正在改写"));
    m_ui->fake().setReply("article.search", articleList(list));
    ArticleListPage *page = openPage();
    QVERIFY(page);
    QCOMPARE(shownIds(page), (QList<qint64>{5, 1, 2}));

    clickBox(page->row(5)->tickBox());
    QCOMPARE(overlayText(), QStringLiteral("正在执行任务"));
    QVERIFY(!page->row(5)->showsTicked());
    QVERIFY(page->model().selection().isEmpty());
    tapAwayToast();

    clickBox(page->row(1)->tickBox());
    auto *selectAll = child<LabelledCheckbox>(page, "selectAllBox");
    clickBox(selectAll);
    QCOMPARE(overlayText(), QStringLiteral("正在执行任务不支持全选"));
    QVERIFY(!selectAll->value());
    QCOMPARE(page->model().selection(), (SelectionState{false, {1}, {}}));
    QVERIFY(page->row(1)->showsTicked());
    QVERIFY(!page->row(2)->showsTicked());
}

void TestArticleListPage::tabChosenDuringLoadAndPoll()
{
    m_ui->fake().setReply("article.search", articleList({article(1, 0, "正在配图")}));
    ArticleListPage *page = openPage();
    QVERIFY(page);

    // A tab chosen while the next page is held: the page's reply is dropped, only the tab's
    // rows are shown.
    m_ui->fake().setReply("article.search", articleList(drafts(1, 20), 45));
    clickTab(page, "0");
    QTRY_COMPARE(page->model().rows().size(), 20);
    QTRY_VERIFY(!isOverlayShown());
    m_ui->fake().clearRequests();
    m_ui->fake().holdReplies("article.search");
    m_ui->fake().queueReplies("article.search", {articleList(drafts(21, 20), 45), articleList({article(30, 2)})});
    QScrollBar *bar = page->list()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QVERIFY(m_ui->fake().waitForHeld("article.search"));
    QVERIFY(sentFields(m_ui->fake().requests("article.search").at(0)).contains("page=2"));
    clickTab(page, "1");
    QCOMPARE(child<ToggleTabs>(page, "articleTabs")->current(), QStringLiteral("1"));
    QVERIFY(page->rows().isEmpty());
    QVERIFY(m_ui->fake().waitForHeld("article.search", 2));
    QVERIFY(sentFields(m_ui->fake().requests("article.search").at(1)).contains("status=2"));
    m_ui->fake().holdReplies("article.search", false);
    m_ui->fake().releaseHeld("article.search");
    QTRY_COMPARE(shownIds(page), QList<qint64>{30});
    QTest::qWait(100);
    QCOMPARE(shownIds(page), QList<qint64>{30});
    QCOMPARE(countText(page), QStringLiteral("共发现 1/1 篇文章"));
    QTRY_VERIFY(!isOverlayShown());
    shoot(&m_ui->window(), "article_list_published");

    // A poll held while the task tab is chosen: its reply is dropped.
    m_ui->fake().setReply("article.search", articleList({article(40, 0, "正在改写")}));
    clickTab(page, "0");
    QTRY_COMPARE(shownIds(page), QList<qint64>{40});
    m_ui->fake().clearRequests();
    m_ui->fake().holdReplies("article.search");
    QVERIFY(m_ui->fake().waitForHeld("article.search", 1, 4000));
    m_ui->fake().setReply("article.task.search", articleList({article(50, 3, "排队等待写作")}, 1));
    clickTab(page, "2");
    QTRY_COMPARE(shownIds(page), QList<qint64>{50});
    m_ui->fake().holdReplies("article.search", false);
    m_ui->fake().releaseHeld("article.search");
    QTest::qWait(200);
    QCOMPARE(shownIds(page), QList<qint64>{50});
    QCOMPARE(countText(page), QStringLiteral("共发现 1/1 个任务"));
}

void TestArticleListPage::shownTabTapsAskNoFurtherPage()
{
    // Page 1 of 20 rows, taller than the list, of 45. Each tap on the shown tab loads page 1
    // again; no further page is asked for while nobody scrolls.
    m_ui->fake().setReply("article.search", articleList(drafts(1, 20), 45));
    ArticleListPage *page = openPage();
    QVERIFY(page);
    QTRY_COMPARE(page->model().rows().size(), 20);
    QTRY_VERIFY(page->list()->verticalScrollBar()->maximum() > 0);
    for (int tap = 0; tap < 10; ++tap) {
        const qsizetype before = m_ui->fake().requests("article.search").size();
        clickTab(page, "0");
        QTRY_VERIFY(m_ui->fake().requests("article.search").size() > before);
        QTRY_VERIFY(!isOverlayShown());
        QTRY_COMPARE(page->model().rows().size(), 20);
    }
    QTest::qWait(300);
    const QList<ReceivedRequest> sent = m_ui->fake().requests("article.search");
    for (const ReceivedRequest &request : sent)
        QVERIFY2(sentFields(request).contains("page=1"), qPrintable(sentFields(request).join(u' ')));
    QCOMPARE(page->list()->verticalScrollBar()->value(), 0);
}

void TestArticleListPage::failedNextPageWaitsForAScroll_data()
{
    QTest::addColumn<bool>("transport");
    QTest::newRow("refused") << false;
    QTest::newRow("back-end down") << true;
}

void TestArticleListPage::failedNextPageWaitsForAScroll()
{
    // Page 1 holds 20 of 45; every page 2 fails. A failure answers at once: asked for again
    // right away, it would be asked for in a loop, each time with a toast that blocks input.
    QFETCH(bool, transport);
    m_ui->fake().setReply("article.search", articleList(drafts(1, 20), 45));
    ArticleListPage *page = openPage();
    QVERIFY(page);
    QTRY_COMPARE(page->model().rows().size(), 20);
    QScrollBar *bar = page->list()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    if (transport)
        m_ui->fake().failNext("article.search", FakeBackend::Failure::ServerError, 1000);
    else
        m_ui->fake().setReply("article.search", failure(1, "文章列表不可用"));
    m_ui->fake().clearRequests();
    const auto secondPages = [this] {
        const QList<ReceivedRequest> sent = m_ui->fake().requests("article.search");
        return std::count_if(sent.cbegin(), sent.cend(),
                             [](const ReceivedRequest &request) { return sentFields(request).contains("page=2"); });
    };

    // One scroll to the end: one request, one error toast, and nothing more follows by itself.
    bar->setValue(bar->maximum());
    QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
    if (!transport)
        QCOMPARE(overlayText(), QStringLiteral("文章列表不可用"));
    QTest::qWait(500);
    QCOMPARE(secondPages(), 1);
    QCOMPARE(m_ui->fake().requests().size(), 1);
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    tapAwayToast();
    QTest::qWait(500);
    QCOMPARE(secondPages(), 1);
    QVERIFY(!isOverlayShown());
    QCOMPARE(page->model().rows().size(), 20);

    // Scrolled up and back down to the end: asked for once more.
    bar->setValue(0);
    QTest::qWait(50);
    bar->setValue(bar->maximum());
    QTRY_COMPARE(secondPages(), 2);
    QTest::qWait(500);
    QCOMPARE(secondPages(), 2);
    QCOMPARE(m_ui->fake().requests().size(), 2);
    tapAwayToast();
    m_ui->fake().clearFailures();
}

void TestArticleListPage::taskTab()
{
    m_ui->fake().setReply("article.search", articleList({article(3, 3, "排队等待写作")}, 1500));
    ArticleListPage *page = openPage({{"status", 2}});
    QVERIFY(page);
    // Opened on the task tab: its first page comes through article.search with status 3, and
    // it loads nothing more below the cap text.
    QCOMPARE(sentFields(m_ui->fake().requests("article.search").first()),
             (QStringList{"method=article.search", "page=1", "limit=20", "keyword_id=0", "cate_id=0", "status=3"}));
    QCOMPARE(child<TextLabel>(page, "articleFooter")->text(),
             QStringLiteral("最多显示1000个任务 共有 1500 个任务正在执行"));
    // The poll keeps the task tab fresh through article.task.search; a running row can be ticked.
    m_ui->fake().setReply("article.task.search",
                          articleList({article(3, 3, "排队等待写作"), article(4, 0, "正在写作")}, 1500));
    QVERIFY(m_ui->fake().waitForRequest("article.task.search", 1, 4000));
    QTRY_COMPARE(shownIds(page), (QList<qint64>{3, 4}));
    QCOMPARE(m_ui->fake().requests("article.search").size(), 1);
    click(page->row(4)->tickArea());
    QVERIFY(page->row(4)->showsTicked());
    shoot(&m_ui->window(), "article_list_tasks");

    // A refused task list: the info toast, an empty list and no poll until rows are drawn again.
    m_ui->fake().setReply("article.task.search", failure(1, "任务列表不可用"));
    clickTab(page, "2");
    QTRY_COMPARE(overlayText(), QStringLiteral("任务列表不可用"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    QVERIFY(page->rows().isEmpty());
    QVERIFY(!page->isPollRunning());
    QVERIFY(child<EmptyStateView>(page, "articlesEmpty")->isVisible());
    QCOMPARE(child<EmptyStateView>(page, "articlesEmpty")->title(), QStringLiteral("暂无文章，点击右上角写文章。"));
    tapAwayToast();
    m_ui->fake().setReply("article.search", articleList(drafts(1, 2)));
    clickTab(page, "0");
    QTRY_COMPARE(shownIds(page), (QList<qint64>{1, 2}));
    QVERIFY(page->isPollRunning());
}

void TestArticleListPage::searchFromMagnifierOnly()
{
    m_ui->fake().setReply("article.search", articleList(drafts(1, 2)));
    ArticleListPage *page = openPage();
    QVERIFY(page);
    m_ui->fake().clearRequests();
    auto *search = page->findChild<HeaderSearch *>();
    typeInto(search->input(), "建站 教程");
    QTest::keyClick(search->input()->editor(), Qt::Key_Return);
    QTest::qWait(100);
    QVERIFY(m_ui->fake().requests("article.search").isEmpty());
    click(search->button());
    QVERIFY(m_ui->fake().waitForRequest("article.search"));
    const QStringList fields = sentFields(m_ui->fake().requests("article.search").first());
    QVERIFY(fields.contains("keywords=建站"));
    QVERIFY(fields.contains("keywords=教程"));
    QTRY_VERIFY(!isOverlayShown());
}

void TestArticleListPage::editorResultsReachTheRows()
{
    m_ui->fake().setReply("article.search", articleList(drafts(1, 3)));
    ArticleListPage *page = openPage();
    QVERIFY(page);

    // Saved in place, then back: the row shows the saved article.
    QJsonObject loaded = article(2);
    loaded.insert("content", "正文");
    m_ui->fake().setReply("article.get", articleReply(loaded));
    QJsonObject saved = loaded;
    saved.insert("title", "改过的标题");
    m_ui->fake().setReply("article.save", articleReply(saved));
    click(page->row(2));
    ArticleEditorPage *editor = shownEditor();
    QVERIFY(editor);
    QTRY_COMPARE(editor->titleInput()->text(), QStringLiteral("文章标题2"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.get")), (QStringList{"method=article.get", "article_id=2"}));
    QVERIFY(saveInEditor(editor));
    QTRY_COMPARE(editor->titleInput()->text(), QStringLiteral("改过的标题"));
    QTRY_VERIFY_WITH_TIMEOUT(!isOverlayShown(), 4000); // the success toast's time
    click(editor->findChild<PageFrame *>()->backButton());
    QTRY_COMPARE(currentScreen(), page);
    QTRY_COMPARE(child<TextLabel>(page->row(2), "articleTitle")->text(), QStringLiteral("改过的标题"));
    QCOMPARE(shownIds(page), (QList<qint64>{1, 2, 3}));

    // Deleted: the row goes.
    m_ui->fake().setReply("article.get", articleReply(article(3)));
    click(page->row(3));
    editor = shownEditor();
    QVERIFY(editor);
    QTRY_VERIFY(!isOverlayShown());
    QVERIFY(deleteInEditor(editor));
    QTRY_COMPARE(currentScreen(), page);
    QVERIFY(sentFields(m_ui->fake().lastRequest("article.delete")).contains("check_ids=3"));
    QTRY_COMPARE(shownIds(page), (QList<qint64>{1, 2}));
    QCOMPARE(countText(page), QStringLiteral("共发现 2/2 篇文章"));
}

void TestArticleListPage::deleteAfterSaveAsNewKeepsTheRow()
{
    // Article 2 opened, saved as new (the back-end makes 31), then deleted in the editor: 31 is
    // the one deleted, and row 2, which still exists, stays.
    m_ui->fake().setReply("article.search", articleList(drafts(1, 3)));
    ArticleListPage *page = openPage();
    QVERIFY(page);
    QJsonObject loaded = article(2);
    loaded.insert("content", "正文");
    m_ui->fake().setReply("article.get", articleReply(loaded));
    QJsonObject copy = loaded;
    copy.insert("id", 31);
    copy.insert("parent_id", 2);
    m_ui->fake().setReply("article.save", articleReply(copy));
    click(page->row(2));
    ArticleEditorPage *editor = shownEditor();
    QVERIFY(editor);
    QTRY_COMPARE(editor->titleInput()->text(), QStringLiteral("文章标题2"));
    QTRY_VERIFY(!isOverlayShown());
    QVERIFY(saveInEditor(editor, true));
    QTRY_COMPARE(editor->article().value("id").toInteger(), 31);
    QTRY_VERIFY(topDialog() == nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!isOverlayShown(), 4000); // the success toast's time

    QVERIFY(deleteInEditor(editor));
    QTRY_COMPARE(currentScreen(), page);
    QVERIFY(sentFields(m_ui->fake().lastRequest("article.delete")).contains("check_ids=31"));
    QTest::qWait(100);
    QCOMPARE(shownIds(page), (QList<qint64>{1, 2, 3}));
    QCOMPARE(countText(page), QStringLiteral("共发现 3/3 篇文章"));
}

void TestArticleListPage::closingWhileReplyHeld()
{
    m_ui->fake().setReply("article.search", articleList({article(1, 0, "正在配图")}));
    ArticleListPage *page = openPage();
    QVERIFY(page);
    m_ui->fake().holdReplies("article.search");
    QVERIFY(m_ui->fake().waitForHeld("article.search", 1, 4000));
    // Nothing at all is sent after closing: not once the held reply is in, nor at the next
    // tick of the poll the page ran.
    const QStringList before = m_ui->fake().methods();
    QPointer<ArticleListPage> guarded(page);
    closeRoute();
    QTRY_VERIFY(!guarded);
    m_ui->fake().holdReplies("article.search", false);
    m_ui->fake().releaseHeld("article.search");
    QTest::qWait(ArticleListPage::pollIntervalMs + 500);
    QCOMPARE(m_ui->fake().methods(), before);
}

void TestArticleListPage::recycledCardsFollowTheirRows()
{
    // 60 articles in pages of 20. The last one of page 3 runs a task: the list shows it first
    // among its page's rows, right after page 2, and follows it there.
    m_ui->fake().setDefaultReply([](const ReceivedRequest &request) -> QByteArray {
        if (request.method != QStringLiteral("article.search"))
            return json(QJsonObject{{"code", 0}, {"msg", ""}});
        if (!request.form.texts(QStringLiteral("ids")).isEmpty())
            return articleList({article(60, 0, "配图中 50%")});
        const int page = request.form.texts(QStringLiteral("page")).value(0, QStringLiteral("1")).toInt();
        QJsonArray list = drafts((page - 1) * 20 + 1, page == 3 ? 19 : 20);
        if (page == 3)
            list.append(article(60, 0, "正在配图"));
        return articleList(page <= 3 ? list : QJsonArray(), 60);
    });
    ArticleListPage *page = openPage();
    QVERIFY(page);
    QTRY_COMPARE(page->model().rows().size(), 20);
    const QList<QPointer<ArticleRow>> topCards = [page] {
        QList<QPointer<ArticleRow>> cards;
        for (ArticleRow *card : page->rows())
            cards.append(card);
        return cards;
    }();
    QVERIFY(page->row(1) && page->row(2));
    click(page->row(2)->tickArea());
    QVERIFY(page->row(2)->showsTicked());

    // Scrolled to the end, page after page.
    QScrollBar *bar = page->list()->verticalScrollBar();
    QTRY_VERIFY([&] {
        bar->setValue(bar->maximum());
        return page->model().rows().size() == 60;
    }());
    QTRY_COMPARE(countText(page), QStringLiteral("共发现 60/60 篇文章"));
    QTRY_VERIFY([&] {
        bar->setValue(bar->maximum());
        return page->row(59) && page->row(59)->isVisible();
    }());
    QCOMPARE(page->model().rowOf(60), 40);
    QCOMPARE(page->model().rowOf(41), 41);
    QVERIFY(!page->row(1));
    QVERIFY(page->rows().size() < 20);

    // Cards made for the top rows now show rows further down, each its own row and tick.
    ArticleRow *reused = nullptr;
    for (const QPointer<ArticleRow> &card : topCards) {
        QVERIFY(card); // rebound or pooled, never deleted
        if (card->isVisible() && card->articleId() > 20)
            reused = card;
    }
    QVERIFY(reused);
    for (ArticleRow *card : page->rows()) {
        const qint64 id = card->articleId();
        QCOMPARE(page->row(id), card);
        QCOMPARE(child<TextLabel>(card, "articleTitle")->text(), page->model().row(id).value("title").toString());
        QVERIFY(!card->showsTicked());
        QCOMPARE(card->showsBadge(), id == 60);
    }
    shoot(&m_ui->window(), "article_list_scrolled");

    // The running row keeps its place while the poll brings its news.
    ArticleRow *running = scrolledTo(page, 60);
    QVERIFY(running);
    QVERIFY(running->showsBadge());
    QTRY_COMPARE(child<TextLabel>(running, "articleTaskText")->text(), QStringLiteral("配图中 50%"));
    QCOMPARE(page->model().rowOf(60), 40);
    QCOMPARE(page->model().runningIds(), QList<qint64>{60});

    // Back at the end, a tap on a card in sight that showed another row a moment ago opens the
    // article it shows now. Which card of the pool takes which row is the grid's affair: the
    // card is picked by what it shows, as a person picks it.
    QHash<const ArticleRow *, qint64> before;
    for (const ArticleRow *card : page->rows())
        before.insert(card, card->articleId());
    bar->setValue(bar->maximum());
    QTRY_VERIFY([&] {
        reused = nullptr;
        for (ArticleRow *card : page->rows()) {
            if (inView(page, card) && before.value(card) != card->articleId())
                reused = card;
        }
        return reused != nullptr;
    }());
    const qint64 shown = reused->articleId();
    QVERIFY(shown > 50);
    m_ui->fake().setReply("article.get", articleReply(article(shown)));
    m_ui->fake().clearRequests();
    click(reused);
    ArticleEditorPage *editor = shownEditor();
    QVERIFY(editor);
    QVERIFY(m_ui->fake().waitForRequest("article.get"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.get")),
             (QStringList{"method=article.get", "article_id=" + QString::number(shown)}));
    QTRY_COMPARE(editor->titleInput()->text(), QStringLiteral("文章标题%1").arg(shown));
    QTRY_VERIFY(!isOverlayShown());
    click(editor->findChild<PageFrame *>()->backButton());
    QTRY_COMPARE(currentScreen(), page);

    // Back at the top, the tick is still on its row and on no other.
    bar->setValue(0);
    QTRY_VERIFY(page->row(2) && inView(page, page->row(2)));
    for (ArticleRow *card : page->rows())
        QCOMPARE(card->showsTicked(), card->articleId() == 2);
    QCOMPARE(page->model().selection().check_ids, QList<qint64>{2});
    m_ui->fake().setDefaultReply({});
}

QTEST_MAIN(TestArticleListPage)
#include "tst_article_list_page.moc"
