// The websites' batch bar on a screen of its own inside the real main window, driven as a
// person would against the fake back-end: each action's "nothing selected" text, the exact
// fields of every batch request for ticked ids, all, and all but some, the pickers, where the
// screen goes afterwards, "全部停止" sending only the filter, and a screen closed while a
// picker's list is on its way.
#include "servers_ui/servers_ui_fixture.h"
#include "support/quiet_screen.h"

#include "common/lists/empty_state_view.h"
#include "common/dialogs/selectable_list_dialog.h"
#include "common/style/style.h"
#include "common/style/tap_area.h"
#include "sites/ui/website_batch_bar.h"

#include <QListWidget>
#include <QVBoxLayout>

// Lets a SelectionState be stored in a QVariant, which is how Qt Test carries the columns of its
// data tables. The macro belongs outside any namespace.
Q_DECLARE_METATYPE(SelectionState)

namespace {
// The arguments a websites screen would have been opened with. The tests copy them and replace
// only "tap"; the keyword holds a space on purpose, to show that it is split into two keywords.
const QJsonObject kArguments{{"tap", "installed"},  {"gid", 2},
                             {"host_id", 5},        {"keyword", "shop blog"},
                             {"title", "商城网站"}, {"hide_back_button", false}};

// The fields every batch request starts with after its method: tap (unless left out), gid,
// host_id, keywords, then the selection.
QStringList scopeFields(const SelectionState &selection, bool withTap = true)
{
    QStringList lines;
    // Clearing tips is the request that goes out without tap. Where tap is expected, the tests
    // using this helper have the bar on the installed tab.
    if (withTap)
        lines << "tap=installed";
    lines << "gid=2"
          << "host_id=5"
          << "keywords=shop"
          << "keywords=blog";
    // check_all is listed for every selection, the id lines only where there are ids. Ticking 7
    // and 9 gives check_all=false, check_ids=7, check_ids=9; all but 3 and 4 gives check_all=true,
    // uncheck_ids=3, uncheck_ids=4.
    lines << QStringLiteral("check_all=%1").arg(selection.check_all ? "true" : "false");
    for (qint64 id : selection.check_ids)
        lines << QStringLiteral("check_ids=%1").arg(id);
    for (qint64 id : selection.uncheck_ids)
        lines << QStringLiteral("uncheck_ids=%1").arg(id);
    return lines;
}

// Clicks the middle of a list row, counted from 0. The click goes to the viewport because
// visualItemRect() answers in the viewport's coordinates.
void pickEntry(SelectableListDialog *dialog, int row)
{
    QListWidget *list = dialog->entryList();
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}
} // namespace

// The bar knows its screen only through the callbacks in its context, so this class plays the
// websites screen: it holds the arguments, the selection and the empty flag and counts how often
// the list is cleared. A test opens the bar, sets these members, clicks an action and then
// compares requests, dialogs, toasts and the route.
class TestWebsiteBatchBar final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void actionsPerTab();
    void nothingSelected_data();
    void nothingSelected();
    void batchRequests_data();
    void batchRequests();
    void pickerRefusalAndEmptyList();
    void failedActionStays_data();
    void failedActionStays();
    void batchScreensGetTheSelection_data();
    void batchScreensGetTheSelection();
    void stopAll();
    void closedWhilePickerListHeld();

private:
    // A screen holding the bar on the given tab, with the current selection.
    WebsiteBatchBar *openBar(const QString &tab = QStringLiteral("installed"));
    // Looks a button of the bar up by its object name. Needs a bar that openBar() has put up
    // before.
    TapArea *action(const QString &name) { return child<TapArea>(m_bar, name); }

    std::unique_ptr<ServersUiFixture> m_ui;
    // Both are QPointers, so they turn null by themselves when a route change destroys the screen
    // and the bar with it; several tests read them for just that.
    QPointer<QWidget> m_screen;
    QPointer<WebsiteBatchBar> m_bar;
    QJsonObject m_arguments;
    // Read by the bar through a callback, so a test may set it after openBar() as long as it does
    // so before the click.
    SelectionState m_selection;
    bool m_listEmpty = false;
    // Counts calls instead of noting a yes or no, so a second, unwanted clearing after a refusal
    // would be seen.
    int m_listCleared = 0;
};

