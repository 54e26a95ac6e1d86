// The tile grid (columns, tile sizes with and without an aspect ratio) and the paged grid's row
// edits: rows prepended, removed and replaced by id keep what was typed on each row's card and
// show in their places, later pages skip rows held or removed, a page of nothing new ends the
// paging, a refused page 1 of a new generation is asked again before any later page, and a
// select-all removal takes the rows out in one redraw; rows removed while a later page is on
// its way from a back-end that pages by offset make that page be asked again.
#include "common/lists/paged_tile_grid.h"
#include "common/lists/tile_grid.h"

#include "base/backend_link.h"
#include "base/list_rows.h"
#include "common/lists/recycled_card_grid.h"
#include "support/fake_backend.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QCoroTask>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <utility>

namespace {
QJsonObject snippet(qint64 id, const QString &text = {})
{
    return {{"id", id}, {"content", text.isEmpty() ? QStringLiteral("代码%1").arg(id) : text}};
}

QJsonObject pageOf(const QList<qint64> &ids, qint64 total)
{
    QJsonArray rows;
    for (qint64 id : ids)
        rows.append(snippet(id));
    return {{"code", 0}, {"msg", ""}, {"code_list", rows}, {"total", total}};
}

QCoro::Task<BackendReply> cannedPage(QJsonObject reply)
{
    co_return BackendReply(reply);
}

// A page of code.search from the back-end.
QCoro::Task<BackendReply> askedPage(int page)
{
    Request request{{"method", "code.search"}, {"page", page}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

// A paged grid of "code_list" pages on cards of one text box each, which show the row's
// content, or what was typed on the row (its "typed" draft) while there is any.
struct PagedFixture
{
    explicit PagedFixture(std::function<QCoro::Task<BackendReply>(int)> fetch)
    {
        grid = std::make_unique<PagedTileGrid>(PagedTileGridOptions{
            .listKey = "code_list",
            .fetchPage = std::move(fetch),
            .makeCard = [this] { return makeCard(); },
            .bind = [this](QWidget *card, int row) { bind(static_cast<QLineEdit *>(card), row); },
        });
    }
    Q_DISABLE_COPY_MOVE(PagedFixture)
    ~PagedFixture()
    {
        // The grid goes first, out of the scroll area it was placed in, and then that area.
        grid.reset();
        delete area;
    }

    QScrollArea *placeInScroll()
    {
        area = grid->placeInScroll("holder", "scroll");
        return area;
    }

    QWidget *makeCard()
    {
        auto *box = new QLineEdit;
        QObject::connect(box, &QLineEdit::textEdited, box, [this, box](const QString &text) {
            grid->store()->setDraft(grid->cardGrid()->keyOf(box), QStringLiteral("typed"), text);
        });
        return box;
    }

    void bind(QLineEdit *box, int row) const
    {
        const ListRows *rows = grid->store();
        const QJsonValue typed = rows->draft(rows->keyAt(row), QStringLiteral("typed"));
        box->setText(typed.isString() ? typed.toString() : rows->at(row).value("content").toString());
    }

    std::unique_ptr<PagedTileGrid> grid;
    QPointer<QScrollArea> area;
};

QList<qint64> idsOf(const PagedTileGrid &grid)
{
    QList<qint64> ids;
    for (const QJsonValue &row : grid.rows())
        ids.append(row.toObject().value("id").toInteger());
    return ids;
}

QLineEdit *boxOf(const PagedTileGrid &grid, qint64 id)
{
    return qobject_cast<QLineEdit *>(grid.tileOf(id));
}
} // namespace

class TestTileGrids final : public QObject
{
    Q_OBJECT

private slots:
    void placesTiles_data();
    void placesTiles();
    void rowEditsKeepWhatWasTyped();
    void laterPagesSkipHeldAndRemovedRows();
    void selectAllRemovalIsOneRedraw();
    void refusedFirstPageIsAskedAgain_data();
    void refusedFirstPageIsAskedAgain();
    void pageCrossingARemovalIsAskedAgain_data();
    void pageCrossingARemovalIsAskedAgain();
};

void TestTileGrids::placesTiles_data()
{
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QSize>("tile");
    QTest::addColumn<int>("gridHeight");

    QTest::newRow("fixed height, two fit exactly") << 300 << 80 << 0.0 << 15 << 3 << 615 << 2 << QSize(300, 80) << 175;
    QTest::newRow("one pixel more takes a third column")
        << 300 << 80 << 0.0 << 15 << 3 << 616 << 3 << QSize(195, 80) << 80;
    QTest::newRow("narrower than one tile") << 300 << 80 << 0.0 << 15 << 2 << 200 << 1 << QSize(200, 80) << 175;
    QTest::newRow("ratio 3") << 300 << 0 << 3.0 << 15 << 4 << 615 << 2 << QSize(300, 100) << 215;
    QTest::newRow("ratio 2, shrunk tiles") << 200 << 0 << 2.0 << 10 << 3 << 500 << 3 << QSize(160, 80) << 80;
    QTest::newRow("empty") << 200 << 50 << 0.0 << 10 << 0 << 500 << 3 << QSize() << 0;
}

void TestTileGrids::placesTiles()
{
    QFETCH(int, maxWidth);
    QFETCH(int, height);
    QFETCH(double, ratio);
    QFETCH(int, spacing);
    QFETCH(int, count);
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(QSize, tile);
    QFETCH(int, gridHeight);

    TileGrid grid({.maxTileWidth = maxWidth, .tileHeight = height, .aspectRatio = ratio, .spacing = spacing});
    QList<QWidget *> tiles;
    for (int i = 0; i < count; ++i)
        tiles.append(new QWidget);
    grid.setTiles(tiles);
    grid.show();
    grid.resize(width, grid.heightForWidth(width));
    QTRY_COMPARE(grid.width(), width);
    QCOMPARE(grid.columnCount(), columns);
    QCOMPARE(grid.heightForWidth(width), gridHeight);
    for (int i = 0; i < count; ++i) {
        const QRect place = tiles.at(i)->geometry();
        QVERIFY2(place.width() <= maxWidth, "a tile is wider than the grid allows");
        QVERIFY(std::abs(place.width() - tile.width()) <= 1);
        QCOMPARE(place.height(), tile.height());
        QCOMPARE(place.top(), (i / columns) * (tile.height() + spacing));
        QVERIFY(place.right() < width);
    }
}

void TestTileGrids::rowEditsKeepWhatWasTyped()
{
    // All three rows come at once: no later page is asked while the cell after them shows.
    PagedFixture fixture([](int) { return cannedPage(pageOf({1, 2, 3}, 3)); });
    PagedTileGrid &grid = *fixture.grid;
    QScrollArea *area = fixture.placeInScroll();
    area->resize(400, 800); // two cards of the 200 wide tiles to a line
    area->show();
    QCOMPARE(QCoro::waitFor(grid.reset()).code(), 0);
    QCOMPARE(idsOf(grid), (QList<qint64>{1, 2, 3}));
    QTRY_VERIFY(boxOf(grid, 2));
    QTest::keyClick(boxOf(grid, 2), Qt::Key_End);
    QTest::keyClicks(boxOf(grid, 2), " draft");

    grid.prepend(QJsonArray{snippet(8), snippet(9)});
    QCOMPARE(idsOf(grid), (QList<qint64>{8, 9, 1, 2, 3}));
    QCOMPARE(grid.total(), 5);
    QVERIFY(grid.remove(1));
    QVERIFY(!grid.remove(1));
    QCOMPARE(idsOf(grid), (QList<qint64>{8, 9, 2, 3}));
    QCOMPARE(grid.total(), 4);
    QVERIFY(grid.replace(2, snippet(2, "已保存")));
    QVERIFY(grid.replace(3, snippet(3, "新内容")));
    QVERIFY(!grid.replace(77, snippet(77)));
    QCOMPARE(grid.row(2).value("content").toString(), QStringLiteral("已保存"));
    QCoreApplication::processEvents();

    // Row 2 still shows what was typed on it, row 3 what replaced it; the cards stand in the
    // rows' order, two to a line, with the load-more cell after the last.
    QCOMPARE(boxOf(grid, 2)->text(), QStringLiteral("代码2 draft"));
    QCOMPARE(boxOf(grid, 3)->text(), QStringLiteral("新内容"));
    QCOMPARE(boxOf(grid, 8)->text(), QStringLiteral("代码8"));
    QCOMPARE(grid.cardGrid()->columnCount(), 2);
    const QList<qint64> order = idsOf(grid);
    for (int i = 0; i < order.size(); ++i) {
        const QRect place = boxOf(grid, order.at(i))->geometry();
        QCOMPARE(place.left() == 0, i % 2 == 0);
        QCOMPARE(place.top(), (i / 2) * (200 + 10));
    }
    QCOMPARE(grid.loadMoreCell()->geometry().topLeft(), QPoint(0, 2 * (200 + 10)));
}

void TestTileGrids::laterPagesSkipHeldAndRemovedRows()
{
    // Page 2 comes after a new row went to the front and a row was removed: the back-end's pages
    // have shifted under the list.
    QMap<int, QJsonObject> pages{{1, pageOf({1, 2, 3}, 6)}, {2, pageOf({3, 2, 4, 5}, 6)}, {3, pageOf({5}, 6)}};
    PagedFixture fixture([&pages](int page) { return cannedPage(pages.value(page)); });
    PagedTileGrid &grid = *fixture.grid;
    QCoro::waitFor(grid.reset());
    grid.prepend(snippet(9));
    QVERIFY(grid.remove(2));
    QCOMPARE(grid.total(), 6);
    QCoro::waitFor(grid.loadNextPage());
    QCOMPARE(idsOf(grid), (QList<qint64>{9, 1, 3, 4, 5}));
    QCOMPARE(grid.total(), 6);
    QVERIFY(grid.hasMore());
    // The page holding the first row not held (page 2 again, 5 held in pages of 4) brings nothing
    // new: the one after it is asked for once.
    QCOMPARE(grid.nextPage(), 2);
    QCoro::waitFor(grid.loadNextPage());
    QCOMPARE(idsOf(grid).size(), 5);
    QVERIFY(grid.hasMore());
    QCOMPARE(grid.nextPage(), 3);
    // Nothing new on page 3 either: the total can no longer be reached, and no further page is
    // asked.
    QCoro::waitFor(grid.loadNextPage());
    QCOMPARE(idsOf(grid).size(), 5);
    QVERIFY(!grid.hasMore());
    QVERIFY(!grid.loadMoreCell()->findChild<QWidget *>("loadingCard")->isVisibleTo(&grid));

    // A new search starts over.
    pages[1] = pageOf({2}, 1);
    QCoro::waitFor(grid.reset());
    QCOMPARE(idsOf(grid), (QList<qint64>{2}));
    QVERIFY(!grid.hasMore());
}

void TestTileGrids::selectAllRemovalIsOneRedraw()
{
    // 300 rows held, every one selected but two: the held ones go in one run of removals, and
    // page 1 comes again (what is left only the back-end knows).
    QList<qint64> ids;
    for (qint64 id = 1; id <= 300; ++id)
        ids.append(id);
    QList<int> asked;
    PagedFixture fixture(
        [&](int page) {
            asked.append(page);
            return cannedPage(asked.size() == 1 ? pageOf(ids, 300) : pageOf({7, 9}, 2));
        });
    PagedTileGrid &grid = *fixture.grid;
    QScrollArea *area = fixture.placeInScroll();
    area->resize(400, 300);
    area->show();
    QCoro::waitFor(grid.reset());
    QTRY_VERIFY(!grid.cardGrid()->cards().isEmpty());
    QVERIFY(grid.cardGrid()->cards().size() < 60);
    QSignalSpy removals(grid.store(), &QAbstractItemModel::rowsRemoved);
    SelectionState selection;
    selection.selectAll(true);
    selection.untick(7);
    selection.untick(9);
    QVERIFY(QCoro::waitFor(grid.removeSelected(selection)));
    QCOMPARE(removals.count(), 3); // 10..300, 8, 1..6
    QCOMPARE(asked, (QList<int>{1, 1}));
    QCOMPARE(idsOf(grid), (QList<qint64>{7, 9}));
    QCOMPARE(grid.total(), 2);
}

void TestTileGrids::refusedFirstPageIsAskedAgain_data()
{
    QTest::addColumn<bool>("prepended"); // a row put in front before the new generation

    QTest::newRow("as loaded") << false;
    QTest::newRow("a row prepended") << true;
}

void TestTileGrids::refusedFirstPageIsAskedAgain()
{
    QFETCH(bool, prepended);

    // Pages of 3 of 9; page 1 of the second generation is refused once.
    QList<int> asked;
    bool refuse = false;
    PagedFixture fixture(
        [&asked, &refuse](int page) {
            asked.append(page);
            if (std::exchange(refuse, false))
                return cannedPage({{"code", 1}, {"msg", "搜索失败"}});
            const qint64 first = (page - 1) * 3 + 1;
            return cannedPage(pageOf({first, first + 1, first + 2}, 9));
        });
    PagedTileGrid &grid = *fixture.grid;
    QCoro::waitFor(grid.reset());
    if (prepended)
        grid.prepend(snippet(90));
    const QList<qint64> shown = idsOf(grid);
    refuse = true;
    QVERIFY(!QCoro::waitFor(grid.reset()).ok());
    // The rows of the generation before stay; its later pages are not the new one's.
    QCOMPARE(idsOf(grid), shown);
    QCOMPARE(grid.nextPage(), 1);
    QCoro::waitFor(grid.loadNextPage());
    QCOMPARE(asked, (QList<int>{1, 1, 1}));
    QCOMPARE(idsOf(grid), (QList<qint64>{1, 2, 3}));
    QCoro::waitFor(grid.loadNextPage());
    QCOMPARE(asked.last(), 2);
    QCOMPARE(idsOf(grid), (QList<qint64>{1, 2, 3, 4, 5, 6}));
}

void TestTileGrids::pageCrossingARemovalIsAskedAgain_data()
{
    QTest::addColumn<QList<qint64>>("removed"); // of the first page's rows 1, 2, 3

    QTest::newRow("two of them") << QList<qint64>{1, 2};
    QTest::newRow("the last one") << QList<qint64>{3};
    QTest::newRow("every one") << QList<qint64>{1, 2, 3};
}

void TestTileGrids::pageCrossingARemovalIsAskedAgain()
{
    QFETCH(QList<qint64>, removed);
    // Twelve rows in pages of three, cut from the rows as they stand when a page is answered.
    TestEnvironment environment;
    environment.openSettings();
    FakeBackend fake;
    fake.useAsBackend();
    auto held = std::make_shared<QList<qint64>>();
    for (qint64 id = 1; id <= 12; ++id)
        held->append(id);
    fake.setDefaultReply([held](const ReceivedRequest &request) -> QByteArray {
        const int page = request.form.text("page", "1").toInt();
        QList<qint64> ids;
        for (qsizetype at = (page - 1) * 3; at >= 0 && at < std::min<qsizetype>(page * 3, held->size()); ++at)
            ids.append(held->at(at));
        return QJsonDocument(pageOf(ids, held->size())).toJson(QJsonDocument::Compact);
    });
    const auto pagesAsked = [&fake] {
        QList<int> pages;
        for (const ReceivedRequest &request : fake.requests("code.search"))
            pages.append(request.form.text("page").toInt());
        return pages;
    };
    PagedFixture fixture(askedPage);
    PagedTileGrid &grid = *fixture.grid;
    QScrollArea *area = fixture.placeInScroll();
    area->resize(420, 1800); // every row and the load cell in view
    QCOMPARE(QCoro::waitFor(grid.reset()).code(), 0);
    QCOMPARE(idsOf(grid), (QList<qint64>{1, 2, 3}));

    // Shown, the list asks for page 2 by itself; it is held while rows go, on the back-end
    // and then in the list, as a delete does.
    fake.holdReplies("code.search");
    area->show();
    QVERIFY(fake.waitForHeld("code.search"));
    QCOMPARE(pagesAsked(), (QList<int>{1, 2}));
    for (const qint64 id : removed) {
        held->removeAll(id);
        QVERIFY(grid.remove(id));
    }
    const QList<qint64> left = idsOf(grid);
    QVERIFY(grid.isLoading());

    // Answered now, page 2 starts at what was row 6 (rows 4 and 5 moved up to page 1): it is
    // dropped, and the page holding the first row not held is asked for in its place.
    fake.holdReplies("code.search", false);
    fake.releaseHeld();
    QTRY_VERIFY(pagesAsked().size() >= 3);
    QCOMPARE(pagesAsked().at(2), int(left.size()) / 3 + 1);
    // Scrolled on (the list asks by itself while its load cell shows): every row the back-end
    // holds, once and in order.
    QTRY_VERIFY(!grid.hasMore() && !grid.isLoading());
    QCOMPARE(idsOf(grid), *held);
    QCOMPARE(grid.total(), held->size());
}

QTEST_MAIN(TestTileGrids)
#include "test_tile_grids.moc"
