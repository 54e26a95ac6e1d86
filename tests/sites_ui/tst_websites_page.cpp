// The websites screen against the fake back-end: the first load and paging as the user
// scrolls, the one-second refresh keeping cards, selection and scroll position (and each card
// on its own site while rows go, come and move), the list emptied by "全部停止", replies of an
// older generation dropped, the select-all refusals, tabs and search, and the cards' actions
// with the exact fields they send, the tasks they start followed, and their tool tips.
#include "sites_ui_support.h"
#include "tool_tip_text.h"
#include "website_script.h"

#include "common/lists/empty_state_view.h"
#include "common/style/tap_area.h"
#include "sites/ui/edit_site_dialog.h"
#include "sites/ui/https_choice_dialog.h"
#include "sites/ui/website_card.h"
#include "sites/ui/website_group_dialog.h"
#include "sites/ui/websites_page.h"
#include "sites/website_list_model.h"

#include "common/forms/dropdown_select.h"
#include "support/dialog_waits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace {
QList<qint64> listedIds(WebsitesPage *page)
{
    QList<qint64> out;
    for (const QJsonObject &site : page->model()->websites())
        out.append(site.value("id").toInteger());
    return out;
}

QCheckBox *tickBox(WebsiteCard *card)
{
    return card ? card->findChild<QCheckBox *>("websiteTickBox") : nullptr;
}

void scrollToEnd(WebsitesPage *page)
{
    QScrollBar *bar = page->list()->verticalScrollBar();
    bar->setValue(bar->maximum());
}

bool shows(WebsiteCard *card, const char *name)
{
    auto *widget = card->findChild<QWidget *>(QString::fromLatin1(name));
    return widget && widget->isVisibleTo(card);
}
} // namespace

class TestWebsitesPage final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstLoadAndPagingOnScroll();
    void refreshKeepsCardsSelectionAndScroll();
    void taskTabRefreshReplacesList();
    void taskTabCardsKeepTheirSite();
    void taskTabPagesOnAfterEachTick();
    void pressedStopWhoseSiteLeavesStopsNothing();
    void failedFirstPageComesInOrder();
    void stopAllEmptiesWithoutPaging();
    void olderGenerationRepliesDropped();
    void selectAllAndItsRefusals();
    void tabsAndSearch();
    void cardShowsState_data();
    void cardShowsState();
    void httpsFlowSendsChoice();
    void httpsClosedOnPageTwoFollowed();
    void stopClearAndPanelCheck();
    void groupChange();
    void dialogResultsReachTheCard_data();
    void dialogResultsReachTheCard();
    void editWithoutWebKeepsRecord();
    void toolTipsShowPlainText();
    void closingWhileReplyHeld();

private:
    WebsitesPage *openPage(const QJsonObject &arguments = {});
    std::unique_ptr<ServersUiFixture> m_ui;
    std::unique_ptr<WebsiteScript> m_sites;
};

void TestWebsitesPage::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
    m_sites = std::make_unique<WebsiteScript>(m_ui->fake());
    m_ui->fake().setReply("web.group.search",
                          QJsonObject{{"group_list", QJsonArray{QJsonObject{{"id", 1}, {"name", "默认分组"}},
                                                                QJsonObject{{"id", 2}, {"name", "外贸站"}}}}});
}

void TestWebsitesPage::cleanup()
{
    closeAllDialogs();
    dismissOverlay();
    m_sites.reset();
    m_ui.reset();
}

WebsitesPage *TestWebsitesPage::openPage(const QJsonObject &arguments)
{
    if (arguments.isEmpty())
        openRoute("/site/web");
    else
        openRoute("/site/web", arguments);
    WebsitesPage *page = nullptr;
    if (!QTest::qWaitFor([&] { return (page = qobject_cast<WebsitesPage *>(currentScreen())) != nullptr; }))
        return nullptr;
    if (!QTest::qWaitFor([&] { return page->isRefreshRunning() && !isOverlayShown(); }))
        return nullptr;
    return page;
}

void TestWebsitesPage::firstLoadAndPagingOnScroll()
{
    m_sites->sites = WebsiteScript::many(45);
    WebsitesPage *page = openPage();
    QVERIFY(page);
    QCOMPARE(page->arguments().value("tap").toString(), QStringLiteral("installed"));
    QCOMPARE(sentFields(m_ui->fake().requests("web.search").first()),
             (QStringList{"method=web.search", "page=1", "limit=20", "tap=installed", "gid=0", "host_id=0",
                          "order_by=web.up_time desc"}));
    QCOMPARE(page->model()->rowCount(), 20);
    QCOMPARE(child<TextLabel>(page, "websiteCount")->text(), QStringLiteral("共发现 20/45 个网站"));
    QCOMPARE(page->groupNames().value(2), QStringLiteral("外贸站"));

    // Scrolling to the end asks for page 2 once, however often it happens while it loads.
    m_ui->fake().clearRequests();
    m_ui->fake().holdReplies("web.search");
    scrollToEnd(page);
    QVERIFY(m_ui->fake().waitForHeld("web.search"));
    QScrollBar *bar = page->list()->verticalScrollBar();
    bar->setValue(bar->value() - 5);
    scrollToEnd(page);
    QTest::qWait(50);
    int pageLoads = 0;
    for (const ReceivedRequest &request : m_ui->fake().requests("web.search"))
        pageLoads += request.form.text("page") == u"2";
    QCOMPARE(pageLoads, 1);
    m_ui->fake().holdReplies("web.search", false);
    m_ui->fake().releaseHeld();
    QTRY_COMPARE(page->model()->rowCount(), 40);

    // Page 3 holds the last five; after it nothing more is asked for.
    scrollToEnd(page);
    QTRY_COMPARE(page->model()->rowCount(), 45);
    QCOMPARE(listedIds(page).mid(40), (QList<qint64>{960, 959, 958, 957, 956}));
    QTRY_COMPARE(child<TextLabel>(page, "websiteCount")->text(), QStringLiteral("共发现 45/45 个网站"));
    m_ui->fake().clearRequests();
    scrollToEnd(page);
    QTest::qWait(1300);
    for (const ReceivedRequest &request : m_ui->fake().requests("web.search"))
        QCOMPARE(request.form.text("page"), QStringLiteral("1"));
    // Only the cards in or near view exist.
    QVERIFY(page->cards().size() < 20);
    QVERIFY(page->card(956) && page->card(956)->isVisible());
    QVERIFY(!page->card(1000));
}

