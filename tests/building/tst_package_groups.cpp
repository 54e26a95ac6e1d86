// The package groups "/app_group" and their dialog over a scripted back-end: the chosen count
// across ticks, edits and deletes, "下一步" with the random package, and the dialog's checks,
// failures and empty state.
#include "building_fixture.h"
#include "support/quiet_screen.h"

#include "building/package_rules.h"
#include "building/ui/package_group_dialog.h"
#include "building/ui/package_groups_page.h"
#include "common/lists/empty_state_view.h"
#include "common/style/tap_area.h"
#include "support/dialog_waits.h"

#include <QPushButton>
#include <QToolButton>

using namespace ScreenTest;
using namespace BuildingTest;

namespace {
// The cast yields null while another screen is showing, so open() can poll this until the page
// arrives, and a test can tell by comparing pointers whether it came back to the same page object.
PackageGroupsPage *groupsPage()
{
    return qobject_cast<PackageGroupsPage *>(currentScreen());
}

// The total comes from the length of the md5 list, so a record built here cannot contradict
// itself. The reply for group 15 is written by hand instead, because it has to lack a total.
QJsonObject group(qint64 id, const QString &name, const QStringList &md5s)
{
    return {{"id", id}, {"name", name}, {"md5s", QJsonArray::fromStringList(md5s)}, {"total", md5s.size()}};
}

// Both ends are included: md5s(4, 7) gives md5-4, md5-5, md5-6 and md5-7, four in all. A start
// above the end gives an empty list.
QStringList md5s(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list.append(QStringLiteral("md5-%1").arg(i));
    return list;
}

// Searches the grid afresh at each call and returns null once the group has no tile, which the
// delete check relies on. The object name is compared first because a tile without a groupId
// property would read as id 0.
QWidget *tileOf(PackageGroupsPage *screen, qint64 id)
{
    for (QWidget *tile : screen->grid()->tiles()) {
        if (tile->objectName() == u"groupTile" && tile->property("groupId").toLongLong() == id)
            return tile;
    }
    return nullptr;
}

// Null when the group has no tile or the tile has no box, so callers name only groups that are on
// the page.
LabelledCheckbox *boxOf(PackageGroupsPage *screen, qint64 id)
{
    QWidget *tile = tileOf(screen, id);
    return tile ? tile->findChild<LabelledCheckbox *>("groupBox") : nullptr;
}

// Takes the all-packages tile to be the first in the grid. The grid must not be empty, since
// first() on an empty list is undefined.
LabelledCheckbox *allBox(PackageGroupsPage *screen)
{
    return screen->grid()->tiles().first()->findChild<LabelledCheckbox *>("allPackagesBox");
}

// Reads the label without a null check, so the page has to be built before this is called.
QString countText(PackageGroupsPage *screen)
{
    return screen->findChild<TextLabel *>("chosenCountText")->text();
}

// The boxes share one object name, so the md5 property is what tells them apart. Null means the
// dialog offers no such package.
LabelledCheckbox *packageBox(QWidget *dialog, const QString &md5)
{
    for (auto *box : dialog->findChildren<LabelledCheckbox *>("groupPackageBox")) {
        if (box->property("md5").toString() == md5)
            return box;
    }
    return nullptr;
}
} // namespace

