// The website file browser driven as a person would against the fake back-end: the title, the
// root listing, folders opened by a double tap only, the path bar and its pieces, an empty
// folder, a failed listing that "刷新" retries, and the website's delete.
#include "servers_ui/servers_ui_fixture.h"
#include "support/quiet_screen.h"

#include "common/lists/empty_state_view.h"
#include "building/ui/export_package_dialog.h"
#include "common/forms/text_input.h"
#include "common/style/tap_area.h"
#include "sites/ui/website_files_page.h"

#include <QTableWidget>
#include <QToolButton>

namespace {
// Expected paths are built from this root, so a folder shows up in a request as, for example,
// kRoot + "/wp-content".
const QString kRoot = QStringLiteral("/www/wwwroot/shop.test");

// The route arguments the page is opened with. The tests expect these values back in requests:
// host_id 6 in the listings, id 31 as check_ids in the delete and as web_id in the export.
QJsonObject website(const QString &title = QStringLiteral("商城"))
{
    return QJsonObject{{"id", 31},     {"title", title}, {"domain", QJsonArray{"shop.test", "www.shop.test"}},
                       {"host_id", 6}, {"path", kRoot},  {"app_base", "WordPress"}};
}

// The fixed time lets rootListing compare the cell exactly. Folders are given an empty size, which
// the table shows as "-".
QJsonObject entry(const QString &name, bool dir, const QString &size = QStringLiteral("2.1 KB"))
{
    return QJsonObject{{"is_dir", dir}, {"name", name}, {"up_time", "2025-10-16 09:30:00"}, {"size", size}};
}

// A successful reply body: file_list sits at the top level beside code and msg.
QByteArray listing(const QJsonArray &files)
{
    return json(QJsonObject{{"code", 0}, {"msg", ""}, {"file_list", files}});
}

// The tests address these entries by row number, so their order matters: row 0 is the only folder,
// row 1 a plain file, and row 2 a name with markup that must appear literally.
const QJsonArray kRootFiles{entry("wp-content", true, ""), entry("index.php", false, "405 B"),
                            entry("<b>a</b>.txt", false)};
} // namespace

class TestWebsiteFilesPage final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void title_data();
    void title();
    void rootListing();
    void folderNavigationAndPathBar();
    void emptyFolder();
    void failedListingKeepsEntries();
    void deleteWebsite();
    void exportPackage();
    void closedWhileHeld();

private:
    // Returns null when the page or its first listing does not arrive in time, so callers wrap it
    // in QVERIFY before touching m_page.
    WebsiteFilesPage *openPage(const QJsonObject &site = website());
    QTableWidget *table() { return child<QTableWidget>(m_page, "fileList"); }
    void doubleClickRow(int row, int column = 0);
    // The path bar's pieces as shown: "/" for a separator, a name with "*" when tappable.
    QStringList pathBar();
    // Reads the newest request only. Wait for the expected request count first, or this still
    // gives the previous folder.
    QString lastPath() { return m_ui->fake().lastRequest("host.file.search").form.text("path"); }

    std::unique_ptr<ServersUiFixture> m_ui;
    // Becomes null by itself when the page is deleted, which closedWhileHeld waits for.
    QPointer<WebsiteFilesPage> m_page;
};

void TestWebsiteFilesPage::init()
{
    // Qt Test calls init before each test function and each data row, so every one starts with its
    // own fixture and request log.
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
    // The page is opened on top of this route, and closedWhileHeld expects to land on it again.
    resetToRoute(QuietScreen::route);
}

void TestWebsiteFilesPage::cleanup()
{
    // Destroyed here because the assignment in init would build the next fixture while the old one
    // still existed.
    m_ui.reset();
}