void TestWebsitesPage::refreshKeepsCardsSelectionAndScroll()
{
    m_sites->sites = WebsiteScript::many(30);
    WebsitesPage *page = openPage();
    QVERIFY(page);
    QScrollBar *bar = page->list()->verticalScrollBar();
    bar->setValue(3 * (WebsiteCard::cardHeight + 10));
    QTRY_VERIFY(page->card(996));
    WebsiteCard *watched = page->card(996);
    click(tickBox(watched));
    QVERIFY(page->model()->selection().check_ids == QList<qint64>{996});
    const int topBefore = watched->mapTo(page->list()->viewport(), QPoint(0, 0)).y();

    // Two new sites, A before B in the reply: they show as B, A above the older ones.
    const int ticks = m_sites->searches;
    m_sites->sites.prepend(WebsiteScript::site(2001, "b.example.com"));
    m_sites->sites.prepend(WebsiteScript::site(2002, "a.example.com"));
    QTRY_COMPARE(page->model()->rowCount(), 22);
    QVERIFY(m_sites->searches > ticks);
    QCOMPARE(listedIds(page).mid(0, 3), (QList<qint64>{2001, 2002, 1000}));
    // The same card, still ticked, where it was on screen.
    QCOMPARE(page->card(996), watched);
    QVERIFY(tickBox(watched)->isChecked());
    QCOMPARE(watched->mapTo(page->list()->viewport(), QPoint(0, 0)).y(), topBefore);

    // A task message on a listed site of page 1: from then on it is re-fetched by id every tick
    // and its card follows the message.
    m_sites->sites[4].insert("msg", "正在部署 10%");
    const qint64 withTask = m_sites->sites[4].value("id").toInteger();
    QTRY_COMPARE(page->model()->website(withTask).value("msg").toString(), QStringLiteral("正在部署 10%"));
    QCOMPARE(page->model()->messageIds(), QList<qint64>{withTask});
    m_sites->sites[4].insert("msg", "正在部署 60%");
    QTRY_COMPARE(page->model()->website(withTask).value("msg").toString(), QStringLiteral("正在部署 60%"));
    const ReceivedRequest refetch = m_ui->fake().lastRequest("web.search");
    QVERIFY(refetch.form.texts("ids").contains(QString::number(withTask)));
    QCOMPARE(refetch.form.text("limit"), QStringLiteral("100"));
    QCOMPARE(refetch.form.text("tap"), QString());
    QVERIFY(tickBox(page->card(996))->isChecked());
}

void TestWebsitesPage::taskTabRefreshReplacesList()
{
    QList<QJsonObject> sites = WebsiteScript::many(25);
    for (QJsonObject &site : sites)
        site.insert("msg", "运行中");
    m_sites->sites = sites;
    WebsitesPage *page = openPage(QJsonObject{{"tap", "task"}, {"title", "任务"}});
    QVERIFY(page);
    scrollToEnd(page);
    QTRY_COMPARE(page->model()->rowCount(), 25);
    // The next tick puts page 1 in place of the list: the cards of page 2 go (and come again
    // only when the end of the list is scrolled to).
    page->list()->verticalScrollBar()->setValue(0);
    QTRY_COMPARE(page->model()->rowCount(), 20);
    QVERIFY(!child<LabelledCheckbox>(page, "selectAllBox")->isVisible());
}

