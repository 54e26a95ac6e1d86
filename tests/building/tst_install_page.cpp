// The install screen against the fake back-end: what it sends, in which order, for each kind of
// package; a partly failed install and its retry; the choice it remembers per package; the
// refusals before anything is sent; the add-server tile; a click after a toast.
#include "install_test_support.h"

#include "building/install_package.h"
#include "building/package_rules.h"
#include "building/site_row_map.h"
#include "support/dialog_waits.h"
#include "common/overlay/overlay_layer.h"
#include "servers/ui/server_dialog.h"

#include <QScrollBar>
#include <QToolButton>

namespace {
using Rows = QJsonArray;

// The package that has an md5 and no path, so the screen has to ask the back-end where its file
// lies. The md5 is what that lookup sends; the base and image come back unchanged in the expected
// web.add rows.
QJsonObject localPackage()
{
    return QJsonObject{{"md5", "abc123"}, {"name", "企业主题"}, {"version", "1.2"}, {"base", "WordPress"},
                       {"image", "http://127.0.0.1:1/pic.png"}, {"desc", "一个主题"}, {"dep_name", "某工作室"},
                       {"dep_site", "https://example.com"}, {"preview", "https://example.com/demo"}};
}

// No md5 and no path here: with this kind each row brings its own app_pack, and the path is looked
// up per row. The gids list has to arrive in the sites dialog as its group ids.
QJsonObject randomPackage()
{
    return QJsonObject{{"md5", ""},        {"name", "随机站包"}, {"base", "Rand"}, {"version", "25.07.09"},
                       {"desc", "随机"}, {"image", ""},        {"total", 2},     {"gids", QJsonArray{3}}};
}

// Carries its own path, so an install needs no lookup at all and web.add sends this path as it
// stands.
QJsonObject basicPackage()
{
    return QJsonObject{{"name", "WordPress"},  {"base", "WordPress"}, {"is_basic", true},
                       {"version", "6.5"},    {"image", "img-wp"},    {"path", "C:\\basic\\wp.vsx.gz"}};
}

// Works on its own copy of the row and returns it, so the row passed in keeps no app_pack. The md5
// is what the path lookup of that row must send, while base and image must show up in its web.add.
QJsonObject withPack(QJsonObject row, const QString &md5, const QString &base, const QString &image)
{
    row.insert("app_pack", QJsonObject{{"id", 1}, {"md5", md5}, {"base", base}, {"image", image}});
    return row;
}

// A successful lookup, code 0. Giving every row a different path shows whether a path ended up in
// the web.add of the row it was asked for.
QByteArray pathReply(const QString &path)
{
    return json(QJsonObject{{"code", 0}, {"msg", ""}, {"pack_path", path}});
}
} // namespace

// Qt Test runs init and cleanup around every test function and around every data row, so the rows
// of one table do not share a window or a fake back-end.
class TestInstallPage final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void installSequence_data();
    void installSequence();
    void retrySkipsCreatedRows();
    void remembersChoicePerPackage();
    void remembersListedServersWithRows_data();
    void remembersListedServersWithRows();
    void refusesBeforeSending();
    void serverTiles();
    void emptyArguments();
    void closeWhileInstalling();
    void clickAfterToast_data();
    void clickAfterToast();

private:
    // Owned by the test object but alive only from init to cleanup. A page pointer taken from it
    // must not be used in a later test.
    std::unique_ptr<InstallFixture> m_ui;
};

// A failed check here makes Qt Test skip the test function, so the tests can use m_ui without
// checking it. Administrator 1 is set because the add-server tile, which two tests click, is
// hidden from others.
void TestInstallPage::init()
{
    m_ui = std::make_unique<InstallFixture>();
    QVERIFY(m_ui->ready());
    globals().setAdminInfo({{"id", 1}});
}

void TestInstallPage::cleanup()
{
    m_ui.reset();
}