void TestWebsiteBatchBar::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
    // Qt Test uses one object of this class for all its functions and data rows, so values left by
    // the previous one have to be put back here.
    m_selection = {};
    m_listEmpty = false;
    m_listCleared = 0;
}

void TestWebsiteBatchBar::cleanup()
{
    m_ui.reset();
}

WebsiteBatchBar *TestWebsiteBatchBar::openBar(const QString &tab)
{
    // The screen is taken only after the route has changed; asked for too early, currentScreen()
    // could still give the one before. Callers have to check for the nullptr of a failed wait.
    resetToRoute(QuietScreen::route);
    if (!QTest::qWaitFor([] { return currentRouteName() == QuietScreen::route; }))
        return nullptr;
    m_screen = currentScreen();
    m_arguments = kArguments;
    m_arguments.insert("tap", tab);
    // The callbacks look at the members each time they are called and copy nothing now, so later
    // changes by a test reach the bar. They capture this, which Qt Test keeps alive for the whole
    // run.
    WebsiteBatchContext context{
        .screen = m_screen,
        .arguments = [this] { return m_arguments; },
        .selection = [this] { return m_selection; },
        .isListEmpty = [this] { return m_listEmpty; },
        .clearList = [this] { ++m_listCleared; },
    };
    auto *selectAll = new LabelledCheckbox({.label = new TextLabel("全选")});
    // The bar is handed this box from outside, so it gets its name here; actionsPerTab() looks it
    // up by that name to see that the bar shows and hides it too.
    selectAll->setObjectName("selectAllBox");
    m_bar = new WebsiteBatchBar(std::move(context), selectAll, m_screen);
    m_bar->setTab(tab);
    // A strip 50 pixels high along the bottom, starting right of the navigation rail: on a screen
    // 800 high it begins at 750, and its width is the screen's less the rail's.
    m_bar->setGeometry(Style::railWidth, m_screen->height() - 50, m_screen->width() - Style::railWidth, 50);
    // A widget added to a parent that is already visible stays hidden until it is shown, and
    // raise() puts it above whatever else lies on the screen.
    m_bar->show();
    m_bar->raise();
    return m_bar;
}

void TestWebsiteBatchBar::actionsPerTab()
{
    QVERIFY(openBar());
    const QStringList always{"selectAllBox", "batchDelete", "batchTdk", "batchSql",
                             "batchAdCode",  "batchLinks",  "batchSsl"};
    // isVisible() is true only if the parents are visible too, so this also fails when the bar
    // itself is not shown.
    const auto shown = [this](const QString &name) { return child<QWidget>(m_bar, name)->isVisible(); };
    for (const QString &name : always)
        QVERIFY2(shown(name), qPrintable(name));
    QVERIFY(!shown("batchClearTips"));
    QVERIFY(!shown("batchStopAll"));
    QCOMPARE(action("batchSql")->toolTip(), QStringLiteral("批量执行sql"));
    QCOMPARE(action("batchSsl")->toolTip(), QStringLiteral("开通https访问"));
    shoot(&m_ui->window(), "website_batch_bar");

    // The tabs are switched on the same bar, so the buttons have to be hidden again as well as
    // shown. On the task tab even the select-all box must go.
    m_bar->setTab("tip");
    QVERIFY(shown("batchClearTips"));
    QVERIFY(shown("batchDelete"));
    m_bar->setTab("task");
    QVERIFY(shown("batchStopAll"));
    for (const QString &name : always)
        QVERIFY2(!shown(name), qPrintable(name));
    QVERIFY(!shown("batchClearTips"));
}

