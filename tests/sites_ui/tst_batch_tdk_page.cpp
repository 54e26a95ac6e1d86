// The batch TDK screen driven as a person would against the fake back-end: the lines the
// back-end makes, every line checked before anything is sent, batches of 100 stopping at a
// refusal, and the way back to the websites screen's task tab.
#include "servers_ui/servers_ui_fixture.h"
#include "support/quiet_screen.h"

#include "sites/ui/batch_tdk_page.h"

namespace {
// These are the arguments of the websites screen, which the TDK screen carries along under "arg".
// After a run the websites route has to come back with this same object and one change: "tap" goes
// from "installed" to "task".
const QJsonObject kWebsitesArguments{{"tap", "installed"},    {"gid", 0},
                                     {"host_id", 4},          {"keyword", ""},
                                     {"title", "服务器网站"}, {"hide_back_button", false}};

// The selection reads as every site but number 8: check_all is true and 8 is listed in
// uncheck_ids. The empty keyword and check_ids have no counterpart in the request that
// loadsTheLines() expects.
QJsonObject screenArguments()
{
    return QJsonObject{{"tap", "installed"},
                       {"gid", 0},
                       {"host_id", 4},
                       {"keyword", ""},
                       {"check_all", true},
                       {"check_ids", QJsonArray{}},
                       {"uncheck_ids", QJsonArray{8}},
                       {"arg", kWebsitesArguments}};
}

// Builds a line with the five fields the screen accepts, joined by "||". Both %1 markers take the
// number, so line(3) is "s3.test||标题3||副标题||词||描述". As no two numbers give the same line, a lost,
// repeated or moved line shows up in a comparison.
QString line(int n)
{
    return QStringLiteral("s%1.test||标题%1||副标题||词||描述").arg(n);
}

QStringList lines(int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out.append(line(i));
    return out;
}
} // namespace

class TestBatchTdkPage final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadsTheLines();
    void linesAreCheckedFirst_data();
    void linesAreCheckedFirst();
    void batchesOfHundred_data();
    void batchesOfHundred();
    void failingBatchStops();
    void refusedMakeLeavesTheBoxEmpty();
    void closedWhileRunHeld();

private:
    // The default of two lines is what the "已选2个网站" text in loadsTheLines() counts.
    BatchTdkPage *openPage(const QStringList &made = {line(1), line(2)});
    void enterText(const QString &text) { box()->textEdit()->setPlainText(text); }
    void confirmRun();
    TextInput *box() { return child<TextInput>(m_page, "tdkInput"); }

    std::unique_ptr<ServersUiFixture> m_ui;
    // Does not own the screen. It turns null by itself when the screen is deleted, which
    // closedWhileRunHeld() waits for.
    QPointer<BatchTdkPage> m_page;
};

void TestBatchTdkPage::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
    // Every test starts on the quiet route, so closing the TDK screen has a known route to fall
    // back to.
    resetToRoute(QuietScreen::route);
}

void TestBatchTdkPage::cleanup()
{
    m_ui.reset();
}

// Opens the screen with the given lines as the back-end's answer and returns it once loading has
// settled, or nullptr if a wait runs out. Callers wrap it in QVERIFY, because the other helpers
// look their widgets up in m_page.
BatchTdkPage *TestBatchTdkPage::openPage(const QStringList &made)
{
    // The reply has to be in place before the route opens, since opening the screen is what sends
    // web.tdk.make.
    m_ui->fake().setReply("web.tdk.make", QJsonObject{{"tdk_list", QJsonArray::fromStringList(made)}});
    openRoute("/site/web_run_tdk", screenArguments());
    if (!QTest::qWaitFor([&] { return (m_page = qobject_cast<BatchTdkPage *>(currentScreen())) != nullptr; }))
        return nullptr;
    // Waits for the one request and for the overlay to go, so that a test types into the box only
    // after the load is over.
    if (!QTest::qWaitFor(
            [&] { return m_ui->fake().requests("web.tdk.make").size() == 1 && !isOverlayShown(); }))
        return nullptr;
    return m_page;
}