WebsiteFilesPage *TestWebsiteFilesPage::openPage(const QJsonObject &site)
{
    // Scripted before the route opens, since the page asks for its root listing without any
    // further action.
    m_ui->fake().setReply("host.file.search", listing(kRootFiles));
    openRoute("/site/web_detail", site);
    // The condition assigns m_page as well as testing it; the cast stays null while another screen
    // is current.
    if (!QTest::qWaitFor(
            [&] { return (m_page = qobject_cast<WebsiteFilesPage *>(currentScreen())) != nullptr; }))
        return nullptr;
    // Exactly one listing has been sent once this passes, so the first navigation of a test is
    // request 2.
    if (!QTest::qWaitFor(
            [&] { return m_ui->fake().requests("host.file.search").size() == 1 && !isOverlayShown(); }))
        return nullptr;
    return m_page;
}

void TestWebsiteFilesPage::doubleClickRow(int row, int column)
{
    // visualItemRect is in viewport coordinates, which is why the clicks go to the viewport and
    // not to the table.
    const QRect rect = table()->visualItemRect(table()->item(row, column));
    // A double tap as the toolkit sees it: the press of the first tap, then the second.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, rect.center());
}

// Gives an empty list while the bar is hidden, as it is at the root. Two folders down it gives
// home, "/", "wp-content*", "/", "themes": the last piece is the current folder and has no "*".
QStringList TestWebsiteFilesPage::pathBar()
{
    QStringList out;
    QWidget *bar = child<QWidget>(m_page, "pathBar");
    if (!bar->isVisible())
        return out;
    // children() also returns non-widgets such as a layout, which the cast drops. The result
    // follows child order.
    for (QObject *object : bar->children()) {
        auto *widget = qobject_cast<QWidget *>(object);
        if (!widget || widget->isHidden())
            continue;
        if (widget->objectName() == "pathHome")
            out << "home";
        else if (widget->objectName() == "pathSeparator")
            out << "/";
        else if (auto *label = qobject_cast<TextLabel *>(widget))
            out << label->text() + (label->isTappable() ? "*" : "");
    }
    return out;
}

// The title joins the first domain and the site's own title, but shows the domain once when both
// are equal.
void TestWebsiteFilesPage::title_data()
{
    QTest::addColumn<QString>("siteTitle");
    QTest::addColumn<QString>("shown");
    QTest::newRow("own title") << "商城"
                               << "shop.test - 商城";
    QTest::newRow("title is the domain") << "shop.test"
                                         << "shop.test";
}

void TestWebsiteFilesPage::title()
{
    QFETCH(QString, siteTitle);
    QFETCH(QString, shown);
    QVERIFY(openPage(website(siteTitle)));
    QCOMPARE(child<TextLabel>(m_page, "pageTitle")->text(), shown);
}

void TestWebsiteFilesPage::rootListing()
{
    QVERIFY(openPage());
    // Compares the complete field list in order, so an added or missing field fails too. Opening a
    // folder sends refresh=false; only the refresh button asks for true.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("host.file.search")),
             (QStringList{"method=host.file.search", "host_id=6", "path=" + kRoot, "refresh=false"}));
    QCOMPARE(m_page->currentPath(), kRoot);
    QVERIFY(pathBar().isEmpty());
    QCOMPARE(table()->rowCount(), 3);
    QCOMPARE(table()->item(0, 0)->text(), QStringLiteral("wp-content"));
    QCOMPARE(table()->item(0, 1)->text(), QStringLiteral("2025-10-16 09:30:00"));
    QCOMPARE(table()->item(0, 2)->text(), QStringLiteral("-"));
    QCOMPARE(table()->item(1, 2)->text(), QStringLiteral("405 B"));
    QCOMPARE(table()->item(2, 0)->text(), QStringLiteral("<b>a</b>.txt"));
    // Columns 3 : 2 : 1.
    QVERIFY(qAbs(table()->columnWidth(0) - 3 * table()->columnWidth(2)) <= 3);
    QCOMPARE(child<TapArea>(m_page, "deleteWebsiteButton")->toolTip(), QStringLiteral("删除网站"));
    QCOMPARE(child<TapArea>(m_page, "refreshButton")->toolTip(), QStringLiteral("刷新目录"));
    shoot(&m_ui->window(), "website_files_page");
}