void TestWebsiteBatchBar::nothingSelected_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::newRow("delete") << "batchDelete"
                            << "请勾选需要删除的站点";
    QTest::newRow("tdk") << "batchTdk"
                         << "请勾选需要设置TDK的站点";
    QTest::newRow("sql") << "batchSql"
                         << "请勾选需要执行SQL的站点";
    QTest::newRow("ad code") << "batchAdCode"
                             << "请勾选需要插入代码的站点";
    QTest::newRow("links") << "batchLinks"
                           << "请勾选需要插入内外链的站点";
    QTest::newRow("https") << "batchSsl"
                           << "请勾选需要开启或续签HTTPS的站点";
    QTest::newRow("clear tips") << "batchClearTips"
                                << "请勾选需要清除消息的站点";
}

void TestWebsiteBatchBar::nothingSelected()
{
    QFETCH(QString, action);
    QFETCH(QString, text);
    // Clearing tips is not offered on the installed tab, so the tip tab is used for all rows. The
    // selection is still the empty one from init().
    QVERIFY(openBar("tip"));
    // Drops what was sent while the window and the bar came up, so that the empty request list
    // further down speaks for the click alone.
    m_ui->fake().clearRequests();
    // QFETCH has made a local variable named action, which hides the member function; this->
    // reaches it.
    click(this->action(action));
    QTRY_COMPARE(overlayText(), text);
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    // A request or dialog could still follow the toast, so the test waits a little before it
    // states that there was none.
    QTest::qWait(100);
    QVERIFY(m_ui->fake().requests().isEmpty());
    QCOMPARE(topDialog(), nullptr);
    QCOMPARE(currentRouteName(), QuietScreen::route);
}

void TestWebsiteBatchBar::batchRequests_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<SelectionState>("selection");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("tail"); // the fields after the selection
    QTest::addColumn<QString>("reopenedTab");

    // Each selection is combined with each of the five actions below, which makes 15 rows, named
    // like "delete, ticked".
    const QList<std::pair<const char *, SelectionState>> selections{
        {"ticked", SelectionState{false, {7, 9}, {}}},
        {"all", SelectionState{true, {}, {}}},
        {"all but two", SelectionState{true, {}, {3, 4}}},
    };
    for (const auto &[name, selection] : selections) {
        QTest::addRow("delete, %s", name) << "batchDelete" << "installed" << selection << "web.delete"
                                          << QStringList{"del_web=false", "del_db=false"} << "task";
        QTest::addRow("ad code, %s", name)
            << "batchAdCode"
            << "installed" << selection << "code.web.insert" << QStringList{"code_id=12"} << "task";
        QTest::addRow("links, %s", name) << "batchLinks"
                                         << "installed" << selection << "code.link.insert"
                                         << QStringList{"link_gid=251016093000"} << "task";
        QTest::addRow("https, %s", name)
            << "batchSsl"
            << "installed" << selection << "web.ssl.apply" << QStringList{"ssl_auto=-2"} << "task";
        // The odd one out: it starts on the tip tab, has no fields after the selection and comes
        // back to the tip tab, while the other actions lead to the task tab.
        QTest::addRow("clear tips, %s", name)
            << "batchClearTips"
            << "tip" << selection << "web.tip.clear" << QStringList{} << "tip";
    }
}

