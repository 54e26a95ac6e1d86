// The article list's state without a window: running rows sorted first on every page, the
// poll's reconciliation of followed rows, generations that drop stale page and poll replies,
// the task tab's cap, the selection's refusals, and each editor result; and the editor's map
// rules (keyword parsing, the save-as-new request copy).
#include "articles/article_editor_form.h"
#include "articles/article_list_model.h"

#include <QJsonArray>
#include <QTest>

namespace {
// "1:0 2:1*" : articles by id and status; a star gives the article a task message.
QJsonArray articles(const QString &pattern)
{
    QJsonArray list;
    for (const QString &item : pattern.split(u' ', Qt::SkipEmptyParts)) {
        QString text = item;
        const bool message = text.endsWith(u'*');
        if (message)
            text.chop(1);
        const QStringList parts = text.split(u':');
        list.append(QJsonObject{{"id", parts.at(0).toLongLong()},
                                {"status", parts.value(1, "1").toLongLong()},
                                {"title", QString("文章" + parts.at(0))},
                                {"msg", message ? QStringLiteral("正在配图") : QString()}});
    }
    return list;
}

BackendReply page(const QString &pattern, qint64 total = -1)
{
    const QJsonArray list = articles(pattern);
    return BackendReply(QJsonObject{{"code", 0}, {"msg", ""}, {"total", total < 0 ? list.size() : total},
                                    {"article_list", list}});
}

BackendReply refused()
{
    return BackendReply(QJsonObject{{"code", 1}, {"msg", "不行"}});
}

// The rows as "id:status" in display order.
QString shown(const ArticleListModel &model)
{
    QStringList out;
    for (const QJsonObject &row : model.rows())
        out.append(QString::number(row.value("id").toInteger()) + u':' + QString::number(row.value("status").toInteger()));
    return out.join(u' ');
}

// Articles from..to as a pattern, each of status 1.
QString range(int from, int to)
{
    QStringList items;
    for (int id = from; id <= to; ++id)
        items.append(QString::number(id) + QStringLiteral(":1"));
    return items.join(u' ');
}

// A model showing page 1 of the drafts tab with these articles.
void loaded(ArticleListModel &model, const QString &pattern, qint64 total = -1, int tab = 0)
{
    const auto ticket = model.beginPageLoad(1, tab);
    QVERIFY(ticket);
    QCOMPARE(model.applyPage(*ticket, page(pattern, total)), ArticleListModel::Outcome::Applied);
}
} // namespace

class TestArticleListModel final : public QObject
{
    Q_OBJECT

private slots:
    void pagesPutRunningRowsFirst();
    // Rows put at the top shift the back-end's pages: the next page is the one after the last
    // full page held, so the oldest rows can still be reached.
    void topRowsShiftThePages_data();
    void topRowsShiftThePages();
    void pollReconciles_data();
    void pollReconciles();
    void staleRepliesDropped();
    void taskTabPollAndCap();
    void stopStartsANewPollGeneration();
    void pollTakesManyRunningRowsInTurn();
    void selectionRefusals();
    void editorResults_data();
    void editorResults();
    void keywordParsing_data();
    void keywordParsing();
    void saveAsNewChangesOnlyTheCopy();
};

void TestArticleListModel::pagesPutRunningRowsFirst()
{
    ArticleListModel model;
    loaded(model, "1:1 2:0 3:2* 4:2", 45);
    QCOMPARE(shown(model), QStringLiteral("2:0 3:2 1:1 4:2"));
    QCOMPARE(model.runningIds(), (QList<qint64>{2, 3}));
    QCOMPARE(model.countText(), QStringLiteral("共发现 4/45 篇文章"));
    QCOMPARE(model.footerText(), QStringLiteral("正在努力加载中..."));

    // Page 2: its running rows after every row shown, before its ordinary ones; a row listed
    // already is not listed twice.
    const auto next = model.beginPageLoad();
    QVERIFY(next);
    QCOMPARE(next->page, 2);
    QVERIFY(!model.beginPageLoad()); // one next-page load at a time
    QCOMPARE(model.applyPage(*next, page("5:1 6:0 2:0", 45)), ArticleListModel::Outcome::Applied);
    QCOMPARE(shown(model), QStringLiteral("2:0 3:2 1:1 4:2 6:0 5:1"));
    QCOMPARE(model.runningIds(), (QList<qint64>{2, 3, 6}));

    // A failed page changes nothing and lets the next attempt run.
    const auto third = model.beginPageLoad();
    QVERIFY(third);
    QCOMPARE(model.applyPage(*third, refused()), ArticleListModel::Outcome::Failed);
    QCOMPARE(model.nextPage(), 3);
    QCOMPARE(model.rows().size(), 6);
    QVERIFY(!model.isLoading());

    // A page that brings nothing new ends the paging even below total.
    const auto empty = model.beginPageLoad();
    QVERIFY(empty);
    model.applyPage(*empty, page("", 45));
    QVERIFY(!model.canLoadMore());
}

