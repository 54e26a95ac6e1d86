// The websites list model without a window: page appends without duplicates, the refresh on
// each tab, generations dropping stale replies, the selection as the boxes show it and the
// select-all refusals, and the cards' changes. A QAbstractItemModelTester watches every change.
#include "sites/website_list_model.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {
QJsonObject site(qint64 id, const QString &msg = {}, const QString &tip = {})
{
    return QJsonObject{{"id", id},
                       {"domain", QJsonArray{QStringLiteral("s%1.test").arg(id)}},
                       {"title", QStringLiteral("站点%1").arg(id)},
                       {"msg", msg},
                       {"tip", tip},
                       {"status", 1}};
}

// A web.search reply with these sites and total.
BackendReply page(const QList<QJsonObject> &sites, qint64 total)
{
    QJsonArray list;
    for (const QJsonObject &record : sites)
        list.append(record);
    return BackendReply(QJsonObject{{"code", 0}, {"msg", ""}, {"total", total}, {"web_list", list}});
}

BackendReply idsPage(qint64 first, int count, qint64 total)
{
    QList<QJsonObject> sites;
    for (qint64 id = first; id < first + count; ++id)
        sites.append(site(id));
    return page(sites, total);
}

BackendReply refused()
{
    return BackendReply::failure(-1, QStringLiteral("失败"));
}

QList<qint64> ids(const WebsiteListModel &model)
{
    QList<qint64> out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.append(model.data(model.index(row), WebsiteListModel::IdRole).toLongLong());
    return out;
}

QList<qint64> range(qint64 first, qint64 last)
{
    QList<qint64> out;
    for (qint64 id = first; id <= last; ++id)
        out.append(id);
    return out;
}

WebsiteFilter tab(const char *name)
{
    return WebsiteFilter{QString::fromLatin1(name), 0, std::nullopt, {}};
}

// A model on a tab with its first page (ids 1..20 of total) applied.
struct Loaded
{
    explicit Loaded(const char *tabName = "installed", qint64 total = 45)
    {
        model.setFilter(tab(tabName));
        const auto ticket = model.beginPageLoad(1);
        model.applyPage(*ticket, idsPage(1, 20, total));
    }
    WebsiteListModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
};
} // namespace

class TestWebsiteListModel final : public QObject
{
    Q_OBJECT

private slots:
    void pagesAppendOnlyNewIds();
    void nextPageOnlyWhenDue();
    void failedPageKeepsState();
    void pageOneSupersedesAndDropsOlderReplies();
    void refreshInsertsNewOnTop();
    void refreshOnTaskTabReplacesInPlace();
    void refetchChoosesSitesCarryingMessages();
    void refetchFollowsStartedTasks();
    void refreshTicksDoNotOverlap();
    void selection_data();
    void selection();
    void selectAllRefusals();
    void cardChanges();
    void emptiedListDoesNotPage();
};

void TestWebsiteListModel::pagesAppendOnlyNewIds()
{
    Loaded loaded;
    WebsiteListModel &model = loaded.model;
    QCOMPARE(ids(model), range(1, 20));
    QCOMPARE(model.total(), 45);
    QCOMPARE(model.nextPage(), 2);
    QCOMPARE(model.countText(), QStringLiteral("共发现 20/45 个网站"));

    // Page 2 overlaps (a new site pushed the list down): the repeated id is skipped, not
    // updated; a message marks the id once.
    QList<QJsonObject> second{site(20, "不应更新")};
    for (qint64 id = 21; id <= 39; ++id)
        second.append(site(id, id == 25 ? "正在安装" : QString()));
    const auto ticket = model.beginPageLoad();
    QVERIFY(ticket);
    QCOMPARE(ticket->page, 2);
    QCOMPARE(model.pageSearch(*ticket).page, 2);
    QCOMPARE(model.applyPage(*ticket, page(second, 46)), WebsiteListModel::Outcome::Applied);
    QCOMPARE(ids(model), range(1, 39));
    QCOMPARE(model.website(20).value("msg"), QJsonValue(""));
    QCOMPARE(model.messageIds(), QList<qint64>{25});
    QCOMPARE(model.total(), 46);
}

