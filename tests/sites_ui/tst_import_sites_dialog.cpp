// The import-sites dialog through its launcher against the fake back-end: the servers, the
// sites of the chosen one page by page (the next page when the list's end comes into view),
// the search, importing one site, and importing all of them over every page, also after the
// dialog was closed.
#include "servers_ui/servers_ui_fixture.h"

#include "common/style/bordered_box.h"
#include "common/lists/empty_state_view.h"
#include "sites/ui/import_sites_dialog.h"

#include <QAction>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {
// The first server has an alias and the second an empty one, so both ways of titling an entry can
// be checked. The ids are the values that choose() looks up and that requests carry as host_id.
QJsonArray servers()
{
    return {QJsonObject{{"id", 1}, {"name", "203.0.113.5"}, {"port", 22}, {"alias", "香港一号"}},
            QJsonObject{{"id", 2}, {"name", "198.51.100.7"}, {"port", 2222}, {"alias", ""}}};
}

// Name and path both follow from the prefix and the id: site(7) is site7.example.com under
// /www/wwwroot/site7.example.com. The tests compare these strings literally, so a change of the
// pattern has to be made there too.
QJsonObject site(qint64 id, const QString &prefix = "site")
{
    const QString name = QStringLiteral("%1%2.example.com").arg(prefix).arg(id);
    return QJsonObject{{"id", id}, {"name", name}, {"path", QString("/www/wwwroot/" + name)}};
}

// A page of count sites numbered from first.
QByteArray page(qint64 first, int count, const QString &prefix = "site")
{
    // A count of 0 gives a successful reply with an empty list, which pages() relies on for its
    // last page.
    QJsonArray list;
    // The ids run on from first, so page(101, 30) holds the sites 101 to 130.
    for (int i = 0; i < count; ++i)
        list.append(site(first + i, prefix));
    return json({{"code", 0}, {"msg", ""}, {"web_list", list}});
}

// The pages of total sites, 100 each, the last one shorter (empty when total is a multiple).
QList<QByteArray> pages(int total)
{
    QList<QByteArray> out;
    // The condition is <= so that a multiple of 100 gets its empty last page: a total of 100 runs
    // for first = 0 and first = 100, the second with min(100, 0) = 0 sites. A total of 250 gives
    // pages of 100, 100 and 50 that start at the ids 1, 101 and 201.
    for (int first = 0; first <= total; first += 100)
        out.append(page(first + 1, std::min(100, total - first)));
    return out;
}

// Names of the entries that are not hidden, in the order findChildren() returns them.
// isVisibleTo() looks at hidden flags and not at clipping, so entries scrolled out of the viewport
// count as well; that is why a full page gives 100 names.
QStringList shownSites(ImportSitesDialog *dialog)
{
    QStringList out;
    for (BorderedBox *entry : dialog->findChildren<BorderedBox *>("siteEntry")) {
        if (entry->isVisibleTo(dialog))
            out.append(entry->findChild<TextLabel *>("siteName")->text());
    }
    return out;
}

// Gives nullptr when no visible entry carries the id. An entry without the property would read as
// 0, which no server here uses.
QWidget *serverEntry(ImportSitesDialog *dialog, qint64 id)
{
    for (BorderedBox *entry : dialog->findChildren<BorderedBox *>("serverEntry")) {
        if (entry->isVisibleTo(dialog) && entry->property("hostId").toLongLong() == id)
            return entry;
    }
    return nullptr;
}

// Works like serverEntry(), keyed by the site's id. The id stays the same whatever prefix the page
// was made with.
QWidget *siteEntry(ImportSitesDialog *dialog, qint64 id)
{
    for (BorderedBox *entry : dialog->findChildren<BorderedBox *>("siteEntry")) {
        if (entry->isVisibleTo(dialog) && entry->property("siteId").toLongLong() == id)
            return entry;
    }
    return nullptr;
}

// The tests compare the whole list of name=value strings, so expected lists must name each field,
// in the order returned.
QStringList pageFields(const ReceivedRequest &request)
{
    return sentFields(request);
}
} // namespace

class TestImportSitesDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void withoutServers_data();
    void withoutServers();
    void listsPagesAsTheyComeIntoView();
    void searchAndServerChoice();
    void importsOneSite();
    void importsAll_data();
    void importsAll();
    void importAllOutlivesTheDialog();