void TestArticleListModel::topRowsShiftThePages_data()
{
    QTest::addColumn<int>("written");   // articles an AI writing run put at the top
    QTest::addColumn<bool>("savedAsNew"); // one saved as new from the editor
    QTest::addColumn<int>("nextPage");
    QTest::newRow("none") << 0 << false << 2;
    QTest::newRow("twenty written") << 20 << false << 3;
    QTest::newRow("one saved as new") << 0 << true << 2;
    QTest::newRow("twenty written, one saved as new") << 20 << true << 3;
}

void TestArticleListModel::topRowsShiftThePages()
{
    QFETCH(int, written);
    QFETCH(bool, savedAsNew);
    QFETCH(int, nextPage);
    ArticleListModel model;
    loaded(model, range(1, 20), 45);
    QList<QJsonObject> running;
    for (const QJsonValue &article : articles(range(101, 100 + written)))
        running.append(article.toObject());
    model.addRunning(running);
    if (savedAsNew)
        model.applyEditorResult(1, QJsonObject{{"id", 200}, {"status", 1}, {"title", "副本"}});
    const qint64 total = 45 + written + (savedAsNew ? 1 : 0);
    QCOMPARE(model.total(), total);

    // The back-end's pages now start with the new rows: every page asked for brings rows not
    // yet held until all are.
    while (model.canLoadMore()) {
        const auto ticket = model.beginPageLoad();
        QVERIFY(ticket);
        if (model.rows().size() == 20 + written + (savedAsNew ? 1 : 0))
            QCOMPARE(ticket->page, nextPage);
        // The old articles 1..45 follow the new ones, newest first.
        const int first = int(ticket->page - 1) * 20 + 1 - written - (savedAsNew ? 1 : 0);
        const int last = std::min<int>(first + 19, 45);
        model.applyPage(*ticket, page(range(std::max(first, 1), last), total));
        QVERIFY(ticket->page < 10);
    }
    QCOMPARE(model.rows().size(), total);
}

void TestArticleListModel::pollReconciles_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("returned");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QList<qint64>>("running");

    QTest::newRow("0 to 1 moves below the rows still running")
        << "1:0 2:0 3:0 4:1" << "1:1" << "2:0 3:0 1:1 4:1" << QList<qint64>{2, 3};
    QTest::newRow("two ending in one reply, the later one above")
        << "1:0 2:0 3:0 4:0 5:1" << "3:1 1:2" << "2:0 4:0 1:2 3:1 5:1" << QList<qint64>{2, 4};
    QTest::newRow("every followed row ends") << "1:0 2:0 3:1" << "1:1 2:1" << "2:1 1:1 3:1" << QList<qint64>{};
    QTest::newRow("a row above 0 is followed no more and kept")
        << "5:2* 6:1" << "5:0" << "5:2 6:1" << QList<qint64>{};
    QTest::newRow("-1 becomes the returned record") << "7:-1* 8:1" << "7:0" << "7:0 8:1" << QList<qint64>{7};
    QTest::newRow("0 to 0 is replaced") << "9:0 10:1" << "9:0" << "9:0 10:1" << QList<qint64>{9};
    QTest::newRow("-1 to 2 is replaced and still followed once") << "11:-1*" << "11:2" << "11:2" << QList<qint64>{11};
    QTest::newRow("an id not returned stays") << "1:0 2:0 3:1" << "2:2" << "1:0 2:2 3:1" << QList<qint64>{1};
    QTest::newRow("an unlisted article is ignored") << "1:0" << "99:1" << "1:0" << QList<qint64>{1};
}