void TestWebsiteFilesPage::folderNavigationAndPathBar()
{
    QVERIFY(openPage());
    // A single tap on a folder and a double tap on a file do nothing.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                      table()->visualItemRect(table()->item(0, 0)).center());
    doubleClickRow(1);
    // Nothing signals that a request was not sent, so a fixed pause gives an unwanted one time to
    // show up before the count is checked.
    QTest::qWait(300);
    QCOMPARE(m_ui->fake().requests("host.file.search").size(), 1);

    m_ui->fake().setReply("host.file.search",
                          listing({entry("themes", true, ""), entry("debug.log", false)}));
    // Tapping the time column shows that the whole row opens the folder, not just its name. The
    // listing set above is not replaced later in this test, so the following steps check paths and
    // the path bar, not rows.
    doubleClickRow(0, 1);
    // The number is the total since the page opened, the root listing included.
    QVERIFY(m_ui->fake().waitForRequest("host.file.search", 2));
    QCOMPARE(lastPath(), kRoot + "/wp-content");
    QTRY_COMPARE(table()->item(0, 0)->text(), QStringLiteral("themes"));
    QTRY_COMPARE(pathBar(), (QStringList{"home", "/", "wp-content"}));

    doubleClickRow(0);
    QVERIFY(m_ui->fake().waitForRequest("host.file.search", 3));
    QCOMPARE(lastPath(), kRoot + "/wp-content/themes");
    QTRY_VERIFY(!isOverlayShown());
    QTRY_COMPARE(pathBar(), (QStringList{"home", "/", "wp-content*", "/", "themes"}));
    shoot(&m_ui->window(), "website_files_page_folder");

    // A piece loads its folder, the home icon the website's root.
    QList<TextLabel *> pieces;
    // Hidden pieces are skipped, as in pathBar(), so the first one left is "wp-content".
    for (TextLabel *label : child<QWidget>(m_page, "pathBar")->findChildren<TextLabel *>("pathPiece"))
        if (label->isVisible())
            pieces.append(label);
    click(pieces.first());
    QVERIFY(m_ui->fake().waitForRequest("host.file.search", 4));
    QCOMPARE(lastPath(), kRoot + "/wp-content");
    QTRY_VERIFY(!isOverlayShown());
    QTRY_COMPARE(pathBar(), (QStringList{"home", "/", "wp-content"}));
    click(child<QToolButton>(m_page, "pathHome"));
    QVERIFY(m_ui->fake().waitForRequest("host.file.search", 5));
    QCOMPARE(lastPath(), kRoot);
    QTRY_VERIFY(!isOverlayShown());
    // Checked once without retrying, which works because the overlay has gone by then.
    QVERIFY(pathBar().isEmpty());
    QCOMPARE(m_ui->fake().lastRequest("host.file.search").form.text("refresh"), QStringLiteral("false"));
}

void TestWebsiteFilesPage::emptyFolder()
{
    QVERIFY(openPage());
    // A success with no entries, unlike the refusal in failedListingKeepsEntries: here the table
    // gives way to the empty view.
    m_ui->fake().setReply("host.file.search", listing({}));
    doubleClickRow(0);
    QVERIFY(m_ui->fake().waitForRequest("host.file.search", 2));
    auto *empty = child<EmptyStateView>(m_page, "filesEmpty");
    QTRY_VERIFY(empty->isVisible());
    QCOMPARE(empty->title(), QStringLiteral("当前目录没有文件"));
    QVERIFY(!table()->isVisible());
}

