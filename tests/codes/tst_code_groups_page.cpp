// The code library "/code" over a scripted back-end: the group dialog's check, a new group shown
// first (never one answered without its record), a refused and an accepted rename, the delete of one group, the search and tile
// navigation, and a failed first load.
#include "codes_fixture.h"

#include "codes/ui/code_group_dialog.h"
#include "codes/ui/code_groups_page.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/header_search.h"
#include "common/style/tap_area.h"
#include "support/dialog_waits.h"

#include <QToolButton>

using namespace ScreenTest;
using namespace BuildingTest;
using namespace CodesTest;

namespace {
// Reads the "groupId" property of each grid tile in grid order, so a comparison with this list
// checks the order as well as which groups are there. A tile without the property counts as 0 and
// is not skipped.
QList<qint64> tileIds(CodeGroupsPage *screen)
{
    QList<qint64> ids;
    for (QWidget *tile : screen->grid()->tiles())
        ids.append(tile->property("groupId").toLongLong());
    return ids;
}

// Finds a tile by its group's id, not by its place, so it keeps working after a new group has
// moved the others along. The result is null for an id not shown. openEdit and the tile tap use it
// unchecked, so tests wait for the tiles before they call them.
QWidget *tileOf(CodeGroupsPage *screen, qint64 id)
{
    for (QWidget *tile : screen->grid()->tiles()) {
        if (tile->property("groupId").toLongLong() == id)
            return tile;
    }
    return nullptr;
}

// A missing tile gives an empty string, so a comparison with the expected name fails with a
// readable message and does not crash.
QString tileName(CodeGroupsPage *screen, qint64 id)
{
    QWidget *tile = tileOf(screen, id);
    return tile ? tile->findChild<TextLabel *>("codeGroupName")->text() : QString();
}

// Returns the dialog unchecked: QVERIFY leaves a function with a plain return and so can't stand
// in one that returns a value. Each caller has to check the pointer before using it.
CodeGroupDialog *openAdd(CodeGroupsPage *screen)
{
    click(screen->findChild<QPushButton *>("addGroupButton"));
    return waitForDialog<CodeGroupDialog>();
}

// The tile of this id must already be in the grid, since its edit button is looked up without a
// null check. Callers check the dialog returned, as with openAdd.
CodeGroupDialog *openEdit(CodeGroupsPage *screen, qint64 id)
{
    click(tileOf(screen, id)->findChild<QToolButton *>("editGroupButton"));
    return waitForDialog<CodeGroupDialog>();
}

// The edit dialog opens with the group's present name in the box. Emptying it first leaves just
// the new text there, whatever the name was.
void retype(CodeGroupDialog *dialog, const QString &text)
{
    auto *name = dialog->findChild<TextInput *>("groupNameInput");
    name->setText(QString());
    typeInto(name, text);
}
} // namespace

class TestCodeGroupsPage final : public QObject
{
    Q_OBJECT

private slots:
    void newGroupIsCheckedAndShownFirst();
    void newGroupAnsweredWithoutIt_data();
    void newGroupAnsweredWithoutIt();
    void renameRefusedThenSaved();
    void deleteRemovesOnlyThatTile();
    void searchAndTilesOpenTheCodeList_data();
    void searchAndTilesOpenTheCodeList();
    void failedLoadShowsTheEmptyText();

private:
    // Each test builds its own Groups, so the request counts it compares start with its own page
    // load. The replies are set while it is constructed and the page is opened later, which leaves
    // a test room to replace one in between, as failedLoadShowsTheEmptyText does.
    struct Groups : CodesShell
    {
        Groups()
        {
            // The ids have gaps and differ from the positions: 9 is at index 1. Code that mixed up
            // an id with an index would be caught by the tests that edit or delete group 9.
            shell.fake().setReply("code.group.search",
                                  QJsonObject{{"group_list", QJsonArray{group(4, "文章底部"), group(9, "正文广告"),
                                                                        group(12, "侧栏")}}});
            // Needed by the tests that go on to the code list, which sends "code.search" when it
            // opens. An empty list with total 0 lets that page load without an error.
            shell.fake().setReply("code.search", QJsonObject{{"code_list", QJsonArray()}, {"total", 0}});
        }
        CodeGroupsPage *open() { return openScreen<CodeGroupsPage>("/code"); }
    };
};