void TestArticleListModel::pollReconciles()
{
    QFETCH(QString, rows);
    QFETCH(QString, returned);
    QFETCH(QString, after);
    QFETCH(QList<qint64>, running);

    ArticleListModel model;
    loaded(model, rows);
    const auto ticket = model.beginPoll();
    QVERIFY(ticket);
    QVERIFY(!model.beginPoll()); // a tick while one runs does nothing
    const ArticleSearch search = model.pollSearch();
    QCOMPARE(search.ids, model.runningIds());
    QCOMPARE(search.status, (QList<qint64>{0, 1, 2}));
    QCOMPARE(search.cate_id, 0);
    QVERIFY(!search.keywords);
    model.applyPoll(*ticket, page(returned));
    model.endPoll(*ticket);
    QCOMPARE(shown(model), after);
    QCOMPARE(model.runningIds(), running);
    QVERIFY(!model.isPolling());

    // A failed poll is silent and changes nothing.
    if (!model.runningIds().isEmpty()) {
        const auto again = model.beginPoll();
        QVERIFY(again);
        QCOMPARE(model.applyPoll(*again, refused()), ArticleListModel::Outcome::Failed);
        model.endPoll(*again);
        QCOMPARE(shown(model), after);
    } else {
        QVERIFY(!model.beginPoll()); // nothing followed: no poll
    }
}

void TestArticleListModel::staleRepliesDropped()
{
    ArticleListModel model;
    loaded(model, "1:0 2:1", 40);
    const auto poll = model.beginPoll();
    const auto nextPage = model.beginPageLoad();
    QVERIFY(poll && nextPage);

    // A tab chosen while both run: the selection and rows go at once, both replies are dropped.
    model.setTicked(2, true);
    const auto published = model.beginPageLoad(1, ArticleListModel::Published);
    QVERIFY(published);
    QVERIFY(model.selection().isEmpty());
    QVERIFY(model.rows().isEmpty());
    QCOMPARE(model.applyPage(*nextPage, page("3:1", 40)), ArticleListModel::Outcome::Dropped);
    QVERIFY(model.isLoading()); // the stale reply does not end the load that superseded it
    QCOMPARE(model.applyPoll(*poll, page("1:2")), ArticleListModel::Outcome::Dropped);
    model.endPoll(*poll);
    QVERIFY(!model.isPolling());
    QCOMPARE(model.pageSearch(*published).status, (QList<qint64>{2}));
    QCOMPARE(model.applyPage(*published, page("8:2")), ArticleListModel::Outcome::Applied);
    QCOMPARE(shown(model), QStringLiteral("8:2"));
    QVERIFY(!model.isLoading());

    // Two page-1 loads in a row: the first one's reply is dropped.
    const auto first = model.beginPageLoad(1);
    const auto second = model.beginPageLoad(1);
    QCOMPARE(model.applyPage(*first, page("1:2")), ArticleListModel::Outcome::Dropped);
    QCOMPARE(model.applyPage(*second, page("2:2")), ArticleListModel::Outcome::Applied);
    QCOMPARE(shown(model), QStringLiteral("2:2"));
}