void TestWebsiteBatchBar::batchRequests()
{
    QFETCH(QString, action);
    QFETCH(QString, tab);
    QFETCH(SelectionState, selection);
    QFETCH(QString, method);
    QFETCH(QStringList, tail);
    QFETCH(QString, reopenedTab);

    // Two codes are offered and the second is picked, so code_id=12 proves that the pick counts
    // and not simply the first entry.
    m_ui->fake().setReply(
        "code.web.search",
        QJsonObject{{"code_list", QJsonArray{QJsonObject{{"id", 11}, {"name", "统计代码"}},
                                             QJsonObject{{"id", 12}, {"name", "对联广告"}}}}});
    // Link groups carry 12-digit ids, which must reach the request digit for digit.
    m_ui->fake().setReply("code.link.search", QByteArray(R"({"code":0,"msg":"","link_list":[)"
                                                         R"({"id":21,"gid":251016093001,"txt":"a"},)"
                                                         R"({"id":22,"gid":251016093000,"txt":"b"}]})"));
    QVERIFY(openBar(tab));
    // Set after the bar is open and before the click, which is when the bar asks for it.
    m_selection = selection;
    click(this->action(action));

    if (method == "web.delete") {
        auto *where = waitForDialog<AlertDialog>("confirmDialog");
        QVERIFY(where);
        // Deleting takes two dialogs: this one settles where to delete, here leaving del_web and
        // del_db false, and the next one confirms the deletion itself.
        click(child<QPushButton>(where, "confirmButton")); // "仅删除本地"
        QVERIFY(confirmDelete());
    } else if (method == "web.ssl.apply") {
        // Offered as a first application, ZeroSSL chosen.
        auto *choice = waitForDialog<DialogLayer>("httpsChoiceDialog");
        QVERIFY(choice);
        click(child<QPushButton>(choice, "sslZeroSslButton"));
    } else if (method == "web.tip.clear") {
        auto *confirm = waitForDialog<AlertDialog>("confirmDialog");
        QVERIFY(confirm);
        QCOMPARE(child<TextLabel>(confirm, "confirmTitle")->text(), QStringLiteral("清除消息"));
        QCOMPARE(child<TextLabel>(confirm, "confirmMessage")->text(), QStringLiteral("清除所选站点提示消息"));
        QCOMPARE(child<QPushButton>(confirm, "confirmButton")->text(), QStringLiteral("清除"));
        click(child<QPushButton>(confirm, "confirmButton"));
    } else {
        auto *picker = waitForDialog<SelectableListDialog>();
        QVERIFY(picker);
        const QString title = method == "code.web.insert" ? "选择代码" : "选择链接组";
        QCOMPARE(child<TextLabel>(picker, "dialogTitle")->text(), title);
        if (method == "code.link.insert") {
            // The entry's text is checked before the click, so a shortened id would be noticed in
            // the list and not only in the request.
            QCOMPARE(picker->entryList()->item(1)->text(), QStringLiteral("251016093000"));
            QCOMPARE(sentFields(m_ui->fake().lastRequest("code.link.search")),
                     (QStringList{"method=code.link.search", "gid=0"}));
        } else {
            QCOMPARE(sentFields(m_ui->fake().lastRequest("code.web.search")),
                     QStringList{"method=code.web.search"});
        }
        pickEntry(picker, 1);
    }
    QVERIFY(m_ui->fake().waitForRequest(method));
    const QStringList expected =
        QStringList{"method=" + method} + scopeFields(selection, method != "web.tip.clear") + tail;
    QCOMPARE(sentFields(m_ui->fake().lastRequest(method)), expected);

    // A fresh websites screen on the tab, with the screen's own arguments.
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/site/web"));
    // Everything but the tab must come back as it was, title and hide_back_button included,
    // although neither is part of the request.
    QJsonObject reopened = kArguments;
    reopened.insert("tap", reopenedTab);
    QCOMPARE(currentRouteArguments(), reopened);
    // Nothing lies below the new screen, so the old one with its outdated list cannot be reached
    // by going back.
    QVERIFY(!canCloseRoute());
    QTRY_VERIFY(!isOverlayShown());
}