void TestWebsiteListModel::nextPageOnlyWhenDue()
{
    Loaded loaded("installed", 45);
    WebsiteListModel &model = loaded.model;
    // One load at a time.
    const auto second = model.beginPageLoad();
    QVERIFY(second);
    QVERIFY(!model.beginPageLoad());
    QVERIFY(!model.canLoadMore());
    model.applyPage(*second, idsPage(21, 20, 45));
    QVERIFY(model.canLoadMore());
    const auto third = model.beginPageLoad();
    model.applyPage(*third, idsPage(41, 5, 45));
    // All listed: nothing more, however often the end of the list is drawn.
    QCOMPARE(model.rowCount(), 45);
    QVERIFY(!model.canLoadMore());
    QVERIFY(!model.beginPageLoad());

    // A short page ends the paging even while fewer sites are listed than total.
    Loaded shortPage("installed", 100);
    const auto next = shortPage.model.beginPageLoad();
    shortPage.model.applyPage(*next, idsPage(21, 7, 100));
    QVERIFY(!shortPage.model.canLoadMore());
}

void TestWebsiteListModel::failedPageKeepsState()
{
    Loaded loaded;
    WebsiteListModel &model = loaded.model;
    const auto ticket = model.beginPageLoad();
    QCOMPARE(model.applyPage(*ticket, refused()), WebsiteListModel::Outcome::Failed);
    QCOMPARE(model.rowCount(), 20);
    QCOMPARE(model.total(), 45);
    QCOMPARE(model.nextPage(), 2);
    QVERIFY(!model.isLoading());
    // The same page is asked again.
    const auto retry = model.beginPageLoad();
    QVERIFY(retry);
    QCOMPARE(retry->page, 2);
}

void TestWebsiteListModel::pageOneSupersedesAndDropsOlderReplies()
{
    Loaded loaded;
    WebsiteListModel &model = loaded.model;
    model.setTicked(3, true);
    model.noteTask(4);
    const auto pageTwo = model.beginPageLoad();
    const auto tick = model.beginRefresh();

    // A search starts over while page 2 and a refresh tick are in flight.
    WebsiteFilter searched = tab("installed");
    searched.keyword = QStringLiteral("站点");
    model.setFilter(searched);
    const auto fresh = model.beginPageLoad(1);
    QVERIFY(fresh);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.selection().isEmpty());
    QVERIFY(model.messageIds().isEmpty());
    QCOMPARE(model.pageSearch(*fresh).keyword, std::optional<QString>(QStringLiteral("站点")));

    // The old replies arrive first and change nothing; the load in flight stays in flight.
    QCOMPARE(model.applyPage(*pageTwo, idsPage(21, 20, 45)), WebsiteListModel::Outcome::Dropped);
    QVERIFY(model.isLoading());
    QVERIFY(model.applyRefresh(*tick, page({site(99, "任务")}, 46)).isEmpty());
    QCOMPARE(model.applyRefetch(*tick, page({site(99, "任务")}, 1)), WebsiteListModel::Outcome::Dropped);
    model.endRefresh(*tick);
    QCOMPARE(model.rowCount(), 0);

    QCOMPARE(model.applyPage(*fresh, idsPage(7, 3, 3)), WebsiteListModel::Outcome::Applied);
    QCOMPARE(ids(model), (QList<qint64>{7, 8, 9}));
    QCOMPARE(model.total(), 3);
}