// An entry of adds reads host id, domain, base, path, title, image and a closing -2, joined by
// bars. A row without a title leaves an empty field: "2|b2.com|WordPress|...||..." has nothing
// between path and image. pathReplies holds one answer per row where rows have their own package,
// and is empty otherwise.
void TestInstallPage::installSequence_data()
{
    QTest::addColumn<QJsonObject>("package");
    QTest::addColumn<QList<QByteArray>>("pathReplies");
    QTest::addColumn<QStringList>("methods");
    QTest::addColumn<QStringList>("adds");

    // Rows entered for server 2 first, then server 1: installed in that order.
    QTest::newRow("local package") << localPackage() << QList<QByteArray>{}
                                   << QStringList{"web.add", "web.add", "web.add"}
                                   << QStringList{"2|b1.com|WordPress|C:\\packs\\site.vsx.gz|B一|http://127.0.0.1:1/pic.png|-2",
                                                  "2|b2.com|WordPress|C:\\packs\\site.vsx.gz||http://127.0.0.1:1/pic.png|-2",
                                                  "1|a1.com|WordPress|C:\\packs\\site.vsx.gz|A一|http://127.0.0.1:1/pic.png|-2"};
    // Each row's own package: its path looked up right before its web.add.
    QTest::newRow("random package")
        << randomPackage() << QList<QByteArray>{pathReply("p1"), pathReply("p2"), pathReply("p3")}
        << QStringList{"app.pack.path.get", "web.add", "app.pack.path.get", "web.add", "app.pack.path.get", "web.add"}
        << QStringList{"2|b1.com|ZBlog|p1|B一|i1|-2", "2|b2.com|WordPress|p2||i2|-2", "1|a1.com|EYouCms|p3|A一|i3|-2"};
    // The image is passed on as the bare name img-wp, exactly as the package gives it.
    QTest::newRow("basic package") << basicPackage() << QList<QByteArray>{}
                                   << QStringList{"web.add", "web.add", "web.add"}
                                   << QStringList{"2|b1.com|WordPress|C:\\basic\\wp.vsx.gz|B一|img-wp|-2",
                                                  "2|b2.com|WordPress|C:\\basic\\wp.vsx.gz||img-wp|-2",
                                                  "1|a1.com|WordPress|C:\\basic\\wp.vsx.gz|A一|img-wp|-2"};
}

// Runs one whole install per kind of package: what opening sends, what the ticks record, what the
// install sends and in which order, and what is left behind afterwards.
void TestInstallPage::installSequence()
{
    QFETCH(QJsonObject, package);
    QFETCH(QList<QByteArray>, pathReplies);
    QFETCH(QStringList, methods);
    QFETCH(QStringList, adds);
    // Random packages differ in three places below: the rows get an app_pack, the sites dialog
    // gets group ids, and the lookups are checked row by row.
    const bool random = InstallPackage::isRandom(package);

    // Server 3 is listed but stays unticked, so a request for it would break the comparison of
    // adds.
    m_ui->servers({1, 2, 3});
    InstallPage *page = m_ui->openInstall(package);
    QVERIFY(page);
    // Only a local or online package looks its path up when the screen opens.
    const QList<ReceivedRequest> lookups = m_ui->fake().requests("app.pack.path.get");
    // Of the three packages this holds for the local one alone: the random one has no md5 to ask
    // with, and the basic one already knows its path.
    if (InstallPackage::needsPathLookup(package)) {
        QCOMPARE(lookups.size(), 1);
        QCOMPARE(sentFields(lookups.first()),
                 (QStringList{"method=app.pack.path.get", "md5=abc123", "is_basic=false", "is_agent=false"}));
    } else {
        QCOMPARE(lookups.size(), 0);
    }
    QCOMPARE(sentFields(m_ui->fake().lastRequest("ad.search")), (QStringList{"method=ad.search", "position=host_1"}));

    // Server 2 gets two rows and is ticked before server 1. The expected order 2, 2, 1 can then
    // come only from the order of ticking, not from the order of the list or of the ids.
    Rows second{InstallFixture::row(2, "b1.com", "B一"), InstallFixture::row(2, "b2.com")};
    Rows first{InstallFixture::row(1, "a1.com", "A一")};
    if (random) {
        // Both new rows are built from the old list before the assignment replaces it, so reading
        // second on the right-hand side is fine.
        second = Rows{withPack(second.at(0).toObject(), "m1", "ZBlog", "i1"),
                      withPack(second.at(1).toObject(), "m2", "WordPress", "i2")};
        first = Rows{withPack(first.at(0).toObject(), "m3", "EYouCms", "i3")};
    }
    QVERIFY(m_ui->tick(page, 2, second));
    QVERIFY(m_ui->tick(page, 1, first));
    // The first recorded call to the sites dialog belongs to the first tick, hence server 2.
    QCOMPARE(m_ui->sitesCalls.first().host.value("id").toInteger(), 2);
    QCOMPARE(m_ui->sitesCalls.first().groupIds, random ? QJsonArray{3} : QJsonArray());
    QCOMPARE(page->ticked(), (QList<qint64>{2, 1}));
    // The count is of websites, not servers: two rows on server 2 and one on server 1 make 3.
    QCOMPARE(child<TextLabel>(page, "installCount")->text(), QStringLiteral("(即将安装 3 个网站)"));

    // Drops what opening the screen sent, its path lookup included, so that the list of methods
    // starts with the install itself.
    m_ui->fake().clearRequests();
    if (!pathReplies.isEmpty())
        m_ui->fake().queueReplies("app.pack.path.get", pathReplies);
    QVERIFY(m_ui->install(page));
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/site/web"));
    // Only the tail is trimmed. A search sent between two web.add requests stays in the list and
    // fails the comparison.
    QStringList sent = m_ui->fake().methods();
    // What the websites screen, opened at the end, loads first is not the install's.
    while (!sent.isEmpty() && (sent.last() == "web.search" || sent.last() == "web.group.search"))
        sent.removeLast();
    QCOMPARE(sent, methods);
    QCOMPARE(m_ui->adds(), adds);
    if (random) {
        // The order matters here too: the lookups must ask for m1, m2 and m3 in the order of the
        // installed rows, matching the replies p1, p2 and p3.
        QStringList md5s;
        for (const ReceivedRequest &request : m_ui->fake().requests("app.pack.path.get"))
            md5s.append(request.form.text("md5") + u'|' + request.form.text("is_basic") + u'|' +
                        request.form.text("is_agent"));
        QCOMPARE(md5s, (QStringList{"m1|false|false", "m2|false|false", "m3|false|false"}));
    }
    // The whole web.add as sent, with the remembered back-office account.
    const QStringList last = sentFields(m_ui->fake().requests("web.add").first());
    QCOMPARE(last.mid(0, 4), (QStringList{"method=web.add", "gid=1", "host_id=2", "domain=b1.com"}));
    // Fields 4 to 7 are left out of both comparisons. Five fields from index 8 on also fix the
    // length: 4 + 4 + 5 makes 13 fields, so an extra field at the end would fail here.
    QCOMPARE(last.mid(8), (QStringList{"a_user=admin", "a_pwd=Strong-Pass9", "a_email=a@b.cn", "ssl=false",
                                       "ssl_auto=-2"}));
    // A successful install forgets the choice and opens the websites on their task tab.
    const QString key = InstallPackage::cacheKey(package);
    // Both keys must go. A remembered choice that outlived the install would tick the same servers
    // and offer the same rows again when the package is next opened.
    QVERIFY(!InstallFixture::settings().containsKey(InstallPackage::selectHostKey(key)));
    QVERIFY(!InstallFixture::settings().containsKey(InstallPackage::webListKey(key)));
    QCOMPARE(currentRouteArguments().value("tap").toString(), QStringLiteral("task"));
    QCOMPARE(currentRouteArguments().value("hide_back_button").toBool(), true);
    QCOMPARE(globals().menuIndex, 1);
    // The websites replace the stack instead of being pushed on it, which is why their back button
    // is hidden as well: there is nothing to go back to.
    QVERIFY(!canCloseRoute());
}