private:
    // Returns nullptr when the dialog does not come up, because QVERIFY needs a function returning
    // void. Each test therefore verifies the pointer before it uses it.
    ImportSitesDialog *openDialog();
    void choose(ImportSitesDialog *dialog, qint64 hostId);
    std::unique_ptr<ServersUiFixture> m_ui;
    // Outcome of the launcher's call, replaced on each openDialog(); its done flag tells that the
    // dialog has returned.
    std::shared_ptr<Outcome<bool>> m_closed;
};

void TestImportSitesDialog::init()
{
    // Each test gets its own back-end, so the request counts that the tests compare start at zero.
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
    // These are the standing replies; what a test queues is served ahead of them. The three sites
    // are fewer than a full page of 100, so a list loaded from them has no further page.
    m_ui->fake().setReply("host.search", QJsonObject{{"host_list", servers()}});
    m_ui->fake().setReply("host.web.search", page(1, 3));
}

void TestImportSitesDialog::cleanup()
{
    // An import-all run goes on after its dialog is closed, and isImportingAll() is static, so a
    // run left over would reach into the next test. The run still talks to the fake back-end,
    // which is why the fixture goes last, after the wait.
    closeAllDialogs();
    QTRY_VERIFY(!ImportSitesDialog::isImportingAll());
    m_closed.reset();
    m_ui.reset();
}

ImportSitesDialog *TestImportSitesDialog::openDialog()
{
    m_closed = startVoid(DialogLauncher::openImportSitesDialog());
    auto *dialog = waitForDialog<ImportSitesDialog>();
    // The steps build on each other: the dialog exists, its server list was asked for, and the
    // busy overlay has gone. After that the caller finds either the servers or the toast of a
    // refused load.
    if (!dialog || !m_ui->fake().waitForRequest("host.search") ||
        !QTest::qWaitFor([] { return overlayContent() != OverlayContent::Busy; }))
        return nullptr;
    return dialog;
}

void TestImportSitesDialog::choose(ImportSitesDialog *dialog, qint64 hostId)
{
    // Counted before the click, so the wait below is for a new request and not for one already
    // received. With two loads behind it, it waits for the third.
    const int loads = int(m_ui->fake().requests("host.web.search").size());
    QWidget *entry = serverEntry(dialog, hostId);
    // A failure here leaves only this helper; the calling test runs on to its own checks.
    QVERIFY(entry);
    click(child<QWidget>(entry, "serverEntryTap"));
    QVERIFY(m_ui->fake().waitForRequest("host.web.search", loads + 1));
    // The request has been answered by now, but callers still poll for the number of entries
    // before they rely on the list.
    QTRY_VERIFY(overlayContent() != OverlayContent::Busy);
}

void TestImportSitesDialog::withoutServers_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("toast"); // the toast of the load, empty for none
    QTest::newRow("no servers") << json({{"code", 0}, {"msg", ""}, {"host_list", QJsonArray()}}) << "";
    QTest::newRow("load refused") << failure(-1, "服务器列表读取失败") << "服务器列表读取失败";
}