// Follows one dialog from a refused empty name to an accepted one, then opens a second and cancels
// it. The toast has to be tapped away in between, because the later check expects no overlay at
// all.
void TestCodeGroupsPage::newGroupIsCheckedAndShownFirst()
{
    Groups fixture;
    QVERIFY(fixture.shell.ready());
    FakeBackend &fake = fixture.shell.fake();
    CodeGroupsPage *screen = fixture.open();
    QVERIFY(screen);
    // The tiles appear once the reply has been handled, so this polls. It also fixes the starting
    // order that the new group is compared with further down.
    QTRY_COMPARE(tileIds(screen), (QList<qint64>{4, 9, 12}));
    QCOMPARE(overlayContent(), OverlayContent::None);
    screenshot(&fixture.shell.window(), "code_groups");

    CodeGroupDialog *dialog = openAdd(screen);
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<TextLabel *>("dialogTitle")->text(), QStringLiteral("创建分组"));
    QVERIFY(buttonWithText(dialog, "取消"));
    // The two uses of the dialog differ in their buttons: a new group has "取消" and no delete
    // button, an existing one has the delete button and no "取消". The rename test checks the other
    // half.
    QVERIFY(!dialog->findChild<QPushButton *>("deleteButton"));
    screenshot(&fixture.shell.window(), "code_group_dialog");

    // An empty name is refused before any request.
    click(dialog->findChild<QPushButton *>("submitButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请输入分组名称"));
    // The toast alone would not prove that nothing was sent, so the requests are counted too.
    QCOMPARE(fake.requests("code.group.save").size(), 0);
    tapToast();

    typeInto(dialog->findChild<TextInput *>("groupNameInput"), "新分组");
    fake.setReply("code.group.save", QJsonObject{{"group", group(30, "新分组")}});
    click(dialog->findChild<QPushButton *>("submitButton"));
    QVERIFY(dialogsGone());
    // A group not yet saved goes out with id 0, where a rename sends the group's own id, such as
    // 9. The id 30 comes from the reply.
    QCOMPARE(sent(fake.lastRequest("code.group.save")),
             (QStringList{"method=code.group.save", "id=0", "name=新分组"}));
    // The new group must lead. Appending it, or sorting by id, would give 4, 9, 12, 30 and fail
    // here.
    QCOMPARE(tileIds(screen), (QList<qint64>{30, 4, 9, 12}));
    QCOMPARE(tileName(screen, 30), QStringLiteral("新分组"));
    QCOMPARE(overlayContent(), OverlayContent::None);
    // Nothing was loaded again.
    QCOMPARE(fake.requests("code.group.search").size(), 1);

    // "取消" closes without a group.
    dialog = openAdd(screen);
    QVERIFY(dialog);
    click(buttonWithText(dialog, "取消"));
    QVERIFY(dialogsGone());
    // Four tiles are the three loaded plus group 30, so the cancelled dialog has added none.
    QTRY_COMPARE(tileIds(screen).size(), 4);
}

// Neither reply carries the refusal code 1 that the rename test uses, yet neither gives a usable
// group: the first has none, the second has a name but no id.
void TestCodeGroupsPage::newGroupAnsweredWithoutIt_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::newRow("no group") << QJsonObject{};
    QTest::newRow("a group without its id") << QJsonObject{{"group", QJsonObject{{"name", "新分组"}}}};
}

// Runs once for each reply above. The page must treat such an answer as a failed save, and the
// same dialog must then be able to save with a proper reply.
void TestCodeGroupsPage::newGroupAnsweredWithoutIt()
{
    QFETCH(QJsonObject, reply);
    Groups fixture;
    QVERIFY(fixture.shell.ready());
    FakeBackend &fake = fixture.shell.fake();
    CodeGroupsPage *screen = fixture.open();
    QVERIFY(screen);
    QTRY_COMPARE(tileIds(screen).size(), 3);
    CodeGroupDialog *dialog = openAdd(screen);
    QVERIFY(dialog);
    typeInto(dialog->findChild<TextInput *>("groupNameInput"), "新分组");
    fake.setReply("code.group.save", reply);
    click(dialog->findChild<QPushButton *>("submitButton"));
    QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), QStringLiteral("保存失败"));
    // Nothing added; the dialog stays with the name typed, for another try.
    QCOMPARE(topDialog(), dialog);
    QCOMPARE(dialog->findChild<TextInput *>("groupNameInput")->text(), QStringLiteral("新分组"));
    QCOMPARE(tileIds(screen), (QList<qint64>{4, 9, 12}));
    tapToast();
    // Only the reply changes. The name is not typed again, so the second click also shows that the
    // dialog can still submit after a failure.
    fake.setReply("code.group.save", QJsonObject{{"group", group(30, "新分组")}});
    click(dialog->findChild<QPushButton *>("submitButton"));
    QVERIFY(dialogsGone());
    QCOMPARE(tileIds(screen), (QList<qint64>{30, 4, 9, 12}));
}