// The install goes on row by row, and a failure on the third must not make the first two be
// created twice. The screen stays open with its rows, and the second press sends just what is
// still missing.
void TestInstallPage::retrySkipsCreatedRows()
{
    m_ui->servers({1});
    InstallPage *page = m_ui->openInstall(localPackage());
    QVERIFY(page);
    QVERIFY(m_ui->tick(page, 1, Rows{InstallFixture::row(1, "a.com"), InstallFixture::row(1, "b.com"),
                                     InstallFixture::row(1, "c.com")}));
    // One reply per row, in order: a.com and b.com are created, c.com fails. The queue is used up
    // by then, so the retry is answered by the fake's ordinary reply.
    m_ui->fake().queueReplies("web.add", {json({{"code", 0}, {"msg", ""}}), json({{"code", 0}, {"msg", ""}}),
                                          failure(-1, "磁盘已满")});
    QVERIFY(m_ui->install(page));
    QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
    // The toast text ends in a carriage return after the back-end's message, so the comparison has
    // to include it.
    QCOMPARE(overlayText(), QStringLiteral("磁盘已满\r"));
    QCOMPARE(m_ui->adds().size(), 3);
    // Nothing forgotten, nothing left.
    QCOMPARE(currentScreen(), page);
    QVERIFY(InstallFixture::settings().containsKey(InstallPackage::webListKey(page->cacheKey())));
    // The created rows are still in the map, so the retry skips them without their having been
    // removed: 3 rows are kept and 1 is sent.
    QCOMPARE(page->rows().rows("1").size(), 3);

    // The toast would swallow the next click, and the install button would not be pressed.
    tapAwayToast();
    m_ui->fake().clearRequests();
    QVERIFY(m_ui->install(page));
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/site/web"));
    // Only the row that failed is sent again.
    QCOMPARE(m_ui->fake().requests("web.add").size(), 1);
    QCOMPARE(m_ui->fake().lastRequest("web.add").form.text("domain"), QStringLiteral("c.com"));
}

