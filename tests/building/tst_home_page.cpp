// The home screen after a good authorisation: the start sequence over three lists loaded at
// once (one failing, the scroll only after all three, the update and agreement steps in every
// case), the sections and tiles it shows, drops of real files, deletes and where its tiles lead.
#include "building_fixture.h"
#include "support/quiet_screen.h"

#include "building/ui/home_page.h"
#include "building/package_rules.h"
#include "building/ui/package_drop_tile.h"
#include "common/pictures/package_picture.h"
#include "building/ui/package_tile.h"
#include "common/style/tap_area.h"
#include "support/dialog_waits.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace ScreenTest;
using namespace BuildingTest;

namespace {
// The cast gives null when another screen is current, so this answers both "which home screen" and
// "is home shown at all"; closedWhileListsLoad() and the way back in tilesOpenTheirScreens() poll
// it for that.
HomePage *home()
{
    return qobject_cast<HomePage *>(currentScreen());
}

// Searches every dialog layer under the window instead of just the top one, so a dialog is found
// even while another is open with it. Hidden and finished layers are skipped, and null means no
// match, which lets callers poll the result.
DialogLayer *dialogNamed(QWidget *window, const QString &name)
{
    for (DialogLayer *dialog : window->findChildren<DialogLayer *>()) {
        if (dialog->isVisible() && !dialog->isFinished() && dialog->objectName() == name)
            return dialog;
    }
    return nullptr;
}

// Recognises the agreement by the text widget inside it, not by the object name of the dialog
// itself. It has the same visible and unfinished filter as dialogNamed(), so a closed agreement
// does not count.
bool agreementShown(QWidget *window)
{
    for (DialogLayer *dialog : window->findChildren<DialogLayer *>()) {
        if (dialog->isVisible() && !dialog->isFinished() && dialog->findChild<QWidget *>("usageAgreementText"))
            return true;
    }
    return false;
}
} // namespace

// QTest runs each private slot as a test and feeds it the rows of the slot with the same name plus
// "_data". The class has no fields: each test builds its own Home on the stack, so the fake
// back-end's replies end with the test that set them.
class TestHomePage final : public QObject
{
    Q_OBJECT

private slots:
    void startSequence_data();
    void startSequence();
    void updateAndAgreementWaitForTheLists();
    void sections_data();
    void sections();
    void dropOnTheDropTile_data();
    void dropOnTheDropTile();
    void deleteLocalPackage();
    void tilesOpenTheirScreens();
    void closedWhileListsLoad();

private:
    // The shell with the real home screen over a fake back-end that signs in administrator id.
    struct Home
    {
        // The shell member is already built when this body runs, so the sign-in replies are in
        // place before a test opens a route. Storing "agree" keeps the agreement dialog out of the
        // way; tests that want to see it remove the key again before opening home.
        explicit Home(qint64 adminId = 1)
        {
            installDialogTable();
            globals().settings->setString("agree", "25.10.23");
            // The id decides whether the drop tile is shown: sections() expects it for 1 and 0 but
            // not for 2.
            shell.fake().setReply("admin.auth", signedInReply({{"id", adminId}, {"username", "boss"}}));
            shell.fake().setReply("admin.role.get", QJsonObject{{"role", QJsonObject{{"opened", true}}}});
        }
        // May be called again while home is open: the new lists are what the next reload receives,
        // which is how the import and delete tests tell a reload from the first load. "total"
        // follows the online array, so count and rows agree.
        void setLists(const QJsonArray &basic, const QJsonArray &online, const QJsonArray &local)
        {
            shell.fake().setReply("app.basic.search", QJsonObject{{"app_list", basic}});
            shell.fake().setReply("app.agent.search", QJsonObject{{"app_list", online}, {"total", online.size()}});
            shell.fake().setReply("app.pack.search", QJsonObject{{"app_pack_list", local}});
        }
        // Opens "/" and waits until its three lists have been answered.
        HomePage *open(const QJsonObject &arguments = {})
        {
            // Returns null when one of the three requests does not come, so callers check the
            // pointer first. They still poll overlay, tiles and packages afterwards, because the
            // screen fills in from the event loop.
            resetToRoute("/", arguments);
            if (!shell.fake().waitForRequest("app.pack.search") || !shell.fake().waitForRequest("app.basic.search") ||
                !shell.fake().waitForRequest("app.agent.search"))
                return nullptr;
            return home();
        }
        ShellFixture shell{ShellFixture::Home::Real};
    };
};

