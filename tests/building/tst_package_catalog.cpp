// The online catalogue "/app_list" over a scripted back-end: the first load joined with the
// categories, paging by the last cell, a category tick while a page is loading, a failed page
// that waits for the user's next scroll, and the side panel and empty state.
#include "building_fixture.h"
#include "support/quiet_screen.h"

#include "building/ui/package_catalog_page.h"
#include "building/ui/package_tile.h"
#include "common/lists/empty_state_view.h"
#include "common/lists/paged_tile_grid.h"
#include "common/lists/recycled_card_grid.h"
#include "common/style/text_label.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

using namespace ScreenTest;
using namespace BuildingTest;

namespace {
// Null while another screen is current, which lets the caller poll it until the catalogue has
// opened.
PackageCatalogPage *catalog()
{
    return qobject_cast<PackageCatalogPage *>(currentScreen());
}

// One page of a catalogue of total packages, ids from 1.
QByteArray page(int number, int total, int firstId = 1, int size = 50)
{
    // page(3, 120) starts at 100 and holds min(50, 20) = 20 packages with ids 101 to 120. Beyond
    // the end the count is held at 0 instead of going negative. With firstId 500, page 1 has ids
    // 500 to 549, which tells a second list from the first.
    const int from = (number - 1) * size;
    const int count = std::max(0, std::min(size, total - from));
    return json({{"code", 0},
                 {"msg", ""},
                 {"app_list", packages(count, "在线", firstId + from)},
                 {"total", total}});
}

// Ids 2 and 3 differ from the positions 0 and 1, so a request that sent positions as cid_list
// would be noticed.
QJsonArray categories()
{
    return QJsonArray{QJsonObject{{"id", 2}, {"name", "企业官网"}}, QJsonObject{{"id", 3}, {"name", "个人博客"}}};
}

// New rows are known before the layout has made room for them, so setting the maximum too early
// would leave the list where it is and load no further page.
void scrollToEnd(PackageCatalogPage *screen)
{
    QScrollBar *bar = screen->scrollArea()->verticalScrollBar();
    // Once the layout has grown past where the list stands.
    QTRY_VERIFY(bar->maximum() > bar->value());
    bar->setValue(bar->maximum());
}

// Reduces every search to what varies, such as "page=1 cid_list=3". The two constant fields are
// removed by their full text, so a different page size would remain and fail the comparison.
QStringList pagesAsked(FakeBackend &fake)
{
    QStringList asked;
    for (const ReceivedRequest &request : fake.requests("app.agent.search")) {
        QStringList fields = sent(request);
        fields.removeAll("method=app.agent.search");
        fields.removeAll("page_size=50");
        asked.append(fields.join(u' '));
    }
    return asked;
}

// Looks for a visible box with this id and gives null when there is none, so a caller can wait for
// the panel to appear by polling it.
LabelledCheckbox *categoryBox(QWidget *screen, qint64 id)
{
    for (auto *box : screen->findChildren<LabelledCheckbox *>("categoryBox")) {
        if (box->property("categoryId").toLongLong() == id && box->isVisible())
            return box;
    }
    return nullptr;
}
} // namespace

// The test functions build their own Catalog, so window, route and fake back-end start afresh in
// each and end with it.
class TestPackageCatalog final : public QObject
{
    Q_OBJECT

private slots:
    void pagesThroughTheCatalogue();
    void tickWhileAPageLoads();
    void failedPageWaitsForTheUsersScroll();
    void panelAndEmptyState_data();
    void panelAndEmptyState();
    void untickReloadsWithoutCategories();
    void closedWhileAPageLoads();

private:
    struct Catalog
    {
        // The shell member is constructed before this body runs, so there is already a window when
        // the route is reset to the quiet screen.
        Catalog() { resetToRoute(QuietScreen::route); }
        PackageCatalogPage *open()
        {
            openRoute("/app_list", QJsonObject{{"type", "app_agent_list"}});
            PackageCatalogPage *screen = nullptr;
            // Waiting may time out. The result is not checked here: the pointer is null then, and
            // the callers verify that.
            [[maybe_unused]] const bool opened = QTest::qWaitFor([&] { return (screen = catalog()) != nullptr; });
            return screen;
        }
        ShellFixture shell;
    };
};