// Goes through ticking, unticking and ticking again, then closes the screen and opens it for the
// same package and for another version. Two orders are followed apart: that of the ticks and that
// of the rows.
void TestInstallPage::remembersChoicePerPackage()
{
    // Twelve servers give ids of one and of two digits. Ticked as 10, 9, 12, they are in neither
    // numeric order (9, 10, 12) nor text order (10, 12, 9), so a sorted container would be
    // noticed.
    QList<qint64> ids;
    for (qint64 id = 1; id <= 12; ++id)
        ids.append(id);
    m_ui->servers(ids);
    const QJsonObject package = localPackage();
    InstallPage *page = m_ui->openInstall(package);
    QVERIFY(page);
    QVERIFY(m_ui->tick(page, 10, Rows{InstallFixture::row(10, "ten.com")}));
    QVERIFY(m_ui->tick(page, 9, Rows{InstallFixture::row(9, "nine.com"), InstallFixture::row(9, "nine2.com")}));
    QVERIFY(m_ui->tick(page, 12, Rows{InstallFixture::row(12, "twelve.com")}));
    // A dialog closed without rows leaves its server unticked; an empty list too.
    QVERIFY(m_ui->tick(page, 3, std::nullopt));
    // The two cases differ in what they leave behind: server 3 gets no entry in the row map, while
    // the empty list of server 4 is kept under its key, as the keys checked after reopening show.
    QVERIFY(m_ui->tick(page, 4, Rows{}));
    QCOMPARE(page->ticked(), (QList<qint64>{10, 9, 12}));
    QVERIFY(!InstallFixture::tickBox(page, 3)->isChecked());
    QVERIFY(!InstallFixture::tickBox(page, 4)->isChecked());

    // Unticking keeps the rows; N counts ticked servers only.
    InstallFixture::tickBox(page, 9)->click();
    QTRY_COMPARE(page->ticked(), (QList<qint64>{10, 12}));
    QCOMPARE(child<TextLabel>(page, "installCount")->text(), QStringLiteral("(即将安装 2 个网站)"));
    QVERIFY(m_ui->tick(page, 9, Rows{InstallFixture::row(9, "nine.com"), InstallFixture::row(9, "nine2.com")}));
    // The dialog is handed the rows kept from before the untick, so the user does not have to type
    // them again.
    QCOMPARE(m_ui->sitesCalls.last().rows.size(), 2);
    // Ticking again puts server 9 at the end of the ticks; it does not return to its former place.
    QCOMPARE(page->ticked(), (QList<qint64>{10, 12, 9}));

    // Opened again for the same package: the same servers and rows, in the same order.
    closeRoute();
    // The old screen must be gone first, or the check for the current screen could still meet it.
    QTRY_VERIFY(currentScreen() != page);
    InstallPage *again = m_ui->openInstall(package);
    QVERIFY(again && again != page);
    QCOMPARE(again->ticked(), (QList<qint64>{10, 12, 9}));
    // Row keys keep the order in which they were first entered: 9 stays second although its tick
    // moved to the end, and the empty server 4 is still there.
    QCOMPARE(again->rows().keys(), (QStringList{"10", "9", "12", "4"}));
    QCOMPARE(again->rows().rows("9").at(1).toObject().value("domain").toString(), QStringLiteral("nine2.com"));
    // One row each for 10 and 12, two for 9 and none for 4 make 4.
    QCOMPARE(child<TextLabel>(again, "installCount")->text(), QStringLiteral("(即将安装 4 个网站)"));
    QVERIFY(InstallFixture::tickBox(again, 12)->isChecked());

    // Another version of the package starts with nothing ticked.
    closeRoute();
    // The version is part of the cache key, so 1.3 finds neither the ticks nor the rows stored for
    // 1.2.
    QJsonObject other = package;
    other.insert("version", "1.3");
    InstallPage *fresh = m_ui->openInstall(other);
    QVERIFY(fresh);
    QVERIFY(fresh->ticked().isEmpty());
    QVERIFY(fresh->rows().isEmpty());
}

