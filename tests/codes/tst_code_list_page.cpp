// The code list "/article/code/list" over a scripted back-end: what it asks for a group or a
// keyword, save, add and delete with the fields they send, the typed text kept per snippet,
// "优先插入" refused both ways, the count near the top, a search made while a page loads, a tile
// shown again for a snippet further down (what it shows and acts on, and what was typed on a
// snippet scrolled away), and a refused search, after which the list pages on with one text only.
#include "codes_fixture.h"

#include "codes/ui/code_add_dialog.h"
#include "codes/ui/code_list_page.h"
#include "codes/ui/code_snippet_tile.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/header_search.h"
#include "common/lists/paged_tile_grid.h"
#include "common/lists/recycled_card_grid.h"
#include "frame/page_frame.h"
#include "support/dialog_waits.h"

#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>

#include <memory>

using namespace ScreenTest;
using namespace BuildingTest;
using namespace CodesTest;

namespace {
// The tile that shows the snippet, once it is placed (null when it is not in or near view).
CodeSnippetTile *tileOf(CodeListPage *screen, qint64 id)
{
    // Tiles are placed some time after a scroll or a change of rows, so this polls first. To check
    // that a snippet has no tile, ask the grid directly: this helper would wait out its whole
    // timeout.
    if (!QTest::qWaitFor([&] { return screen->grid()->tileOf(id) != nullptr; }))
        return nullptr;
    return qobject_cast<CodeSnippetTile *>(screen->grid()->tileOf(id));
}

// The snippets listed, in order (tiles exist only for those in or near view).
QList<qint64> shownIds(CodeListPage *screen)
{
    // Reads the grid's rows and not its tiles, so snippets far out of view are included.
    QList<qint64> ids;
    for (const QJsonValue &row : screen->grid()->rows())
        ids.append(row.toObject().value("id").toInteger());
    return ids;
}

// A hidden label counts as empty text, so one comparison covers both whether the count shows and
// what it says.
QString countText(CodeListPage *screen)
{
    auto *count = screen->findChild<TextLabel *>("codeCount");
    return count->isVisible() ? count->text() : QString();
}

// Changes only what is typed in the tile. Nothing is saved until its save button is clicked.
void retype(CodeSnippetTile *tile, const QString &text)
{
    tile->textInput()->setText(QString());
    typeInto(tile->textInput(), text);
}

// The first entry of a sent request is its method, which is the same for each of these and is
// dropped. What is left reads like "gid=4 page=1 keyword=".
QStringList searchesSent(FakeBackend &fake)
{
    QStringList asked;
    for (const ReceivedRequest &request : fake.requests("code.search"))
        asked.append(sent(request).mid(1).join(u' '));
    return asked;
}

// The range of the bar grows only after new rows have been laid out, so this waits until there is
// room below the present position. Reaching the end is what makes the list ask for its next page.
// A QTRY_VERIFY that fails here leaves this helper only, not the test that called it.
void scrollToEnd(CodeListPage *screen)
{
    QScrollBar *bar = screen->scrollArea()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > bar->value());
    bar->setValue(bar->maximum());
}
} // namespace

class TestCodeListPage final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void opensForAGroupOrAKeyword_data();
    void opensForAGroupOrAKeyword();
    void saveAddAndDelete();
    void firstInsertRefused_data();
    void firstInsertRefused();
    void firstInsertSendsTheSavedText();
    void countShowsNearTheTop();
    void searchWhileAPageLoads();
    void reboundTileShowsItsSnippet();
    // One list, then a search that is refused, then scrolled to the end.
    void refusedSearchKeepsTheListsText_data();
    void refusedSearchKeepsTheListsText();

private:
    // Sets no replies of its own, so each test has to script "code.search" before it calls open().
    struct List : CodesShell
    {
        CodeListPage *open(const QJsonObject &arguments)
        {
            return openScreen<CodeListPage>("/article/code/list", arguments);
        }
    };
};

// Qt Test runs this after each test function and each data row, also when one has failed. The menu
// indexes are global and would otherwise carry over from opensForAGroupOrAKeyword into the next
// test.
void TestCodeListPage::cleanup()
{
    globals().menuIndex = 0;
    globals().menuSubIndex = 0;
}