// Renames group 9 twice, first refused and then accepted. Between the two the dialog is closed, to
// show that the refused name has not reached the tile.
void TestCodeGroupsPage::renameRefusedThenSaved()
{
    Groups fixture;
    QVERIFY(fixture.shell.ready());
    FakeBackend &fake = fixture.shell.fake();
    CodeGroupsPage *screen = fixture.open();
    QVERIFY(screen);
    QTRY_COMPARE(tileIds(screen).size(), 3);

    CodeGroupDialog *dialog = openEdit(screen, 9);
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<TextLabel *>("dialogTitle")->text(), QStringLiteral("修改分组"));
    QVERIFY(dialog->findChild<QPushButton *>("deleteButton"));
    QVERIFY(!buttonWithText(dialog, "取消"));
    QCOMPARE(dialog->findChild<TextInput *>("groupNameInput")->text(), QStringLiteral("正文广告"));
    retype(dialog, "改名被拒");
    // The third argument is the code and the fourth the message. Code 1 makes the reply a refusal,
    // and the toast must show its message unchanged.
    fake.setReply("code.group.save", QJsonObject{}, 1, "分组名称已存在");
    click(dialog->findChild<QPushButton *>("submitButton"));
    QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), QStringLiteral("分组名称已存在"));
    QCOMPARE(sent(fake.lastRequest("code.group.save")),
             (QStringList{"method=code.group.save", "id=9", "name=改名被拒"}));
    // The dialog stays with what was typed; the tile keeps the name the back-end has.
    QCOMPARE(topDialog(), dialog);
    QCOMPARE(dialog->findChild<TextInput *>("groupNameInput")->text(), QStringLiteral("改名被拒"));
    tapToast();
    click(dialog->findChild<QToolButton *>("dialogCloseButton"));
    QVERIFY(dialogsGone());
    QCOMPARE(tileName(screen, 9), QStringLiteral("正文广告"));

    // Saved: the tile takes the reply's group, in its place.
    dialog = openEdit(screen, 9);
    QVERIFY(dialog);
    retype(dialog, "正文广告位");
    // The name in the reply differs on purpose from the one typed, "正文广告位". With equal names the
    // test could not tell whether the tile took the reply or the text in the box.
    fake.setReply("code.group.save", QJsonObject{{"group", group(9, "正文广告位(已保存)")}});
    click(dialog->findChild<QPushButton *>("submitButton"));
    QVERIFY(dialogsGone());
    // The page takes the result once the dialog's close has reached it.
    QTRY_COMPARE(tileName(screen, 9), QStringLiteral("正文广告位(已保存)"));
    QCOMPARE(tileIds(screen), (QList<qint64>{4, 9, 12}));
    // Checks the page's own record besides the tile's label, because one could change without the
    // other. Index 1 is group 9, the second of 4, 9, 12.
    QCOMPARE(screen->groups().at(1).toObject().value("name").toString(), QStringLiteral("正文广告位(已保存)"));
}