// Each row starts from the stored ticks [1,2] and states what has to be left on the screen, in the
// settings and in the install.
void TestInstallPage::remembersListedServersWithRows_data()
{
    QTest::addColumn<QJsonObject>("package");
    QTest::addColumn<QString>("storedRows");    // under the package's web_list; ticked: [1, 2]
    QTest::addColumn<QList<qint64>>("listed");  // what host.search lists; none: it fails
    QTest::addColumn<qint64>("emptied");        // the server whose tile returns no rows, or 0
    QTest::addColumn<QList<qint64>>("ticked");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("storedTicked");
    QTest::addColumn<QStringList>("storedKeys");
    QTest::addColumn<QStringList>("installed"); // "host|domain" of each web.add, or the web_map keys; none: refused

    const QString both = QStringLiteral(R"({"1":[{"domain":"a.com","host_id":1}],"2":[{"domain":"b.com","host_id":2}]})");
    // An empty list of servers is how a row says that host.search fails.
    const QList<qint64> failed;
    // Server 2 is stored but no longer listed, so its tick and its rows go from the settings too:
    // "[1]" with key 1, leaving one site to install.
    QTest::newRow("server 2 deleted") << localPackage() << both << QList<qint64>{1} << qint64(0) << QList<qint64>{1}
                                      << "(即将安装 1 个网站)" << "[1]" << QStringList{"1"} << QStringList{"1|a.com"};
    // A failed request says nothing about which servers exist. Treating it as an empty list would
    // wipe the user's stored choice, so both servers must survive and still install.
    QTest::newRow("server list failed: nothing dropped")
        << localPackage() << both << failed << qint64(0) << QList<qint64>{1, 2} << "(即将安装 2 个网站)" << "[1,2]"
        << QStringList{"1", "2"} << QStringList{"1|a.com", "2|b.com"};
    QTest::newRow("both listed") << localPackage() << both << QList<qint64>{1, 2} << qint64(0) << QList<qint64>{1, 2}
                                 << "(即将安装 2 个网站)" << "[1,2]" << QStringList{"1", "2"}
                                 << QStringList{"1|a.com", "2|b.com"};
    QTest::newRow("AI package, server 2 deleted")
        << SitePackages::aiPackage() << both << QList<qint64>{1} << qint64(0) << QList<qint64>{1}
        << "(即将生成 1 个网站)" << "[1]" << QStringList{"1"} << QStringList{"1"};
    // Emptying a tile unticks its server but leaves an empty entry in the map: the ticks become
    // "[1]" while the keys stay 1 and 2.
    QTest::newRow("tile of server 2 emptied") << localPackage() << both << QList<qint64>{1, 2} << qint64(2)
                                              << QList<qint64>{1} << "(即将安装 1 个网站)" << "[1]"
                                              << QStringList{"1", "2"} << QStringList{"1|a.com"};
    QTest::newRow("the only tile emptied") << localPackage() << both << QList<qint64>{1} << qint64(1) << QList<qint64>{}
                                           << "(即将安装 0 个网站)" << "[]" << QStringList{"1"} << QStringList{};
    // Server 1 is ticked but has no rows, and server 2 has rows but is not listed. The tick stays
    // stored as "[1]", the rows of 2 are dropped, and the count is 0, so the install is refused
    // even though a server is ticked.
    QTest::newRow("ticked without rows")
        << localPackage() << QStringLiteral(R"({"2":[{"domain":"b.com","host_id":2}]})") << QList<qint64>{1}
        << qint64(0) << QList<qint64>{1} << "(即将安装 0 个网站)" << "[1]" << QStringList{} << QStringList{};
}