// "failing" names the request that gets an error reply, and an empty string means all three
// succeed. One failure of any kind is enough to cancel the scroll, hence one row for each list.
void TestHomePage::startSequence_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<bool>("scrolls");

    QTest::newRow("all three load: the scroll follows") << QString() << true;
    QTest::newRow("basic list fails") << "app.basic.search" << false;
    QTest::newRow("online list fails") << "app.agent.search" << false;
    QTest::newRow("local list fails") << "app.pack.search" << false;
}

void TestHomePage::startSequence()
{
    QFETCH(QString, failing);
    QFETCH(bool, scrolls);

    Home fixture;
    QVERIFY(fixture.shell.ready());
    // Undoes the constructor's stored value, otherwise the agreement awaited below would not be
    // due.
    globals().settings->remove("agree");
    // The third argument is the first id, 1 by default. Here the basic packages get 1 to 3, the
    // online ones 100 to 111 and the local ones 200 to 203, so no id occurs in two lists.
    fixture.setLists(packages(3, "基础"), packages(12, "在线", 100), packages(4, "本地", 200));
    if (!failing.isEmpty())
        fixture.shell.fake().setReply(failing, json({{"code", 7}, {"msg", "列表加载失败"}}));

    // The route argument asks for the jump to the local section; the rows differ in whether it is
    // carried out.
    HomePage *screen = fixture.open({{"scroll_to", "local_app"}});
    QVERIFY(screen);
    // Only the catalogue's first page asks for a new index.
    QCOMPARE(sent(fixture.shell.fake().lastRequest("app.agent.search")),
             (QStringList{"method=app.agent.search", "page=1", "page_size=50", "re_index=true"}));
    QCOMPARE(sent(fixture.shell.fake().lastRequest("app.basic.search")), QStringList{"method=app.basic.search"});
    QCOMPARE(sent(fixture.shell.fake().lastRequest("app.pack.search")), QStringList{"method=app.pack.search"});

    // The agreement step runs in every case, after the lists.
    QTRY_VERIFY(agreementShown(&fixture.shell.window()));
    // The error toast has to be still up when the agreement is seen, so a failed list neither
    // blocks the agreement step nor loses its message to it.
    if (failing.isEmpty()) {
        QCOMPARE(overlayContent(), OverlayContent::None);
    } else {
        QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
        QCOMPARE(overlayText(), QStringLiteral("列表加载失败"));
    }
    // Each list stands alone: with the basic or online request failing, the four local packages
    // are still there, and just a failure of the local request leaves none.
    QCOMPARE(screen->localPackages().size(), failing == u"app.pack.search" ? 0 : 4);

    QScrollBar *bar = screen->scrollArea()->verticalScrollBar();
    QCOMPARE(bar->value(), 0); // a second's wait first
    // The target below is capped by the bar's maximum. Before the layout has run that maximum can
    // be 0, which would turn the target into 0 and make the scroll check meaningless.
    if (failing.isEmpty())
        QTRY_VERIFY(bar->maximum() > 0);
    // The section's y is taken within the scrolled content, then limited to what the bar can
    // reach. With a section at 900 and a maximum of 600, the bar stops at 600 and the section is
    // in view further down, which the visibleRegion() check confirms.
    const int target = std::min(screen->localSection()->mapTo(screen->scrollArea()->widget(), QPoint()).y(),
                                bar->maximum());
    if (scrolls) {
        QVERIFY(target > 0);
        // Four seconds leave room for the one-second wait and for the movement after it.
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), target, 4000);
        QVERIFY(screen->localSection()->visibleRegion().isEmpty() == false);
    } else {
        // That something does not happen cannot be polled for, so this waits well past the
        // one-second delay before looking at the bar.
        QTest::qWait(2300);
        QCOMPARE(bar->value(), 0);
    }
}

