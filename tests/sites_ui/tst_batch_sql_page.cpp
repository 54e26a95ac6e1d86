// The batch SQL screen driven as a person would against the fake back-end: the domain count
// and the two modes, a run split into pieces at blank lines (CR LF read as LF), a failing piece
// stopping the run, dropped Excel files (real drop events with file URLs), the template, and
// the screen closed while its reply is held.
#include "servers_ui/servers_ui_fixture.h"
#include "support/overlay_waits.h"
#include "support/quiet_screen.h"

#include "sites/ui/batch_sql_page.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>

namespace {
// The arguments of the websites screen from which the user came. They travel along as "arg" and
// are used again when a finished run reopens that screen.
const QJsonObject kWebsitesArguments{{"tap", "installed"},  {"gid", 2},
                                     {"host_id", 0},        {"keyword", "shop"},
                                     {"title", "全部网站"}, {"hide_back_button", false}};

// Two sites are ticked by id. The empty uncheck_ids adds no field to the requests, and "arg" is
// not sent to the back-end.
QJsonObject screenArguments()
{
    return QJsonObject{{"tap", "installed"},
                       {"gid", 2},
                       {"host_id", 0},
                       {"keyword", "shop"},
                       {"check_all", false},
                       {"check_ids", QJsonArray{7, 9}},
                       {"uncheck_ids", QJsonArray{}},
                       {"arg", kWebsitesArguments}};
}

// The selection as request fields, in sending order: keyword goes out as keywords, and each ticked
// id has a field of its own. The script is sent right after tap, so the tests write tap themselves
// and append kScope.mid(1).
const QStringList kScope{"tap=installed",   "gid=2",       "host_id=0",  "keywords=shop",
                         "check_all=false", "check_ids=7", "check_ids=9"};

// A successful reply to web.sql.make. The page takes its count of websites from domain_list.
QByteArray made(const QString &script, const QStringList &domains)
{
    return json(QJsonObject{
        {"code", 0}, {"msg", ""}, {"script", script}, {"domain_list", QJsonArray::fromStringList(domains)}});
}

// A drag with these local files entering the area, then dropped on it.
void dropFiles(QWidget *area, const QStringList &paths, bool drop = true)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    // The events only point to this data. It may live on the stack because sendEvent delivers them
    // before it returns.
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at = area->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Handled synchronously, so the page's dragging state can be checked right after the call,
    // without waiting.
    QCoreApplication::sendEvent(area, &enter);
    if (!drop)
        return;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &dropped);
}
} // namespace

// Each test opens the page over the quiet screen with openPage(), fills or switches the box, and
// starts a run through confirmRun(). The results are read in three places: the requests the fake
// back-end recorded, the overlay, and the current route. A finished run ends on the websites
// screen, while a refused or failed one stays on the page.
class TestBatchSqlPage final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensInOneScriptMode();
    void modeSwitch();
    void runSendsPieces_data();
    void runSendsPieces();
    void perSiteBlocksWithCrLf();
    void failingPieceStopsTheRun();
    void emptyBoxIsRefused();
    void drops_data();
    void drops();
    void dragFeedback();
    void downloadTemplate();
    void closedWhileHeld();

private:
    BatchSqlPage *openPage(const QByteArray &reply = made("x", {"a.test", "b.test"}));
    void confirmRun();
    TextInput *box() { return child<TextInput>(m_page, "sqlScriptInput"); }
    QString barText() { return child<TextLabel>(m_page, "sqlBarText")->text(); }

    std::unique_ptr<ServersUiFixture> m_ui;
    // Turns null when the page is destroyed, which closedWhileHeld waits for before it lets the
    // late reply go.
    QPointer<BatchSqlPage> m_page;
};

// The quiet screen lies beneath the page, so closing the page has somewhere to return to.
void TestBatchSqlPage::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
    resetToRoute(QuietScreen::route);
}

void TestBatchSqlPage::cleanup()
{
    m_ui.reset();
}