// The remembered choice keeps only servers the list still holds, and only a ticked server with
// rows counts or installs.
void TestInstallPage::remembersListedServersWithRows()
{
    QFETCH(QJsonObject, package);
    QFETCH(QString, storedRows);
    QFETCH(QList<qint64>, listed);
    QFETCH(qint64, emptied);
    QFETCH(QList<qint64>, ticked);
    QFETCH(QString, count);
    QFETCH(QString, storedTicked);
    QFETCH(QStringList, storedKeys);
    QFETCH(QStringList, installed);

    const QString key = InstallPackage::cacheKey(package);
    // Written before the screen opens, because the choice is restored while it opens.
    InstallFixture::settings().setString(InstallPackage::selectHostKey(key), "[1,2]");
    InstallFixture::settings().setString(InstallPackage::webListKey(key), storedRows);
    if (listed.isEmpty())
        m_ui->fake().setReply("host.search", failure(-1, "服务器列表读取失败"));
    else
        m_ui->servers(listed);
    InstallPage *page = m_ui->openInstall(package);
    QVERIFY(page);
    // Servers missing from the reply lose their place in the choice, so the request must ask for
    // the full list and not for one narrowed by a keyword.
    QCOMPARE(m_ui->fake().lastRequest("host.search").form.text("keyword"), QString());
    if (emptied > 0)
        QVERIFY(m_ui->tapTile(page, emptied, Rows{}));
    // Clears any toast still showing, which would otherwise take the click on the install button
    // further down.
    tapAwayToast();
    QCOMPARE(page->ticked(), ticked);
    // Does nothing when the server list failed: no server is listed, so there is no tile whose box
    // could be read.
    for (const qint64 id : listed)
        QCOMPARE(InstallFixture::tickBox(page, id)->isChecked(), ticked.contains(id));
    QCOMPARE(child<TextLabel>(page, "installCount")->text(), count);
    // A missing key reads as empty text and fails here, so the row that expects "[]" demands that
    // an empty list was really written.
    QCOMPARE(InstallFixture::settings().getString(InstallPackage::selectHostKey(key)).value_or(QString()),
             storedTicked);
    const std::optional<SiteRowMap> stored =
        SiteRowMap::fromJsonText(InstallFixture::settings().getString(InstallPackage::webListKey(key)).value_or(QString()));
    // The text has to parse before the keys are read, as the pointer access below needs a value.
    QVERIFY(stored);
    QCOMPARE(stored->keys(), storedKeys);

    m_ui->fake().clearRequests();
    if (installed.isEmpty()) {
        // Nothing to install: refused before anything is sent, and nothing forgotten.
        click(child<QPushButton>(page, "installButton"));
        QTRY_COMPARE(overlayText(), QStringLiteral("请选择服务器"));
        QCOMPARE(overlayContent(), OverlayContent::InfoToast);
        QVERIFY(!topDialog());
        QCOMPARE(currentScreen(), page);
        QVERIFY(m_ui->fake().requests().isEmpty());
        QVERIFY(InstallFixture::settings().containsKey(InstallPackage::selectHostKey(key)));
        QVERIFY(InstallFixture::settings().containsKey(InstallPackage::webListKey(key)));
    } else if (InstallPackage::isAi(package)) {
        // The AI package sends no web.add from this screen. Its rows travel in the route's
        // web_map, so the servers are compared there, by key.
        click(child<QPushButton>(page, "installButton"));
        QTRY_COMPARE(currentRouteName(), QStringLiteral("/ai_build"));
        QCOMPARE(SiteRowMap::fromRouteValue(currentRouteArguments().value("web_map")).keys(), installed);
    } else {
        QVERIFY(m_ui->install(page));
        QTRY_COMPARE(currentRouteName(), QStringLiteral("/site/web"));
        QStringList sent;
        // Reduced to host and domain: installSequence covers the other fields, and here it matters
        // which rows were sent.
        for (const ReceivedRequest &request : m_ui->fake().requests("web.add"))
            sent.append(request.form.text("host_id") + u'|' + request.form.text("domain"));
        QCOMPARE(sent, installed);
    }
}