// Each test builds its own Groups, so scripted replies, ticks and edits do not carry over to the
// next test. The pattern is the same throughout: script a reply, click, wait for the page or
// overlay to settle, then check the request that was sent and what shows. A reply must be in place
// before the click or route change that asks for it.
class TestPackageGroups final : public QObject
{
    Q_OBJECT

private slots:
    void countAcrossTicksEditsAndDeletes();
    void nextNeedsAChoice();
    void newGroupChecksAndSaves();
    void failuresKeepWhatShows();
    void dialogWithoutLocalPackages();

private:
    struct Groups
    {
        // The replies are set here, before open(), because the page asks for its groups and local
        // packages when it is opened. A test that needs other data replaces a reply between
        // building the fixture and calling open().
        Groups()
        {
            installDialogTable();
            resetToRoute(QuietScreen::route);
            // The two groups share no package, and 3 + 4 matches the seven local packages set
            // below. Ticking both therefore shows the same count as ticking all packages, and only
            // the chosen ids tell the two cases apart.
            shell.fake().setReply("app.group.search",
                                  QJsonObject{{"group_list", QJsonArray{group(4, "三个一组", md5s(1, 3)),
                                                                        group(9, "四个一组", md5s(4, 7))}}});
            shell.fake().setReply("app.pack.search", QJsonObject{{"app_pack_list", packages(7, "本地")}});
        }
        // Returns null if the page does not appear or if an overlay is still up when the wait runs
        // out, so callers must verify the pointer before using it.
        PackageGroupsPage *open()
        {
            openRoute("/app_group");
            PackageGroupsPage *screen = nullptr;
            // The condition stores the page as it polls. The result of the wait is not needed,
            // since a null pointer says the same thing.
            [[maybe_unused]] const bool opened =
                QTest::qWaitFor([&] { return (screen = groupsPage()) != nullptr; });
            // Waiting for the overlay to clear keeps a later overlay check from picking up
            // something left over from opening the page.
            if (screen && !QTest::qWaitFor([&] { return overlayContent() == OverlayContent::None; }))
                return nullptr;
            return screen;
        }
        ShellFixture shell;
    };
};