void TestWebsiteBatchBar::pickerRefusalAndEmptyList()
{
    m_ui->fake().setReply("code.web.search", QJsonObject{{"code_list", QJsonArray{}}});
    QVERIFY(openBar());
    m_selection = SelectionState{false, {7}, {}};
    click(action("batchAdCode"));
    auto *picker = waitForDialog<SelectableListDialog>();
    QVERIFY(picker);
    auto *empty = picker->findChild<EmptyStateView *>();
    QVERIFY(empty && empty->isVisible());
    QCOMPARE(empty->title(), QStringLiteral("暂无代码，请先添加广告和统计代码"));
    shoot(&m_ui->window(), "website_batch_bar_empty_codes");
    // Closes the picker without a choice; the check at the end that no insert request was sent
    // covers this too.
    picker->finish();
    QTRY_COMPARE(topDialog(), nullptr);

    // A refused list shows its message and opens nothing.
    m_ui->fake().setReply("code.link.search", QJsonObject{}, 1, "链接组读取失败");
    click(action("batchLinks"));
    QTRY_COMPARE(overlayText(), QStringLiteral("链接组读取失败"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    // The picker would open only after the list's reply, so the test gives it time before stating
    // that it did not.
    QTest::qWait(100);
    QCOMPARE(topDialog(), nullptr);
    QVERIFY(m_ui->fake().requests("code.web.insert").isEmpty());
    QVERIFY(m_ui->fake().requests("code.link.insert").isEmpty());
}

void TestWebsiteBatchBar::failedActionStays_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("method");
    // Tells which kind of toast the refusal must use: an error toast for https, an info toast for
    // the other two. The enum is carried as an int, and the actual value is cast the same way
    // before comparing.
    QTest::addColumn<int>("toast");
    QTest::newRow("ad code") << "batchAdCode"
                             << "code.web.insert" << int(OverlayContent::InfoToast);
    QTest::newRow("https") << "batchSsl"
                           << "web.ssl.apply" << int(OverlayContent::ErrorToast);
    QTest::newRow("clear tips") << "batchClearTips"
                                << "web.tip.clear" << int(OverlayContent::InfoToast);
}

void TestWebsiteBatchBar::failedActionStays()
{
    QFETCH(QString, action);
    QFETCH(QString, method);
    QFETCH(int, toast);
    m_ui->fake().setReply(
        "code.web.search",
        QJsonObject{{"code_list", QJsonArray{QJsonObject{{"id", 11}, {"name", "统计代码"}}}}});
    m_ui->fake().setReply(method, QJsonObject{}, 1, "后端拒绝");
    QVERIFY(openBar("tip"));
    // All websites with no single id listed is still a selection, so the action goes ahead and
    // does not stop at the "nothing selected" text.
    m_selection = SelectionState{true, {}, {}};
    click(this->action(action));
    if (method == "code.web.insert") {
        auto *picker = waitForDialog<SelectableListDialog>();
        QVERIFY(picker);
        pickEntry(picker, 0);
    } else if (method == "web.ssl.apply") {
        auto *choice = waitForDialog<DialogLayer>("httpsChoiceDialog");
        QVERIFY(choice);
        click(child<QPushButton>(choice, "sslZeroSslButton"));
    } else {
        auto *confirm = waitForDialog<AlertDialog>("confirmDialog");
        QVERIFY(confirm);
        click(child<QPushButton>(confirm, "confirmButton"));
    }
    QTRY_COMPARE(overlayText(), QStringLiteral("后端拒绝"));
    QCOMPARE(int(overlayContent()), toast);
    // A refusal must not lead to the websites screen as a success does: the route is unchanged and
    // the bar still exists.
    QCOMPARE(currentRouteName(), QuietScreen::route);
    QVERIFY(m_bar);
}

void TestWebsiteBatchBar::batchScreensGetTheSelection_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("route");
    QTest::newRow("tdk") << "batchTdk"
                         << "/site/web_run_tdk";
    QTest::newRow("sql") << "batchSql"
                         << "/site/web_run_sql";
}