void TestArticleListModel::taskTabPollAndCap()
{
    ArticleListModel model;
    const auto ticket = model.beginTaskTab();
    QCOMPARE(model.tab(), int(ArticleListModel::Tasks));
    QStringList ids;
    for (int i = 1; i <= 1000; ++i)
        ids.append(QString::number(i) + QStringLiteral(":3"));
    QCOMPARE(model.applyTaskTab(ticket, page(ids.join(u' '), 1500)), ArticleListModel::Outcome::Applied);
    QCOMPARE(model.countText(), QStringLiteral("共发现 1000/1500 个任务"));
    QCOMPARE(model.footerText(), QStringLiteral("最多显示1000个任务 共有 1500 个任务正在执行"));
    QVERIFY(!model.canLoadMore());
    QVERIFY(!model.beginPageLoad());

    // The task tab's poll replaces the rows, unless a row is ticked one by one.
    auto poll = model.beginPoll();
    QVERIFY(poll && model.pollsTasks(*poll));
    model.setTicked(5, true);
    QCOMPARE(model.applyPoll(*poll, page("7:3", 1)), ArticleListModel::Outcome::Dropped);
    model.endPoll(*poll);
    QCOMPARE(model.rows().size(), 1000);
    model.setTicked(5, false);
    poll = model.beginPoll();
    QCOMPARE(model.applyPoll(*poll, page("7:3", 1)), ArticleListModel::Outcome::Applied);
    model.endPoll(*poll);
    QCOMPARE(shown(model), QStringLiteral("7:3"));

    // A task-tab poll answered after another tab was chosen is dropped.
    poll = model.beginPoll();
    model.beginPageLoad(1, ArticleListModel::Drafts);
    QCOMPARE(model.applyPoll(*poll, page("8:3", 1)), ArticleListModel::Outcome::Dropped);
    QVERIFY(model.rows().isEmpty());
}

void TestArticleListModel::stopStartsANewPollGeneration()
{
    // Select-all on the task tab, a poll in flight, then tasks 5 and 6 stopped: the poll's
    // reply, which lists them as before the stop, is dropped; the poll begun after the stop
    // applies.
    ArticleListModel model;
    const auto tab = model.beginTaskTab();
    QCOMPARE(model.applyTaskTab(tab, page("5:3 6:3", 2)), ArticleListModel::Outcome::Applied);
    QCOMPARE(model.setAllTicked(true), ArticleListModel::SelectAll::Changed);
    const auto before = model.beginPoll();
    QVERIFY(before);
    model.startPollGeneration();
    QVERIFY(!model.isPolling());
    // Even while the stop runs (select-all lets a task-tab poll through) the old reply is dropped.
    QCOMPARE(model.applyPoll(*before, page("5:3 6:3 8:3", 3)), ArticleListModel::Outcome::Dropped);
    QCOMPARE(shown(model), QStringLiteral("5:3 6:3"));
    model.removeRows(model.selectedIds());
    model.clearSelection();
    const auto after = model.beginPoll();
    QVERIFY(after);
    // The old poll's end leaves the new one's flag alone.
    model.endPoll(*before);
    QVERIFY(model.isPolling());
    QCOMPARE(model.applyPoll(*before, page("5:3 6:3", 2)), ArticleListModel::Outcome::Dropped);
    QVERIFY(model.rows().isEmpty());
    model.endPoll(*after);
    QVERIFY(!model.isPolling());
    QCOMPARE(model.applyPoll(*after, page("9:3", 1)), ArticleListModel::Outcome::Applied);
    QCOMPARE(shown(model), QStringLiteral("9:3"));
}

void TestArticleListModel::pollTakesManyRunningRowsInTurn()
{
    // 250 running rows: a reply holds at most 100 articles, so the polls ask for 1-100, 101-200,
    // 201-250, then 1-100 again; a row of the second window whose task ended is heard.
    QStringList pattern;
    for (int id = 1; id <= 250; ++id)
        pattern.append(QString::number(id) + QStringLiteral(":0*"));
    ArticleListModel model;
    loaded(model, pattern.join(u' '));
    QCOMPARE(model.runningIds().size(), 250);
    const auto window = [](qint64 from, qint64 to) {
        QList<qint64> ids;
        for (qint64 id = from; id <= to; ++id)
            ids.append(id);
        return ids;
    };
    const auto poll = [&model](const QString &reply) {
        const auto ticket = model.beginPoll();
        const QList<qint64> asked = model.pollSearch().ids;
        model.applyPoll(*ticket, page(reply));
        model.endPoll(*ticket);
        return asked;
    };
    QCOMPARE(poll("1:0*"), window(1, 100));
    QCOMPARE(poll("150:1"), window(101, 200));
    QVERIFY(!model.runningIds().contains(150));
    QCOMPARE(model.runningIds().size(), 249);
    // Row 150 left the followed rows: the third window starts one further on.
    QCOMPARE(poll(""), window(202, 250));
    QCOMPARE(poll(""), window(1, 100));
    QCOMPARE(ArticleListModel::pollLimit, 100);
}