void TestWebsitesPage::taskTabCardsKeepTheirSite()
{
    // Three running tasks, each shown on its own card.
    m_sites->sites = {WebsiteScript::site(1000, "a.example.com", "", {{"msg", "a 10%"}}),
                      WebsiteScript::site(999, "b.example.com", "", {{"msg", "b 10%"}}),
                      WebsiteScript::site(998, "c.example.com", "", {{"msg", "c 10%"}})};
    WebsitesPage *page = openPage(QJsonObject{{"tap", "task"}});
    QVERIFY(page);
    QCOMPARE(listedIds(page), (QList<qint64>{1000, 999, 998}));
    QVERIFY(page->card(999) && page->card(998));

    // One tick: a's task ended (its row goes), b and c moved on and move up a row, d is new at
    // the end.
    m_sites->sites = {WebsiteScript::site(999, "b.example.com", "", {{"msg", "b 50%"}}),
                      WebsiteScript::site(998, "c.example.com", "", {{"msg", "c 50%"}}),
                      WebsiteScript::site(2000, "d.example.com", "", {{"msg", "d 10%"}})};
    QTRY_COMPARE(listedIds(page), (QList<qint64>{999, 998, 2000}));
    QTRY_VERIFY(page->card(2000));
    for (WebsiteCard *card : page->cards()) {
        const qint64 id = card->websiteId();
        const QJsonObject record = page->model()->website(id);
        QCOMPARE(page->card(id), card);
        QCOMPARE(child<TextLabel>(card, "websiteHeading")->text(), record.value("title").toString());
        QCOMPARE(child<TextLabel>(card, "taskText")->text(), record.value("msg").toString());
    }
    QCOMPARE(child<TextLabel>(page->card(999), "taskText")->text(), QStringLiteral("b 50%"));

    // The moved card's stop button stops its own site's task.
    m_ui->fake().setReply("web.task.stop", QJsonObject{});
    click(child<QToolButton>(page->card(999), "stopTaskButton"));
    auto *alert = waitForDialog<AlertDialog>();
    QVERIFY(alert);
    click(buttonWithText(alert, "停止任务"));
    QTRY_VERIFY(!m_ui->fake().requests("web.task.stop").isEmpty());
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.task.stop")),
             (QStringList{"method=web.task.stop", "gid=", "host_id=", "check_ids=999"}));
}

void TestWebsitesPage::taskTabPagesOnAfterEachTick()
{
    // 45 running tasks; each tick puts page 1 in place of the list, and the page after it is 2.
    QList<QJsonObject> sites = WebsiteScript::many(45);
    for (QJsonObject &site : sites)
        site.insert("msg", "运行中");
    m_sites->sites = sites;
    QList<qint64> all;
    for (const QJsonObject &site : std::as_const(sites))
        all.append(site.value("id").toInteger());
    WebsitesPage *page = openPage(QJsonObject{{"tap", "task"}});
    QVERIFY(page);
    for (int round = 0; round < 2; ++round) {
        // Back to page 1 by a tick (away from the end of the list), then scrolled on: the rows
        // after it are the back-end's next ones, in order, each once.
        page->list()->verticalScrollBar()->setValue(0);
        QTRY_COMPARE(page->model()->rowCount(), 20);
        scrollToEnd(page);
        QTRY_VERIFY(page->model()->rowCount() > 20);
        const QList<qint64> shown = listedIds(page);
        QCOMPARE(shown, all.mid(0, shown.size()));
        QCOMPARE(m_ui->fake().lastRequest("web.search").form.text("page"), QStringLiteral("2"));
    }
}

void TestWebsitesPage::pressedStopWhoseSiteLeavesStopsNothing()
{
    // "停止任务" goes down on site a's card; before the release a tick drops a and brings d in
    // its place: the release stops no site.
    m_sites->sites = {WebsiteScript::site(1000, "a.example.com", "", {{"msg", "a 10%"}}),
                      WebsiteScript::site(999, "b.example.com", "", {{"msg", "b 10%"}})};
    WebsitesPage *page = openPage(QJsonObject{{"tap", "task"}});
    QVERIFY(page);
    QTRY_VERIFY(page->card(1000));
    auto *stop = child<QToolButton>(page->card(1000), "stopTaskButton");
    QVERIFY(stop && stop->isVisible());
    m_ui->fake().setReply("web.task.stop", QJsonObject{});
    // The release goes to the button that took the press, wherever its card is by then.
    QTest::mousePress(stop, Qt::LeftButton);
    m_sites->sites = {WebsiteScript::site(2000, "d.example.com", "", {{"msg", "d 10%"}}),
                      WebsiteScript::site(999, "b.example.com", "", {{"msg", "b 10%"}})};
    QTRY_COMPARE(listedIds(page), (QList<qint64>{2000, 999}));
    QTRY_VERIFY(page->card(2000));
    QTest::mouseRelease(stop, Qt::LeftButton);
    QCoreApplication::processEvents();
    if (auto *alert = qobject_cast<AlertDialog *>(topDialog()))
        click(buttonWithText(alert, "停止任务"));
    QTest::qWait(300);
    QVERIFY(m_ui->fake().requests("web.task.stop").isEmpty());
}

void TestWebsitesPage::failedFirstPageComesInOrder()
{
    // The first page is refused; the ticks after it bring page 1, in order, and paging goes on.
    m_sites->sites = WebsiteScript::many(45);
    QList<qint64> all;
    for (const QJsonObject &site : std::as_const(m_sites->sites))
        all.append(site.value("id").toInteger());
    m_sites->enabled = false;
    m_ui->fake().setReply("web.search", QJsonObject{}, 1, "网站列表失败");
    openRoute("/site/web");
    WebsitesPage *page = nullptr;
    QTRY_VERIFY((page = qobject_cast<WebsitesPage *>(currentScreen())) != nullptr);
    QTRY_COMPARE(overlayText(), QStringLiteral("网站列表失败"));
    QCOMPARE(page->model()->rowCount(), 0);
    m_sites->enabled = true;
    dismissOverlay();
    QTRY_COMPARE(listedIds(page), all.mid(0, 20));
    scrollToEnd(page);
    QTRY_COMPARE(listedIds(page), all.mid(0, 40));
    scrollToEnd(page);
    QTRY_COMPARE(listedIds(page), all);
}