void TestWebsiteListModel::refreshInsertsNewOnTop()
{
    Loaded loaded;
    WebsiteListModel &model = loaded.model;
    const auto tick = model.beginRefresh();
    QVERIFY(tick);
    QCOMPARE(model.refreshSearch().page, 1);
    QCOMPARE(model.refreshSearch().order_by, std::optional<QString>(WebsiteListModel::orderBy()));
    // A and B new (A first in the reply), 1 listed with a new message that is not shown until
    // the re-fetch.
    const QList<qint64> refetch =
        model.applyRefresh(*tick, page({site(101), site(102), site(1, "正在执行")}, 47));
    QCOMPARE(ids(model).mid(0, 3), (QList<qint64>{102, 101, 1}));
    QCOMPARE(model.rowCount(), 22);
    QCOMPARE(model.total(), 47);
    QCOMPARE(model.website(1).value("msg"), QJsonValue(""));
    QCOMPARE(refetch, QList<qint64>{1});
    QCOMPARE(model.messageIds(), QList<qint64>{1});

    QCOMPARE(WebsiteListModel::refetchSearch(refetch).ids, refetch);
    QCOMPARE(model.applyRefetch(*tick, page({site(1, "正在执行 50%"), site(555, "未列出")}, 2)),
             WebsiteListModel::Outcome::Applied);
    model.endRefresh(*tick);
    QCOMPARE(model.website(1).value("msg"), QJsonValue("正在执行 50%"));
    QCOMPARE(model.rowOf(555), -1);

    // A failed re-fetch leaves every card as it was.
    const auto next = model.beginRefresh();
    model.applyRefresh(*next, page({site(1, "正在执行")}, 47));
    QCOMPARE(model.applyRefetch(*next, refused()), WebsiteListModel::Outcome::Failed);
    model.endRefresh(*next);
    QCOMPARE(model.website(1).value("msg"), QJsonValue("正在执行 50%"));
}

void TestWebsiteListModel::refreshOnTaskTabReplacesInPlace()
{
    Loaded loaded("task", 30);
    WebsiteListModel &model = loaded.model;
    const auto second = model.beginPageLoad();
    model.applyPage(*second, idsPage(21, 10, 30));
    QCOMPARE(model.rowCount(), 30);

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // A view asks for rows by id whenever the model says something changed: the id of each row
    // is found at that row at every signal.
    int stale = 0;
    const auto checkIndex = [&] {
        for (int row = 0; row < model.rowCount(); ++row)
            stale += model.rowOf(model.data(model.index(row), WebsiteListModel::IdRole).toLongLong()) != row;
    };
    connect(&model, &QAbstractItemModel::rowsRemoved, &model, checkIndex);
    connect(&model, &QAbstractItemModel::rowsInserted, &model, checkIndex);
    connect(&model, &QAbstractItemModel::rowsMoved, &model, checkIndex);
    connect(&model, &QAbstractItemModel::dataChanged, &model, checkIndex);
    // Page 1 now: 2 finished (gone), 5 with a new message, 40 new, the rest as they were.
    QList<QJsonObject> now;
    for (qint64 id = 1; id <= 20; ++id) {
        if (id == 2)
            continue;
        now.append(site(id, id == 5 ? QStringLiteral("第二步") : QString()));
    }
    now.insert(3, site(40, "新任务"));
    const auto tick = model.beginRefresh();
    QVERIFY(model.applyRefresh(*tick, page(now, 25)).isEmpty()); // no re-fetch on this tab
    model.endRefresh(*tick);

    QList<qint64> expected;
    for (const QJsonObject &record : now)
        expected.append(record.value("id").toInteger());
    QCOMPARE(ids(model), expected); // page 2's cards are gone too
    QCOMPARE(model.total(), 25);
    QCOMPARE(model.website(5).value("msg"), QJsonValue("第二步"));
    QCOMPARE(reset.size(), 0);   // rows changed in place, no reset
    QCOMPARE(changed.size(), 1); // only site 5 changed
    QCOMPARE(stale, 0);
    for (const qint64 id : {2, 21, 30})
        QCOMPARE(model.rowOf(id), -1);

    // Moves and a removal in one tick: 9 and 12 to the top, 1 finished.
    QList<QJsonObject> moved{site(9, "九"), site(12, "十二")};
    for (const QJsonObject &record : std::as_const(now)) {
        const qint64 id = record.value("id").toInteger();
        if (id != 9 && id != 12 && id != 1)
            moved.append(site(id, "新进度"));
    }
    const auto next = model.beginRefresh();
    model.applyRefresh(*next, page(moved, 24));
    model.endRefresh(*next);
    expected.clear();
    for (const QJsonObject &record : std::as_const(moved))
        expected.append(record.value("id").toInteger());
    QCOMPARE(ids(model), expected);
    QCOMPARE(stale, 0);
    QCOMPARE(model.website(12).value("msg"), QJsonValue("十二"));
}