// Follows 120 packages through pages of 50, 50 and 20, then makes sure that the end of the list
// stops the paging and that a tile deep in the list opens its own package.
void TestPackageCatalog::pagesThroughTheCatalogue()
{
    Catalog fixture;
    QVERIFY(fixture.shell.ready());
    FakeBackend &fake = fixture.shell.fake();
    fake.setReply("app.agent.cate.search", QJsonObject{{"cate_list", categories()}});
    fake.queueReplies("app.agent.search", {page(1, 120), page(2, 120), page(3, 120)});

    PackageCatalogPage *screen = fixture.open();
    QVERIFY(screen);
    QTRY_COMPARE(screen->grid()->rows().size(), 50);
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    QCOMPARE(screen->grid()->total(), 120);
    // With 50 of 120 rows loaded there is more to come, so the last cell shows its loading card.
    QVERIFY(screen->grid()->loadMoreCell()->findChild<QWidget *>("loadingCard")->isVisible());
    // Cards exist for the rows in or near view only, each showing the package of its row.
    QTRY_VERIFY(!screen->grid()->cardGrid()->cards().isEmpty());
    QVERIFY(screen->grid()->cardGrid()->cards().size() < 50);
    for (QWidget *card : screen->grid()->cardGrid()->cards()) {
        auto *tile = qobject_cast<PackageTile *>(card);
        QVERIFY(tile);
        // The card's key is the index of the row it is bound to. Cards are reused for other rows,
        // so the package shown has to be compared with the row and not with the order of the
        // cards.
        const QJsonObject shown = screen->grid()->row(screen->grid()->cardGrid()->keyOf(tile));
        QCOMPARE(tile->package(), shown);
        QCOMPARE(tile->nameLabel()->text(), shown.value("name").toString());
    }
    screenshot(&fixture.shell.window(), "package_catalog");
    // The tiles scroll below the back button, never under it.
    QVERIFY(screen->findChild<QPushButton *>("backButton")->isVisible());
    QCOMPARE(underBackButton(screen, screen->findChild<QScrollArea *>("catalogScroll")), QRect());

    scrollToEnd(screen);
    QTRY_COMPARE(screen->grid()->rows().size(), 100);
    scrollToEnd(screen);
    QTRY_COMPARE(screen->grid()->rows().size(), 120);
    // All 120 rows are there, so the loading card goes and nothing is left to trigger a load.
    QTRY_VERIFY(!screen->grid()->loadMoreCell()->findChild<QWidget *>("loadingCard")->isVisible());
    QScrollBar *bar = screen->scrollArea()->verticalScrollBar();
    // Goes to the very end once more and waits, to give an unwanted fourth request the chance to
    // appear.
    bar->setValue(bar->maximum());
    QTest::qWait(200);
    // Never re_index, never past the end.
    QCOMPARE(pagesAsked(fake), (QStringList{"page=1", "page=2", "page=3"}));
    QCOMPARE(screen->grid()->rows().last().toObject().value("id").toInteger(), 120);

    // A tile opens the install screen with its package.
    // A tile opens the install screen with the package it shows: its card was bound to rows
    // nearer the top before the list was scrolled.
    QWidget *tile = nullptr;
    // Not every row has a card, so this polls until one is bound to the last package.
    QTRY_VERIFY((tile = screen->grid()->tileOf(120)) != nullptr);
    screen->scrollArea()->ensureWidgetVisible(tile);
    tap(tile);
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/install"));
    QCOMPARE(currentRouteArguments().value("id").toInteger(), 120);
}