void TestWebsitesPage::stopAllEmptiesWithoutPaging()
{
    QList<QJsonObject> sites = WebsiteScript::many(45);
    for (QJsonObject &site : sites)
        site.insert("msg", "运行中");
    m_sites->sites = sites;
    WebsitesPage *page = openPage(QJsonObject{{"tap", "task"}});
    QVERIFY(page);
    QCOMPARE(page->model()->rowCount(), 20);

    // The next refresh tick is held while every task is stopped.
    m_ui->fake().setReply("web.task.stop", QJsonObject{});
    m_ui->fake().clearRequests();
    m_ui->fake().holdReplies("web.search");
    QVERIFY(m_ui->fake().waitForHeld("web.search"));
    click(child<QWidget>(page, "batchStopAll"));
    auto *confirm = waitForDialog<AlertDialog>("confirmDialog");
    QVERIFY(confirm);
    click(child<QPushButton>(confirm, "confirmButton"));
    QTRY_VERIFY(!m_ui->fake().requests("web.task.stop").isEmpty());

    // Emptied in place: 0 of the old total, and no page is appended meanwhile.
    QTRY_COMPARE(page->model()->rowCount(), 0);
    QTRY_COMPARE(child<TextLabel>(page, "websiteCount")->text(), QStringLiteral("共发现 0/45 个网站"));
    QTRY_VERIFY(child<EmptyStateView>(page, "websitesEmpty")->isVisible());
    QTest::qWait(300);
    QCOMPARE(page->model()->rowCount(), 0);
    QCOMPARE(m_ui->fake().requests("web.search").size(), 1); // the held tick alone
    QCOMPARE(child<TextLabel>(page, "websiteCount")->text(), QStringLiteral("共发现 0/45 个网站"));

    // The tick fills the tab from the back-end again, without a page on the way; paging goes
    // on from there as the user scrolls.
    const auto askedForPageTwo = [this] {
        for (const ReceivedRequest &request : m_ui->fake().requests("web.search")) {
            if (request.form.text("page") == u"2")
                return true;
        }
        return false;
    };
    m_sites->sites = sites.mid(0, 25);
    m_ui->fake().holdReplies("web.search", false);
    m_ui->fake().releaseHeld();
    QTRY_COMPARE(page->model()->rowCount(), 20);
    QTRY_COMPARE(child<TextLabel>(page, "websiteCount")->text(), QStringLiteral("共发现 20/25 个网站"));
    QVERIFY(!askedForPageTwo());
    QCOMPARE(page->model()->rowCount(), 20);
    scrollToEnd(page);
    QTRY_VERIFY(askedForPageTwo());
}

void TestWebsitesPage::olderGenerationRepliesDropped()
{
    QList<QJsonObject> sites = WebsiteScript::many(6);
    sites[0].insert("tip", "部署完成");
    sites[1].insert("msg", "部署中");
    m_sites->sites = sites;
    WebsitesPage *page = openPage();
    QVERIFY(page);
    QCOMPARE(page->model()->rowCount(), 6);

    // A refresh tick of the installed tab is held; it would bring a new site. The task tab
    // starts a new generation meanwhile: the tick's late reply changes nothing.
    m_sites->sites.prepend(WebsiteScript::site(3000, "late.example.com"));
    m_ui->fake().clearRequests();
    m_ui->fake().holdReplies("web.search");
    QVERIFY(m_ui->fake().waitForHeld("web.search"));
    QCOMPARE(m_ui->fake().requests("web.search").first().form.text("tap"), QStringLiteral("installed"));
    click(buttonWithText(page, "任务"));
    QVERIFY(m_ui->fake().waitForHeld("web.search", 2));
    QCOMPARE(m_ui->fake().requests("web.search").last().form.text("tap"), QStringLiteral("task"));
    m_ui->fake().holdReplies("web.search", false);
    m_ui->fake().releaseHeld();
    QTRY_VERIFY(!isOverlayShown());
    QTRY_COMPARE(listedIds(page), (QList<qint64>{999}));
    QCOMPARE(page->arguments().value("tap").toString(), QStringLiteral("task"));
    // Later ticks keep to the task tab.
    QTest::qWait(1200);
    QCOMPARE(listedIds(page), (QList<qint64>{999}));
}

void TestWebsitesPage::selectAllAndItsRefusals()
{
    // No site at all.
    m_sites->sites = {};
    WebsitesPage *page = openPage();
    QVERIFY(page);
    auto *empty = child<EmptyStateView>(page, "websitesEmpty");
    QTRY_VERIFY(empty->isVisible());
    QCOMPARE(empty->title(), QStringLiteral("暂无网站，点击右上角 + 开始建站。"));
    auto *all = child<LabelledCheckbox>(page, "selectAllBox");
    clickBox(all);
    QTRY_COMPARE(overlayText(), QStringLiteral("暂无网站，不支持全选。"));
    QTRY_VERIFY(!all->value());
    tapAwayToast();

    // Sites: select all, untick and tick one again.
    m_sites->sites = WebsiteScript::many(5);
    closeRoute();
    page = openPage();
    QVERIFY(page);
    all = child<LabelledCheckbox>(page, "selectAllBox");
    clickBox(all);
    QTRY_VERIFY(page->model()->selection().check_all);
    for (WebsiteCard *card : page->cards())
        QVERIFY(tickBox(card)->isChecked());
    click(tickBox(page->card(998)));
    QCOMPARE(page->model()->selection().uncheck_ids, QList<qint64>{998});
    QVERIFY(!all->value());
    click(tickBox(page->card(998)));
    QCOMPARE(page->model()->selection(), (SelectionState{true, {}, {}}));
    QVERIFY(all->value());
    clickBox(all);
    QTRY_VERIFY(page->model()->selection().isEmpty());

    // A site with a task message: refused, the box ends unticked, sites ticked one by one stay.
    m_sites->sites[2].insert("msg", "部署中");
    click(tickBox(page->card(1000)));
    QTRY_VERIFY(!page->model()->messageIds().isEmpty());
    clickBox(all);
    QTRY_COMPARE(overlayText(), QStringLiteral("任务执行中 不支持全选"));
    QTRY_VERIFY(!all->value());
    QCOMPARE(page->model()->selection(), (SelectionState{false, {1000}, {}}));
    QVERIFY(tickBox(page->card(1000))->isChecked());
    QVERIFY(!tickBox(page->card(999))->isChecked());
}