void TestWebsiteListModel::refetchChoosesSitesCarryingMessages()
{
    // 150 listed, every one with a message: the re-fetch takes the top 100 (the newest).
    WebsiteListModel model;
    model.setFilter(tab("installed"));
    QList<QJsonObject> sites;
    for (qint64 id = 1; id <= 150; ++id)
        sites.append(site(id, QStringLiteral("任务")));
    const auto ticket = model.beginPageLoad(1);
    model.applyPage(*ticket, page(sites, 150));
    QCOMPARE(model.messageIds().size(), 150);
    const auto tick = model.beginRefresh();
    const QList<qint64> refetch = model.applyRefresh(*tick, page({site(151, "新任务")}, 151));
    QCOMPARE(refetch.size(), 100);
    QCOMPARE(refetch.first(), 151); // the new task first, not starved by older ones
    QCOMPARE(refetch.last(), 99);
    // Sites whose task ended (a re-fetch cleared msg) are no longer asked for.
    QList<QJsonObject> ended;
    for (qint64 id = 1; id <= 150; ++id)
        ended.append(site(id));
    model.applyRefetch(*tick, page(ended, 150));
    model.endRefresh(*tick);
    const auto next = model.beginRefresh();
    QCOMPARE(model.applyRefresh(*next, page({}, 151)), QList<qint64>{151});
    model.endRefresh(*next);
    // messageIds keeps every id seen since page 1 (it decides the select-all refusal).
    QCOMPARE(model.messageIds().size(), 151);
}

void TestWebsiteListModel::refetchFollowsStartedTasks()
{
    // Site 30 is on page 2 and carries no message: the page-1 refresh never brings it.
    Loaded loaded("installed", 45);
    WebsiteListModel &model = loaded.model;
    const auto second = model.beginPageLoad();
    model.applyPage(*second, idsPage(21, 20, 45));
    const auto quiet = model.beginRefresh();
    QVERIFY(model.applyRefresh(*quiet, idsPage(1, 20, 45)).isEmpty());
    model.endRefresh(*quiet);

    // A card started a task on it (HTTPS closed: no message written): asked for by id until a
    // re-fetch reply has come; a failed one does not count.
    model.noteTask(30);
    const auto tick = model.beginRefresh();
    QCOMPARE(model.applyRefresh(*tick, idsPage(1, 20, 45)), QList<qint64>{30});
    QCOMPARE(model.applyRefetch(*tick, refused()), WebsiteListModel::Outcome::Failed);
    model.endRefresh(*tick);
    const auto again = model.beginRefresh();
    QCOMPARE(model.applyRefresh(*again, idsPage(1, 20, 45)), QList<qint64>{30});
    model.applyRefetch(*again, page({site(30)}, 1));
    model.endRefresh(*again);
    // The task ended before it was seen: no longer asked for.
    const auto after = model.beginRefresh();
    QVERIFY(model.applyRefresh(*after, idsPage(1, 20, 45)).isEmpty());
    model.endRefresh(*after);

    // Once the reply shows the task's message, the message keeps it followed.
    model.noteTask(31);
    const auto started = model.beginRefresh();
    QCOMPARE(model.applyRefresh(*started, idsPage(1, 20, 45)), QList<qint64>{31});
    model.applyRefetch(*started, page({site(31, "正在关闭HTTPS")}, 1));
    model.endRefresh(*started);
    const auto running = model.beginRefresh();
    QCOMPARE(model.applyRefresh(*running, idsPage(1, 20, 45)), QList<qint64>{31});
    model.endRefresh(*running);
    QCOMPARE(model.website(31).value("msg"), QJsonValue("正在关闭HTTPS"));
}