// The choice changes while page 2 is on its way. Adding that page to the new list would mix two
// queries, so it must be thrown away and the list started again from page 1.
void TestPackageCatalog::tickWhileAPageLoads()
{
    Catalog fixture;
    QVERIFY(fixture.shell.ready());
    FakeBackend &fake = fixture.shell.fake();
    fake.setReply("app.agent.cate.search", QJsonObject{{"cate_list", categories()}});
    // The third reply starts at id 500, so none of its rows can be mistaken for one of the
    // unfiltered pages, whose ids end at 120.
    fake.queueReplies("app.agent.search", {page(1, 120), page(2, 120), page(1, 60, 500)});
    PackageCatalogPage *screen = fixture.open();
    QVERIFY(screen);
    QTRY_COMPARE(screen->grid()->rows().size(), 50);
    QTRY_COMPARE(overlayContent(), OverlayContent::None);

    // Held from here on: page 1 has arrived, and page 2 will stay open until it is released.
    fake.holdReplies("app.agent.search");
    scrollToEnd(screen);
    QVERIFY(fake.waitForHeld("app.agent.search"));
    // The box shows its tick at once; the list waits for the page on its way.
    clickBox(categoryBox(screen, 3));
    QCOMPARE(categoryBox(screen, 3)->value(), true);
    QCOMPARE(screen->chosenCategoryIds(), (QJsonArray{3}));
    QCOMPARE(overlayContent(), OverlayContent::Busy);
    QTest::qWait(100);
    // Still the two page requests. The reload for the new choice is not sent alongside the one in
    // flight but after it.
    QCOMPARE(fake.requests("app.agent.search").size(), 2);

    // Holding ends before the release, because the answer to page 2 sets off the reload, which has
    // to be answered and not held in turn.
    fake.holdReplies("app.agent.search", false);
    fake.releaseHeld("app.agent.search");
    // The stale page 2 is dropped and page 1 of the new choice replaces the list.
    QTRY_COMPARE(pagesAsked(fake).size(), 3);
    QCOMPARE(pagesAsked(fake), (QStringList{"page=1", "page=2", "page=1 cid_list=3"}));
    QTRY_COMPARE(screen->grid()->rows().first().toObject().value("id").toInteger(), 500);
    QCOMPARE(screen->grid()->rows().size(), 50);
    QCOMPARE(screen->grid()->total(), 60);
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    // A row of the dropped page 2 would have an id from 51 to 100 and fail here.
    for (const QJsonValue &row : screen->grid()->rows())
        QVERIFY(row.toObject().value("id").toInteger() >= 500);
}

// A failed page leaves the last cell in view, where each relayout could ask again and flood a
// back-end that is already failing. The retry has to come from the user.
void TestPackageCatalog::failedPageWaitsForTheUsersScroll()
{
    Catalog fixture;
    QVERIFY(fixture.shell.ready());
    FakeBackend &fake = fixture.shell.fake();
    // The same page is answered twice: first with an error, then with its rows.
    fake.queueReplies("app.agent.search", {page(1, 120), json({{"code", 5}, {"msg", "目录服务繁忙"}}), page(2, 120)});
    PackageCatalogPage *screen = fixture.open();
    QVERIFY(screen);
    QTRY_COMPARE(screen->grid()->rows().size(), 50);
    QTRY_COMPARE(overlayContent(), OverlayContent::None);

    scrollToEnd(screen);
    QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), QStringLiteral("目录服务繁忙"));
    QVERIFY(screen->grid()->hasFailedPage());
    // The failure does not use up the page number, so no packages are skipped when loading goes
    // on.
    QCOMPARE(screen->grid()->nextPage(), 2);
    // Repaints and relayouts ask for nothing.
    for (int i = 0; i < 5; ++i) {
        // The width goes down and up by 20 in turn, so every round forces a new layout while the
        // failed cell is near the view.
        fixture.shell.window().resize(fixture.shell.window().width() + (i % 2 ? 20 : -20), 750);
        screen->repaint();
        QTest::qWait(40);
    }
    QCOMPARE(fake.requests("app.agent.search").size(), 2);
    QCOMPARE(screen->grid()->rows().size(), 50);

    // The user's next wheel turn asks for the same page again.
    tapToast();
    QWidget *viewport = screen->scrollArea()->viewport();
    // An angle of -120 is one notch of the wheel downwards. It is sent to the viewport as a real
    // wheel event, since moving the scroll bar from code would not count as the user's scroll.
    QWheelEvent wheel(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    QTRY_COMPARE(screen->grid()->rows().size(), 100);
    QCOMPARE(pagesAsked(fake), (QStringList{"page=1", "page=2", "page=2"}));
}

// The panel depends on the categories alone and the empty state on the packages alone, so the rows
// vary one reply at a time.
void TestPackageCatalog::panelAndEmptyState_data()
{
    QTest::addColumn<QByteArray>("categoriesReply");
    QTest::addColumn<QByteArray>("pageReply");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("toast");

    QTest::newRow("categories and packages")
        << json({{"code", 0}, {"cate_list", categories()}}) << page(1, 3) << true << false << QString();
    QTest::newRow("no categories: no panel") << json({{"code", 0}, {"cate_list", QJsonArray()}}) << page(1, 3) << false
                                             << false << QString();
    QTest::newRow("nothing found") << json({{"code", 0}, {"cate_list", categories()}})
                                   << json({{"code", 0}, {"app_list", QJsonArray()}, {"total", 0}}) << true << true
                                   << QString();
    // The packages load without trouble, yet the end of their loading must not clear the error
    // toast of the other request.
    QTest::newRow("categories fail: their toast stays")
        << json({{"code", 9}, {"msg", "分类加载失败"}}) << page(1, 3) << false << false << "分类加载失败";
}