// Holds back one list of the three and checks that neither dialog appears until it is answered.
// Both steps are made due first: "agree" is removed, auto_upgrade is switched on and the sign-in
// reply is replaced.
void TestHomePage::updateAndAgreementWaitForTheLists()
{
    Home fixture;
    QVERIFY(fixture.shell.ready());
    globals().settings->remove("agree");
    QJsonObject config = globals().backendConfig();
    config.insert("auto_upgrade", true);
    globals().setBackendConfig(config);
    fixture.shell.fake().setReply("admin.auth", signedInReply({{"id", 1}}, "25.10.24"));
    fixture.setLists({}, {}, packages(2, "本地"));
    // The hold has to be set before the route opens, or the reply would go out at once and there
    // would be no waiting phase to look at.
    fixture.shell.fake().holdReplies("app.pack.search");

    resetToRoute("/");
    QVERIFY(fixture.shell.fake().waitForHeld("app.pack.search"));
    // By now the request is held; the pause gives a dialog that comes too early time to show
    // itself. The busy overlay must still be up, since one answer is outstanding.
    QTest::qWait(300);
    QVERIFY(!dialogNamed(&fixture.shell.window(), "updateDialog"));
    QVERIFY(!agreementShown(&fixture.shell.window()));
    QCOMPARE(overlayContent(), OverlayContent::Busy);

    // Holding is switched off first, so a later request of the same name is answered normally; the
    // next call then lets the waiting reply go.
    fixture.shell.fake().holdReplies("app.pack.search", false);
    fixture.shell.fake().releaseHeld("app.pack.search");
    QTRY_VERIFY(dialogNamed(&fixture.shell.window(), "updateDialog"));
    // Nothing in the test closes the update dialog, so the agreement has to appear without waiting
    // for that.
    QTRY_VERIFY(agreementShown(&fixture.shell.window()));
    QCOMPARE(home()->localPackages().size(), 2);
    QCOMPARE(home()->attempt().attemptCount, 0);
}

// The start section depends on the basic count, the online section on the online count, the drop
// tile on the administrator id and the help button on the site address. The help button sits in
// the drop tile, so in the last row its column is not checked.
void TestHomePage::sections_data()
{
    QTest::addColumn<int>("basic");
    QTest::addColumn<int>("online");
    QTest::addColumn<qint64>("adminId");
    QTest::addColumn<QString>("siteUrl");
    QTest::addColumn<bool>("dropTile");
    QTest::addColumn<bool>("helpButton");

    QTest::newRow("everything, first administrator")
        << 3 << 5 << qint64(1) << "https://brivello.example.com" << true << true;
    QTest::newRow("no administrator id: drop tile, no site: no help") << 2 << 0 << qint64(0) << "" << true << false;
    QTest::newRow("second administrator: no drop tile") << 0 << 4 << qint64(2) << "https://x.example" << false << false;
}