// Presses run, checks the warning and accepts it. A failed check in here returns from this helper
// only, not from the test that called it.
void TestBatchTdkPage::confirmRun()
{
    click(child<QPushButton>(m_page, "runButton"));
    auto *confirm = waitForDialog<AlertDialog>("confirmDialog");
    QVERIFY(confirm);
    QCOMPARE(child<TextLabel>(confirm, "confirmMessage")->text(),
             QStringLiteral("请认真检查网站TDK，此操作不可撤回！"));
    click(child<QPushButton>(confirm, "confirmButton"));
}

void TestBatchTdkPage::loadsTheLines()
{
    QVERIFY(openPage());
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.tdk.make")),
             (QStringList{"method=web.tdk.make", "tap=installed", "gid=0", "host_id=4", "check_all=true",
                          "uncheck_ids=8"}));
    QCOMPARE(box()->text(), line(1) + "\n" + line(2));
    QCOMPARE(
        child<TextLabel>(m_page, "tdkBarText")->text(),
        QStringLiteral("已选2个网站，格式：www.example.com||网站标题||网站副标题||网站关键词||网站描述"));
    QCOMPARE(child<QPushButton>(m_page, "runButton")->toolTip(), QStringLiteral("运行设置TDK"));
    shoot(&m_ui->window(), "batch_tdk_page");

    // The count stays the back-end's whatever is typed; a run ends on the task tab.
    enterText(line(1));
    // Five characters reach just past the count: "已选2个网". The box holds one line by now, yet the
    // number is still 2.
    QCOMPARE(child<TextLabel>(m_page, "tdkBarText")->text().left(5), QStringLiteral("已选2个网"));
    confirmRun();
    QVERIFY(m_ui->fake().waitForRequest("web.tdk.run"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.tdk.run")),
             (QStringList{"method=web.tdk.run", "tdk_list=" + line(1)}));
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/site/web"));
    QJsonObject reopened = kWebsitesArguments;
    reopened.insert("tap", "task");
    QCOMPARE(currentRouteArguments(), reopened);
    // The websites route is not stacked on top of the TDK screen, so there is nothing to close
    // back to.
    QVERIFY(!canCloseRoute());
}

// A refusal names the line by its number, counted from 1, and repeats it in full. The first bad
// line decides the message.
void TestBatchTdkPage::linesAreCheckedFirst_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal"); // empty: sent
    QTest::newRow("four fields") << line(1) + "\na.test||t||s||k"
                                 << "第2行:a.test||t||s||k设置出错请检查后重试！";
    QTest::newRow("six fields") << "a.test||t||s||k||d||x\n" + line(2)
                                << "第1行:a.test||t||s||k||d||x设置出错请检查后重试！";
    // Splitting at line breaks leaves an empty third line after the final break, and that counts
    // as a bad line instead of being dropped.
    QTest::newRow("line break at the end") << line(1) + "\n" + line(2) + "\n"
                                           << "第3行:设置出错请检查后重试！";
    QTest::newRow("blanks are not trimmed away") << line(1) + "\n  "
                                                 << "第2行:  设置出错请检查后重试！";
    // Eight bars are four separators and so five empty fields. The number of fields is right,
    // which is enough for the line to be sent.
    QTest::newRow("empty fields present") << "||||||||"
                                          << "";
}

void TestBatchTdkPage::linesAreCheckedFirst()
{
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    QVERIFY(openPage());
    enterText(text);
    confirmRun();
    if (refusal.isEmpty()) {
        QVERIFY(m_ui->fake().waitForRequest("web.tdk.run"));
        QCOMPARE(m_ui->fake().lastRequest("web.tdk.run").form.texts("tdk_list"), text.split('\n'));
        QTRY_COMPARE(currentRouteName(), QStringLiteral("/site/web"));
        return;
    }
    QTRY_COMPARE(overlayText(), refusal);
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    // Gives a request that should not exist time to arrive; checking at once could pass before it
    // got there.
    QTest::qWait(150);
    QVERIFY(m_ui->fake().requests("web.tdk.run").isEmpty());
    QCOMPARE(currentScreen(), m_page.data());
}