void TestImportSitesDialog::withoutServers()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, toast);
    // Replaces the reply from init() and has to come before openDialog(), since the servers are
    // loaded on opening.
    m_ui->fake().setReply("host.search", reply);
    ImportSitesDialog *dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(sentFields(m_ui->fake().lastRequest("host.search")), (QStringList{"method=host.search", "keyword="}));
    // The error toast is cleared first, so that the overlay read after the click further down is
    // the button's own.
    if (!toast.isEmpty()) {
        QCOMPARE(overlayText(), toast);
        QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
        tapAwayToast();
    }
    auto *empty = child<EmptyStateView>(dialog, "noServersView");
    // A refused load ends in the same view as an empty server list; only the toast tells the two
    // apart.
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->title(), QStringLiteral("请先添加服务器"));
    QVERIFY(!child<QWidget>(dialog, "sitePane")->isVisible());
    QVERIFY(!child<QWidget>(dialog, "siteSearchInput")->isVisible());
    // With no server chosen the button stays clickable but stops at a hint: no confirmation is
    // expected and no site request goes out.
    click(child<QWidget>(dialog, "importAllButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请先选择左侧的服务器"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    QVERIFY(m_ui->fake().requests("host.web.search").isEmpty());
}

void TestImportSitesDialog::listsPagesAsTheyComeIntoView()
{
    ImportSitesDialog *dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(child<TextLabel>(dialog, "dialogTitle")->text(), QStringLiteral("从服务器导入网站"));
    // A server without alias is listed by its address.
    QCOMPARE(child<TextLabel>(serverEntry(dialog, 1), "serverTitle")->text(), QStringLiteral("香港一号"));
    QCOMPARE(child<TextLabel>(serverEntry(dialog, 1), "serverAddress")->text(), QStringLiteral("主机：203.0.113.5:22"));
    QCOMPARE(child<TextLabel>(serverEntry(dialog, 2), "serverTitle")->text(), QStringLiteral("198.51.100.7"));
    QCOMPARE(child<EmptyStateView>(dialog, "noSitesView")->title(), QStringLiteral("请先选择左侧的服务器"));
    QVERIFY(!child<QWidget>(dialog, "siteSearchInput")->isVisible());

    // A full first page shows the loading entry; it stays until the end comes into view.
    m_ui->fake().queueReplies("host.web.search", {page(1, 100), page(101, 30)});
    // Page 1 takes the first queued reply, and page 2 finds the second one waiting once the list
    // is scrolled. Its 30 sites are fewer than 100, which marks the end of the list.
    choose(dialog, 1);
    QCOMPARE(pageFields(m_ui->fake().lastRequest("host.web.search")),
             (QStringList{"method=host.web.search", "host_id=1", "page=1", "keyword="}));
    QTRY_COMPARE(shownSites(dialog).size(), 100);
    // The cast holds because serverEntry() finds its entries as BorderedBox and only returns them
    // as QWidget.
    QVERIFY(static_cast<BorderedBox *>(serverEntry(dialog, 1))->isSelected());
    QVERIFY(!static_cast<BorderedBox *>(serverEntry(dialog, 2))->isSelected());
    QVERIFY(child<QWidget>(dialog, "siteSearchInput")->isVisible());
    auto *loader = child<QWidget>(dialog, "loadMoreEntry");
    QVERIFY(loader->isVisible());
    QCOMPARE(child<TextLabel>(siteEntry(dialog, 7), "sitePath")->text(),
             QStringLiteral("根目录:/www/wwwroot/site7.example.com"));
    QCOMPARE(siteEntry(dialog, 7)->height(), 90);
    // Gives an unwanted request for page 2 time to arrive; compared at once, the count would be 1
    // even if the list loaded on by itself.
    QTest::qWait(100);
    QCOMPARE(m_ui->fake().requests("host.web.search").size(), 1);
    shoot(&m_ui->window(), "import_sites_dialog");

    auto *bar = child<QScrollArea>(dialog, "siteScroll")->verticalScrollBar();
    // Reaching the bottom brings the loading entry into view, which is what asks for page 2.
    bar->setValue(bar->maximum());
    QVERIFY(m_ui->fake().waitForRequest("host.web.search", 2));
    QCOMPARE(m_ui->fake().lastRequest("host.web.search").form.text("page"), QStringLiteral("2"));
    QTRY_COMPARE(shownSites(dialog).size(), 130);
    QCOMPARE(shownSites(dialog).last(), QStringLiteral("site130.example.com"));
    QVERIFY(!loader->isVisible());
    QVERIFY(dialog->hasNoMorePages());
    // The end of the list asks for nothing more.
    bar->setValue(0);
    // The bar was moved to 0 before, because a scroll bar signals nothing when it is set to the
    // value it already has.
    bar->setValue(bar->maximum());
    QTest::qWait(100);
    QCOMPARE(m_ui->fake().requests("host.web.search").size(), 2);

    // A page that fails keeps the sites loaded before.
    m_ui->fake().queueReplies("host.web.search", {page(1, 100), failure(-1, "面板连接超时")});
    // Choosing the selected server again reloads its list from page 1, which takes the first reply
    // queued here; the failure is left for the scroll.
    choose(dialog, 1);
    QTRY_COMPARE(shownSites(dialog).size(), 100);
    bar->setValue(bar->maximum());
    QTRY_COMPARE(overlayText(), QStringLiteral("面板连接超时"));
    QCOMPARE(shownSites(dialog).size(), 100);
}

void TestImportSitesDialog::searchAndServerChoice()
{
    ImportSitesDialog *dialog = openDialog();
    QVERIFY(dialog);
    choose(dialog, 1);
    QTRY_COMPARE(shownSites(dialog).size(), 3);
    QVERIFY(dialog->hasNoMorePages());

    // Typing sends nothing; the search button asks for page 1 with the text as typed, and a new
    // search may reach further pages again.
    auto *search = child<TextInput>(dialog, "siteSearchInput");
    // The two blanks in the middle must reach the back-end unchanged, as the expected keyword
    // further down shows.
    typeInto(search, "blog  cn");
    QTest::qWait(50);
    QCOMPARE(m_ui->fake().requests("host.web.search").size(), 1);
    m_ui->fake().queueReplies("host.web.search", {page(1, 100, "blog")});
    search->lineEdit()->findChild<QAction *>("searchAction")->trigger();
    QVERIFY(m_ui->fake().waitForRequest("host.web.search", 2));
    QCOMPARE(pageFields(m_ui->fake().lastRequest("host.web.search")),
             (QStringList{"method=host.web.search", "host_id=1", "page=1", "keyword=blog  cn"}));
    QTRY_COMPARE(shownSites(dialog).size(), 100);
    QCOMPARE(shownSites(dialog).first(), QStringLiteral("blog1.example.com"));
    // The three sites loaded before had set this flag. A full page of 100 from the new search has
    // to clear it, or the list would never ask for page 2.
    QVERIFY(!dialog->hasNoMorePages());
    QTRY_VERIFY(child<QWidget>(dialog, "loadMoreEntry")->isVisible());

    // Text typed but not searched for does not change the list's next pages.
    typeInto(search, " x");
    m_ui->fake().queueReplies("host.web.search", {page(101, 5, "blog")});
    auto *bar = child<QScrollArea>(dialog, "siteScroll")->verticalScrollBar();
    // The next page must use the keyword the list was searched with, not the text now in the box;
    // mixing them would join pages of two different searches.
    bar->setValue(bar->maximum());
    QVERIFY(m_ui->fake().waitForRequest("host.web.search", 3));
    QCOMPARE(pageFields(m_ui->fake().lastRequest("host.web.search")),
             (QStringList{"method=host.web.search", "host_id=1", "page=2", "keyword=blog  cn"}));
    QTRY_COMPARE(shownSites(dialog).size(), 105);

    // Another server: the search box empties and its list starts at page 1.
    m_ui->fake().queueReplies("host.web.search", {json({{"code", 0}, {"msg", ""}, {"web_list", QJsonArray()}})});
    choose(dialog, 2);
    // Both the typed text and the keyword of the last search are dropped with the change of
    // server.
    QCOMPARE(pageFields(m_ui->fake().lastRequest("host.web.search")),
             (QStringList{"method=host.web.search", "host_id=2", "page=1", "keyword="}));
    QCOMPARE(search->text(), QString());
    QTRY_VERIFY(child<EmptyStateView>(dialog, "noSitesView")->isVisible());
    // The same view asked for a server to be chosen before; its title now depends on a server
    // being selected.
    QCOMPARE(child<EmptyStateView>(dialog, "noSitesView")->title(), QStringLiteral("当前服务器没有网站"));
    QVERIFY(shownSites(dialog).isEmpty());
    QVERIFY(static_cast<BorderedBox *>(serverEntry(dialog, 2))->isSelected());
}

void TestImportSitesDialog::importsOneSite()
{
    ImportSitesDialog *dialog = openDialog();
    QVERIFY(dialog);
    choose(dialog, 2);
    QTRY_COMPARE(shownSites(dialog).size(), 3);
    QWidget *entry = siteEntry(dialog, 2);
    auto *import = child<QWidget>(entry, "importSiteButton");
    QCOMPARE(import->toolTip(), QStringLiteral("导入当前网站"));

    // Cancelled: nothing sent.
    click(import);
    auto *confirm = waitForDialog<AlertDialog>("confirmDialog");
    QVERIFY(confirm);
    QCOMPARE(child<TextLabel>(confirm, "confirmTitle")->text(), QStringLiteral("导入网站"));
    QCOMPARE(child<TextLabel>(confirm, "confirmMessage")->text(),
             QStringLiteral("即将从服务器导入网站：site2.example.com。"));
    shoot(&m_ui->window(), "import_sites_confirm");
    click(child<QPushButton>(confirm, "cancelButton"));
    QTRY_COMPARE(topDialog(), dialog);
    // Leaves time for a request sent by mistake to arrive before the empty list is checked.
    QTest::qWait(50);
    QVERIFY(m_ui->fake().requests("web.import").isEmpty());

    // The refusal comes first, so the second round also shows that a site can be tried again after
    // a failure. A refusal shows the back-end's message, a success the site's name with a fixed
    // ending.
    const QList<std::pair<QByteArray, QString>> outcomes{
        {failure(-1, "网站已存在：site2.example.com"), "网站已存在：site2.example.com"},
        {json({{"code", 0}, {"msg", ""}}), "site2.example.com导入成功"}};
    // Runs on over both rounds because waitForRequest() takes the total number of requests
    // received: 1, then 2.
    int sent = 0;
    for (const auto &[reply, toast] : outcomes) {
        m_ui->fake().queueReplies("web.import", {reply});
        click(import);
        confirm = waitForDialog<AlertDialog>("confirmDialog");
        QVERIFY(confirm);
        click(child<QPushButton>(confirm, "confirmButton"));
        QVERIFY(m_ui->fake().waitForRequest("web.import", ++sent));
        QTRY_COMPARE(overlayText(), toast);
        QCOMPARE(topDialog(), dialog);
        tapAwayToast();
    }
    // bt_sid is the id from the site list, while host_id is the chosen server's.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.import")),
             (QStringList{"method=web.import", "host_id=2", "bt_sid=2", "bt_web_name=site2.example.com",
                          "path=/www/wwwroot/site2.example.com"}));
    // The list stays as it was.
    QCOMPARE(shownSites(dialog).size(), 3);
}