void TestHomePage::sections()
{
    QFETCH(int, basic);
    QFETCH(int, online);
    QFETCH(qint64, adminId);
    QFETCH(QString, siteUrl);
    QFETCH(bool, dropTile);
    QFETCH(bool, helpButton);

    Home fixture(adminId);
    QVERIFY(fixture.shell.ready());
    // A copy of the configuration is changed and put back whole, which keeps its other keys. This
    // comes before open(), so the screen is built with the row's address.
    QJsonObject config = globals().backendConfig();
    config.insert("site_url", siteUrl);
    globals().setBackendConfig(config);
    QJsonArray local = packages(5, "本地", 200);
    fixture.setLists(packages(basic, "基础"), packages(online, "在线", 100), local);
    HomePage *screen = fixture.open();
    QVERIFY(screen);
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    QTRY_COMPARE(screen->localPackages().size(), 5);

    // "开始建站" with the random and AI tiles only over basic packages.
    QCOMPARE(screen->findChild<QWidget *>("startSection")->isVisible(), basic > 0);
    // Three basic packages give five tiles: indexes 0 to 2 are packages, 3 is the random tile and
    // 4 the AI tile. With no basic packages the two extra tiles go as well, leaving 0 rather than
    // 2.
    QCOMPARE(screen->startGrid()->tiles().size(), basic > 0 ? basic + 2 : 0);
    if (basic > 0) {
        const QList<QWidget *> tiles = screen->startGrid()->tiles();
        QCOMPARE(tiles.first()->findChild<TextLabel *>("startTileText")->text(), QStringLiteral("安装基础1"));
        QCOMPARE(tiles.at(basic)->findChild<TextLabel *>("startTileText")->text(), QStringLiteral("安装随机站包"));
        QCOMPARE(tiles.at(basic + 1)->findChild<TextLabel *>("startTileText")->text(), QStringLiteral("AI智能建站"));
    }
    QCOMPARE(screen->findChild<QWidget *>("onlineSection")->isVisible(), online > 0);
    QCOMPARE(screen->findChild<TextLabel *>("moreOnlineLink")->isVisible(), online > 0);
    QCOMPARE(tilesOf<PackageTile>(screen->onlineGrid()).size(), online);

    // The local grid: the drop tile first when shown, then exactly the local packages.
    const QList<QWidget *> cells = screen->localGrid()->tiles();
    // Five local packages make six cells with the drop tile and five without it. The list is
    // therefore never empty, and first() below is valid in each row.
    QCOMPARE(cells.size(), local.size() + (dropTile ? 1 : 0));
    QCOMPARE(qobject_cast<PackageDropTile *>(cells.first()) != nullptr, dropTile);
    if (dropTile) {
        QCOMPARE(screen->dropTile()->helpButton() != nullptr, helpButton);
        QCOMPARE(screen->dropTile()->text()->text(), QStringLiteral("将站包拖到此处"));
    }
    // Filters the cells by type, so the drop tile is left out and the count is five whether it is
    // shown or not.
    const QList<PackageTile *> tiles = tilesOf<PackageTile>(screen->localGrid());
    QCOMPARE(tiles.size(), 5);
    for (PackageTile *tile : tiles) {
        QVERIFY(tile->deleteButton());
        QVERIFY(tile->picture()->showsPlaceholder()); // no image: "(>_<)"
        const QString version = tile->package().value("version").toString();
        // A package without a version has no badge at all, not an empty one, so the pointer is
        // tested before the text is read.
        QCOMPARE(tile->badge() != nullptr, !version.isEmpty());
        if (tile->badge())
            QCOMPARE(tile->badge()->text(), "v" + version);
    }
    // One picture is enough, taken from the row in which all sections are filled.
    if (basic == 3)
        screenshot(&fixture.shell.window(), "home_page");
}

// An empty refusal means the import goes ahead. The ending is looked for anywhere in the name, so
// "site.vsx.gz.old" passes while "site.zip" does not. A trailing slash tells the test to make a
// folder.
void TestHomePage::dropOnTheDropTile_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("an archive is imported") << QStringList{"site.vsx.gz"} << QString();
    QTest::newRow("a name that merely contains the ending") << QStringList{"site.vsx.gz.old"} << QString();
    QTest::newRow("a zip file") << QStringList{"site.zip"} << "站包格式错误";
    QTest::newRow("a folder, even named like an archive") << QStringList{"folder.vsx.gz/"} << "站包格式错误";
    QTest::newRow("two archives at once") << QStringList{"a.vsx.gz", "b.vsx.gz"} << "每次最多只能导入一个站包";
}