void TestWebsiteListModel::refreshTicksDoNotOverlap()
{
    Loaded loaded;
    const auto tick = loaded.model.beginRefresh();
    QVERIFY(tick);
    QVERIFY(!loaded.model.beginRefresh()); // skipped, not queued
    // A page load may run beside a tick.
    QVERIFY(loaded.model.beginPageLoad());
    loaded.model.endRefresh(*tick);
    QVERIFY(loaded.model.beginRefresh());
}

void TestWebsiteListModel::selection_data()
{
    QTest::addColumn<QString>("steps"); // "+id" ticks, "-id" unticks, "all"/"none" the box
    QTest::addColumn<SelectionState>("expected");
    QTest::addColumn<QList<qint64>>("ticked"); // of ids 1..4
    QTest::addColumn<bool>("allTicked");

    QTest::newRow("tick two") << "+1 +3" << SelectionState{false, {1, 3}, {}} << QList<qint64>{1, 3} << false;
    QTest::newRow("tick, untick") << "+1 +3 -1" << SelectionState{false, {3}, {}} << QList<qint64>{3}
                                  << false;
    QTest::newRow("all") << "+2 all" << SelectionState{true, {}, {}} << QList<qint64>{1, 2, 3, 4} << true;
    QTest::newRow("all but two") << "all -2 -4" << SelectionState{true, {}, {2, 4}} << QList<qint64>{1, 3}
                                 << false;
    QTest::newRow("untick and tick again under all")
        << "all -2 +2" << SelectionState{true, {}, {}} << QList<qint64>{1, 2, 3, 4} << true;
    QTest::newRow("all off empties both lists")
        << "all -2 none" << SelectionState{} << QList<qint64>{} << false;
}

void TestWebsiteListModel::selection()
{
    QFETCH(QString, steps);
    QFETCH(SelectionState, expected);
    QFETCH(QList<qint64>, ticked);
    QFETCH(bool, allTicked);
    // Sites 1..4 listed, as the boxes of the cards and "全选" change and show them.
    WebsiteListModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    model.setFilter(tab("installed"));
    const auto ticket = model.beginPageLoad(1);
    model.applyPage(*ticket, idsPage(1, 4, 4));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    for (const QString &step : steps.split(u' ')) {
        if (step == u"all" || step == u"none")
            QCOMPARE(model.setAllTicked(step == u"all"), WebsiteListModel::SelectAll::Changed);
        else
            model.setTicked(step.mid(1).toLongLong(), step.startsWith(u'+'));
    }
    QCOMPARE(model.selection(), expected);
    QCOMPARE(changed.size(), steps.split(u' ').size());
    QList<qint64> shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.data(model.index(row), WebsiteListModel::TickedRole).toBool())
            shown.append(model.data(model.index(row), WebsiteListModel::IdRole).toLongLong());
    }
    QCOMPARE(shown, ticked);
    QCOMPARE(model.isAllTicked(), allTicked);
}