// One choice is carried through the whole test, so each step depends on the one before. The count
// runs 0, 7 for all packages, 3 for group 4, 7 for both groups, 6 after group 9 loses a package,
// and 3 once group 4 is deleted.
void TestPackageGroups::countAcrossTicksEditsAndDeletes()
{
    Groups fixture;
    QVERIFY(fixture.shell.ready());
    FakeBackend &fake = fixture.shell.fake();
    PackageGroupsPage *screen = fixture.open();
    QVERIFY(screen);
    QTRY_COMPARE(screen->grid()->tiles().size(), 4); // all, two groups, add
    QCOMPARE(screen->grid()->tiles().first()->findChild<TextLabel *>("groupCount")->text(), QStringLiteral("7个站包"));
    QCOMPARE(tileOf(screen, 9)->findChild<TextLabel *>("groupCount")->text(), QStringLiteral("4个站包"));
    QCOMPARE(countText(screen), QStringLiteral("(已选中 0 个站包)"));

    clickBox(allBox(screen));
    QCOMPARE(countText(screen), QStringLiteral("(已选中 7 个站包)"));
    // All packages are held as the single id 0, not as a list of the groups on the page.
    QCOMPARE(screen->choice().idArray(), (QJsonArray{0}));
    // A group replaces the all-packages choice.
    clickBox(boxOf(screen, 4));
    QTRY_COMPARE(countText(screen), QStringLiteral("(已选中 3 个站包)"));
    QCOMPARE(allBox(screen)->value(), false);
    clickBox(boxOf(screen, 9));
    QTRY_COMPARE(countText(screen), QStringLiteral("(已选中 7 个站包)"));
    screenshot(&fixture.shell.window(), "package_groups");

    // Next hands the install route both the count and the ids: 7 packages from groups 4 and 9.
    click(screen->findChild<QPushButton *>("nextButton"));
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/install"));
    QCOMPARE(currentRouteArguments(), SitePackages::randomPackage(7, QJsonArray{4, 9}));
    closeRoute();
    // The same page object has to come back, because the remaining steps build on groups 4 and 9
    // still being ticked.
    QTRY_COMPARE(groupsPage(), screen);
    // Whatever the install screen left showing (its loads fail against this fake) is tapped away.
    QTRY_VERIFY(overlayContent() != OverlayContent::Busy);
    dismissOverlay();
    QTRY_COMPARE(overlayContent(), OverlayContent::None);

    // An edit that drops a package from group 9 counts its new total.
    fake.setReply("app.group.get", QJsonObject{{"group", group(9, "四个一组", md5s(4, 7))}});
    // The edit button fetches the group by id before the dialog opens, which is why the reply for
    // app.group.get is scripted first.
    click(tileOf(screen, 9)->findChild<QToolButton *>("editGroupButton"));
    auto *dialog = waitForDialog<PackageGroupDialog>();
    QVERIFY(dialog);
    QCOMPARE(sent(fake.lastRequest("app.group.get")), (QStringList{"method=app.group.get", "id=9"}));
    QCOMPARE(dialog->findChild<TextLabel *>("dialogTitle")->text(), QStringLiteral("修改分组"));
    // The boxes start from the md5s of the fetched group: md5-5 lies within 4 to 7 and is ticked,
    // while md5-1 belongs to group 4 and is not.
    QVERIFY(packageBox(dialog, "md5-5")->value());
    QVERIFY(!packageBox(dialog, "md5-1")->value());
    screenshot(&fixture.shell.window(), "package_group_dialog");
    clickBox(packageBox(dialog, "md5-5"));
    auto *name = dialog->findChild<TextInput *>("groupNameInput");
    // The old name is cleared first so that the saved name is exactly the typed text.
    name->setText(QString());
    typeInto(name, "三个新组");
    fake.setReply("app.group.save", QJsonObject{{"group", group(9, "三个新组", {"md5-4", "md5-6", "md5-7"})}});
    click(dialog->findChild<QPushButton *>("submitButton"));
    QVERIFY(dialogsGone());
    // Each remaining md5 travels as an md5s entry of its own, and id=9 makes this an update. A new
    // group is sent with id=0.
    QCOMPARE(sent(fake.lastRequest("app.group.save")),
             (QStringList{"method=app.group.save", "name=三个新组", "md5s=md5-4", "md5s=md5-6", "md5s=md5-7", "id=9"}));
    // Group 9 stayed ticked through the edit, and the saved record now has a total of 3, so the
    // sum is 3 + 3 = 6 without a new tick.
    QTRY_COMPARE(countText(screen), QStringLiteral("(已选中 6 个站包)"));
    QCOMPARE(tileOf(screen, 9)->findChild<TextLabel *>("groupName")->text(), QStringLiteral("三个新组"));

    // A delete takes the group out of the choice.
    fake.setReply("app.group.get", QJsonObject{{"group", group(4, "三个一组", md5s(1, 3))}});
    // The reply for app.group.get was replaced above because it is scripted by method, not by id.
    // The earlier one would have opened group 9 again.
    click(tileOf(screen, 4)->findChild<QToolButton *>("editGroupButton"));
    dialog = waitForDialog<PackageGroupDialog>();
    QVERIFY(dialog);
    click(dialog->findChild<QPushButton *>("deleteButton"));
    // Delete asks first: the confirmation opens over the group dialog, and both must be gone after
    // it is accepted.
    auto *confirm = waitForDialog<AlertDialog>();
    QVERIFY(confirm);
    click(buttonWithText(confirm, "确定"));
    QVERIFY(dialogsGone());
    QCOMPARE(sent(fake.lastRequest("app.group.delete")), (QStringList{"method=app.group.delete", "id=4"}));
    // The tile is looked up again on each poll, so no pointer to a removed tile is held.
    QTRY_VERIFY(!tileOf(screen, 4));
    QCOMPARE(screen->choice().idArray(), (QJsonArray{9}));
    QCOMPARE(countText(screen), QStringLiteral("(已选中 3 个站包)"));
    QCOMPARE(overlayContent(), OverlayContent::None);
}