void TestArticleListModel::selectionRefusals()
{
    ArticleListModel model;
    loaded(model, "1:1 2:1 3:1 4:2*");
    // A row with a task message cannot be ticked on the drafts tab.
    QCOMPARE(model.setTicked(4, true), ArticleListModel::Tick::RefusedRunning);
    QVERIFY(!model.isTicked(4));
    QCOMPARE(model.setTicked(1, true), ArticleListModel::Tick::Changed);
    QVERIFY(model.isTicked(1));
    // Select-all is refused while a row is followed; the rows ticked one by one stay.
    QCOMPARE(model.setAllTicked(true), ArticleListModel::SelectAll::RefusedRunning);
    QCOMPARE(model.selection(), (SelectionState{false, {1}, {}}));
    QCOMPARE(model.selectedIds(), QList<qint64>{1});

    // Once select-all is on, a later refusal also empties the unticked ids, so that nothing is
    // drawn ticked that a request would not send.
    ArticleListModel other;
    loaded(other, "1:1 2:1 3:1");
    QCOMPARE(other.setAllTicked(true), ArticleListModel::SelectAll::Changed);
    other.setTicked(2, false);
    QCOMPARE(other.selectedIds(), (QList<qint64>{1, 3}));
    other.markQueued({3}, QStringLiteral("配图"));
    QCOMPARE(other.row(3).value("status").toInteger(), -1);
    QCOMPARE(other.row(3).value("msg").toString(), QStringLiteral("准备配图"));
    QCOMPARE(other.runningIds(), QList<qint64>{3});
    QCOMPARE(other.setAllTicked(true), ArticleListModel::SelectAll::RefusedRunning);
    QVERIFY(other.selection().isEmpty());
    for (const qint64 id : {1, 2, 3})
        QVERIFY(!other.isTicked(id));

    // On the task tab a row with a message can be ticked, and select-all is taken.
    ArticleListModel tasks;
    const auto ticket = tasks.beginTaskTab();
    tasks.applyTaskTab(ticket, page("5:3* 6:0*"));
    QCOMPARE(tasks.setTicked(5, true), ArticleListModel::Tick::Changed);
    QCOMPARE(tasks.setAllTicked(true), ArticleListModel::SelectAll::Changed);
    QVERIFY(tasks.isAllTicked());
}

void TestArticleListModel::editorResults_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<qint64>("rowId");
    QTest::addColumn<QJsonObject>("result");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("after");

    const auto outcome = [](ArticleListModel::EditorResult result) { return int(result); };
    QTest::newRow("saved in place replaces the row")
        << 0 << qint64(2) << QJsonObject{{"id", 2}, {"status", 1}, {"title", "改过"}}
        << outcome(ArticleListModel::EditorResult::Applied) << "1 2 3";
    QTest::newRow("saved as new goes to the top")
        << 0 << qint64(2) << QJsonObject{{"id", 9}, {"status", 1}, {"title", "新的"}}
        << outcome(ArticleListModel::EditorResult::Applied) << "9 1 2 3";
    QTest::newRow("deleted is removed") << 0 << qint64(2) << QJsonObject{{"is_delete", true}, {"id", 2}}
                                        << outcome(ArticleListModel::EditorResult::Applied) << "1 3";
    // Saved as new (31), then deleted: the row opened still exists.
    QTest::newRow("a delete of another article keeps the row")
        << 0 << qint64(2) << QJsonObject{{"is_delete", true}, {"id", 31}}
        << outcome(ArticleListModel::EditorResult::Ignored) << "1 2 3";
    QTest::newRow("a delete of another listed article removes that row")
        << 0 << qint64(2) << QJsonObject{{"is_delete", true}, {"id", 3}}
        << outcome(ArticleListModel::EditorResult::Applied) << "1 2";
    QTest::newRow("a delete naming no article removes nothing")
        << 0 << qint64(2) << QJsonObject{{"is_delete", true}} << outcome(ArticleListModel::EditorResult::Ignored)
        << "1 2 3";
    QTest::newRow("a draft on the published tab reloads the drafts")
        << 1 << qint64(2) << QJsonObject{{"id", 2}, {"status", 1}}
        << outcome(ArticleListModel::EditorResult::ReloadDrafts) << "1 2 3";
    QTest::newRow("published on the published tab replaces")
        << 1 << qint64(2) << QJsonObject{{"id", 2}, {"status", 2}, {"title", "改过"}}
        << outcome(ArticleListModel::EditorResult::Applied) << "1 2 3";
    QTest::newRow("nothing saved changes nothing")
        << 0 << qint64(2) << QJsonObject{} << outcome(ArticleListModel::EditorResult::Ignored) << "1 2 3";
}