// A group gives its name as the title, its id as "gid" and the add button. Without one the title
// is "搜索结果", "gid" is 0 and there is no button to add with, since a new snippet is sent with the
// id of its group. An empty shot name takes no screenshot.
void TestCodeListPage::opensForAGroupOrAKeyword_data()
{
    QTest::addColumn<QJsonObject>("arguments");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("canAdd");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<QString>("shot");

    QTest::newRow("a group") << QJsonObject{{"group", group(4, "文章底部")}} << "文章底部" << true
                             << "gid=4 page=1 keyword=" << QSize(1024, 750) << "code_list";
    QTest::newRow("a group, 1280 x 900") << QJsonObject{{"group", group(4, "文章底部")}} << "文章底部" << true
                                         << "gid=4 page=1 keyword=" << QSize(1280, 900) << "code_list_1280";
    // The keyword looks like the start of a tag and must reach the back-end as typed, neither
    // escaped nor cut.
    QTest::newRow("a keyword") << QJsonObject{{"keyword", "<div"}} << "搜索结果" << false
                               << "gid=0 page=1 keyword=<div" << QSize(1024, 750) << "";
    QTest::newRow("nothing") << QJsonObject{} << "搜索结果" << false << "gid=0 page=1 keyword=" << QSize(1024, 750)
                             << "";
}

void TestCodeListPage::opensForAGroupOrAKeyword()
{
    QFETCH(QJsonObject, arguments);
    QFETCH(QString, title);
    QFETCH(bool, canAdd);
    QFETCH(QString, asked);
    QFETCH(QSize, windowSize);
    QFETCH(QString, shot);

    List fixture;
    QVERIFY(fixture.shell.ready());
    // Opened from the library section, beside its sub menu, as a person reaches it.
    globals().menuIndex = 2;
    globals().menuSubIndex = 4;
    fixture.shell.window().resize(windowSize);
    // A window takes its new size some time after resize(), so this waits before the page is
    // opened and laid out in it.
    QTRY_COMPARE(fixture.shell.window().size(), windowSize);
    FakeBackend &fake = fixture.shell.fake();
    fake.setReply("code.search", codePage(snippets(1, 3), 3));
    CodeListPage *screen = fixture.open(arguments);
    QVERIFY(screen);
    QTRY_COMPARE(shownIds(screen), (QList<qint64>{1, 2, 3}));
    QCOMPARE(overlayContent(), OverlayContent::None);
    // Compares the complete list of searches, so a second request made while opening would fail as
    // well.
    QCOMPARE(searchesSent(fake), QStringList{asked});
    QCOMPARE(screen->findChild<PageFrame *>()->titleLabel()->text(), title);
    // The button has to be absent, not just disabled or hidden, when there is no group to add to.
    QCOMPARE(bool(screen->findChild<QPushButton *>("addCodeButton")), canAdd);
    QCOMPARE(screen->searchField()->text(), arguments.value("keyword").toString());
    QCOMPARE(countText(screen), QStringLiteral("共发现 3 条代码"));
    // Snippets show as the text they are.
    QCOMPARE(tileOf(screen, 2)->textInput()->text(), QStringLiteral("<p>代码2</p>"));
    // "优先插入" and the buttons under it keep the tile's padding from its edges, the label
    // ending where the save button's icon does (4 inside the button).
    for (const qint64 id : {1, 2, 3}) {
        CodeSnippetTile *tile = tileOf(screen, id);
        // Shrinks the tile's rectangle by 8 on each side. In a tile 300 wide, the pixels from x =
        // 8 to x = 291 count as inside.
        const QRect inside = QRect(QPoint(0, 0), tile->size()).adjusted(8, 8, -8, -8);
        const QStringList parts{"firstBox", "deleteCodeButton", "saveCodeButton"};
        for (const QString &part : parts) {
            QWidget *widget = tile->findChild<QWidget *>(part);
            // The parts may sit in nested widgets, so their positions are first mapped to the
            // tile's own coordinates.
            const QRect rect(widget->mapTo(tile, QPoint(0, 0)), widget->size());
            QVERIFY2(widget && inside.contains(rect), qPrintable(part + QStringLiteral(" of %1").arg(id)));
        }
        auto *label = tile->firstBox()->findChild<TextLabel *>();
        // A shortened label could end at the right place with part of its text missing, so this is
        // checked before its position.
        QVERIFY(label && !label->isElided());
        QCOMPARE(label->text(), QStringLiteral("优先插入"));
        QWidget *save = tile->findChild<QWidget *>("saveCodeButton");
        // Both edges are taken the same way, one pixel past the widget's width. If the save button
        // ends at x = 292, the label has to end at 288.
        const int labelRight = label->mapTo(tile, QPoint(label->width(), 0)).x();
        QCOMPARE(labelRight, save->mapTo(tile, QPoint(save->width(), 0)).x() - 4);
    }
    if (!shot.isEmpty())
        screenshot(&fixture.shell.window(), shot);

    // An emptied box searches nothing.
    QLineEdit *box = screen->searchField()->input()->lineEdit();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    click(screen->searchField()->button());
    // That nothing is sent can't be polled for, so the test waits a fixed time and then finds the
    // one search made on opening.
    QTest::qWait(100);
    QCOMPARE(fake.requests("code.search").size(), 1);
    QCOMPARE(shownIds(screen).size(), 3);
}