void TestImportSitesDialog::importsAll_data()
{
    QTest::addColumn<QList<QByteArray>>("replies"); // host.web.search, page after page
    QTest::addColumn<int>("pagesAsked");
    QTest::addColumn<int>("imports");
    QTest::addColumn<bool>("finished"); // the final toast shows

    // Pages of 100, 100 and 50: the short third page ends the run, so no fourth is asked for.
    QTest::newRow("250 sites") << pages(250) << 3 << 250 << true;
    QTest::newRow("exactly 100: the empty page 2 ends it") << pages(100) << 2 << 100 << true;
    // Page 2 brings the ids 1 to 100 once more. The run has to notice that nothing is new and
    // stop, without importing them twice or asking for pages endlessly.
    QTest::newRow("a back-end repeating its page") << QList<QByteArray>{page(1, 100), page(1, 100)} << 2 << 100
                                                   << true;
    // The sites of page 1 are imported before page 2 is asked for, so they count although the run
    // then fails.
    QTest::newRow("page 2 refused") << QList<QByteArray>{page(1, 100), failure(-1, "面板连接超时")} << 2 << 100
                                    << false;
}

void TestImportSitesDialog::importsAll()
{
    QFETCH(QList<QByteArray>, replies);
    QFETCH(int, pagesAsked);
    QFETCH(int, imports);
    QFETCH(bool, finished);
    ImportSitesDialog *dialog = openDialog();
    QVERIFY(dialog);
    choose(dialog, 1);
    // Typed without pressing the search button, yet the run is expected to send it as keyword.
    // Import-all thus takes the text from the box, unlike the list's further pages, which keep the
    // keyword last searched for.
    typeInto(child<TextInput>(dialog, "siteSearchInput"), "site");
    // Drops the request made by choose(), so that the requests below are the run's own and index i
    // stands for page i + 1. The replies are queued only after choose(), which would otherwise use
    // up the first page.
    m_ui->fake().clearRequests();
    m_ui->fake().queueReplies("host.web.search", replies);
    // Every second site is refused; the run goes on.
    QList<QByteArray> importReplies;
    // Odd indexes are refused, starting with site 2; of 250 imports 125 fail.
    for (int i = 0; i < imports; ++i)
        importReplies.append(i % 2 ? failure(-1, "网站已存在") : json({{"code", 0}, {"msg", ""}}));
    m_ui->fake().queueReplies("web.import", importReplies);

    click(child<QWidget>(dialog, "importAllButton"));
    auto *confirm = waitForDialog<AlertDialog>("confirmDialog");
    QVERIFY(confirm);
    QCOMPARE(child<TextLabel>(confirm, "confirmTitle")->text(), QStringLiteral("导入所有网站"));
    QCOMPARE(child<TextLabel>(confirm, "confirmMessage")->text(), QStringLiteral("将自动扫描并导入服务器所有可导入的站点。"));
    click(child<QPushButton>(confirm, "confirmButton"));
    // The run must have begun before its end is awaited: until then isImportingAll() may still be
    // false and the next wait would pass at once.
    QVERIFY(m_ui->fake().waitForRequest("host.web.search"));
    // Up to 250 imports, each a request of its own, can outlast the default timeout of five
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!ImportSitesDialog::isImportingAll(), 30000);

    const QList<ReceivedRequest> asked = m_ui->fake().requests("host.web.search");
    QCOMPARE(asked.size(), pagesAsked);
    for (int i = 0; i < asked.size(); ++i) {
        QCOMPARE(pageFields(asked.at(i)), (QStringList{"method=host.web.search", "host_id=1",
                                                        "page=" + QString::number(i + 1), "keyword=site"}));
    }
    const QList<ReceivedRequest> imported = m_ui->fake().requests("web.import");
    QCOMPARE(imported.size(), imports);
    // Each site is imported exactly once and in list order, with the refused ones not repeated.
    for (int i = 0; i < imported.size(); ++i)
        QCOMPARE(imported.at(i).form.text("bt_sid"), QString::number(i + 1));
    QTRY_VERIFY(overlayContent() != OverlayContent::Busy);
    // The closing toast reports success although every second site was refused; only a failed page
    // load replaces it.
    if (finished) {
        QCOMPARE(overlayText(), QStringLiteral("已成功导入所有站点"));
    } else {
        QCOMPARE(overlayText(), QStringLiteral("面板连接超时"));
        QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    }
    QCOMPARE(topDialog(), dialog);
}