// 100 lines still fit one batch, 101 spill a single line into a second, and 250 end with a
// part-filled third.
void TestBatchTdkPage::batchesOfHundred_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("batches");
    QTest::newRow("100") << 100 << QList<int>{100};
    QTest::newRow("101") << 101 << QList<int>{100, 1};
    QTest::newRow("250") << 250 << QList<int>{100, 100, 50};
}

void TestBatchTdkPage::batchesOfHundred()
{
    QFETCH(int, count);
    QFETCH(QList<int>, batches);
    QVERIFY(openPage());
    enterText(lines(count).join('\n'));
    confirmRun();
    QVERIFY(m_ui->fake().waitForRequest("web.tdk.run", int(batches.size())));
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/site/web"));
    const QList<ReceivedRequest> runs = m_ui->fake().requests("web.tdk.run");
    // Also guards the loop below: a differing count ends the test here, so batches.at(i) stays in
    // range.
    QCOMPARE(runs.size(), batches.size());
    QStringList sent;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const QStringList batch = runs.at(i).form.texts("tdk_list");
        QCOMPARE(batch.size(), batches.at(i));
        sent += batch;
    }
    // The batches joined in the order received must equal the typed lines, which rules out gaps,
    // repeats and reordering at the borders between batches.
    QCOMPARE(sent, lines(count));
}

void TestBatchTdkPage::failingBatchStops()
{
    QVERIFY(openPage());
    // Code 0 lets the run go on and code 1 stops it. The 250 lines would need three batches, so a
    // third reply is queued to let a run that wrongly continued reach its end and be noticed.
    m_ui->fake().queueReplies("web.tdk.run", {failure(0, ""), failure(1, "第二批设置失败"), failure(0, "")});
    enterText(lines(250).join('\n'));
    confirmRun();
    QTRY_COMPARE(overlayText(), QStringLiteral("第二批设置失败"));
    // A refusal by the back-end is an info toast, while a line that fails the screen's own check
    // is an error toast.
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    QTest::qWait(200);
    QCOMPARE(m_ui->fake().requests("web.tdk.run").size(), 2);
    QCOMPARE(currentScreen(), m_page.data());
}

void TestBatchTdkPage::refusedMakeLeavesTheBoxEmpty()
{
    m_ui->fake().setReply("web.tdk.make", QJsonObject{}, 1, "请勾选需要设置TDK的站点");
    // openPage() is no use here: it would replace the refusal with a good reply and then wait for
    // the overlay to go away.
    openRoute("/site/web_run_tdk", screenArguments());
    QTRY_VERIFY((m_page = qobject_cast<BatchTdkPage *>(currentScreen())));
    QTRY_COMPARE(overlayText(), QStringLiteral("请勾选需要设置TDK的站点"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(box()->text(), QString());
    // Clears the first toast so that the next text read belongs to the click on run.
    tapAwayToast();
    click(child<QPushButton>(m_page, "runButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请输入执行脚本"));
    QTest::qWait(100);
    // An empty box is turned down before the confirmation, so no dialog may have opened.
    QCOMPARE(topDialog(), nullptr);
}

void TestBatchTdkPage::closedWhileRunHeld()
{
    QVERIFY(openPage());
    m_ui->fake().holdReplies("web.tdk.run");
    // 150 lines make batches of 100 and 50. The first is held at the back-end, which leaves the
    // second still to be sent when the screen closes.
    enterText(lines(150).join('\n'));
    confirmRun();
    QVERIFY(m_ui->fake().waitForHeld("web.tdk.run"));
    dismissOverlay();
    closeRoute();
    // The screen must be gone before the reply is let go, otherwise the reply would still meet a
    // living page.
    QTRY_VERIFY(!m_page);
    m_ui->fake().releaseHeld();
    QTest::qWait(200);
    // The second batch is never sent and nothing reopens.
    QCOMPARE(m_ui->fake().requests("web.tdk.run").size(), 1);
    QCOMPARE(currentRouteName(), QuietScreen::route);
}

QTEST_MAIN(TestBatchTdkPage)
#include "tst_batch_tdk_page.moc"