// Sets the reply first, because the page asks for its script as soon as it opens. It returns null
// if the page does not show or its loading does not settle.
BatchSqlPage *TestBatchSqlPage::openPage(const QByteArray &reply)
{
    m_ui->fake().setReply("web.sql.make", reply);
    openRoute("/site/web_run_sql", screenArguments());
    if (!QTest::qWaitFor([&] { return (m_page = qobject_cast<BatchSqlPage *>(currentScreen())) != nullptr; }))
        return nullptr;
    // Expects exactly one web.sql.make request in the record, so a test that opens the page a
    // second time has to clear the requests beforehand.
    if (!QTest::qWaitFor(
            [&] { return m_ui->fake().requests("web.sql.make").size() == 1 && !isOverlayShown(); }))
        return nullptr;
    return m_page;
}

// Goes through the confirmation as the user does and returns right after the last click. The
// requests follow later, so the caller has to wait for them.
void TestBatchSqlPage::confirmRun()
{
    click(child<QPushButton>(m_page, "runButton"));
    auto *confirm = waitForDialog<AlertDialog>("confirmDialog");
    QVERIFY(confirm);
    QCOMPARE(child<TextLabel>(confirm, "confirmTitle")->text(), QStringLiteral("运行脚本"));
    QCOMPARE(child<TextLabel>(confirm, "confirmMessage")->text(),
             QStringLiteral("请认真检查SQL脚本，此操作不可撤回！"));
    click(child<QPushButton>(confirm, "confirmButton"));
}

void TestBatchSqlPage::opensInOneScriptMode()
{
    QVERIFY(openPage(made("a.test\n-- sql", {"a.test", "b.test", "c.test"})));
    // The opening request carries an empty script, and the selection follows it.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.sql.make")),
             (QStringList{"method=web.sql.make", "tap=installed", "script="} + kScope.mid(1)));
    // The reply did hold a text, but in one-script mode the box does not take it.
    QCOMPARE(box()->text(), QString());
    // The 3 is the length of the reply's domain_list, not the number of ticked ids, which is 2.
    QCOMPARE(barText(), QStringLiteral("已选3个网站，统一执行脚本"));
    QVERIFY(child<LabelledCheckbox>(m_page, "allSameBox")->value());
    QVERIFY(box()->textEdit()->placeholderText().startsWith("请输入需要批量执行的sql语句，一行一条；举例："));
    QCOMPARE(child<TextLabel>(m_page, "sqlDropText")->text(),
             QStringLiteral("将EXCEL文件拖到此处，自动生成SQL脚本。"));
    QCOMPARE(child<QPushButton>(m_page, "runButton")->toolTip(), QStringLiteral("执行SQL脚本"));
    shoot(&m_ui->window(), "batch_sql_page");
}

void TestBatchSqlPage::modeSwitch()
{
    QVERIFY(openPage());
    // Replaced before the switch, since changing the mode asks the back-end for the script again.
    m_ui->fake().setReply("web.sql.make", made("a.test\n-- a\n\nb.test\n-- b", {"a.test", "b.test"}));
    auto *allSame = child<LabelledCheckbox>(m_page, "allSameBox");
    clickBox(allSame);
    QTRY_COMPARE(box()->text(), QStringLiteral("a.test\n-- a\n\nb.test\n-- b"));
    // One request from the opening and one from the switch.
    QCOMPARE(m_ui->fake().requests("web.sql.make").size(), 2);
    QCOMPARE(barText(), QStringLiteral("已选2个网站，分别执行脚本"));
    QVERIFY(box()->textEdit()->placeholderText().startsWith(
        "请输入sql语句一行一条，不同网站用两个换行符隔开；举例："));
    shoot(&m_ui->window(), "batch_sql_page_per_site");

    // Back to one script: the box empties, the back-end's text is not taken.
    clickBox(allSame);
    // Checked without waiting: the box is emptied by the click itself, before the reply comes. The
    // second check below shows that the reply does not fill it again.
    QCOMPARE(box()->text(), QString());
    QTRY_COMPARE(m_ui->fake().requests("web.sql.make").size(), 3);
    QTRY_VERIFY(!isOverlayShown());
    QCOMPARE(box()->text(), QString());
    QCOMPARE(barText(), QStringLiteral("已选2个网站，统一执行脚本"));
}