// Two deletes are tried from one open group dialog. The refused one must lead back to it, and the
// accepted one must close it along with the confirmation.
void TestCodeGroupsPage::deleteRemovesOnlyThatTile()
{
    Groups fixture;
    QVERIFY(fixture.shell.ready());
    FakeBackend &fake = fixture.shell.fake();
    CodeGroupsPage *screen = fixture.open();
    QVERIFY(screen);
    QTRY_COMPARE(tileIds(screen).size(), 3);

    CodeGroupDialog *dialog = openEdit(screen, 9);
    QVERIFY(dialog);
    // A refused delete keeps the dialog.
    fake.setReply("code.group.delete", QJsonObject{}, 1, "删除失败");
    click(dialog->findChild<QPushButton *>("deleteButton"));
    auto *confirm = waitForDialog<AlertDialog>();
    QVERIFY(confirm);
    QCOMPARE(confirm->findChild<TextLabel *>("permanentDeleteText")->text(),
             QStringLiteral("该操作将永久删除 分组及该分组下的所有代码，且无法撤销。是否继续该操作？"));
    // Each press of the delete button brings up a confirmation of its own, so the phrase is typed
    // again for the second try.
    typeInto(confirm->findChild<TextInput *>("confirmDeleteInput"), "确认删除");
    click(buttonWithText(confirm, "删除"));
    QTRY_COMPARE(overlayText(), QStringLiteral("删除失败"));
    QCOMPARE(sent(fake.lastRequest("code.group.delete")), (QStringList{"method=code.group.delete", "id=9"}));
    // Waits for the confirmation to close and leave the group dialog on top, since the next delete
    // starts from its button.
    QTRY_COMPARE(topDialog(), dialog);
    tapToast();

    fake.setReply("code.group.delete", QJsonObject{});
    click(dialog->findChild<QPushButton *>("deleteButton"));
    confirm = waitForDialog<AlertDialog>();
    QVERIFY(confirm);
    screenshot(&fixture.shell.window(), "code_group_delete");
    typeInto(confirm->findChild<TextInput *>("confirmDeleteInput"), "确认删除");
    click(buttonWithText(confirm, "删除"));
    QVERIFY(dialogsGone());
    QTRY_COMPARE(tileIds(screen), (QList<qint64>{4, 12}));
    // One request for the refused delete and one for the accepted, so no click has sent a second
    // one.
    QCOMPARE(fake.requests("code.group.delete").size(), 2);
    QCOMPARE(overlayContent(), OverlayContent::None);
}

// A tappedGroup of 0 means the search button is clicked, and any positive id means that tile is
// tapped. A search passes an empty group with the keyword. A tile passes its whole group record
// with an empty keyword.
void TestCodeGroupsPage::searchAndTilesOpenTheCodeList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("tappedGroup");
    QTest::addColumn<QJsonObject>("arguments");

    QTest::newRow("search with a keyword") << "广告" << qint64(0)
                                           << QJsonObject{{"group", QJsonObject()}, {"keyword", "广告"}};
    // Searching with an empty box still opens the list from here, unlike the search box on the
    // list page itself, where it sends nothing.
    QTest::newRow("search with an empty box") << "" << qint64(0)
                                              << QJsonObject{{"group", QJsonObject()}, {"keyword", ""}};
    QTest::newRow("a tile") << "" << qint64(12)
                            << QJsonObject{{"group", group(12, "侧栏")}, {"keyword", ""}};
}

void TestCodeGroupsPage::searchAndTilesOpenTheCodeList()
{
    QFETCH(QString, typed);
    QFETCH(qint64, tappedGroup);
    QFETCH(QJsonObject, arguments);

    Groups fixture;
    QVERIFY(fixture.shell.ready());
    CodeGroupsPage *screen = fixture.open();
    QVERIFY(screen);
    QTRY_COMPARE(tileIds(screen).size(), 3);
    if (!typed.isEmpty())
        typeInto(screen->search()->input(), typed);
    if (tappedGroup > 0)
        tap(tileOf(screen, tappedGroup)->findChild<TapArea *>("codeGroupTap"));
    else
        click(screen->search()->button());
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/article/code/list"));
    // The whole argument object is compared, so a missing key fails and so does an extra one.
    QCOMPARE(currentRouteArguments(), arguments);
}

void TestCodeGroupsPage::failedLoadShowsTheEmptyText()
{
    Groups fixture;
    QVERIFY(fixture.shell.ready());
    // Replaces the reply set by the fixture. It has to come before open(), which starts the load.
    fixture.shell.fake().setReply("code.group.search", QJsonObject{}, 1, "读取分组失败");
    CodeGroupsPage *screen = fixture.open();
    QVERIFY(screen);
    QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), QStringLiteral("读取分组失败"));
    auto *empty = screen->findChild<EmptyStateView *>("codeGroupsEmpty");
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->title(), QStringLiteral("暂无代码，点击右上角创建分组。"));
    QVERIFY(screen->grid()->tiles().isEmpty());
}

QTEST_MAIN(TestCodeGroupsPage)
#include "tst_code_groups_page.moc"