// Covers both ways to have nothing chosen: a page just opened, and a group ticked and then
// unticked. Next must answer with the toast and stay on the page in both.
void TestPackageGroups::nextNeedsAChoice()
{
    Groups fixture;
    QVERIFY(fixture.shell.ready());
    PackageGroupsPage *screen = fixture.open();
    QVERIFY(screen);
    click(screen->findChild<QPushButton *>("nextButton"));
    QTRY_COMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(overlayText(), QStringLiteral("请先勾选站包分组"));
    // The first toast has to go, or the later check for the same text could pass on the old one.
    tapToast();
    // Ticked and unticked again: nothing chosen.
    clickBox(boxOf(screen, 4));
    QTRY_COMPARE(countText(screen), QStringLiteral("(已选中 3 个站包)"));
    clickBox(boxOf(screen, 4));
    QTRY_COMPARE(countText(screen), QStringLiteral("(已选中 0 个站包)"));
    QVERIFY(screen->choice().ids().isEmpty());
    click(screen->findChild<QPushButton *>("nextButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请先勾选站包分组"));
    QCOMPARE(currentRouteName(), QStringLiteral("/app_group"));
}

// Follows a new group from the add tile through the two form checks to its place in the grid,
// where it can be ticked and counted like the loaded ones.
void TestPackageGroups::newGroupChecksAndSaves()
{
    Groups fixture;
    QVERIFY(fixture.shell.ready());
    FakeBackend &fake = fixture.shell.fake();
    PackageGroupsPage *screen = fixture.open();
    QVERIFY(screen);
    auto *add = qobject_cast<TapArea *>(screen->grid()->tiles().last());
    QVERIFY(add);
    click(add);
    auto *dialog = waitForDialog<PackageGroupDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<TextLabel *>("dialogTitle")->text(), QStringLiteral("创建分组"));
    QVERIFY(dialog->findChild<QPushButton *>("cancelButton"));
    // A new group has nothing to delete, so its dialog carries a cancel button and no delete
    // button.
    QVERIFY(!dialog->findChild<QPushButton *>("deleteButton"));

    QPushButton *submit = dialog->findChild<QPushButton *>("submitButton");
    // The checks run in order and report one problem at a time: the name is asked for first, and
    // the packages only once there is a name.
    click(submit);
    QTRY_COMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(overlayText(), QStringLiteral("请输入分组名称"));
    tapToast();
    typeInto(dialog->findChild<TextInput *>("groupNameInput"), "新分组");
    click(submit);
    QTRY_COMPARE(overlayText(), QStringLiteral("请选择站包"));
    tapToast();
    // Both refusals come from the dialog itself, before anything is sent.
    QVERIFY(fake.requests("app.group.save").isEmpty());

    clickBox(packageBox(dialog, "md5-2"));
    clickBox(packageBox(dialog, "md5-6"));
    fake.setReply("app.group.save", QJsonObject{{"group", QJsonObject{{"id", 15},
                                                                      {"name", "新分组"},
                                                                      {"md5s", QJsonArray{"md5-2", "md5-6"}}}}});
    click(submit);
    QVERIFY(dialogsGone());
    QCOMPARE(sent(fake.lastRequest("app.group.save")),
             (QStringList{"method=app.group.save", "name=新分组", "md5s=md5-2", "md5s=md5-6", "id=0"}));
    // Appended before the add tile; without a total it counts its md5s.
    QTRY_VERIFY(tileOf(screen, 15));
    // Index 3 follows the all tile, group 4 and group 9, which leaves the add tile last.
    QCOMPARE(screen->grid()->tiles().at(3), tileOf(screen, 15));
    QCOMPARE(tileOf(screen, 15)->findChild<TextLabel *>("groupCount")->text(), QStringLiteral("2个站包"));
    clickBox(boxOf(screen, 15));
    QTRY_COMPARE(countText(screen), QStringLiteral("(已选中 2 个站包)"));
}