// The pieces are the scripts the back-end must receive, in order, one request for each.
void TestBatchSqlPage::runSendsPieces_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("one empty line") << "UPDATE a SET x=1;\n\nUPDATE b SET y=2;"
                                    << QStringList{"UPDATE a SET x=1;", "UPDATE b SET y=2;"};
    // A run of several empty lines is one separator, so no empty piece is sent between the two
    // statements.
    QTest::newRow("three empty lines") << "UPDATE a SET x=1;\n\n\n\nUPDATE b SET y=2;"
                                       << QStringList{"UPDATE a SET x=1;", "UPDATE b SET y=2;"};
    // A single line break does not split: both statements go out in one request with the break
    // still between them.
    QTest::newRow("single line breaks")
        << "UPDATE a SET x=1;\nUPDATE b SET y=2;" << QStringList{"UPDATE a SET x=1;\nUPDATE b SET y=2;"};
    // Empty lines at the start or end give no pieces of their own.
    QTest::newRow("blank lines around") << "\n\nUPDATE a SET x=1;\n\n" << QStringList{"UPDATE a SET x=1;"};
}

void TestBatchSqlPage::runSendsPieces()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, pieces);
    QVERIFY(openPage());
    typeInto(box(), typed);
    // The box keeps the text exactly as typed, empty lines included; the splitting happens only
    // for the run.
    QCOMPARE(m_page->script(), typed);
    confirmRun();
    QVERIFY(m_ui->fake().waitForRequest("web.sql.run", int(pieces.size())));
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/site/web"));
    const QList<ReceivedRequest> runs = m_ui->fake().requests("web.sql.run");
    // The wait above is satisfied by enough requests, so the exact count is checked once the run
    // has left the page.
    QCOMPARE(runs.size(), pieces.size());
    for (qsizetype i = 0; i < pieces.size(); ++i)
        QCOMPARE(sentFields(runs.at(i)),
                 (QStringList{"method=web.sql.run", "tap=installed", "script=" + pieces.at(i)} +
                  kScope.mid(1) + QStringList{"all_same=true"}));
    // The websites screen alone, on its task tab with its filter.
    QJsonObject reopened = kWebsitesArguments;
    reopened.insert("tap", "task");
    QCOMPARE(currentRouteArguments(), reopened);
    // Nothing is left to go back to: the quiet screen and the page are both gone from beneath the
    // websites screen.
    QVERIFY(!canCloseRoute());
}

void TestBatchSqlPage::perSiteBlocksWithCrLf()
{
    QVERIFY(openPage());
    // The back-end's blocks with Windows line ends: split at the blank line all the same.
    m_ui->fake().setReply("web.sql.make",
                          made("a.test\r\nUPDATE a;\r\n\r\nb.test\r\nUPDATE b;", {"a.test", "b.test"}));
    clickBox(child<LabelledCheckbox>(m_page, "allSameBox"));
    // Each CR LF has become a plain line break, so the pair between the two blocks forms the empty
    // line at which the run is split.
    QTRY_COMPARE(box()->text(), QStringLiteral("a.test\nUPDATE a;\n\nb.test\nUPDATE b;"));
    QTRY_VERIFY(!isOverlayShown());
    confirmRun();
    QVERIFY(m_ui->fake().waitForRequest("web.sql.run", 2));
    const QList<ReceivedRequest> runs = m_ui->fake().requests("web.sql.run");
    QCOMPARE(runs.at(0).form.text("script"), QStringLiteral("a.test\nUPDATE a;"));
    QCOMPARE(runs.at(1).form.text("script"), QStringLiteral("b.test\nUPDATE b;"));
    // The mode goes with each piece; false tells the back-end that the blocks belong to different
    // sites.
    QCOMPARE(runs.at(1).form.text("all_same"), QStringLiteral("false"));
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/site/web"));
}