void TestWebsitesPage::tabsAndSearch()
{
    m_sites->sites = WebsiteScript::many(3);
    m_sites->sites[0].insert("title", "外贸 独立站");
    WebsitesPage *page = openPage(QJsonObject{{"gid", 2}, {"host_id", 7}, {"title", "外贸站"}});
    QVERIFY(page);

    // An empty search is refused and sends nothing.
    m_ui->fake().clearRequests();
    m_sites->enabled = false;
    m_ui->fake().holdReplies("web.search");
    click(child<QToolButton>(page, "searchButton"));
    QCOMPARE(overlayText(), QStringLiteral("请输入网站域名或标题"));
    tapAwayToast();
    m_ui->fake().holdReplies("web.search", false);
    m_ui->fake().releaseHeld();
    m_sites->enabled = true;

    // Two blanks give an empty middle keyword; the filter keys travel with it.
    typeInto(child<TextInput>(page, "searchInput"), "外贸  独立站");
    // The list's refresh ticks send the search of the moment too: the search's own request is
    // the first one after the press that carries its words.
    const auto firstSearch = [this](const auto &matches) {
        for (const auto &request : m_ui->fake().requests("web.search")) {
            if (matches(request))
                return sentFields(request);
        }
        return QStringList();
    };
    const auto withWords = [](const auto &request) { return !request.form.texts("keywords").isEmpty(); };
    m_ui->fake().clearRequests();
    click(child<QToolButton>(page, "searchButton"));
    QTRY_VERIFY(!firstSearch(withWords).isEmpty());
    QCOMPARE(firstSearch(withWords),
             (QStringList{"method=web.search", "page=1", "limit=20", "tap=installed", "gid=2", "host_id=7",
                          "keywords=外贸", "keywords=", "keywords=独立站", "order_by=web.up_time desc"}));
    QCOMPARE(page->arguments().value("keyword").toString(), QStringLiteral("外贸  独立站"));

    // A tab keeps the search and changes the empty text.
    m_ui->fake().clearRequests();
    click(buttonWithText(page, "任务"));
    const auto ofTaskTab = [](const auto &request) { return request.form.text("tap") == QStringLiteral("task"); };
    QTRY_VERIFY(!firstSearch(ofTaskTab).isEmpty());
    QCOMPARE(firstSearch(ofTaskTab).filter(QStringLiteral("keywords=")).size(), 3);
    QTRY_VERIFY(child<EmptyStateView>(page, "websitesEmpty")->isVisible());
    QCOMPARE(child<EmptyStateView>(page, "websitesEmpty")->title(), QStringLiteral("暂无执行任务"));
}

void TestWebsitesPage::cardShowsState_data()
{
    QTest::addColumn<QJsonObject>("extra");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("hidden");
    QTest::newRow("in service") << QJsonObject{}
                                << QStringList{"websiteActionBar", "backOfficeAction", "fileBrowserButton",
                                               "groupEditButton"}
                                << QStringList{"websiteTask", "websiteNotice", "stopTaskButton", "clearTipButton",
                                               "panelCheckButton"};
    QTest::newRow("task running") << QJsonObject{{"msg", "正在部署"}}
                                  << QStringList{"websiteTask", "stopTaskButton", "panelCheckButton"}
                                  << QStringList{"websiteNotice", "clearTipButton"};
    QTest::newRow("notice") << QJsonObject{{"tip", "部署失败：磁盘已满"}}
                            << QStringList{"websiteNotice", "clearTipButton", "panelCheckButton"}
                            << QStringList{"websiteActionBar", "websiteTask", "stopTaskButton"};
    QTest::newRow("task and notice")
        << QJsonObject{{"msg", "正在部署"}, {"tip", "旧消息"}}
        << QStringList{"websiteTask", "stopTaskButton", "clearTipButton", "panelCheckButton"}
        << QStringList{"websiteNotice", "websiteActionBar"};
    QTest::newRow("out of service, unknown CMS")
        << QJsonObject{{"status", 0}, {"app_base", "wordpress"}}
        << QStringList{"fileBrowserButton", "groupEditButton"}
        << QStringList{"websiteActionBar", "stopTaskButton", "clearTipButton", "panelCheckButton"};
}