void TestWebsiteListModel::selectAllRefusals()
{
    // Nothing listed: refused, nothing changes.
    WebsiteListModel empty;
    empty.setFilter(tab("installed"));
    const auto none = empty.beginPageLoad(1);
    empty.applyPage(*none, page({}, 0));
    QCOMPARE(empty.setAllTicked(true), WebsiteListModel::SelectAll::RefusedEmpty);
    QCOMPARE(WebsiteListModel::refusalText(WebsiteListModel::SelectAll::RefusedEmpty),
             QStringLiteral("暂无网站，不支持全选。"));
    QVERIFY(empty.selection().isEmpty());

    Loaded loaded;
    WebsiteListModel &model = loaded.model;
    QCOMPARE(model.setAllTicked(true), WebsiteListModel::SelectAll::Changed);
    model.setTicked(2, false);
    QVERIFY(!model.isAllTicked());
    QVERIFY(!model.data(model.index(1), WebsiteListModel::TickedRole).toBool());
    QVERIFY(model.data(model.index(0), WebsiteListModel::TickedRole).toBool());

    // A task starts: select-all is refused and what the cards show ticked is what a batch
    // request would send: the sites ticked one by one only.
    model.setAllTicked(false);
    model.setTicked(5, true);
    model.setAllTicked(true);
    model.setTicked(6, false);
    model.noteTask(7);
    QSignalSpy selectionChanged(&model, &WebsiteListModel::selectionChanged);
    QCOMPARE(model.setAllTicked(true), WebsiteListModel::SelectAll::RefusedTasks);
    QCOMPARE(WebsiteListModel::refusalText(WebsiteListModel::SelectAll::RefusedTasks),
             QStringLiteral("任务执行中 不支持全选"));
    QCOMPARE(selectionChanged.size(), 1);
    QCOMPARE(model.selection(), (SelectionState{false, {}, {}}));
    QList<qint64> shown;
    for (qint64 id : ids(model)) {
        if (model.isTicked(id))
            shown.append(id);
    }
    QVERIFY(shown.isEmpty());

    // Ticked one by one before the refusal: they stay.
    Loaded other;
    other.model.setTicked(3, true);
    other.model.noteTask(3);
    QCOMPARE(other.model.setAllTicked(true), WebsiteListModel::SelectAll::RefusedTasks);
    QCOMPARE(other.model.selection(), (SelectionState{false, {3}, {}}));
}

void TestWebsiteListModel::cardChanges()
{
    Loaded loaded("tip");
    WebsiteListModel &model = loaded.model;
    // Replaced in place by id; a record whose website is no longer listed is dropped.
    QJsonObject edited = site(4, "即将替换整站域名");
    edited.insert("host_name", "1.2.3.4");
    QVERIFY(model.replaceWebsite(edited));
    QCOMPARE(model.website(4), edited);
    QCOMPARE(model.rowOf(4), 3);
    QVERIFY(!model.replaceWebsite(site(999)));
    QVERIFY(model.changeWebsite(5, {{"ssl", true}, {"ssl_auto", -2}, {"id", 77}}));
    QCOMPARE(model.website(5).value("ssl_auto"), QJsonValue(-2));
    QCOMPARE(model.rowOf(77), -1);

    // A notice cleared on the tip tab takes the card and one off the total; a stopped task
    // only the card.
    QVERIFY(model.removeWebsite(6, true));
    QCOMPARE(model.total(), 44);
    QVERIFY(model.removeWebsite(7));
    QCOMPARE(model.total(), 44);
    QCOMPARE(model.rowOf(8), 5);
    QCOMPARE(model.emptyText(), QStringLiteral("暂无消息"));

    // Stopping every task empties the list in place; total stays until the next tick.
    model.clearWebsites();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.countText(), QStringLiteral("共发现 0/44 个网站"));
}

void TestWebsiteListModel::emptiedListDoesNotPage()
{
    // 45 tasks, page 1 listed and page 2 on its way when every task is stopped.
    Loaded loaded("task", 45);
    WebsiteListModel &model = loaded.model;
    const auto second = model.beginPageLoad();
    QVERIFY(second);
    model.clearWebsites();
    QVERIFY(!model.isLoading());
    QCOMPARE(model.applyPage(*second, idsPage(21, 20, 45)), WebsiteListModel::Outcome::Dropped);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.canLoadMore());
    QVERIFY(!model.beginPageLoad());
    QCOMPARE(model.countText(), QStringLiteral("共发现 0/45 个网站"));

    // The next tick lists the back-end's page 1; paging goes on after it.
    const auto tick = model.beginRefresh();
    model.applyRefresh(*tick, idsPage(1, 20, 30));
    model.endRefresh(*tick);
    QCOMPARE(model.countText(), QStringLiteral("共发现 20/30 个网站"));
    QVERIFY(model.canLoadMore());
    const auto next = model.beginPageLoad();
    QVERIFY(next);
    QCOMPARE(next->page, 2);
}

QTEST_GUILESS_MAIN(TestWebsiteListModel)
#include "tst_website_list_model.moc"