// Takes the failures in turn: loading one group, saving, deleting, then loading the group list.
// After each one, what was already on screen must still be there.
void TestPackageGroups::failuresKeepWhatShows()
{
    Groups fixture;
    QVERIFY(fixture.shell.ready());
    FakeBackend &fake = fixture.shell.fake();
    PackageGroupsPage *screen = fixture.open();
    QVERIFY(screen);

    // A group that cannot be loaded: the info toast, no dialog.
    fake.setReply("app.group.get", json({{"code", 4}, {"msg", "分组不存在"}}));
    click(tileOf(screen, 4)->findChild<QToolButton *>("editGroupButton"));
    QTRY_COMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(overlayText(), QStringLiteral("分组不存在"));
    QVERIFY(!topDialog());
    tapToast();

    // A failed save and a failed delete keep the dialog open.
    fake.setReply("app.group.get", QJsonObject{{"group", group(4, "三个一组", md5s(1, 3))}});
    click(tileOf(screen, 4)->findChild<QToolButton *>("editGroupButton"));
    auto *dialog = waitForDialog<PackageGroupDialog>();
    QVERIFY(dialog);
    fake.setReply("app.group.save", json({{"code", 6}, {"msg", "保存失败"}}));
    // Submitting unchanged is enough here, because the name and packages of the loaded group
    // already satisfy the form's checks.
    click(dialog->findChild<QPushButton *>("submitButton"));
    QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), QStringLiteral("保存失败"));
    QCOMPARE(topDialog(), dialog);
    // Clearing the save error first makes sure the next text that is read comes from the delete.
    tapToast();
    fake.setReply("app.group.delete", json({{"code", 6}, {"msg", "删除失败"}}));
    click(dialog->findChild<QPushButton *>("deleteButton"));
    auto *confirm = waitForDialog<AlertDialog>();
    QVERIFY(confirm);
    click(buttonWithText(confirm, "确定"));
    QTRY_COMPARE(overlayText(), QStringLiteral("删除失败"));
    QVERIFY(!dialog->isFinished());
    QVERIFY(tileOf(screen, 4));

    // The group load failing on open: its toast stays, the rest shows.
    tapToast();
    // The dialogs stayed open after the failures, so the test finishes them itself, the
    // confirmation before the dialog beneath it, and then leaves the route.
    confirm->finish();
    dialog->finish();
    closeRoute();
    fake.setReply("app.group.search", json({{"code", 8}, {"msg", "分组加载失败"}}));
    openRoute("/app_group");
    QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), QStringLiteral("分组加载失败"));
    QTRY_VERIFY(groupsPage());
    // With no groups, only the all-packages tile and the add tile are left. The local packages
    // come from a separate request and still number seven.
    QTRY_COMPARE(groupsPage()->grid()->tiles().size(), 2);
    QCOMPARE(groupsPage()->localPackages().size(), 7);
}

void TestPackageGroups::dialogWithoutLocalPackages()
{
    Groups fixture;
    QVERIFY(fixture.shell.ready());
    // Replaces the fixture's seven packages, and must do so before open() requests them.
    fixture.shell.fake().setReply("app.pack.search", QJsonObject{{"app_pack_list", QJsonArray()}});
    PackageGroupsPage *screen = fixture.open();
    QVERIFY(screen);
    click(qobject_cast<TapArea *>(screen->grid()->tiles().last()));
    auto *dialog = waitForDialog<PackageGroupDialog>();
    QVERIFY(dialog);
    auto *empty = dialog->findChild<EmptyStateView *>("noLocalPackages");
    QVERIFY(empty && empty->isVisible());
    QCOMPARE(empty->title(), QStringLiteral("暂无本地站包，请先生成本地站包。"));
    click(dialog->findChild<QPushButton *>("cancelButton"));
    QVERIFY(dialogsGone());
    // Cancelling adds nothing: the all tile, the two groups and the add tile remain.
    QCOMPARE(screen->grid()->tiles().size(), 4);
}

QTEST_MAIN(TestPackageGroups)
#include "tst_package_groups.moc"