void TestWebsitesPage::cardShowsState()
{
    QFETCH(QJsonObject, extra);
    QFETCH(QStringList, visible);
    QFETCH(QStringList, hidden);
    m_sites->sites = {WebsiteScript::site(5, "shop.example.com", "小店", extra),
                      WebsiteScript::site(4, "blog.example.com", "", {{"gid", 2}, {"domain", QJsonArray{"blog.example.com", "www.blog.example.com"}}})};
    WebsitesPage *page = openPage();
    QVERIFY(page);
    WebsiteCard *card = page->card(5);
    QVERIFY(card);
    for (const QString &name : visible)
        QVERIFY2(shows(card, name.toLatin1()), qPrintable(name));
    for (const QString &name : hidden)
        QVERIFY2(!shows(card, name.toLatin1()), qPrintable(name));
    QCOMPARE(child<TextLabel>(card, "websiteHeading")->text(), QStringLiteral("shop.example.com - 小店"));
    QCOMPARE(child<TextLabel>(card, "websiteGroup")->text(), QStringLiteral("默认分组"));
    QCOMPARE(child<TextLabel>(card, "websiteServer")->text(), QStringLiteral("服务器: 192.0.2.7"));
    // A title equal to the main domain shows once; all domains, one per line in the tooltip.
    WebsiteCard *other = page->card(4);
    QCOMPARE(child<TextLabel>(other, "websiteHeading")->text(), QStringLiteral("blog.example.com"));
    QCOMPARE(child<TextLabel>(other, "websiteGroup")->text(), QStringLiteral("外贸站"));
    QCOMPARE(child<TextLabel>(other, "websiteDomains")->text(),
             QStringLiteral("域名: blog.example.com www.blog.example.com"));
    QCOMPARE(shownToolTip(child<TextLabel>(other, "websiteDomains")),
             QStringLiteral("blog.example.com\nwww.blog.example.com"));
    if (!extra.isEmpty())
        shoot(&m_ui->window(), QStringLiteral("websites_%1").arg(QTest::currentDataTag()).replace(' ', '_'));
}

void TestWebsitesPage::httpsFlowSendsChoice()
{
    m_sites->sites = {WebsiteScript::site(5, "shop.example.com", "小店", {{"ssl_auto", 0}})};
    WebsitesPage *page = openPage();
    QVERIFY(page);
    m_ui->fake().setReply("web.ssl.get", QJsonObject{{"ssl", true}, {"ssl_auto", -2}});
    click(child<QWidget>(page->card(5), "sslAction"));
    auto *dialog = waitForDialog<HttpsChoiceDialog>();
    QVERIFY(dialog);
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.ssl.get")), (QStringList{"method=web.ssl.get", "web_id=5"}));
    QCOMPARE(child<QPushButton>(dialog, "sslZeroSslButton")->text(), QStringLiteral("续签ZeroSSL（上次使用）"));
    // The freshly read state is on the card already.
    QCOMPARE(page->model()->website(5).value("ssl").toBool(), true);
    QCOMPARE(page->card(5)->findChild<QWidget *>("sslAction")->toolTip(), QStringLiteral("关闭HTTPS"));

    click(child<QPushButton>(dialog, "sslLetsEncryptButton"));
    QTRY_VERIFY(!m_ui->fake().requests("web.ssl.apply").isEmpty());
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.ssl.apply")),
             (QStringList{"method=web.ssl.apply", "tap=", "gid=", "host_id=", "check_all=false", "check_ids=5",
                          "ssl_auto=-3"}));
    QTRY_COMPARE(child<TextLabel>(page->card(5), "taskText")->text(), QStringLiteral("即将申请或续签SSL证书"));
    QVERIFY(page->model()->messageIds().contains(5));
    QTRY_VERIFY(!isOverlayShown());

    // Switching HTTPS off (once the task the card started is over).
    m_ui->fake().setReply("web.ssl.close", QJsonObject{});
    page->model()->changeWebsite(5, {{"msg", ""}});
    click(child<QWidget>(page->card(5), "sslAction"));
    dialog = waitForDialog<HttpsChoiceDialog>();
    QVERIFY(dialog);
    click(child<QPushButton>(dialog, "sslCloseButton"));
    QTRY_VERIFY(!m_ui->fake().requests("web.ssl.close").isEmpty());
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.ssl.close")), (QStringList{"method=web.ssl.close", "web_id=5"}));
    QTRY_COMPARE(page->model()->website(5).value("ssl").toBool(), false);

    // A closed dialog sends nothing.
    m_ui->fake().clearRequests();
    click(child<QWidget>(page->card(5), "sslAction"));
    dialog = waitForDialog<HttpsChoiceDialog>();
    QVERIFY(dialog);
    dialog->finish();
    QTest::qWait(100);
    QVERIFY(m_ui->fake().requests("web.ssl.apply").isEmpty());
    QVERIFY(m_ui->fake().requests("web.ssl.close").isEmpty());
}