void TestImportSitesDialog::importAllOutlivesTheDialog()
{
    ImportSitesDialog *dialog = openDialog();
    QVERIFY(dialog);
    choose(dialog, 2);
    typeInto(child<TextInput>(dialog, "siteSearchInput"), "site");
    m_ui->fake().queueReplies("host.web.search", {page(1, 3)});
    // Holding the reply stops the run at its first import, so the dialog is certain to be closed
    // mid-run.
    m_ui->fake().holdReplies("web.import");
    click(child<QWidget>(dialog, "importAllButton"));
    auto *confirm = waitForDialog<AlertDialog>("confirmDialog");
    QVERIFY(confirm);
    click(child<QPushButton>(confirm, "confirmButton"));
    QVERIFY(m_ui->fake().waitForHeld("web.import"));
    QVERIFY(ImportSitesDialog::isImportingAll());

    // Closed mid-run: the dialog returns, the run goes on with its server and search text.
    closeAllDialogs();
    // The launcher's call ends while the import is still held, so closing does not wait for the
    // run.
    QTRY_VERIFY(m_closed->done);
    // Holding is switched off before the release; otherwise the second and third imports would be
    // held in turn and the run would never end.
    m_ui->fake().holdReplies("web.import", false);
    m_ui->fake().releaseHeld("web.import");
    QTRY_VERIFY(!ImportSitesDialog::isImportingAll());
    // One import was under way when the dialog closed; the other two were sent without it.
    QCOMPARE(m_ui->fake().requests("web.import").size(), 3);
    QCOMPARE(m_ui->fake().lastRequest("web.import").form.text("host_id"), QStringLiteral("2"));
    QCOMPARE(m_ui->fake().lastRequest("host.web.search").form.text("keyword"), QStringLiteral("site"));
    QTRY_COMPARE(overlayText(), QStringLiteral("已成功导入所有站点"));
}

QTEST_MAIN(TestImportSitesDialog)
#include "tst_import_sites_dialog.moc"