void TestWebsiteBatchBar::batchScreensGetTheSelection()
{
    QFETCH(QString, action);
    QFETCH(QString, route);
    QVERIFY(openBar());
    m_selection = SelectionState{true, {}, {3, 4}};
    click(this->action(action));
    QTRY_COMPARE(currentRouteName(), route);
    // The filter and the selection lie at the top level, with check_ids present even when empty.
    // The complete arguments of the screen are nested under "arg", and only there are title and
    // hide_back_button found.
    QJsonObject expected{{"tap", "installed"},
                         {"gid", 2},
                         {"host_id", 5},
                         {"keyword", "shop blog"},
                         {"check_all", true},
                         {"check_ids", QJsonArray{}},
                         {"uncheck_ids", QJsonArray{3, 4}},
                         {"arg", m_arguments}};
    QCOMPARE(currentRouteArguments(), expected);
    // Above the websites screen, which stays.
    QVERIFY(canCloseRoute());
    QVERIFY(m_screen);
}

void TestWebsiteBatchBar::stopAll()
{
    QVERIFY(openBar("task"));
    // An empty task list only says so.
    m_listEmpty = true;
    click(action("batchStopAll"));
    QTRY_COMPARE(overlayText(), QStringLiteral("暂无任务 不需要停止"));
    QTest::qWait(100);
    QCOMPARE(topDialog(), nullptr);
    tapAwayToast();

    // Whatever is selected, only the filter goes out; the list is emptied in place.
    m_listEmpty = false;
    // Website 7 is selected to show that it makes no difference: the request below has neither tap
    // nor any of the selection's fields.
    m_selection = SelectionState{false, {7}, {}};
    click(action("batchStopAll"));
    auto *confirm = waitForDialog<AlertDialog>("confirmDialog");
    QVERIFY(confirm);
    QCOMPARE(child<TextLabel>(confirm, "confirmTitle")->text(), QStringLiteral("停止所有任务"));
    QCOMPARE(child<TextLabel>(confirm, "confirmMessage")->text(), QStringLiteral("是否停止执行所有任务？"));
    QCOMPARE(child<QPushButton>(confirm, "confirmButton")->text(), QStringLiteral("停止任务"));
    click(child<QPushButton>(confirm, "confirmButton"));
    QVERIFY(m_ui->fake().waitForRequest("web.task.stop"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.task.stop")),
             (QStringList{"method=web.task.stop", "gid=2", "host_id=5", "keywords=shop", "keywords=blog"}));
    // The list is cleared through the callback, exactly once, and the route stays as it is. This
    // differs from the other batch actions, which open a new websites screen.
    QTRY_COMPARE(m_listCleared, 1);
    QCOMPARE(currentRouteName(), QuietScreen::route);
    QVERIFY(!isOverlayShown());

    // A refusal shows its message and leaves the list.
    m_ui->fake().setReply("web.task.stop", QJsonObject{}, 1, "停止失败");
    click(action("batchStopAll"));
    confirm = waitForDialog<AlertDialog>("confirmDialog");
    QVERIFY(confirm);
    click(child<QPushButton>(confirm, "confirmButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("停止失败"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    // Still 1 from the successful stop before, so the refused one did not clear the list.
    QCOMPARE(m_listCleared, 1);
}

void TestWebsiteBatchBar::closedWhilePickerListHeld()
{
    QVERIFY(openBar());
    m_selection = SelectionState{false, {7}, {}};
    // Held before the click, so that the picker's list is sure to be on its way when the screen is
    // closed.
    m_ui->fake().holdReplies("code.web.search");
    click(action("batchAdCode"));
    QVERIFY(m_ui->fake().waitForHeld("code.web.search"));
    resetToRoute(QuietScreen::otherRoute);
    // The screen has to be gone before the reply is released, and the bar goes with it. Only then
    // does the answer meet an action whose widgets no longer exist.
    QTRY_VERIFY(!m_screen);
    QVERIFY(!m_bar);
    m_ui->fake().releaseHeld();
    // Time for the late reply to be handled. It may neither open a picker over the other screen
    // nor send an insert request.
    QTest::qWait(200);
    QCOMPARE(topDialog(), nullptr);
    QVERIFY(m_ui->fake().requests("code.web.insert").isEmpty());
}

QTEST_MAIN(TestWebsiteBatchBar)
#include "tst_website_batch_bar.moc"