// Walks through the refusals in the order the screen checks them: first whether there is a server
// to install on, then whether the package has a path.
void TestInstallPage::refusesBeforeSending()
{
    m_ui->servers({1});
    // Set before opening, since the lookup is sent as the screen opens. The failure leaves the
    // package without a path.
    m_ui->fake().setReply("app.pack.path.get", failure(-1, "站包已删除"));
    InstallPage *page = m_ui->openInstall(localPackage());
    QVERIFY(page);
    // The failed lookup leaves its error toast.
    QTRY_COMPARE(overlayText(), QStringLiteral("站包已删除"));
    tapAwayToast();

    // No server is ticked and the path is missing too, yet the toast asks for a server: that check
    // comes first.
    click(child<QPushButton>(page, "installButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请选择服务器"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    tapAwayToast();

    QVERIFY(m_ui->tick(page, 1, Rows{InstallFixture::row(1, "a.com")}));
    // The hint shows while no install has started.
    QCOMPARE(overlayText(), QStringLiteral("操作成功，点击左下角安装按钮！"));
    tapAwayToast();
    click(child<QPushButton>(page, "installButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("站包文件不存在，请重新上传。"));
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    // The missing path is reported before the confirmation opens, so the user is not asked to
    // confirm an install that cannot run.
    QVERIFY(!topDialog());
    QVERIFY(m_ui->fake().requests("web.add").isEmpty());
}

// Covers the look of the page with two servers ticked, adding a server, the confirmation for
// several servers, and who is offered the add tile.
void TestInstallPage::serverTiles()
{
    m_ui->servers({1, 2});
    // The advertisement has no image, only a link, and the grid must be visible all the same.
    m_ui->fake().setReply("ad.search", QJsonObject{{"ad_list", QJsonArray{QJsonObject{{"img_url", ""},
                                                                                       {"click_url", "https://ad.example.com"}}}}});
    // Replaces the real server dialog with a plain layer that the test can finish with a server of
    // its choosing, without filling in a form. The name is needed to find it, as its class is the
    // general one.
    DialogLauncher::factories().serverDialog = [](const QJsonObject &) -> DialogLayer * {
        auto *dialog = new DialogLayer;
        dialog->setObjectName("testServerDialog");
        dialog->setFixedSize(100, 100);
        return dialog;
    };
    InstallPage *page = m_ui->openInstall(localPackage());
    QVERIFY(page);
    QVERIFY(child<QWidget>(page, "adGrid")->isVisible());
    QVERIFY(m_ui->tick(page, 1, Rows{InstallFixture::row(1, "a.com", "甲站"), InstallFixture::row(1, "b.com")}));
    QVERIFY(m_ui->tick(page, 2, Rows{InstallFixture::row(2, "c.com", "丙站")}));
    tapAwayToast();
    shoot(&m_ui->window(), "install_page_two_ticked");
    // Scrolled, the content passes below the back button, never under it.
    auto *scroll = child<QScrollArea>(page, "installScroll");
    QVERIFY(page->findChild<QPushButton *>("backButton")->isVisible());
    // An empty rectangle means that no part of the scroll area lies beneath the button.
    QCOMPARE(underBackButton(page, scroll), QRect());
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // Makes sure the content is taller than the view. If it fitted, the scrolled picture would
    // show nothing new.
    QVERIFY(scroll->verticalScrollBar()->value() > 0);
    shoot(&m_ui->window(), "install_page_scrolled");
    // Back to the top, so that the add tile is in view for the click.
    scroll->verticalScrollBar()->setValue(0);

    // A new server from the add tile comes first, unticked.
    click(child<QWidget>(page, "addServerTile"));
    auto *dialog = waitForDialog<DialogLayer>("testServerDialog");
    QVERIFY(dialog);
    // Finishing with a server object is what a successful save hands back to the page.
    dialog->finish(InstallFixture::server(99, "new.example.com"));
    QTRY_COMPARE(page->servers().first().toObject().value("id").toInteger(), 99);
    QVERIFY(!InstallFixture::tickBox(page, 99)->isChecked());
    // The server added in front must not shift the ticks, which go by id and not by position in
    // the list.
    QCOMPARE(page->ticked(), (QList<qint64>{1, 2}));

    // With two servers ticked the confirmation heads each server's sites.
    click(child<QPushButton>(page, "installButton"));
    auto *confirm = waitForDialog<InstallConfirmDialog>();
    QVERIFY(confirm);
    QCOMPARE(confirm->findChildren<QWidget *>("confirmServerHeader").size(), 2);
    QStringList titles;
    // Titles come in tick order, server 1 before server 2. b.com was entered without a title and
    // gets the default one, so the middle entry is not its domain.
    for (TextLabel *title : confirm->findChildren<TextLabel *>("confirmSiteTitle"))
        titles.append(title->text());
    QCOMPARE(titles, (QStringList{"甲站", "默认标题", "丙站"}));
    shoot(&m_ui->window(), "install_confirm_dialog");
    click(child<QPushButton>(confirm, "cancelButton"));
    QVERIFY(dialogsGone());
    // Cancelling must stop everything: the confirmation is the last step before the first web.add.
    QVERIFY(m_ui->fake().requests("web.add").isEmpty());

    // An administrator other than the first sees no add tile.
    closeRoute();
    // Changed while no install screen is open, so that the next one is built for the other
    // administrator.
    globals().setAdminInfo({{"id", 2}});
    InstallPage *other = m_ui->openInstall(localPackage());
    QVERIFY(other);
    QVERIFY(!child<QWidget>(other, "addServerTile"));
}

// Covers a route opened with no arguments at all, where there is neither a package to show nor a
// reason to load the servers.
void TestInstallPage::emptyArguments()
{
    // Opened without a package: an empty body, no bottom bar, nothing sent.
    openRoute("/install");
    InstallPage *page = nullptr;
    // The assignment sits inside the condition so that it is repeated at every poll until the
    // screen has come up.
    QTRY_VERIFY((page = qobject_cast<InstallPage *>(currentScreen())) != nullptr);
    QVERIFY(child<QWidget>(page, "installEmptyBody"));
    QVERIFY(!child<QPushButton>(page, "installButton"));
    QVERIFY(m_ui->fake().requests("host.search").isEmpty());
}

// Closes the screen while the first of two rows waits for its reply, then lets the reply arrive
// with nobody left to receive it.
void TestInstallPage::closeWhileInstalling()
{
    m_ui->servers({1});
    InstallPage *page = m_ui->openInstall(localPackage());
    QVERIFY(page);
    QVERIFY(m_ui->tick(page, 1, Rows{InstallFixture::row(1, "a.com"), InstallFixture::row(1, "b.com")}));
    // Held before the install starts; otherwise the first reply could arrive and the second row go
    // out before the screen is closed.
    m_ui->fake().holdReplies("web.add");
    QVERIFY(m_ui->install(page));
    QVERIFY(m_ui->fake().waitForHeld("web.add"));
    // Turns null when the page is destroyed, whereas the plain pointer would be left dangling.
    QPointer<InstallPage> guard(page);
    closeRoute();
    // The page has to be destroyed before the reply is released, or it would still be there to
    // send the second row.
    QTRY_VERIFY(!guard);
    m_ui->fake().releaseHeld("web.add");
    m_ui->fake().holdReplies("web.add", false);
    // Nothing signals that a request was not sent, so the test gives a wrong one time to show up
    // before it counts.
    QTest::qWait(300);
    // The run ends with its screen: no further row is sent, nothing navigates.
    QCOMPARE(m_ui->fake().requests("web.add").size(), 1);
    QVERIFY(currentRouteName() != QStringLiteral("/site/web"));
    QVERIFY(overlayContent() != OverlayContent::Busy);
}

// Two ways of closing the server dialog and one button on the page itself. The name of the target
// also decides which way the toast is raised.
void TestInstallPage::clickAfterToast_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("add server: 取消") << "cancelButton";
    QTest::newRow("add server: close mark") << "dialogCloseButton";
    QTest::newRow("AI building: AI生成") << "installButton";
}

// A toast raised by a press stays until tapped: the first click, wherever it lands, is that tap
// and nothing else. Once the toast has gone, one click on a control does what it says.
void TestInstallPage::clickAfterToast()
{
    QFETCH(QString, target);
    // The first two targets sit on the server dialog, the third on the page, so the dialog has to
    // be opened for just two of the rows.
    const bool onDialog = target != u"installButton";
    m_ui->servers({1});
    InstallPage *page = m_ui->openInstall(QJsonObject{{"name", "AI智能建站"}, {"base", "AI"}, {"md5", ""}});
    QVERIFY(page);
    MainWindow &window = m_ui->window();
    // Clicks at the widget's centre through the top-level window, so Qt delivers the press to
    // whatever lies on top there. A click sent straight to the widget would bypass the overlay and
    // prove nothing.
    const auto clickThrough = [&window](QWidget *widget) {
        QVERIFY(widget && widget->isVisible());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&window, widget->rect().center()));
    };

    QWidget *control = nullptr;
    if (onDialog) {
        m_ui->fake().setReply("ssh.search", QJsonObject{{"ssh_list", QJsonArray()}});
        clickThrough(child<QWidget>(page, "addServerTile"));
        auto *dialog = waitForDialog<ServerDialog>();
        QVERIFY(dialog);
        // The dialog loads its keys when it opens; this waits until the request has gone out
        // before the form is used.
        QVERIFY(m_ui->fake().waitForRequest("ssh.search", 1));
        // "提交" with an empty address.
        clickThrough(child<QPushButton>(dialog, "submitButton"));
        QTRY_COMPARE(overlayText(), QStringLiteral("请输入服务器IP"));
        control = child<QWidget>(dialog, target);
    } else {
        QVERIFY(m_ui->tick(page, 1, Rows{InstallFixture::row(1, "a.com")}));
        QCOMPARE(overlayText(), QStringLiteral("操作成功，点击左下角AI生成按钮！"));
        control = child<QWidget>(page, target);
    }
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    auto *overlay = window.findChild<OverlayLayer *>();
    // Waits for the toast to be fully shown, so that the click is not made while it is still
    // fading in.
    QTRY_COMPARE(overlay->fadeLevel(), 1.0);

    // The click on the control while the toast shows takes the toast away, and only that.
    clickThrough(control);
    QCOMPARE(overlayContent(), OverlayContent::None);
    // Runs what the click may have queued. Without it, a click that also reached the control could
    // go unnoticed by the checks below.
    QCoreApplication::processEvents();
    QCOMPARE(currentScreen(), page);
    // With a dialog target the dialog must still be open, as its close button was covered. On the
    // page no dialog may have appeared.
    QCOMPARE(onDialog, topDialog() != nullptr);

    // The toast has gone: nothing is left that takes the next click.
    QTRY_VERIFY(!overlay->isVisible());
    clickThrough(control);
    if (onDialog) {
        QVERIFY(dialogsGone());
        QCOMPARE(currentScreen(), page);
        // Both the cancel button and the close mark leave without adding a server.
        QVERIFY(m_ui->fake().requests("host.add").isEmpty());
        QVERIFY(!isOverlayShown());
    } else {
        QTRY_COMPARE(currentRouteName(), QStringLiteral("/ai_build"));
    }
}

QTEST_MAIN(TestInstallPage)
#include "tst_install_page.moc"