// Runs save, add and delete on one list, each refused once and then accepted. The steps build on
// each other: the text typed into snippet 2 has to survive both the added and the deleted snippet.
void TestCodeListPage::saveAddAndDelete()
{
    List fixture;
    QVERIFY(fixture.shell.ready());
    FakeBackend &fake = fixture.shell.fake();
    // Snippet 1 starts with sort 9999, so that saving its text also shows that its sort is sent
    // along and not reset to 0.
    fake.setReply("code.search", codePage(QJsonArray{snippet(1, "<p>一</p>", 9999), snippet(2, "<p>二</p>")}, 2));
    CodeListPage *screen = fixture.open({{"group", group(4, "文章底部")}});
    QVERIFY(screen);
    QTRY_COMPARE(shownIds(screen), (QList<qint64>{1, 2}));

    // Save: the tile's text with the snippet's sort; a refused save keeps the text on screen.
    retype(tileOf(screen, 1), "<p>一改</p>");
    fake.setReply("code.update", QJsonObject{}, 1, "保存失败");
    click(tileOf(screen, 1)->findChild<QToolButton *>("saveCodeButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("保存失败"));
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(sent(fake.lastRequest("code.update")),
             (QStringList{"method=code.update", "id=1", "content=<p>一改</p>", "sort=9999"}));
    // The row holds what the back-end has and the tile what was typed. After a refused save the
    // two must differ, and only an accepted one copies the text into the row.
    QCOMPARE(screen->grid()->row(1).value("content").toString(), QStringLiteral("<p>一</p>"));
    QCOMPARE(tileOf(screen, 1)->textInput()->text(), QStringLiteral("<p>一改</p>"));
    tapToast();
    fake.setReply("code.update", QJsonObject{});
    click(tileOf(screen, 1)->findChild<QToolButton *>("saveCodeButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("已保存"));
    QCOMPARE(overlayContent(), OverlayContent::SuccessToast);
    QCOMPARE(screen->grid()->row(1).value("content").toString(), QStringLiteral("<p>一改</p>"));
    tapToast();
    // An emptied box is refused before any request.
    tileOf(screen, 2)->textInput()->setText(QString());
    click(tileOf(screen, 2)->findChild<QToolButton *>("saveCodeButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请输入代码"));
    // The two requests are the refused and the accepted save of snippet 1. The empty text of
    // snippet 2 has added none.
    QCOMPARE(fake.requests("code.update").size(), 2);
    tapToast();

    // Add: the trimmed text as one entry; the new snippet goes first and the text typed into
    // snippet 2 stays with it.
    typeInto(tileOf(screen, 2)->textInput(), "<p>未保存</p>");
    click(screen->findChild<QPushButton *>("addCodeButton"));
    auto *add = waitForDialog<CodeAddDialog>();
    QVERIFY(add);
    QCOMPARE(add->findChild<TextLabel *>("dialogTitle")->text(), QStringLiteral("输入代码"));
    click(buttonWithText(add, "提交"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请输入html代码"));
    QCOMPARE(fake.requests("code.add").size(), 0);
    tapToast();
    typeInto(add->textInput(), "  <b>新代码</b>");
    // Puts line breaks after the text, which already has spaces before it. Neither may appear in
    // the "content_list" that is sent.
    add->textInput()->setText(add->textInput()->text() + "\n\n");
    screenshot(&fixture.shell.window(), "code_add_dialog");
    fake.setReply("code.add", QJsonObject{}, 1, "导入失败");
    click(buttonWithText(add, "提交"));
    QTRY_COMPARE(overlayText(), QStringLiteral("导入失败"));
    // After a refusal the dialog stays, and the next click sends its text without it being typed
    // again.
    QCOMPARE(topDialog(), add);
    tapToast();
    fake.setReply("code.add", QJsonObject{{"code_list", QJsonArray{snippet(7, "<b>新代码</b>")}}});
    click(buttonWithText(add, "提交"));
    QVERIFY(dialogsGone());
    QCOMPARE(sent(fake.lastRequest("code.add")),
             (QStringList{"method=code.add", "gid=4", "content_list=<b>新代码</b>"}));
    QCOMPARE(shownIds(screen), (QList<qint64>{7, 1, 2}));
    // The list is not loaded again after adding, so the total of 2 is raised by the page itself.
    QCOMPARE(countText(screen), QStringLiteral("共发现 3 条代码"));
    // Snippet 2 has moved from the second place to the third. Text kept by position would now show
    // up on the wrong snippet.
    QCOMPARE(tileOf(screen, 2)->textInput()->text(), QStringLiteral("<p>未保存</p>"));

    // Delete: a refusal keeps the question open; the total goes down by 1.
    click(tileOf(screen, 7)->findChild<QToolButton *>("deleteCodeButton"));
    auto *confirm = waitForDialog<AlertDialog>();
    QVERIFY(confirm);
    QVERIFY(buttonWithText(confirm, "确定"));
    QCOMPARE(confirm->findChild<TextLabel *>("confirmTitle")->text(), QStringLiteral("删除代码"));
    QCOMPARE(confirm->findChild<TextLabel *>("confirmMessage")->text(), QStringLiteral("确认删除当前代码？"));
    fake.setReply("code.delete", QJsonObject{}, 1, "删除失败");
    click(buttonWithText(confirm, "确定"));
    QTRY_COMPARE(overlayText(), QStringLiteral("删除失败"));
    // The same question is answered again below, so it has to stay open and still work after the
    // refusal.
    QCOMPARE(topDialog(), confirm);
    tapToast();
    fake.setReply("code.delete", QJsonObject{});
    click(buttonWithText(confirm, "确定"));
    QVERIFY(dialogsGone());
    QCOMPARE(sent(fake.lastRequest("code.delete")), (QStringList{"method=code.delete", "id=7"}));
    QCOMPARE(shownIds(screen), (QList<qint64>{1, 2}));
    QCOMPARE(countText(screen), QStringLiteral("共发现 2 条代码"));
    QCOMPARE(tileOf(screen, 2)->textInput()->text(), QStringLiteral("<p>未保存</p>"));

    // The accepting reply is still set from before. Each snippet needs its own confirmation, which
    // has to be gone before the next tile is clicked.
    for (qint64 id : {1, 2}) {
        click(tileOf(screen, id)->findChild<QToolButton *>("deleteCodeButton"));
        confirm = waitForDialog<AlertDialog>();
        QVERIFY(confirm);
        click(buttonWithText(confirm, "确定"));
        QVERIFY(dialogsGone());
    }
    auto *empty = screen->findChild<EmptyStateView *>("codeListEmpty");
    // The empty text appears when the last row has gone, though no search has returned an empty
    // list.
    QTRY_VERIFY(empty->isVisible());
    QCOMPARE(empty->title(), QStringLiteral("暂无代码，点击右上角导入代码。"));
    QCOMPARE(screen->grid()->total(), 0);
}

// The box stands for two values of "sort": 9999 when ticked and 0 when not. Each row starts from
// one and expects the other to be sent.
void TestCodeListPage::firstInsertRefused_data()
{
    QTest::addColumn<qint64>("sort");
    QTest::addColumn<QString>("sentSort");

    QTest::newRow("ticking") << qint64(0) << "sort=9999";
    QTest::newRow("unticking") << qint64(9999) << "sort=0";
}

// The tick changes before the back-end has answered, so a refusal has to put it back. The reply is
// held to make the moment in between visible.
void TestCodeListPage::firstInsertRefused()
{
    QFETCH(qint64, sort);
    QFETCH(QString, sentSort);

    List fixture;
    QVERIFY(fixture.shell.ready());
    FakeBackend &fake = fixture.shell.fake();
    fake.setReply("code.search", codePage(QJsonArray{snippet(5, "<i>五</i>", sort)}, 1));
    CodeListPage *screen = fixture.open({{"group", group(4, "文章底部")}});
    QVERIFY(screen);
    QTRY_COMPARE(shownIds(screen), (QList<qint64>{5}));
    LabelledCheckbox *box = tileOf(screen, 5)->firstBox();
    QCOMPARE(box->value(), sort == 9999);

    fake.setReply("code.update", QJsonObject{}, 1, "设置失败");
    // Must be set before the click, or the reply could arrive before the changed box and the busy
    // overlay are looked at.
    fake.holdReplies("code.update");
    clickBox(box);
    QVERIFY(fake.waitForHeld("code.update"));
    // The tick shows at once, under the busy indicator.
    QCOMPARE(box->value(), sort != 9999);
    QCOMPARE(overlayContent(), OverlayContent::Busy);
    fake.releaseHeld("code.update");
    // A refused tick is shown as an info toast, while a refused save uses an error toast.
    QTRY_COMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(overlayText(), QStringLiteral("设置失败"));
    QCOMPARE(box->value(), sort == 9999);
    QCOMPARE(sent(fake.lastRequest("code.update")),
             (QStringList{"method=code.update", "id=5", "content=<i>五</i>", sentSort}));
    // The row must keep its old sort, or a later save of the text would send the refused value.
    QCOMPARE(screen->grid()->row(5).value("sort").toInteger(), sort);
}

// Follows three updates of one snippet. A tick sends the saved text, a save sends the typed text
// with the current sort, and the next untick sends the text that is now saved.
void TestCodeListPage::firstInsertSendsTheSavedText()
{
    List fixture;
    QVERIFY(fixture.shell.ready());
    FakeBackend &fake = fixture.shell.fake();
    fake.setReply("code.search", codePage(QJsonArray{snippet(5, "<i>五</i>")}, 1));
    fake.setReply("code.update", QJsonObject{});
    CodeListPage *screen = fixture.open({{"group", group(4, "文章底部")}});
    QVERIFY(screen);
    QTRY_COMPARE(shownIds(screen), (QList<qint64>{5}));
    CodeSnippetTile *tile = tileOf(screen, 5);

    // Typed but not saved: the tick sends the saved text.
    retype(tile, "<i>草稿</i>");
    clickBox(tile->firstBox());
    QTRY_COMPARE(fake.requests("code.update").size(), 1);
    // The tick runs under the busy overlay, and no toast follows when it succeeds. The next click
    // has to wait until the overlay has gone.
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    QCOMPARE(sent(fake.lastRequest("code.update")),
             (QStringList{"method=code.update", "id=5", "content=<i>五</i>", "sort=9999"}));
    // The row must take the new sort here, because the save that follows reads it from there.
    QCOMPARE(screen->grid()->row(5).value("sort").toInteger(), 9999);
    // Saved afterwards: the new text with sort 9999; then unticked: the new text with 0.
    click(tile->findChild<QToolButton *>("saveCodeButton"));
    QTRY_COMPARE(fake.requests("code.update").size(), 2);
    QCOMPARE(sent(fake.lastRequest("code.update")),
             (QStringList{"method=code.update", "id=5", "content=<i>草稿</i>", "sort=9999"}));
    QTRY_COMPARE(overlayContent(), OverlayContent::SuccessToast);
    tapToast();
    // The draft has been saved by now, so this request carries it, unlike the first tick.
    clickBox(tile->firstBox());
    QTRY_COMPARE(fake.requests("code.update").size(), 3);
    QCOMPARE(sent(fake.lastRequest("code.update")),
             (QStringList{"method=code.update", "id=5", "content=<i>草稿</i>", "sort=0"}));
    QTRY_COMPARE(screen->grid()->row(5).value("sort").toInteger(), 0);
    QVERIFY(!tile->firstBox()->value());
}

// Twenty snippets out of a total of 20 fill more than the view, yet leave no further page to load
// while the bar is moved.
void TestCodeListPage::countShowsNearTheTop()
{
    List fixture;
    QVERIFY(fixture.shell.ready());
    FakeBackend &fake = fixture.shell.fake();
    fake.setReply("code.search", codePage(snippets(1, 20), 20));
    CodeListPage *screen = fixture.open({{"group", group(4, "文章底部")}});
    QVERIFY(screen);
    QTRY_COMPARE(shownIds(screen).size(), 20);
    QScrollBar *bar = screen->scrollArea()->verticalScrollBar();
    // The range must reach past the positions used below, since a scroll bar clamps a value beyond
    // its maximum.
    QTRY_VERIFY(bar->maximum() > 20);
    QCOMPARE(countText(screen), QStringLiteral("共发现 20 条代码"));
    bar->setValue(9);
    QCOMPARE(countText(screen), QStringLiteral("共发现 20 条代码"));
    // The count is visible up to position 9 and hidden from 10 on. Going back to 3 checks that it
    // returns.
    bar->setValue(10);
    QCOMPARE(countText(screen), QString());
    bar->setValue(3);
    QCOMPARE(countText(screen), QStringLiteral("共发现 20 条代码"));
}

// A search made while page 2 is loading has to wait for that page, and the page's rows must not
// end up in the new list.
void TestCodeListPage::searchWhileAPageLoads()
{
    List fixture;
    QVERIFY(fixture.shell.ready());
    FakeBackend &fake = fixture.shell.fake();
    // The replies are used in this order: page 1, page 2, then the search for "新". The total of 45
    // tells the list after page 1 that there is more to load.
    fake.queueReplies("code.search", {codePage(snippets(1, 20), 45), codePage(snippets(21, 40), 45),
                                      codePage(snippets(100, 101), 2)});
    CodeListPage *screen = fixture.open({{"keyword", "代码"}});
    QVERIFY(screen);
    QTRY_COMPARE(shownIds(screen).size(), 20);

    fake.holdReplies("code.search");
    scrollToEnd(screen);
    // Makes sure that page 2 has been asked for and not yet answered before the new search starts.
    QVERIFY(fake.waitForHeld("code.search"));
    // Typed and searched while page 2 is on its way.
    QLineEdit *box = screen->searchField()->input()->lineEdit();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    typeInto(screen->searchField()->input(), "新");
    click(screen->searchField()->button());
    QTest::qWait(50);
    // Still only pages 1 and 2: the new search has not been sent beside the one under way.
    QCOMPARE(fake.requests("code.search").size(), 2);
    // Holding is turned off before the release. Otherwise the reply to the next search would be
    // held as well and the list would never change.
    fake.holdReplies("code.search", false);
    fake.releaseHeld("code.search");
    // Neither the rows of page 1 nor those of page 2 may be left, so the new search replaces the
    // list and does not add to it.
    QTRY_COMPARE(shownIds(screen), (QList<qint64>{100, 101}));
    QCOMPARE(searchesSent(fake), (QStringList{"gid=0 page=1 keyword=代码", "gid=0 page=2 keyword=代码",
                                              "gid=0 page=1 keyword=新"}));
    QCOMPARE(countText(screen), QStringLiteral("共发现 2 条代码"));
    // The list was at its end when the search began, and its new contents have to start from the
    // top.
    QCOMPARE(screen->scrollArea()->verticalScrollBar()->value(), 0);
    QCOMPARE(overlayContent(), OverlayContent::None);

    // Typing without searching changes nothing that is asked.
    typeInto(screen->searchField()->input(), "不搜");
    QTest::qWait(100);
    QCOMPARE(fake.requests("code.search").size(), 3);
}

// The grid shows 60 rows with fewer tiles and gives a tile a new snippet when it scrolls. The test
// checks that a tile then shows and sends what belongs to its new snippet, and that typed text
// stays with the snippet it was typed for.
void TestCodeListPage::reboundTileShowsItsSnippet()
{
    List fixture;
    QVERIFY(fixture.shell.ready());
    FakeBackend &fake = fixture.shell.fake();
    // All 60 come in one reply with a total of 60, so scrolling loads nothing more. Only the last
    // one is ticked, which gives the end of the list a box that differs from the rest.
    QJsonArray list = snippets(1, 59);
    list.append(snippet(60, "<p>代码60</p>", 9999));
    fake.setReply("code.search", codePage(list, 60));
    fake.setReply("code.update", QJsonObject{});
    CodeListPage *screen = fixture.open({{"group", group(4, "文章底部")}});
    QVERIFY(screen);
    QTRY_COMPARE(shownIds(screen).size(), 60);
    RecycledCardGrid *cards = screen->grid()->cardGrid();

    // Typed into the first snippet; the second emptied, and its save refused by the tile's check.
    retype(tileOf(screen, 1), "<p>改一</p>");
    QPlainTextEdit *second = tileOf(screen, 2)->textInput()->textEdit();
    second->setFocus();
    QTest::keyClick(second, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(second, Qt::Key_Delete);
    // The refused save marks the text box as invalid. That mark must not go along when the tile is
    // given another snippet.
    click(tileOf(screen, 2)->findChild<QToolButton *>("saveCodeButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请输入代码"));
    QVERIFY(tileOf(screen, 2)->textInput()->isMarkedInvalid());
    tapToast();
    const QList<QWidget *> atTop = cards->cards();
    QVERIFY(atTop.size() < 60);
    // Remembers which snippets the tiles are bound to now. After scrolling, keyOf gives their new
    // ones.
    QSet<qint64> topIds;
    for (QWidget *tile : atTop)
        topIds.insert(cards->keyOf(tile));

    // Scrolled to the end: every tile shows the snippet it is bound to, and nothing of the one it
    // showed before.
    QScrollBar *bar = screen->scrollArea()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QVERIFY(tileOf(screen, 60));
    // Asks the grid itself, as tileOf above would wait for a tile that should not come.
    QVERIFY(!screen->grid()->tileOf(1));
    QVERIFY(cards->cards().size() < 60);
    CodeSnippetTile *reused = nullptr;
    for (QWidget *widget : cards->cards()) {
        auto *tile = qobject_cast<CodeSnippetTile *>(widget);
        QVERIFY(tile);
        const qint64 id = tile->snippetId();
        // The grid's key and the tile's own id are kept separately. If they came apart, the tile
        // would act on a snippet other than the one the grid placed there.
        QCOMPARE(cards->keyOf(tile), id);
        QCOMPARE(tile->textInput()->text(), QStringLiteral("<p>代码%1</p>").arg(id));
        QCOMPARE(tile->firstBox()->value(), id == 60);
        QVERIFY(!tile->textInput()->isMarkedInvalid());
        // Both conditions are needed: the widget was already there at the top, and its snippet was
        // not. A tile made during the scroll fails the first, and one that kept its snippet fails
        // the second.
        if (!reused && atTop.contains(tile) && !topIds.contains(id))
            reused = tile;
    }
    QVERIFY2(reused, "no tile first made for a top row shows a row further down");

    // A tile first made for a top row saves and ticks the snippet it shows now.
    const qint64 id = reused->snippetId();
    // The id is taken now because the scrolling below may bind this tile to yet another snippet.
    // After that, the snippet is looked up by its id.
    const QString idField = "id=" + QString::number(id);
    retype(reused, "<p>新的</p>");
    click(reused->findChild<QToolButton *>("saveCodeButton"));
    QTRY_COMPARE(fake.requests("code.update").size(), 1);
    QCOMPARE(sent(fake.lastRequest("code.update")),
             (QStringList{"method=code.update", idField, "content=<p>新的</p>", "sort=0"}));
    QTRY_COMPARE(overlayContent(), OverlayContent::SuccessToast);
    tapToast();
    clickBox(reused->firstBox());
    QTRY_COMPARE(fake.requests("code.update").size(), 2);
    QCOMPARE(sent(fake.lastRequest("code.update")),
             (QStringList{"method=code.update", idField, "content=<p>新的</p>", "sort=9999"}));
    // row() takes the snippet's id and not its place in the list.
    QTRY_COMPARE(screen->grid()->row(id).value("sort").toInteger(), 9999);
    // Typed on it again, not saved.
    retype(reused, "<p>未存</p>");

    // Back at the top, the first snippets show what was typed into them, and a save sends it.
    bar->setValue(0);
    QVERIFY(tileOf(screen, 1));
    QCOMPARE(tileOf(screen, 1)->textInput()->text(), QStringLiteral("<p>改一</p>"));
    // An emptied box counts as typed text too, so snippet 2 has to come back empty and not with
    // its saved text.
    QCOMPARE(tileOf(screen, 2)->textInput()->text(), QString());
    click(tileOf(screen, 1)->findChild<QToolButton *>("saveCodeButton"));
    QTRY_COMPARE(fake.requests("code.update").size(), 3);
    // Sort 0 is that of snippet 1. The 9999 set through a reused tile belongs to another snippet.
    QCOMPARE(sent(fake.lastRequest("code.update")),
             (QStringList{"method=code.update", "id=1", "content=<p>改一</p>", "sort=0"}));
    QTRY_COMPARE(overlayContent(), OverlayContent::SuccessToast);
    tapToast();

    // And down again, the snippet ticked there shows ticked with the text last typed.
    bar->setValue(bar->maximum());
    QVERIFY(tileOf(screen, id));
    // Shows the unsaved text and not the saved "<p>新的</p>", so a draft outlives its tile even
    // after an earlier save.
    QCOMPARE(tileOf(screen, id)->textInput()->text(), QStringLiteral("<p>未存</p>"));
    QVERIFY(tileOf(screen, id)->firstBox()->value());
}

// Adding a snippet makes the list differ from what its first page returned. The refused search
// must leave it as it stands in both cases.
void TestCodeListPage::refusedSearchKeepsTheListsText_data()
{
    QTest::addColumn<bool>("added"); // a snippet added before the search

    QTest::newRow("as loaded") << false;
    QTest::newRow("a snippet added first") << true;
}

// After the refusal the old rows stay while the new text is the one in force. Scrolling on must
// then start that text at page 1 and replace the rows, and not fetch page 2 or add to the old
// list.
void TestCodeListPage::refusedSearchKeepsTheListsText()
{
    QFETCH(bool, added);

    List fixture;
    QVERIFY(fixture.shell.ready());
    FakeBackend &fake = fixture.shell.fake();
    // 45 snippets for each text, 20 a page: ids from 1000 for the group, from 2000 for "乙",
    // whose first search is refused.
    auto refused = std::make_shared<bool>(false);
    // The reply has to depend on the keyword and the page asked for, so a function gives it. The
    // flag is captured as a shared pointer because a lambda that isn't mutable can't change its
    // own copies, but it can change what the pointer refers to.
    fake.setDefaultReply([refused](const ReceivedRequest &request) -> QByteArray {
        if (request.method != "code.search")
            return json({{"code", 0}, {"msg", ""}});
        const bool second = request.form.text("keyword") == QStringLiteral("乙");
        // Refuses just the first search for "乙". The same request sent again gets its rows.
        if (second && !*refused) {
            *refused = true;
            return json({{"code", 1}, {"msg", "搜索失败"}});
        }
        const qint64 base = second ? 2000 : 1000;
        const qint64 page = request.form.text("page").toLongLong();
        // Page 1 of "乙" gives 2001 to 2020 and page 2 gives 2021 to 2040. For page 3 the upper end
        // is cut from 60 to 45, which gives 2041 to 2045.
        return codePage(snippets(base + (page - 1) * 20 + 1, base + std::min<qint64>(page * 20, 45)), 45);
    });
    CodeListPage *screen = fixture.open({{"group", group(4, "文章底部")}});
    QVERIFY(screen);
    QTRY_COMPARE(shownIds(screen).size(), 20);
    if (added) {
        // The id 1900 lies in the thousand of the group's own rows, so the check for mixed lists
        // below counts it as part of the first list.
        fake.setReply("code.add", QJsonObject{{"code_list", QJsonArray{snippet(1900, "<b>新</b>")}}});
        click(screen->findChild<QPushButton *>("addCodeButton"));
        auto *add = waitForDialog<CodeAddDialog>();
        QVERIFY(add);
        typeInto(add->textInput(), "<b>新</b>");
        click(buttonWithText(add, "提交"));
        QVERIFY(dialogsGone());
        QTRY_COMPARE(shownIds(screen).size(), 21);
        QCOMPARE(shownIds(screen).first(), 1900);
    }
    const QList<qint64> before = shownIds(screen);

    typeInto(screen->searchField()->input(), "乙");
    click(screen->searchField()->button());
    QTRY_COMPARE(overlayText(), QStringLiteral("搜索失败"));
    tapToast();
    // Order and contents must both be unchanged, the added snippet at the front included.
    QCOMPARE(shownIds(screen), before);

    // Scrolled on: page 1 of the search again, then its later pages; never two lists at once.
    for (int round = 0; round < 10 && screen->grid()->hasMore(); ++round) {
        // Counted before scrolling, so that the check after it can demand exactly one more search
        // for each scroll.
        const qsizetype asked = fake.requests("code.search").size();
        scrollToEnd(screen);
        QTRY_COMPARE(fake.requests("code.search").size(), asked + 1);
        // The rows are replaced when the reply is handled, not when it is asked for, so they are
        // read only after loading has ended.
        QTRY_VERIFY(!screen->grid()->isLoading());
        QSet<qint64> lists;
        // Dividing by 1000 names the list a row came from: 1001 and 1900 give 1, 2045 gives 2.
        // More than one value means that old and new rows stand together.
        for (qint64 id : shownIds(screen))
            lists.insert(id / 1000);
        QVERIFY2(lists.size() == 1, "the rows of two searches are shown together");
    }
    // Page 1 of "乙" appears twice, once refused and once answered, and page 2 of the old list not
    // at all. The group id stays 4 throughout, so the search is made within the group.
    QCOMPARE(searchesSent(fake), (QStringList{"gid=4 page=1 keyword=", "gid=4 page=1 keyword=乙",
                                              "gid=4 page=1 keyword=乙", "gid=4 page=2 keyword=乙",
                                              "gid=4 page=3 keyword=乙"}));
    // The three pages add up to 20, 20 and 5 rows. An old row left over would make it more than
    // 45.
    QCOMPARE(shownIds(screen).size(), 45);
    QCOMPARE(shownIds(screen).first(), 2001);
}

// The .moc include has to stay below the class in this file as well, since Q_OBJECT is used in a
// .cpp.
QTEST_MAIN(TestCodeListPage)
#include "tst_code_list_page.moc"