void TestHomePage::dropOnTheDropTile()
{
    QFETCH(QStringList, files);
    QFETCH(QString, refusal);

    // Lives until the end of the test, so the dropped paths still exist while the screen examines
    // them.
    QTemporaryDir folder;
    QList<QUrl> urls;
    for (const QString &name : files) {
        const QString path = folder.filePath(name);
        if (name.endsWith(u'/')) {
            QVERIFY(QDir().mkpath(path));
        } else {
            // The file object goes out of scope with this block, which writes out and closes the
            // file before its path is dropped.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("archive");
        }
        urls.append(QUrl::fromLocalFile(path));
    }

    Home fixture;
    QVERIFY(fixture.shell.ready());
    fixture.setLists({}, {}, packages(1, "本地"));
    HomePage *screen = fixture.open();
    QVERIFY(screen);
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    QTRY_VERIFY(screen->dropTile());
    fixture.shell.fake().setReply("app.pack.add", json({{"code", 0}, {"msg", "站包导入成功"}}));
    // Set once the first load is over: one package was shown, so a count of two further down can
    // come only from a reload after the import.
    fixture.setLists({}, {}, packages(2, "本地"));

    // Dragging over the tile marks it; the drop clears the mark.
    QMimeData mime;
    mime.setUrls(urls);
    // The event keeps just a pointer to the mime data, so the data is a local that outlives the
    // event.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(screen->dropTile(), &enter);
    QVERIFY(screen->dropTile()->isDragging());
    dropFiles(screen->dropTile(), urls);

    if (!refusal.isEmpty()) {
        QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
        QCOMPARE(overlayText(), refusal);
        // The refusal must come before any request, so a short pause lets a wrongly sent import
        // show up.
        QTest::qWait(100);
        QVERIFY(fixture.shell.fake().requests("app.pack.add").isEmpty());
        return;
    }
    QVERIFY(fixture.shell.fake().waitForRequest("app.pack.add"));
    // The path is sent with the platform's separators, so on Windows the forward slashes of the
    // URL's path become backslashes.
    QCOMPARE(sent(fixture.shell.fake().lastRequest("app.pack.add")),
             (QStringList{"method=app.pack.add", "pack_path=" + QDir::toNativeSeparators(urls.first().toLocalFile())}));
    QTRY_COMPARE(screen->localPackages().size(), 2);
    QTRY_COMPARE(overlayContent(), OverlayContent::SuccessToast);
    QCOMPARE(overlayText(), QStringLiteral("站包导入成功"));
    QCOMPARE(tilesOf<PackageTile>(screen->localGrid()).size(), 2);
    QVERIFY(!screen->dropTile()->isDragging());
}

void TestHomePage::deleteLocalPackage()
{
    Home fixture;
    QVERIFY(fixture.shell.ready());
    fixture.setLists({}, {}, packages(3, "本地"));
    HomePage *screen = fixture.open();
    QVERIFY(screen);
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    QTRY_COMPARE(tilesOf<PackageTile>(screen->localGrid()).size(), 3);

    // Ids start at 1 here, so index 1 is "本地2" with md5 "md5-2"; the message and the request below
    // are checked against exactly that package.
    click(tilesOf<PackageTile>(screen->localGrid()).at(1)->deleteButton());
    auto *alert = waitForDialog<AlertDialog>();
    QVERIFY(alert);
    QVERIFY(alert->findChild<QWidget *>());
    // The message may be held by either of two label classes, so both are searched and one match
    // will do.
    bool named = false;
    for (auto *label : alert->findChildren<QLabel *>())
        named = named || label->text() == u"即将删除 [本地2]，是否继续？";
    for (auto *label : alert->findChildren<TextLabel *>())
        named = named || label->text() == u"即将删除 [本地2]，是否继续？";
    QVERIFY(named);

    // A failed delete keeps the confirmation open.
    fixture.shell.fake().setReply("app.pack.delete", json({{"code", 3}, {"msg", "站包正在使用"}}));
    click(buttonWithText(alert, "删除"));
    QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), QStringLiteral("站包正在使用"));
    // Compares the pointer, so it has to be the same dialog and not a second one opened after the
    // failure.
    QCOMPARE(topDialog(), alert);
    QCOMPARE(sent(fixture.shell.fake().lastRequest("app.pack.delete")),
             (QStringList{"method=app.pack.delete", "md5=md5-2"}));
    tapToast();

    // A good one reloads the list and closes it.
    fixture.shell.fake().setReply("app.pack.delete", json({{"code", 0}, {"msg", ""}}));
    // Stands for the back-end's list after the delete: items 1 and 3 remain. It is set before the
    // click because the reload follows the successful reply.
    QJsonArray left = packages(3, "本地");
    left.removeAt(1);
    fixture.setLists({}, {}, left);
    click(buttonWithText(alert, "删除"));
    QVERIFY(dialogsGone());
    QTRY_COMPARE(screen->localPackages().size(), 2);
    // The good reply has an empty message, and no toast is shown for it.
    QCOMPARE(overlayContent(), OverlayContent::None);
    QCOMPARE(tilesOf<PackageTile>(screen->localGrid()).size(), 2);
}