void TestWebsitesPage::httpsClosedOnPageTwoFollowed()
{
    m_sites->sites = WebsiteScript::many(30);
    m_sites->sites[25].insert("ssl", true);
    WebsitesPage *page = openPage();
    QVERIFY(page);
    scrollToEnd(page);
    QTRY_COMPARE(page->model()->rowCount(), 30);
    scrollToEnd(page);
    QTRY_VERIFY(page->card(975));

    // HTTPS closed on a card of page 2; the back-end then reports the task on the site.
    m_ui->fake().setReply("web.ssl.get", QJsonObject{{"ssl", true}, {"ssl_auto", -3}});
    m_ui->fake().setReply("web.ssl.close", QJsonObject{});
    click(child<QWidget>(page->card(975), "sslAction"));
    auto *dialog = waitForDialog<HttpsChoiceDialog>();
    QVERIFY(dialog);
    m_sites->sites[25].insert("ssl", false);
    m_sites->sites[25].insert("msg", "正在关闭HTTPS");
    m_ui->fake().clearRequests();
    click(child<QPushButton>(dialog, "sslCloseButton"));

    // The next tick asks for it by id, and its card follows the task.
    QTRY_COMPARE(page->model()->website(975).value("msg").toString(), QStringLiteral("正在关闭HTTPS"));
    bool askedById = false;
    for (const ReceivedRequest &request : m_ui->fake().requests("web.search"))
        askedById = askedById || request.form.texts("ids").contains("975");
    QVERIFY(askedById);
    QTRY_COMPARE(child<TextLabel>(page->card(975), "taskText")->text(), QStringLiteral("正在关闭HTTPS"));
}

void TestWebsitesPage::stopClearAndPanelCheck()
{
    m_sites->sites = {WebsiteScript::site(5, "a.example.com", "", {{"msg", "部署中"}}),
                      WebsiteScript::site(4, "b.example.com", "", {{"tip", "部署完成"}})};
    // Opened from the websites section, beside its sub menu, as a person reaches it.
    globals().menuIndex = 1;
    WebsitesPage *page = openPage(QJsonObject{{"tap", "tip"}});
    QVERIFY(page);
    // The tip tab of the script lists only b; a is added for the stop below.
    QTRY_COMPARE(listedIds(page), (QList<qint64>{4}));
    // With "清除消息" added, every action of the bottom bar shows its whole text.
    for (const char *name : {"batchDelete", "batchTdk", "batchSql", "batchAdCode", "batchLinks", "batchSsl",
                             "batchClearTips"}) {
        auto *label = child<TextLabel>(child<QWidget>(page, name), QString());
        QVERIFY2(label && label->isVisible() && !label->isElided(), name);
    }
    shoot(&m_ui->window(), "websites_tip_tab");

    // The panel check while the server's panel installs.
    m_ui->fake().setReply("host.get", QJsonObject{{"host", QJsonObject{{"id", 7}, {"bt_status", 0}}}});
    click(child<QToolButton>(page->card(4), "panelCheckButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("正在安装宝塔，请稍等。"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("host.get")), (QStringList{"method=host.get", "host_id=7"}));
    tapAwayToast();

    // Clearing the notice on the tip tab takes the card away and the total down.
    m_sites->sites[1].insert("tip", "");
    click(child<QToolButton>(page->card(4), "clearTipButton"));
    QTRY_VERIFY(!m_ui->fake().requests("web.tip.clear").isEmpty());
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.tip.clear")),
             (QStringList{"method=web.tip.clear", "gid=", "host_id=", "check_all=false", "check_ids=4"}));
    QTRY_VERIFY(listedIds(page).isEmpty());
    QCOMPARE(page->model()->total(), 0);

    // Stopping a task: confirmation, then web.task.stop for that site only, its card goes.
    click(buttonWithText(page, "已安装"));
    QTRY_COMPARE(listedIds(page), (QList<qint64>{5, 4}));
    QTRY_VERIFY(!isOverlayShown());
    m_sites->sites.removeFirst();
    click(child<QToolButton>(page->card(5), "stopTaskButton"));
    auto *alert = waitForDialog<AlertDialog>();
    QVERIFY(alert);
    click(buttonWithText(alert, "停止任务"));
    QTRY_VERIFY(!m_ui->fake().requests("web.task.stop").isEmpty());
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.task.stop")),
             (QStringList{"method=web.task.stop", "gid=", "host_id=", "check_ids=5"}));
    QTRY_COMPARE(listedIds(page), (QList<qint64>{4}));
}

void TestWebsitesPage::groupChange()
{
    m_sites->sites = {WebsiteScript::site(5, "a.example.com")};
    WebsitesPage *page = openPage();
    QVERIFY(page);
    // Nothing chosen: refused. The current group: closes without a request.
    click(child<QToolButton>(page->card(5), "groupEditButton"));
    auto *dialog = waitForDialog<WebsiteGroupDialog>();
    QVERIFY(dialog);
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请选择网站分组"));
    tapAwayToast();
    dialog->groupSelect()->choose("1");
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(dialogsGone());
    QVERIFY(m_ui->fake().requests("web.update").isEmpty());

    // Another group: web.update, a refusal keeps the dialog open, then the card shows it.
    click(child<QToolButton>(page->card(5), "groupEditButton"));
    dialog = waitForDialog<WebsiteGroupDialog>();
    dialog->groupSelect()->choose("2");
    m_ui->fake().queueReplies("web.update", {failure(1, "分组不存在")});
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(topDialog(), dialog);
    tapAwayToast();
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(dialogsGone());
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.update")), (QStringList{"method=web.update", "web_id=5", "gid=2"}));
    QTRY_COMPARE(child<TextLabel>(page->card(5), "websiteGroup")->text(), QStringLiteral("外贸站"));
}

// A dialog that closes at once with the given result.
static DialogLayer *closingDialog(const QJsonValue &result)
{
    auto *dialog = new DialogLayer;
    QTimer::singleShot(0, dialog, [dialog, result] { dialog->finish(result); });
    return dialog;
}