void TestArticleListModel::editorResults()
{
    QFETCH(int, tab);
    QFETCH(qint64, rowId);
    QFETCH(QJsonObject, result);
    QFETCH(int, outcome);
    QFETCH(QString, after);

    ArticleListModel model;
    loaded(model, tab == 0 ? "1:1 2:1 3:1" : "1:2 2:2 3:2", -1, tab);
    QCOMPARE(int(model.applyEditorResult(rowId, result)), outcome);
    QStringList ids;
    for (const QJsonObject &row : model.rows())
        ids.append(QString::number(row.value("id").toInteger()));
    QCOMPARE(ids.join(u' '), after);
    QCOMPARE(model.total(), ids.size());
    if (result.value("title").toString() == QStringLiteral("改过"))
        QCOMPARE(model.row(rowId).value("title").toString(), QStringLiteral("改过"));
}

void TestArticleListModel::keywordParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("checked");

    QTest::newRow("blanks at the ends, a full-width comma, a blank before a comma")
        << " 建站，SEO ,教程 " << QStringList{"建站", "SEO ", "教程"} << QStringList{"建站", "SEO ", "教程"};
    QTest::newRow("empty") << "" << QStringList{""} << QStringList{};
    QTest::newRow("blanks only") << "   " << QStringList{""} << QStringList{};
    QTest::newRow("two commas in a row keep an empty item") << "a,,b" << QStringList{"a", "", "b"}
                                                            << QStringList{"a", "", "b"};
    QTest::newRow("inner blanks stay") << "a b，c" << QStringList{"a b", "c"} << QStringList{"a b", "c"};
}

void TestArticleListModel::keywordParsing()
{
    QFETCH(QString, text);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, checked);
    QCOMPARE(ArticleEditorForm::keywordList(text), typed);
    QCOMPARE(ArticleEditorForm::checkedKeywordList(text), checked);
    QCOMPARE(ArticleEditorForm::keywordsText(QJsonArray::fromStringList(checked)), checked.join(u','));
}

void TestArticleListModel::saveAsNewChangesOnlyTheCopy()
{
    const QJsonObject article{{"id", 7}, {"title", "标题"}, {"cate_list", QJsonArray{QJsonObject{{"id", 1}}}}};
    const QJsonObject asNew = ArticleEditorForm::saveRequest(article, true);
    QCOMPARE(asNew.value("id").toInteger(), 0);
    QCOMPARE(asNew.value("parent_id").toInteger(), 7);
    QCOMPARE(asNew.value("cate_list"), article.value("cate_list"));
    QCOMPARE(article.value("id").toInteger(), 7);
    QVERIFY(!article.contains("parent_id"));
    QCOMPARE(ArticleEditorForm::saveRequest(article, false), article);

    QCOMPARE(ArticleEditorForm::pageTitle(article), QStringLiteral("编辑文章"));
    QCOMPARE(ArticleEditorForm::pageTitle(ArticleEditorForm::newArticle()), QStringLiteral("新增文章"));
    const QJsonObject fromArguments = ArticleEditorForm::fromArguments(
        {{"title", "AI标题"}, {"keywords", QJsonArray{"a", "b"}}, {"cate_keys", QJsonArray{"100001"}}});
    QCOMPARE(fromArguments.value("title").toString(), QStringLiteral("AI标题"));
    QCOMPARE(ArticleEditorForm::keywordsText(fromArguments.value("keywords")), QStringLiteral("a,b"));
    QVERIFY(!fromArguments.contains("cate_keys"));
    QCOMPARE(fromArguments.value("id").toInteger(), 0);
}

QTEST_GUILESS_MAIN(TestArticleListModel)
#include "tst_article_list_model.moc"