void TestHomePage::tilesOpenTheirScreens()
{
    Home fixture;
    QVERIFY(fixture.shell.ready());
    fixture.setLists(packages(1, "基础"), packages(2, "在线", 100), packages(1, "本地", 200));
    HomePage *screen = fixture.open();
    QVERIFY(screen);
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    QTRY_COMPARE(screen->startGrid()->tiles().size(), 3);

    // Waits for the opened screen's own loading to end before closing it, then until home is
    // current again, so the next tap does not land on a screen that is going away.
    const auto back = [] {
        // As the user would: once the opened screen has loaded.
        QTRY_COMPARE(overlayContent(), OverlayContent::None);
        closeRoute();
        QTRY_VERIFY(home());
    };
    // Tiles are looked up anew for each tap. The captured pointer is the one from open(), so home
    // has to stay alive beneath the screens opened over it.
    const auto start = [screen](int i) { return screen->startGrid()->tiles().at(i); };
    tap(start(0));
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/install"));
    // The whole package object travels as the route arguments, not just its id.
    QCOMPARE(currentRouteArguments(), packages(1, "基础").first().toObject());
    back();
    tap(start(1));
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/app_group"));
    back();
    tap(start(2));
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/install"));
    QCOMPARE(currentRouteArguments(), SitePackages::aiPackage());
    QCOMPARE(currentRouteArguments().value("name").toString(), QStringLiteral("AI智能建站"));
    back();
    tap(tilesOf<PackageTile>(screen->onlineGrid()).at(1));
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/install"));
    // Online ids start at 100, so the tile at index 1 carries 101.
    QCOMPARE(currentRouteArguments().value("id").toInteger(), 101);
    back();
    tap(tilesOf<PackageTile>(screen->localGrid()).at(0));
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/install"));
    QCOMPARE(currentRouteArguments().value("md5").toString(), QStringLiteral("md5-200"));
    back();
    auto *more = screen->findChild<TextLabel *>("moreOnlineLink");
    QTest::mouseClick(more, Qt::LeftButton, {}, QPoint(5, more->height() / 2));
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/app_list"));
}

// Leaves home while a request is pending. The late reply must neither reach the destroyed screen
// nor change the route.
void TestHomePage::closedWhileListsLoad()
{
    Home fixture;
    QVERIFY(fixture.shell.ready());
    fixture.shell.fake().holdReplies("app.basic.search");
    resetToRoute("/");
    QVERIFY(fixture.shell.fake().waitForHeld("app.basic.search"));
    resetToRoute(QuietScreen::route);
    // Releasing the reply before the screen is gone would test an ordinary load, so its end is
    // awaited first.
    QTRY_VERIFY(!home());
    fixture.shell.fake().releaseHeld();
    // Gives the late reply time to be delivered; a crash or a changed route would show here.
    QTest::qWait(200);
    QCOMPARE(currentRouteName(), QuietScreen::route);
}

QTEST_MAIN(TestHomePage)
#include "tst_home_page.moc"