void TestBatchSqlPage::failingPieceStopsTheRun()
{
    QVERIFY(openPage());
    // The first reply has code 0 and lets the run go on, and the second stops it. The third would
    // be used only if the run wrongly continued.
    m_ui->fake().queueReplies("web.sql.run", {failure(0, ""), failure(1, "第二段执行失败"), failure(0, "")});
    typeInto(box(), "UPDATE a;\n\nUPDATE b;\n\nUPDATE c;");
    confirmRun();
    QTRY_COMPARE(overlayText(), QStringLiteral("第二段执行失败"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    // A request that must not come cannot be waited for, so the test leaves it time to appear
    // before counting.
    QTest::qWait(200);
    QCOMPARE(m_ui->fake().requests("web.sql.run").size(), 2);
    QCOMPARE(currentScreen(), m_page.data());
    // The whole text stays in the box, including the first piece, which has already run.
    QCOMPARE(box()->text(), QStringLiteral("UPDATE a;\n\nUPDATE b;\n\nUPDATE c;"));
}

void TestBatchSqlPage::emptyBoxIsRefused()
{
    QVERIFY(openPage());
    click(child<QPushButton>(m_page, "runButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请输入执行脚本"));
    QVERIFY(box()->isMarkedInvalid());
    QTest::qWait(100);
    // The refusal comes before the confirmation, so no dialog may open.
    QCOMPARE(topDialog(), nullptr);
    QVERIFY(m_ui->fake().requests("web.sql.run").isEmpty());
}

// The files are never created: the page judges the paths by number and suffix, and the fake
// back-end answers without reading them.
void TestBatchSqlPage::drops_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("refusal"); // empty: taken
    const QString folder = QDir::tempPath();
    // Both files have the accepted suffix, so only their number can be the reason for the refusal.
    QTest::newRow("two files") << QStringList{folder + "/a.xlsx", folder + "/b.xlsx"}
                               << "每次最多只能导入一个文档";
    QTest::newRow("xls") << QStringList{folder + "/a.xls"} << "请检查EXCEL文档类型是否正确";
    QTest::newRow("csv") << QStringList{folder + "/a.csv"} << "请检查EXCEL文档类型是否正确";
    // The suffix is compared without regard to case, and a name with a space and Chinese
    // characters reaches the back-end unchanged.
    QTest::newRow("capitals") << QStringList{folder + "/脚本 2.XLSX"} << "";
}

void TestBatchSqlPage::drops()
{
    QFETCH(QStringList, files);
    QFETCH(QString, refusal);
    QVERIFY(openPage());
    // This reply has no domain_list, so the check further down shows that the page keeps the
    // domains it got while opening.
    m_ui->fake().setReply("web.sql.excel.make", QJsonObject{{"script", "a.test\r\nUPDATE a;"}});
    QWidget *area = child<QWidget>(m_page, "sqlDropArea");
    dropFiles(area, files);
    QVERIFY(!m_page->isDragging());
    if (!refusal.isEmpty()) {
        QTRY_COMPARE(overlayText(), refusal);
        QCOMPARE(overlayContent(), OverlayContent::InfoToast);
        QTest::qWait(100);
        QVERIFY(m_ui->fake().requests("web.sql.excel.make").isEmpty());
        return;
    }
    QVERIFY(m_ui->fake().waitForRequest("web.sql.excel.make"));
    // The path goes out with the platform's own separators, not with the forward slashes used in
    // the test data.
    QCOMPARE(
        sentFields(m_ui->fake().lastRequest("web.sql.excel.make")),
        (QStringList{"method=web.sql.excel.make", "excel_path=" + QDir::toNativeSeparators(files.first())}));
    QTRY_COMPARE(box()->text(), QStringLiteral("a.test\nUPDATE a;"));
    // Taking a file also switches the page from one script for all to a script per site.
    QVERIFY(!child<LabelledCheckbox>(m_page, "allSameBox")->value());
    QVERIFY(!m_page->allSame());
    QCOMPARE(m_page->domainList(), (QStringList{"a.test", "b.test"}));
    QTRY_VERIFY(!isOverlayShown());
}

void TestBatchSqlPage::dragFeedback()
{
    QVERIFY(openPage());
    QWidget *area = child<QWidget>(m_page, "sqlDropArea");
    auto *text = child<TextLabel>(m_page, "sqlDropText");
    // Stops after the drag has entered, so the page stays in the state it has while the button is
    // held down.
    dropFiles(area, {QDir::tempPath() + "/a.xlsx"}, false);
    QVERIFY(m_page->isDragging());
    QCOMPARE(text->text(), QStringLiteral("请请松开鼠标"));
    shoot(&m_ui->window(), "batch_sql_page_dragging");
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(area, &leave);
    QVERIFY(!m_page->isDragging());
    QCOMPARE(text->text(), QStringLiteral("将EXCEL文件拖到此处，自动生成SQL脚本。"));
}

void TestBatchSqlPage::downloadTemplate()
{
    QVERIFY(openPage());
    m_ui->fake().setReply("web.sql.excel.demo", QJsonObject{{"excel_path", "C:\\data\\SQL模板.xlsx"}});
    click(child<QWidget>(m_page, "sqlTemplateLink"));
    QVERIFY(m_ui->fake().waitForRequest("web.sql.excel.demo"));
    // The template is requested for the domains from the opening reply, one field for each.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.sql.excel.demo")),
             (QStringList{"method=web.sql.excel.demo", "domain_list=a.test", "domain_list=b.test"}));
    QTRY_COMPARE(overlayText(), QStringLiteral("已保存至 C:\\data\\SQL模板.xlsx"));
    QCOMPARE(overlayContent(), OverlayContent::SuccessToast);
    // Still there after the usual two seconds.
    QVERIFY(overlayStaysFor(2600));

    m_ui->fake().setReply("web.sql.excel.demo", QJsonObject{}, 1, "无法保存文件");
    // The lasting success toast is removed first, so that the failure's message appears on a clear
    // window.
    dismissOverlay();
    click(child<QWidget>(m_page, "sqlTemplateLink"));
    QTRY_COMPARE(overlayText(), QStringLiteral("无法保存文件"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
}

void TestBatchSqlPage::closedWhileHeld()
{
    QVERIFY(openPage());
    // Held only after the page has opened; otherwise openPage() would wait in vain for its own
    // reply.
    m_ui->fake().holdReplies("web.sql.make");
    clickBox(child<LabelledCheckbox>(m_page, "allSameBox"));
    QVERIFY(m_ui->fake().waitForHeld("web.sql.make"));
    dismissOverlay();
    closeRoute();
    QTRY_VERIFY(!m_page);
    m_ui->fake().releaseHeld();
    QTest::qWait(200);
    // The late reply must neither bring the page back nor open another screen.
    QCOMPARE(currentRouteName(), QuietScreen::route);

    // Closed in the middle of a run: the later pieces are never sent.
    m_ui->fake().holdReplies("web.sql.make", false);
    // Empties the record because openPage() waits for exactly one web.sql.make request, and the
    // first half of the test has already left some.
    m_ui->fake().clearRequests();
    QVERIFY(openPage());
    m_ui->fake().holdReplies("web.sql.run");
    typeInto(box(), "UPDATE a;\n\nUPDATE b;");
    confirmRun();
    QVERIFY(m_ui->fake().waitForHeld("web.sql.run"));
    dismissOverlay();
    closeRoute();
    QTRY_VERIFY(!m_page);
    m_ui->fake().releaseHeld();
    QTest::qWait(200);
    // Two pieces were typed, but the second waits for the first one's reply, which arrives only
    // after the page is gone.
    QCOMPARE(m_ui->fake().requests("web.sql.run").size(), 1);
    // A run that had carried on to its end would have opened the websites screen here.
    QCOMPARE(currentRouteName(), QuietScreen::route);
}

QTEST_MAIN(TestBatchSqlPage)
#include "tst_batch_sql_page.moc"