void TestWebsitesPage::dialogResultsReachTheCard_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<bool>("followed");
    QTest::newRow("edit") << "editAction" << "new.example.com - 新站" << WebsiteCardState::editStartedMessage()
                          << true;
    QTest::newRow("export") << "exportAction" << "a.example.com - 旧站" << WebsiteCardState::exportStartedMessage()
                            << true;
    QTest::newRow("back office") << "backOfficeAction" << "a.example.com - 旧站" << QString() << false;
}

void TestWebsitesPage::dialogResultsReachTheCard()
{
    QFETCH(QString, action);
    QFETCH(QString, heading);
    QFETCH(QString, msg);
    QFETCH(bool, followed);
    DialogLauncher::Factories &factories = DialogLauncher::factories();
    factories.editSiteDialog = [](qint64) {
        return closingDialog(QJsonObject{
            {"id", 5}, {"domain", QJsonArray{"new.example.com"}}, {"title", "新站"}, {"status", 1}, {"gid", 1}});
    };
    factories.exportPackageDialog = [](qint64) { return closingDialog(true); };
    factories.siteAdminDialog = [](const QJsonObject &website) {
        QJsonObject saved = website;
        saved.remove("host_name");
        saved.insert("a_user", "admin2");
        return closingDialog(saved);
    };
    m_sites->sites = {WebsiteScript::site(5, "a.example.com", "旧站")};
    WebsitesPage *page = openPage();
    QVERIFY(page);
    // From here the refresh changes nothing, so what the card shows comes from the dialog.
    m_sites->enabled = false;
    m_ui->fake().setReply("web.search", failure(1, "忙"));

    click(child<QWidget>(page->card(5), action));
    QTRY_COMPARE(page->model()->website(5).value("msg").toString(), msg);
    QTRY_COMPARE(child<TextLabel>(page->card(5), "websiteHeading")->text(), heading);
    QCOMPARE(page->model()->website(5).value("host_name").toString(), QStringLiteral("192.0.2.7"));
    QCOMPARE(page->model()->messageIds().contains(5), followed);
    if (action == u"backOfficeAction")
        QTRY_COMPARE(page->model()->website(5).value("a_user").toString(), QStringLiteral("admin2"));
    if (!msg.isEmpty())
        QTRY_COMPARE(child<TextLabel>(page->card(5), "taskText")->text(), msg);
}

void TestWebsitesPage::editWithoutWebKeepsRecord()
{
    m_sites->sites = {WebsiteScript::site(5, "a.example.com", "旧站")};
    WebsitesPage *page = openPage();
    QVERIFY(page);
    m_sites->enabled = false;
    m_ui->fake().setReply("web.search", failure(1, "忙"));
    m_ui->fake().setReply("web.get", QJsonObject{{"web", m_sites->sites.first()}});
    // The back-end takes the change and answers without the record.
    m_ui->fake().setReply("web.edit", QJsonObject{});

    click(child<QWidget>(page->card(5), "editAction"));
    auto *dialog = waitForDialog<EditSiteDialog>();
    QVERIFY(dialog);
    QTRY_VERIFY(!dialog->isLoading());
    QTRY_VERIFY(!isOverlayShown());
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(dialogsGone());
    QVERIFY(!m_ui->fake().requests("web.edit").isEmpty());

    // The card keeps its site, now following the task the edit started.
    QTRY_COMPARE(page->model()->website(5).value("msg").toString(), WebsiteCardState::editStartedMessage());
    const QJsonObject record = page->model()->website(5);
    QCOMPARE(record.value("domain").toArray(), QJsonArray{"a.example.com"});
    QCOMPARE(record.value("title").toString(), QStringLiteral("旧站"));
    QCOMPARE(record.value("host_name").toString(), QStringLiteral("192.0.2.7"));
    QCOMPARE(record.value("status").toInt(), 1);
    QVERIFY(page->model()->messageIds().contains(5));
    QTRY_COMPARE(child<TextLabel>(page->card(5), "websiteHeading")->text(), QStringLiteral("a.example.com - 旧站"));
    QTRY_COMPARE(child<TextLabel>(page->card(5), "taskText")->text(), WebsiteCardState::editStartedMessage());
}

void TestWebsitesPage::toolTipsShowPlainText()
{
    m_sites->sites = {WebsiteScript::site(5, "<b>x</b>", "", {{"domain", QJsonArray{"<b>x</b>", "<i>y</i>&amp;"}}})};
    WebsitesPage *page = openPage();
    QVERIFY(page);
    QCOMPARE(shownToolTip(child<TextLabel>(page->card(5), "websiteDomains")),
             QStringLiteral("<b>x</b>\n<i>y</i>&amp;"));
    // Our own texts read as before.
    QCOMPARE(shownToolTip(child<TapArea>(page->card(5), "sslAction")), QStringLiteral("开启HTTPS"));
}

void TestWebsitesPage::closingWhileReplyHeld()
{
    m_sites->sites = WebsiteScript::many(30);
    WebsitesPage *page = openPage();
    QVERIFY(page);
    m_ui->fake().holdReplies("web.search");
    scrollToEnd(page);
    QVERIFY(m_ui->fake().waitForHeld("web.search"));
    QPointer<WebsitesPage> guard(page);
    closeRoute();
    QTRY_VERIFY(!guard);
    m_ui->fake().holdReplies("web.search", false);
    m_ui->fake().releaseHeld();
    QTest::qWait(100);
}

QTEST_MAIN(TestWebsitesPage)
#include "tst_websites_page.moc"