void TestWebsiteFilesPage::failedListingKeepsEntries()
{
    QVERIFY(openPage());
    // Code 1 marks the reply as a failure, and its message is what the toast must show.
    m_ui->fake().setReply("host.file.search", QJsonObject{}, 1, "目录读取失败");
    doubleClickRow(0);
    QTRY_COMPARE(overlayText(), QStringLiteral("目录读取失败"));
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    // The path is the one asked for, the entries still the root's.
    QCOMPARE(m_page->currentPath(), kRoot + "/wp-content");
    QCOMPARE(table()->rowCount(), 3);
    QTRY_COMPARE(pathBar(), (QStringList{"home", "/", "wp-content"}));
    dismissOverlay();
    QTRY_VERIFY(!isOverlayShown());

    // "刷新" asks for the same folder afresh.
    m_ui->fake().setReply("host.file.search", listing({entry("uploads", true, "")}));
    click(child<TapArea>(m_page, "refreshButton"));
    // Root listing, failed folder, refresh: the failed request counts as well.
    QVERIFY(m_ui->fake().waitForRequest("host.file.search", 3));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("host.file.search")),
             (QStringList{"method=host.file.search", "host_id=6", "path=" + kRoot + "/wp-content",
                          "refresh=true"}));
    QTRY_COMPARE(table()->rowCount(), 1);
}

void TestWebsiteFilesPage::deleteWebsite()
{
    QVERIFY(openPage());
    click(child<TapArea>(m_page, "deleteWebsiteButton"));
    auto *where = waitForDialog<AlertDialog>("confirmDialog");
    QVERIFY(where);
    QCOMPARE(child<TextLabel>(where, "confirmTitle")->text(), QStringLiteral("删除当前网站"));
    // This button is the second answer to the question, not a way out: the flow goes on to ask
    // about the database.
    click(child<QPushButton>(where, "cancelButton")); // "同时删除服务器"
    auto *database = waitForDialog<AlertDialog>("confirmDialog");
    // Both questions use the same object name, so the pointers are compared to make sure the
    // second one is open.
    QVERIFY(database && database != where);
    click(child<QPushButton>(database, "confirmButton")); // "保留数据库"
    QVERIFY(confirmDelete());
    QVERIFY(m_ui->fake().waitForRequest("web.delete"));
    // The site is named by check_ids alone, with tap, gid and host_id left empty. Keeping the
    // database arrives as del_db=false.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.delete")),
             (QStringList{"method=web.delete", "tap=", "gid=", "host_id=", "check_all=false", "check_ids=31",
                          "del_web=true", "del_db=false"}));
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/site/web"));
}

void TestWebsiteFilesPage::exportPackage()
{
    QVERIFY(openPage());
    click(child<QPushButton>(m_page, "exportPackageButton"));
    auto *dialog = waitForDialog<ExportPackageDialog>();
    QVERIFY(dialog);
    // The export is of the website shown.
    m_ui->fake().setReply("web.export", QJsonObject{});
    dialog->findChild<TextInput *>("packageNameInput")->setText("企业站");
    click(dialog->findChild<QPushButton *>("submitButton"));
    QVERIFY(m_ui->fake().waitForRequest("web.export"));
    // Only the website id matters here, so the other fields are left unchecked.
    QVERIFY(sentFields(m_ui->fake().lastRequest("web.export")).contains("web_id=31"));
}

void TestWebsiteFilesPage::closedWhileHeld()
{
    QVERIFY(openPage());
    // Held only after openPage, which itself needs the first listing answered.
    m_ui->fake().holdReplies("host.file.search");
    doubleClickRow(0);
    QVERIFY(m_ui->fake().waitForHeld("host.file.search"));
    dismissOverlay();
    closeRoute();
    // The page must be gone before the reply is released, or the reply would still find it alive
    // and the test would prove nothing.
    QTRY_VERIFY(!m_page);
    m_ui->fake().releaseHeld();
    // Leaves time for the late reply to be handled; it must neither change the route nor bring up
    // an overlay.
    QTest::qWait(200);
    QCOMPARE(currentRouteName(), QuietScreen::route);
    QVERIFY(!isOverlayShown());
}

QTEST_MAIN(TestWebsiteFilesPage)
#include "tst_website_files_page.moc"