void TestPackageCatalog::panelAndEmptyState()
{
    QFETCH(QByteArray, categoriesReply);
    QFETCH(QByteArray, pageReply);
    QFETCH(bool, panel);
    QFETCH(bool, empty);
    QFETCH(QString, toast);

    Catalog fixture;
    QVERIFY(fixture.shell.ready());
    fixture.shell.fake().setReply("app.agent.cate.search", categoriesReply);
    fixture.shell.fake().setReply("app.agent.search", pageReply);
    PackageCatalogPage *screen = fixture.open();
    QVERIFY(screen);
    // Before the first request no busy overlay is up either, so checking for an empty overlay
    // straight away could pass too early.
    QTRY_VERIFY(fixture.shell.fake().waitForRequest("app.agent.search"));
    if (toast.isEmpty()) {
        QTRY_COMPARE(overlayContent(), OverlayContent::None);
    } else {
        QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
        QCOMPARE(overlayText(), toast);
    }
    QTRY_COMPARE(screen->findChild<QWidget *>("categoryPanel")->isVisible(), panel);
    QCOMPARE(screen->findChild<EmptyStateView *>("catalogEmpty")->isVisible(), empty);
    QCOMPARE(screen->findChild<EmptyStateView *>("catalogEmpty")->title(), QStringLiteral("没有找到站包"));
    // Grid and empty state exclude each other.
    QCOMPARE(screen->grid()->isVisible(), !empty);
    if (!empty)
        QCOMPARE(screen->grid()->rows().size(), 3);
}

// Ticks 2, then 3, then unticks both in the same order. The choice goes through {2}, {2, 3}, {3}
// and nothing, and every step has to start again at page 1.
void TestPackageCatalog::untickReloadsWithoutCategories()
{
    Catalog fixture;
    QVERIFY(fixture.shell.ready());
    FakeBackend &fake = fixture.shell.fake();
    fake.setReply("app.agent.cate.search", QJsonObject{{"cate_list", categories()}});
    // A standing reply, not a queue: all five searches get the same ten packages, as only the
    // requests are of interest here.
    fake.setReply("app.agent.search", page(1, 10));
    PackageCatalogPage *screen = fixture.open();
    QVERIFY(screen);
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    QTRY_VERIFY(categoryBox(screen, 2));

    clickBox(categoryBox(screen, 2));
    // Waits for the reload to end before the next tick, so that every change gets its own request
    // instead of waiting behind one in flight.
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    clickBox(categoryBox(screen, 3));
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    clickBox(categoryBox(screen, 2));
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    clickBox(categoryBox(screen, 3));
    QTRY_COMPARE(fake.requests("app.agent.search").size(), 5);
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    // Several categories are sent as a repeated cid_list field, and an empty choice leaves the
    // field out altogether.
    QCOMPARE(pagesAsked(fake),
             (QStringList{"page=1", "page=1 cid_list=2", "page=1 cid_list=2 cid_list=3", "page=1 cid_list=3", "page=1"}));
    QVERIFY(screen->chosenCategoryIds().isEmpty());
}

// Two things are pending when the screen goes, the held first page and the reload the tick asked
// for. Neither may do anything afterwards.
void TestPackageCatalog::closedWhileAPageLoads()
{
    Catalog fixture;
    QVERIFY(fixture.shell.ready());
    FakeBackend &fake = fixture.shell.fake();
    fake.setReply("app.agent.cate.search", QJsonObject{{"cate_list", categories()}});
    fake.holdReplies("app.agent.search");
    // Becomes null when the screen is destroyed, which is how the test knows that it has really
    // gone.
    QPointer<PackageCatalogPage> screen = fixture.open();
    QVERIFY(screen);
    QVERIFY(fake.waitForHeld("app.agent.search"));
    // The category boxes appear while the package page is still held, so the panel does not wait
    // for the packages.
    QTRY_VERIFY(categoryBox(screen, 2));
    // A tick waits for the held page; the screen goes while both wait.
    clickBox(categoryBox(screen, 2));
    closeRoute();
    QTRY_VERIFY(!screen);
    // With holding off, a reload sent by mistake after the release would run through and be
    // counted.
    fake.holdReplies("app.agent.search", false);
    fake.releaseHeld();
    QTest::qWait(300);
    QCOMPARE(currentRouteName(), QuietScreen::route);
    // One request means that the waiting tick ended with its screen.
    QCOMPARE(fake.requests("app.agent.search").size(), 1);
}

QTEST_MAIN(TestPackageCatalog)
#include "tst_package_catalog.moc"
