// The article list's bulk actions against the fake back-end: per action, tab and selection the
// exact request fields, the busy text while the reply is held (the confirmation closed before
// it), the toast and the rows and selection left; the failures and their toasts; "请选择文章"
// before any dialog; presses ignored while an action runs; code insertion refreshing 100 rows in
// place and reopening the list for 101; the export of a blank-titled draft and of a bad format;
// stopping tasks with the poll off during the request and on again after it, and a poll sent
// before the stop never bringing the stopped rows back; the confirmations' texts and the rewrite
// settings' title; code insertion with nothing loaded to refresh; "写文章" and "导入".
#include "article_script.h"

#include "articles/ui/article_bulk_bar.h"
#include "articles/ui/article_list_page.h"
#include "articles/ui/article_row.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/style/tap_area.h"
#include "common/forms/toggle_tabs.h"

#include <QPushButton>

// Drives an ArticleListPage by clicks on its rows, its bulk bar and its header, then compares what
// the fake back-end received with what the page, its model and the overlay show. A test mostly
// goes through openPage, which loads the rows and clears the request log, then pick, a click on
// the action, and answerDialog for the dialog that opens. The dialogs come from the DialogLauncher
// factories, shared state that init fills and cleanup empties around each data row. Replies that a
// check depends on are set, queued or held before the step that lets them arrive, because an early
// reply would end the very state being looked at.
Q_DECLARE_METATYPE(SelectionState)

namespace {
// Articles 1 to count of the tab's state.
QJsonArray listed(int count, qint64 status, qint64 first = 1)
{
    // The ids run upwards from first, so listed(3, 1) gives articles 1, 2 and 3 and listed(1, 2,
    // 9) gives article 9 alone. The status is the back-end's number, which the tests pass as tab +
    // 1.
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(article(first + i, status));
    return list;
}

// The selection keys as they go out: status, check_all, the two id lists (an empty list sends
// no field), no filter, and keywords as one empty text or, with emptyList, as no item.
QStringList selectionFields(int status, bool all, const QList<qint64> &ticked, const QList<qint64> &unticked,
                            bool emptyList = false)
{
    // The order matters, because the tests compare the whole sent list. selectionFields(1, false,
    // {1, 3}, {}) gives status=1, check_all=false, check_ids=1, check_ids=3, cate_id=0,
    // keyword_id=0, keywords= in that order.
    QStringList fields{QStringLiteral("status=%1").arg(status), all ? "check_all=true" : "check_all=false"};
    for (const qint64 id : ticked)
        fields.append(QStringLiteral("check_ids=%1").arg(id));
    for (const qint64 id : unticked)
        fields.append(QStringLiteral("uncheck_ids=%1").arg(id));
    fields << "cate_id=0" << "keyword_id=0";
    if (!emptyList)
        fields << "keywords=";
    return fields;
}

// Lets a row append its action's own fields to the shared selection keys. A bare braced list can't
// be an operand of +, which is why the callers spell out std::initializer_list<const char *>. The
// items are read as UTF-8, since some of them hold Chinese text such as "name=人性化".
QStringList operator+(QStringList head, std::initializer_list<const char *> tail)
{
    for (const char *item : tail)
        head.append(QString::fromUtf8(item));
    return head;
}

// What each scripted dialog returns.
const QJsonObject kPublishSetup{{"gid", 0}, {"title", "每日发布"}, {"web", QJsonObject{{"check_all", false}, {"check_ids", QJsonArray{5}}}}};
// The field array goes out as one field=... entry per item, in the array's order, and ext picks
// the method, here article.export.txt.
const QJsonObject kExportForm{{"ext", "txt"}, {"field", QJsonArray{"title", "content"}}, {"clear_html", true},
                              {"prefix", false}};
// Only reset and cate_keys appear in the expected request; cate_list is part of the dialog's
// result but isn't sent.
const QJsonObject kPicked{{"reset", true}, {"cate_keys", QJsonArray{"aaaaaa"}}, {"cate_list", QJsonArray()}};
const QJsonObject kRewrite{{"api_id", 3}, {"script", "s"}};
// This goes out as compact JSON in arg. QJsonObject keeps its keys sorted, so the expected text
// has align before every although they are written the other way round here.
const QJsonObject kImages{{"album_ids", QJsonArray{2}}, {"every", 300}, {"replace", false}, {"align", "center"}};
// Unlike the rewrite and image settings, these go out as plain fields: group_ids becomes
// gid_list=1 and gid_list=2, followed by every=200 and max=2.
const QJsonObject kCodes{{"group_ids", QJsonArray{1, 2}}, {"every", 200}, {"max", 2}};

// Fills six factories with dialogs whose result is fixed in advance, so that pressing save
// delivers a known value to the action. The writing and import dialogs are not among them; the
// test that needs those sets them itself. A test may also replace one of the six, as the export
// formats test does.
void installScriptedDialogs()
{
    auto &factories = DialogLauncher::factories();
    factories.publishTaskDialog = [](const DialogLauncher::PublishTaskOptions &) {
        return new ScriptedDialog(kPublishSetup);
    };
    factories.articleExportDialog = [] { return new ScriptedDialog(kExportForm); };
    factories.categoryPickerDialog = [] { return new ScriptedDialog(kPicked); };
    factories.rewriteSettingsDialog = [](const QString &title, const DialogLauncher::RewriteSettingsOptions &) {
        auto *dialog = new ScriptedDialog(kRewrite);
        // The title the action passed is kept as a property, so a test can check it although the
        // scripted dialog stands in for the settings window.
        dialog->setProperty("title", title);
        return dialog;
    };
    factories.imageInsertDialog = [] { return new ScriptedDialog(kImages); };
    factories.codeInsertDialog = [] { return new ScriptedDialog(kCodes); };
}

// Answers the dialog the action opened: its save (a scripted dialog) or "确定" (a confirmation).
bool answerDialog()
{
    // The dialog may open only after the click has returned, so this waits for it. False means
    // that no dialog came in time or that the top one is of neither known kind; callers wrap the
    // call in QVERIFY to stop there.
    if (!QTest::qWaitFor([] { return topDialog() != nullptr; }))
        return false;
    if (auto *scripted = dynamic_cast<ScriptedDialog *>(topDialog())) {
        click(scripted->saveButton());
        return true;
    }
    // Suits confirmations whose button reads "确定". The one for stopping tasks has "停止任务" instead,
    // so the tests of bulkStop press their button themselves.
    if (auto *alert = dynamic_cast<AlertDialog *>(topDialog())) {
        click(buttonWithText(alert, "确定"));
        return true;
    }
    return false;
}
} // namespace

// Qt Test runs init and cleanup around every data row as well as every plain test, so each row
// starts with a fresh fixture, page and request log. A slot ending in _data supplies the rows for
// the slot of the same name without the suffix.
class TestArticleBulkActions final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void requestFieldsAndRowsLeft_data();
    void requestFieldsAndRowsLeft();
    void failuresKeepRowsAndSelection_data();
    void failuresKeepRowsAndSelection();
    void confirmationTexts_data();
    void confirmationTexts();
    void nothingSelectedOpensNoDialog();
    void pressesIgnoredWhileRunning();
    void codesRefreshOrReopen_data();
    void codesRefreshOrReopen();
    void codesWithNothingLoadedToRefresh();
    void exportBlankTitleAndFormats();
    void stopTasksTurnsThePollOffAndOn();
    void stoppedTasksStayStopped_data();
    void stoppedTasksStayStopped();
    void writeAndImportFromTheHeader();

private:
    // Opens the list on the given tab with the given rows and returns the page, or nullptr if it
    // did not appear or load in time. The caller must check the result before using it.
    ArticleListPage *openPage(int tab, const QJsonArray &rows);
    // Ticks as pick says: "ticked" rows 1 and 3, "all", "allBut3" (select-all, then 3 unticked).
    void pick(ArticleListPage *page, const QString &how);
    // Lives from init to cleanup, so a page pointer obtained in one data row must not be kept for
    // the next.
    std::unique_ptr<ServersUiFixture> m_ui;
};

void TestArticleBulkActions::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    // A failure here makes Qt Test skip the test function for this round, so the tests can use the
    // fixture without checking it again.
    QVERIFY(m_ui->ready());
    installScriptedDialogs();
}

void TestArticleBulkActions::cleanup()
{
    // Dialogs and overlay are closed while the fixture still exists, and only then is it
    // destroyed.
    closeAllDialogs();
    dismissOverlay();
    m_ui.reset();
    // The factories outlive the fixture. Emptying them keeps a test's own replacements from
    // reaching the next test, which matters for the writing and import dialogs because init
    // doesn't overwrite those two.
    DialogLauncher::factories() = {};
}

ArticleListPage *TestArticleBulkActions::openPage(int tab, const QJsonArray &rows)
{
    // Both methods get the same rows because the task tab loads through article.task.search and
    // the other tabs through article.search; the caller needs to know only the tab.
    m_ui->fake().setReply("article.search", articleList(rows));
    m_ui->fake().setReply("article.task.search", articleList(rows));
    // Tab 0 is opened without arguments, so these tests also cover the route's default. The status
    // argument of the route is the tab's index, not the number sent to the back-end: tab 1 asks
    // for status=2.
    if (tab == 0)
        openRoute("/article");
    else
        openRoute("/article", QJsonObject{{"status", tab}});
    ArticleListPage *page = nullptr;
    if (!QTest::qWaitFor([&] { return (page = qobject_cast<ArticleListPage *>(currentScreen())) != nullptr; }))
        return nullptr;
    // The wait covers both the row count and the end of the loading overlay, since a click made
    // while the overlay is up could miss the page.
    if (!QTest::qWaitFor([&] { return page->model().rows().size() == rows.size() && !isOverlayShown(); }))
        return nullptr;
    // Later searches (the poll of marked rows) find nothing, so the marks stay as drawn.
    m_ui->fake().setReply("article.search", articleList({}));
    // From here the request log holds only what the test causes, so a test may take the first
    // article.search as the one its action sent. The reply to article.task.search is left alone,
    // and the task tab's poll keeps returning the given rows.
    m_ui->fake().clearRequests();
    return page;
}

// Needs rows 1 and 3 to be loaded when how is "ticked" or "allBut3". It starts from an empty
// selection: a row that was already ticked would be unticked by the click.
void TestArticleBulkActions::pick(ArticleListPage *page, const QString &how)
{
    if (how == QStringLiteral("ticked")) {
        click(page->row(1)->tickArea());
        click(page->row(3)->tickArea());
        return;
    }
    // Shared by "all" and "allBut3". With select-all on, a click on a row makes it an exception,
    // so "allBut3" on four rows leaves check_all true, 3 in the unticked list and 1, 2 and 4 as
    // the selected loaded rows.
    clickBox(child<LabelledCheckbox>(page, "selectAllBox"));
    if (how == QStringLiteral("allBut3"))
        click(page->row(3)->tickArea());
}

void TestArticleBulkActions::requestFieldsAndRowsLeft_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("fields");
    // An empty text still expects the busy overlay, just without words; only "-" says that no
    // overlay may be shown.
    QTest::addColumn<QString>("busy");  // the status text while the reply is held; "-" for no overlay
    QTest::addColumn<QString>("toast"); // shown after the reply; "" for none looked at
    QTest::addColumn<QList<qint64>>("left");
    QTest::addColumn<QString>("mark"); // the task text of the chosen rows afterwards
    // The value is {select-all, ticked ids, unticked ids}. SelectionState can be a column only
    // because it is declared as a metatype at the top of the file.
    QTest::addColumn<SelectionState>("after");

    using Ids = QList<qint64>;
    const Ids all{1, 2, 3, 4};
    const QString exported = QStringLiteral("导出完成，文件保存在 D:\\导出\\文章.txt");
    // Ticked rows are taken out in place. The later article.search reply is empty, so a reload
    // here would leave no rows instead of 2 and 4.
    QTest::newRow("delete drafts ticked")
        << "bulkDelete" << 0 << "ticked" << "article.delete" << selectionFields(1, false, {1, 3}, {}) << ""
        << "" << Ids{2, 4} << "" << SelectionState{};
    QTest::newRow("delete drafts all but one")
        << "bulkDelete" << 0 << "allBut3" << "article.delete" << selectionFields(1, true, {}, {3}) << "" << ""
        << Ids{3} << "" << SelectionState{};
    QTest::newRow("delete published all")
        << "bulkDelete" << 1 << "all" << "article.delete" << selectionFields(2, true, {}, {}) << "" << "" << Ids{}
        << "" << SelectionState{};
    // A draft given to a publish task leaves the drafts tab, whereas in the next rows the
    // published articles stay listed.
    QTest::newRow("publish drafts ticked")
        << "bulkPublish" << 0 << "ticked" << "article.publish.add"
        << selectionFields(1, false, {1, 3}, {}) + std::initializer_list<const char *>{
               "publish={\"gid\":0,\"title\":\"每日发布\",\"web\":{\"check_all\":false,\"check_ids\":[5]}}"}
        << "正在加入发布任务" << "成功添加发布任务" << Ids{2, 4} << "" << SelectionState{};
    // The rows stay, and so do the single ticks. After the same action with select-all, in the row
    // below, the selection ends empty.
    QTest::newRow("publish published ticked")
        << "bulkPublish" << 1 << "ticked" << "article.publish.add"
        << selectionFields(2, false, {1, 3}, {}) + std::initializer_list<const char *>{
               "publish={\"gid\":0,\"title\":\"每日发布\",\"web\":{\"check_all\":false,\"check_ids\":[5]}}"}
        << "正在加入发布任务" << "成功添加发布任务" << all << "" << SelectionState{false, {1, 3}, {}};
    QTest::newRow("publish published all but one")
        << "bulkPublish" << 1 << "allBut3" << "article.publish.add"
        << selectionFields(2, true, {}, {3}) + std::initializer_list<const char *>{
               "publish={\"gid\":0,\"title\":\"每日发布\",\"web\":{\"check_all\":false,\"check_ids\":[5]}}"}
        << "正在加入发布任务" << "成功添加发布任务" << all << "" << SelectionState{};
    QTest::newRow("export drafts all")
        << "bulkExport" << 0 << "all" << "article.export.txt"
        << selectionFields(1, true, {}, {}) + std::initializer_list<const char *>{"field=title", "field=content",
                                                                                   "clear_html=true", "prefix=false"}
        << "导出并保存txt" << exported << Ids{} << "" << SelectionState{};
    QTest::newRow("export published all but one")
        << "bulkExport" << 1 << "allBut3" << "article.export.txt"
        << selectionFields(2, true, {}, {3}) + std::initializer_list<const char *>{"field=title", "field=content",
                                                                                    "clear_html=true", "prefix=false"}
        << "导出并保存txt" << exported << all << "" << SelectionState{};
    // Setting categories changes neither the rows nor the selection, whether single rows are
    // ticked or select-all is on with an exception.
    QTest::newRow("categories drafts ticked")
        << "bulkCategories" << 0 << "ticked" << "article.cate.set"
        << selectionFields(1, false, {1, 3}, {}) + std::initializer_list<const char *>{"reset=true",
                                                                                        "cate_keys=aaaaaa"}
        << "" << "" << all << "" << SelectionState{false, {1, 3}, {}};
    QTest::newRow("categories published all but one")
        << "bulkCategories" << 1 << "allBut3" << "article.cate.set"
        << selectionFields(2, true, {}, {3}) + std::initializer_list<const char *>{"reset=true", "cate_keys=aaaaaa"}
        << "" << "" << all << "" << SelectionState{true, {}, {3}};
    // Humanising has no settings, so arg goes out as an empty field rather than being left out.
    // The rows stay, the chosen ones get the mark and the selection is cleared.
    QTest::newRow("humanise drafts ticked")
        << "bulkHumanise" << 0 << "ticked" << "article.task.add"
        << selectionFields(1, false, {1, 3}, {}) + std::initializer_list<const char *>{"name=人性化", "arg="} << "-"
        << "" << all << "准备人性化" << SelectionState{};
    QTest::newRow("humanise published all")
        << "bulkHumanise" << 1 << "all" << "article.task.add"
        << selectionFields(2, true, {}, {}) + std::initializer_list<const char *>{"name=人性化", "arg="} << "-" << ""
        << all << "准备人性化" << SelectionState{};
    QTest::newRow("rewrite drafts all but one")
        << "bulkRewrite" << 0 << "allBut3" << "article.task.add"
        << selectionFields(1, true, {}, {3}) + std::initializer_list<const char *>{
               "name=改写", "arg={\"api_id\":3,\"script\":\"s\"}"}
        << "" << "" << all << "准备改写" << SelectionState{};
    QTest::newRow("images published ticked")
        << "bulkImages" << 1 << "ticked" << "article.task.add"
        << selectionFields(2, false, {1, 3}, {}) + std::initializer_list<const char *>{
               "name=配图", "arg={\"album_ids\":[2],\"align\":\"center\",\"every\":300,\"replace\":false}"}
        << "" << "" << all << "准备配图" << SelectionState{};
    // Code insertion is the action whose selection is sent without a keywords field, hence the
    // last argument true; the other actions send "keywords=".
    QTest::newRow("codes drafts ticked")
        << "bulkCodes" << 0 << "ticked" << "article.code.insert.all"
        << selectionFields(1, false, {1, 3}, {}, true) + std::initializer_list<const char *>{
               "gid_list=1", "gid_list=2", "every=200", "max=2"}
        << "-" << "" << all << "" << SelectionState{};
    QTest::newRow("codes published all but one")
        << "bulkCodes" << 1 << "allBut3" << "article.code.insert.all"
        << selectionFields(2, true, {}, {3}, true) + std::initializer_list<const char *>{
               "gid_list=1", "gid_list=2", "every=200", "max=2"}
        << "-" << "" << all << "" << SelectionState{};
}

void TestArticleBulkActions::requestFieldsAndRowsLeft()
{
    QFETCH(QString, action);
    QFETCH(int, tab);
    QFETCH(QString, how);
    QFETCH(QString, method);
    QFETCH(QStringList, fields);
    QFETCH(QString, busy);
    QFETCH(QString, toast);
    QFETCH(QList<qint64>, left);
    QFETCH(QString, mark);
    QFETCH(SelectionState, after);

    ArticleListPage *page = openPage(tab, listed(4, tab + 1));
    QVERIFY(page);
    pick(page, how);
    // Taken before the action, because many actions clear the selection and the later checks still
    // need to know which rows were chosen. For "allBut3" this is 1, 2 and 4.
    const QList<qint64> chosen = page->model().selectedIds();
    if (method == QStringLiteral("article.export.txt"))
        m_ui->fake().setReply(method, json(QJsonObject{{"code", 0}, {"msg", ""}, {"export_path", "D:\\导出\\文章.txt"}}));
    if (method == QStringLiteral("article.delete") && how != QStringLiteral("ticked")) {
        // With every article selected the back-end deletes those not loaded too: it keeps only
        // the exceptions, and the list comes again from page 1.
        QJsonArray kept;
        for (const qint64 id : left)
            kept.append(article(id, tab + 1));
        m_ui->fake().setReply("article.search", articleList(kept));
    }
    // The refresh returns only the chosen articles, with new titles. That lets the end of the test
    // tell rows that were replaced from rows that kept their old title.
    if (method == QStringLiteral("article.code.insert.all")) {
        QJsonArray refreshed;
        for (const qint64 id : chosen) {
            QJsonObject changed = article(id, tab + 1);
            changed.insert("title", QStringLiteral("已插入代码%1").arg(id));
            refreshed.append(changed);
        }
        m_ui->fake().setReply("article.search", articleList(refreshed));
    }
    // Held before the click, or the reply could arrive before the busy state is looked at.
    m_ui->fake().holdReplies(method);
    click(child<TapArea>(page, action));
    // The rewrite dialog is looked at first and left open; answerDialog then finds the same dialog
    // on top and saves it.
    if (action == QStringLiteral("bulkRewrite")) {
        // "改写" opens the rewrite settings titled "智能改写".
        auto *settings = waitForDialog<ScriptedDialog>();
        QVERIFY(settings);
        QCOMPARE(settings->property("title").toString(), QStringLiteral("智能改写"));
    }
    QVERIFY(answerDialog());
    QVERIFY(m_ui->fake().waitForHeld(method));
    // The whole list is compared, so an extra, missing or reordered field fails the row as much as
    // a wrong value.
    QCOMPARE(sentFields(m_ui->fake().lastRequest(method)), QStringList{"method=" + method} + fields);
    // The dialog or confirmation has closed before the request; the busy text shows during it.
    QCOMPARE(topDialog(), nullptr);
    if (busy == QStringLiteral("-")) {
        QVERIFY(!isOverlayShown());
    } else {
        QCOMPARE(overlayContent(), OverlayContent::Busy);
        QCOMPARE(overlayText(), busy);
    }
    // The hold is lifted before the waiting reply is let go, so a further request of the same
    // method would be answered at once.
    m_ui->fake().holdReplies(method, false);
    m_ui->fake().releaseHeld(method);

    // The reply is handled in the event loop, so these comparisons retry. Where an action changes
    // neither rows nor selection, as with categories, they pass at once and the overlay check
    // after them does the waiting.
    QTRY_COMPARE(shownIds(page), left);
    QTRY_COMPARE(page->model().selection(), after);
    if (!toast.isEmpty())
        QTRY_COMPARE(overlayText(), toast);
    else
        QTRY_VERIFY(!isOverlayShown());
    for (const qint64 id : left) {
        const bool wasChosen = chosen.contains(id);
        const QString task = child<TextLabel>(page->row(id), "articleTaskText")->text();
        // A badge is expected only on rows that were chosen, and only for actions that leave a
        // mark. With "allBut3" and "准备改写", rows 1, 2 and 4 must show it and row 3 must not.
        QCOMPARE(page->row(id)->showsBadge(), wasChosen && !mark.isEmpty());
        if (wasChosen && !mark.isEmpty()) {
            QCOMPARE(task, mark);
            // The model must also count the marked row as running, not merely draw the text.
            QVERIFY(page->model().runningIds().contains(id));
        }
        if (method == QStringLiteral("article.code.insert.all")) {
            // Read without a retry, so the refreshed rows have to be in place by the time the
            // selection is seen to be empty.
            const QString title = child<TextLabel>(page->row(id), "articleTitle")->text();
            QCOMPARE(title, wasChosen ? QStringLiteral("已插入代码%1").arg(id) : QStringLiteral("文章标题%1").arg(id));
        }
    }
    if (method == QStringLiteral("article.code.insert.all")) {
        // The refresh names the three statuses 0, 1 and 2 rather than the tab's own, and gives the
        // chosen rows as ids. For "allBut3" the list ends with ids=1, ids=2, ids=4.
        QStringList refresh{"method=article.search", "page=1", "limit=100", "keyword_id=0", "cate_id=0", "status=0",
                            "status=1", "status=2"};
        for (const qint64 id : chosen)
            refresh.append(QStringLiteral("ids=%1").arg(id));
        QCOMPARE(sentFields(m_ui->fake().requests("article.search").first()), refresh);
    }
    if (QTest::currentDataTag() == QByteArrayLiteral("humanise drafts ticked"))
        shoot(&m_ui->window(), "article_bulk_marked");
}

void TestArticleBulkActions::failuresKeepRowsAndSelection_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("method");
    // The kind of toast depends on the action: deleting and publishing report a refusal as an
    // error, the other six as information. The text is the back-end's message in both cases.
    QTest::addColumn<OverlayContent>("toast");
    QTest::newRow("delete") << "bulkDelete" << "article.delete" << OverlayContent::ErrorToast;
    QTest::newRow("publish") << "bulkPublish" << "article.publish.add" << OverlayContent::ErrorToast;
    QTest::newRow("export") << "bulkExport" << "article.export.txt" << OverlayContent::InfoToast;
    QTest::newRow("categories") << "bulkCategories" << "article.cate.set" << OverlayContent::InfoToast;
    QTest::newRow("humanise") << "bulkHumanise" << "article.task.add" << OverlayContent::InfoToast;
    QTest::newRow("rewrite") << "bulkRewrite" << "article.task.add" << OverlayContent::InfoToast;
    QTest::newRow("images") << "bulkImages" << "article.task.add" << OverlayContent::InfoToast;
    QTest::newRow("codes") << "bulkCodes" << "article.code.insert.all" << OverlayContent::InfoToast;
}

void TestArticleBulkActions::failuresKeepRowsAndSelection()
{
    QFETCH(QString, action);
    QFETCH(QString, method);
    QFETCH(OverlayContent, toast);
    ArticleListPage *page = openPage(0, listed(4, 1));
    QVERIFY(page);
    pick(page, "ticked");
    // The refusal is the standing reply for the method, and its msg has to reach the toast
    // unchanged.
    m_ui->fake().setReply(method, failure(7, "后端拒绝了请求"));
    click(child<TapArea>(page, action));
    QVERIFY(answerDialog());
    QVERIFY(m_ui->fake().waitForRequest(method));
    QTRY_COMPARE(overlayText(), QStringLiteral("后端拒绝了请求"));
    QCOMPARE(overlayContent(), toast);
    QCOMPARE(shownIds(page), (QList<qint64>{1, 2, 3, 4}));
    // The ticks must survive a failure, so that the user can try the same action again without
    // choosing the rows anew.
    QCOMPARE(page->model().selection(), (SelectionState{false, {1, 3}, {}}));
    QVERIFY(!page->row(1)->showsBadge());
    // Nothing refreshed after a failed code insertion.
    QTest::qWait(50);
    QVERIFY(m_ui->fake().requests("article.search").isEmpty());
}

void TestArticleBulkActions::confirmationTexts_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    // The label of the confirming button, which for stopping tasks is the same as the title,
    // "停止任务".
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("method");
    QTest::newRow("delete") << "bulkDelete" << 0 << "删除文章" << "此操作无法撤销，是否确认删除选中文章？" << "确定"
                            << "article.delete";
    QTest::newRow("humanise") << "bulkHumanise" << 1 << "文章人性化" << "人性化所选文章防止AI检测，提升收录。"
                              << "确定" << "article.task.add";
    QTest::newRow("stop tasks") << "bulkStop" << 2 << "停止任务" << "是否停止所选任务？" << "停止任务"
                                << "article.task.stop";
}

void TestArticleBulkActions::confirmationTexts()
{
    QFETCH(QString, action);
    QFETCH(int, tab);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, confirm);
    QFETCH(QString, method);
    // Three rows are enough for pick to tick 1 and 3. The tab differs by action because the bar on
    // the task tab offers bulkStop and hides bulkDelete, while the drafts tab hides bulkStop.
    ArticleListPage *page = openPage(tab, listed(3, tab + 1));
    QVERIFY(page);
    pick(page, "ticked");
    click(child<TapArea>(page, action));
    auto *alert = waitForDialog<AlertDialog>("confirmDialog");
    QVERIFY(alert);
    QCOMPARE(child<TextLabel>(alert, "confirmTitle")->text(), title);
    QCOMPARE(child<TextLabel>(alert, "confirmMessage")->text(), message);
    QVERIFY(buttonWithText(alert, confirm));
    QVERIFY(buttonWithText(alert, "取消"));
    // "取消" ends the action: nothing sent, the rows and the selection as they were.
    click(buttonWithText(alert, "取消"));
    QTRY_COMPARE(topDialog(), nullptr);
    QTest::qWait(50);
    QVERIFY(m_ui->fake().requests(method).isEmpty());
    QCOMPARE(shownIds(page), (QList<qint64>{1, 2, 3}));
    QCOMPARE(page->model().selection(), (SelectionState{false, {1, 3}, {}}));
    // The bar knows a running action by a shorter name than the button's. If cancelling left that
    // name marked as running, later presses of the button would be ignored.
    const QString running = action == QStringLiteral("bulkDelete")     ? QStringLiteral("delete")
                            : action == QStringLiteral("bulkHumanise") ? QStringLiteral("humanise")
                                                                       : QStringLiteral("stop");
    QTRY_VERIFY(!page->bulkBar()->isRunning(running));
}

void TestArticleBulkActions::nothingSelectedOpensNoDialog()
{
    ArticleListPage *page = openPage(0, listed(2, 1));
    QVERIFY(page);
    for (const char *action : {"bulkDelete", "bulkPublish", "bulkExport", "bulkCategories", "bulkHumanise",
                               "bulkRewrite", "bulkImages", "bulkCodes"}) {
        click(child<TapArea>(page, action));
        // Compared without a retry: the toast has to be there when the click returns.
        QCOMPARE(overlayText(), QStringLiteral("请选择文章"));
        QCOMPARE(overlayContent(), OverlayContent::InfoToast);
        // Gives a dialog that opens a little later the chance to appear, so that its absence means
        // something.
        QTest::qWait(30);
        QCOMPARE(topDialog(), nullptr);
        // Removes the toast before the next action. Otherwise the old one, with the same text,
        // could satisfy the check for a button that did nothing.
        tapAwayToast();
    }
    QVERIFY(m_ui->fake().requests().isEmpty() ||
            std::all_of(m_ui->fake().requests().cbegin(), m_ui->fake().requests().cend(),
                        [](const ReceivedRequest &request) { return request.method == "article.search"; }));
    // The bar's labels and icons as a person sees them, and the header's two actions.
    QCOMPARE(child<TapArea>(page, "importArticlesLink")->toolTip(), QStringLiteral("导入文章"));
    QCOMPARE(child<QPushButton>(page, "writeArticlesButton")->text(), QStringLiteral("写文章"));
    // The stop button exists in the bar on this tab too but is hidden.
    QVERIFY(!child<TapArea>(page, "bulkStop")->isVisible());
    pick(page, "all");
    shoot(&m_ui->window(), "article_bulk_bar");
}

void TestArticleBulkActions::pressesIgnoredWhileRunning()
{
    ArticleListPage *page = openPage(0, listed(3, 1));
    QVERIFY(page);
    pick(page, "ticked");
    // Humanising shows no overlay: a second press during the request queues nothing more.
    m_ui->fake().holdReplies("article.task.add");
    click(child<TapArea>(page, "bulkHumanise"));
    QVERIFY(answerDialog());
    QVERIFY(m_ui->fake().waitForHeld("article.task.add"));
    QVERIFY(page->bulkBar()->isRunning("humanise"));
    click(child<TapArea>(page, "bulkHumanise"));
    QTest::qWait(100);
    QCOMPARE(topDialog(), nullptr);
    QCOMPARE(m_ui->fake().requests("article.task.add").size(), 1);
    m_ui->fake().holdReplies("article.task.add", false);
    m_ui->fake().releaseHeld("article.task.add");
    QTRY_VERIFY(!page->bulkBar()->isRunning("humanise"));
    // The badge on row 1 shows that the first press was carried through although the second was
    // ignored.
    QTRY_VERIFY(page->row(1)->showsBadge());

    // The same for the codes; afterwards the button works again.
    click(page->row(2)->tickArea());
    m_ui->fake().holdReplies("article.code.insert.all");
    click(child<TapArea>(page, "bulkCodes"));
    QVERIFY(answerDialog());
    QVERIFY(m_ui->fake().waitForHeld("article.code.insert.all"));
    click(child<TapArea>(page, "bulkCodes"));
    QTest::qWait(100);
    QCOMPARE(topDialog(), nullptr);
    m_ui->fake().holdReplies("article.code.insert.all", false);
    m_ui->fake().releaseHeld("article.code.insert.all");
    QTRY_VERIFY(!page->bulkBar()->isRunning("codes"));
    QCOMPARE(m_ui->fake().requests("article.code.insert.all").size(), 1);
    // The next click on row 2 must tick it. If the old selection were still there, the same click
    // would untick it and leave nothing selected.
    QTRY_VERIFY(page->model().selection().isEmpty());
    click(page->row(2)->tickArea());
    click(child<TapArea>(page, "bulkCodes"));
    QVERIFY(answerDialog());
    // The second argument is the total number of requests for the method, so 2 means one more than
    // the single request seen above.
    QVERIFY(m_ui->fake().waitForRequest("article.code.insert.all", 2));
}

void TestArticleBulkActions::codesRefreshOrReopen_data()
{
    QTest::addColumn<int>("count");
    // The refresh asks for limit=100, so 100 ids still fit into one page of the reply and 101
    // don't. These two counts are the last on one side and the first on the other.
    QTest::newRow("100 refreshed in place") << 100;
    QTest::newRow("101 reopen the list") << 101;
}

void TestArticleBulkActions::codesRefreshOrReopen()
{
    QFETCH(int, count);
    // The fake puts all the rows into its first reply, even though the list asks for 20 at a time,
    // so no scrolling is needed to have 100 or 101 of them loaded.
    ArticleListPage *page = openPage(1, listed(count, 2));
    QVERIFY(page);
    pick(page, "all");
    QJsonObject changed = article(7, 2);
    changed.insert("title", "插入代码后");
    // Only article 7 comes back, with a new title. In the first case this shows that the refresh
    // merges into the rows instead of replacing the list.
    m_ui->fake().setReply("article.search", articleList({changed}));
    // Becomes null when the page is destroyed, which is how the test sees that the list was really
    // replaced. After that the plain pointer must not be used.
    QPointer<ArticleListPage> first(page);
    click(child<TapArea>(page, "bulkCodes"));
    QVERIFY(answerDialog());
    QVERIFY(m_ui->fake().waitForRequest("article.search"));
    const QStringList sent = sentFields(m_ui->fake().requests("article.search").first());
    if (count == 100) {
        // The changed rows fetched again by id; rows not returned stay as they were.
        QCOMPARE(sent.filter(QRegularExpression("^ids=")).size(), 100);
        QVERIFY(sent.contains("limit=100"));
        QTRY_COMPARE(page->model().row(7).value("title").toString(), QStringLiteral("插入代码后"));
        QCOMPARE(child<TextLabel>(scrolledTo(page, 7), "articleTitle")->text(), QStringLiteral("插入代码后"));
        QCOMPARE(child<TextLabel>(scrolledTo(page, 8), "articleTitle")->text(), QStringLiteral("文章标题8"));
        QCOMPARE(currentScreen(), page);
        QVERIFY(page->model().selection().isEmpty());
        return;
    }
    // More than 100: a new list in its place on the same tab, its page 1 loaded afresh.
    QCOMPARE(sent, (QStringList{"method=article.search", "page=1", "limit=20", "keyword_id=0", "cate_id=0",
                                "status=2"}));
    // The new page is fetched only after the old one is gone, so that currentScreen can't return
    // the page that is about to go.
    QTRY_VERIFY(!first);
    auto *reopened = qobject_cast<ArticleListPage *>(currentScreen());
    QVERIFY(reopened);
    // The new page carries the tab as its route argument, 1, while the search above it carries
    // status=2 for the same tab.
    QCOMPARE(reopened->arguments().value("status").toInteger(), 1);
    QCOMPARE(reopened->model().tab(), 1);
}

void TestArticleBulkActions::codesWithNothingLoadedToRefresh()
{
    // Select-all with every loaded row unticked: the codes go into rows not loaded, and no
    // refresh is sent (a search without ids would list every article).
    ArticleListPage *page = openPage(0, listed(3, 1));
    QVERIFY(page);
    pick(page, "all");
    for (const qint64 id : {1, 2, 3})
        click(page->row(id)->tickArea());
    // An exception for every loaded row is not the same as an empty selection: select-all stays
    // on, and the action must run instead of asking for articles.
    QCOMPARE(page->model().selection(), (SelectionState{true, {}, {1, 2, 3}}));
    click(child<TapArea>(page, "bulkCodes"));
    QVERIFY(answerDialog());
    QVERIFY(m_ui->fake().waitForRequest("article.code.insert.all"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.code.insert.all")),
             (QStringList{"method=article.code.insert.all"} + selectionFields(1, true, {}, {1, 2, 3}, true) +
              std::initializer_list<const char *>{"gid_list=1", "gid_list=2", "every=200", "max=2"}));
    QTRY_VERIFY(page->model().selection().isEmpty());
    QTRY_VERIFY(!page->bulkBar()->isRunning("codes"));
    // The request log is read only after a pause, since a refresh would follow the reply to the
    // insertion rather than the click.
    QTest::qWait(200);
    QVERIFY(m_ui->fake().requests("article.search").isEmpty());
    QCOMPARE(shownIds(page), (QList<qint64>{1, 2, 3}));
    QVERIFY(!isOverlayShown());
}

void TestArticleBulkActions::exportBlankTitleAndFormats()
{
    QJsonArray rows = listed(4, 1);
    QJsonObject blank = article(2);
    blank.insert("title", "  ");
    // Index 1 of the array is article 2. Its title is two spaces, which must count as blank
    // although the text isn't empty.
    rows.replace(1, blank);
    ArticleListPage *page = openPage(0, rows);
    QVERIFY(page);
    // Three drafts are ticked and 4 is not, so afterwards 2 and 4 remain for different reasons: 2
    // was ticked but has no title, 4 was never chosen.
    click(page->row(1)->tickArea());
    click(page->row(2)->tickArea());
    click(page->row(3)->tickArea());
    m_ui->fake().setReply("article.export.txt",
                          json(QJsonObject{{"code", 0}, {"msg", ""}, {"export_path", "/data/export/a.txt"}}));
    click(child<TapArea>(page, "bulkExport"));
    QVERIFY(answerDialog());
    QTRY_COMPARE(overlayText(), QStringLiteral("导出完成，文件保存在 /data/export/a.txt"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    // The blank-titled draft is not exported: it stays, unticked like the rest.
    QCOMPARE(shownIds(page), (QList<qint64>{2, 4}));
    // Both numbers fall from 4 to 2: the exported drafts leave the total as well as the loaded
    // rows.
    QCOMPARE(child<TextLabel>(page, "articleCount")->text(), QStringLiteral("共发现 2/2 篇文章"));
    QVERIFY(page->model().selection().isEmpty());
    tapAwayToast();

    // Excel goes to its own method; a format the settings file made up sends nothing.
    const QList<std::pair<QString, QString>> formats{{"excel", "article.export.excel"}, {"pdf", ""}};
    for (const auto &[ext, method] : formats) {
        // ext is copied into the lambda because the factory is called later, when the dialog
        // opens. The result has no field and no prefix key, so the action has to fill them in.
        DialogLauncher::factories().articleExportDialog = [ext = ext] {
            return new ScriptedDialog(QJsonObject{{"ext", ext}, {"clear_html", false}});
        };
        click(page->row(method.isEmpty() ? 2 : 4)->tickArea());
        // Clears the requests of the earlier export, so that the empty log in the "pdf" case
        // speaks for this press alone.
        m_ui->fake().clearRequests();
        click(child<TapArea>(page, "bulkExport"));
        QVERIFY(answerDialog());
        if (method.isEmpty()) {
            QTRY_COMPARE(overlayText(), QStringLiteral("不支持的导出格式"));
            QVERIFY(m_ui->fake().requests().isEmpty());
            QCOMPARE(shownIds(page), QList<qint64>{2});
            continue;
        }
        QVERIFY(m_ui->fake().waitForRequest(method));
        // Absent keys take their defaults.
        const QStringList sent = sentFields(m_ui->fake().lastRequest(method));
        // The last six entries are the action's own, after the selection keys. Without a field key
        // four fields are sent, and prefix defaults to true; clear_html was given as false and
        // must stay so.
        QCOMPARE(sent.mid(sent.size() - 6), (QStringList{"field=title", "field=keywords", "field=description",
                                                         "field=content", "clear_html=false", "prefix=true"}));
        QTRY_COMPARE(shownIds(page), QList<qint64>{2});
        tapAwayToast();
    }
}

void TestArticleBulkActions::stopTasksTurnsThePollOffAndOn()
{
    // Starts with an empty task list to show that the poll runs even when there is nothing to
    // follow. The rows come in later through that poll, not through opening the page.
    m_ui->fake().setReply("article.search", articleList({}));
    m_ui->fake().setReply("article.task.search", articleList({}));
    openRoute("/article", QJsonObject{{"status", 2}});
    ArticleListPage *page = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (page = qobject_cast<ArticleListPage *>(currentScreen())) != nullptr; }));
    QTRY_VERIFY(page->isPollRunning() && !isOverlayShown());
    QVERIFY(child<TapArea>(page, "bulkStop")->isVisible());
    QVERIFY(!child<TapArea>(page, "bulkDelete")->isVisible());
    click(child<TapArea>(page, "bulkStop"));
    // An empty list has its own message, different from the "请选择文章" shown below, where tasks are
    // listed but none is ticked.
    QCOMPARE(overlayText(), QStringLiteral("暂无任务 不需要停止"));
    tapAwayToast();

    const QJsonArray tasks{article(5, 3, "排队等待写作"), article(6, 0, "正在配图"), article(7, 3, "排队等待写作")};
    m_ui->fake().setReply("article.task.search", articleList(tasks));
    // Nothing is clicked between setting the reply and this check, so the rows can only have come
    // from the poll.
    QTRY_COMPARE(shownIds(page), (QList<qint64>{5, 6, 7}));
    click(child<TapArea>(page, "bulkStop"));
    QCOMPARE(overlayText(), QStringLiteral("请选择文章"));
    tapAwayToast();

    click(page->row(5)->tickArea());
    click(page->row(6)->tickArea());
    m_ui->fake().holdReplies("article.task.stop");
    // A queued reply is used once. The first stop is refused with it, and the second one, further
    // down, gets the fake's ordinary answer.
    m_ui->fake().queueReplies("article.task.stop", {failure(3, "任务无法停止")});
    click(child<TapArea>(page, "bulkStop"));
    auto *alert = waitForDialog<AlertDialog>();
    QVERIFY(alert);
    click(buttonWithText(alert, "停止任务"));
    QVERIFY(m_ui->fake().waitForHeld("article.task.stop"));
    // Stopping sends only check_all and the ids. Status, category and keyword fields are absent,
    // unlike in the requests of the other actions.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.task.stop")),
             (QStringList{"method=article.task.stop", "check_all=false", "check_ids=5", "check_ids=6"}));
    QCOMPARE(topDialog(), nullptr);
    QCOMPARE(overlayText(), QStringLiteral("正在停止任务"));
    QVERIFY(!page->isPollRunning());
    m_ui->fake().releaseHeld("article.task.stop");
    // A failure: the info toast, the rows, and no poll.
    QTRY_COMPARE(overlayText(), QStringLiteral("任务无法停止"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(shownIds(page), (QList<qint64>{5, 6, 7}));
    // The poll was turned off for the request and a refusal doesn't turn it on again; it comes
    // back only with the successful stop below.
    QVERIFY(!page->isPollRunning());
    tapAwayToast();

    m_ui->fake().holdReplies("article.task.stop", false);
    // From now on the back-end lists only task 7, as it would after the stop. With the old reply
    // the resumed poll would bring 5 and 6 back.
    m_ui->fake().setReply("article.task.search", articleList({article(7, 3, "排队等待写作")}));
    // No row is ticked again: the press works because tasks 5 and 6 are still selected after the
    // refusal.
    click(child<TapArea>(page, "bulkStop"));
    alert = waitForDialog<AlertDialog>();
    QVERIFY(alert);
    click(buttonWithText(alert, "停止任务"));
    QTRY_COMPARE(shownIds(page), QList<qint64>{7});
    QVERIFY(page->model().selection().isEmpty());
    QVERIFY(page->isPollRunning());
    QTRY_VERIFY(!isOverlayShown());
    // Counting first and then waiting for one more shows that requests really go out again, beyond
    // what isPollRunning reports. The time limit is longer because the next poll is due only after
    // its interval.
    const qsizetype polled = m_ui->fake().requests("article.task.search").size();
    QVERIFY(m_ui->fake().waitForRequest("article.task.search", int(polled) + 1, 4000));
}

void TestArticleBulkActions::stoppedTasksStayStopped_data()
{
    QTest::addColumn<QString>("how");      // "all" or "ticked" (rows 5 and 6)
    QTest::addColumn<bool>("duringStop"); // the old poll answers while the stop runs, else after it
    QTest::addColumn<QList<qint64>>("left");
    QTest::newRow("select-all, answered after the stop") << "all" << false << QList<qint64>{};
    QTest::newRow("select-all, answered while the stop runs") << "all" << true << QList<qint64>{};
    QTest::newRow("ticked, answered after the stop") << "ticked" << false << QList<qint64>{7};
}

void TestArticleBulkActions::stoppedTasksStayStopped()
{
    // A task-tab poll sent before the stop answers with the rows as they were (and a task 8
    // queued since): a stop starts a new poll generation, and that reply is dropped.
    QFETCH(QString, how);
    QFETCH(bool, duringStop);
    QFETCH(QList<qint64>, left);
    const QJsonArray tasks{article(5, 3, "排队等待写作"), article(6, 0, "正在配图"), article(7, 3, "排队等待写作")};
    ArticleListPage *page = openPage(2, tasks);
    QVERIFY(page);
    if (how == QStringLiteral("all")) {
        // Ticked while the poll is still being answered with the same rows, before any reply is
        // held back.
        clickBox(child<LabelledCheckbox>(page, "selectAllBox"));
    } else {
        click(page->row(5)->tickArea());
        click(page->row(6)->tickArea());
    }
    // Catches one poll on its way: from here its replies wait, and the test goes on only once a
    // request is held. That request was sent before the stop and so belongs to the old generation.
    m_ui->fake().holdReplies("article.task.search");
    QVERIFY(m_ui->fake().waitForHeld("article.task.search", 1, 4000));
    QJsonArray stale = tasks;
    // Task 8 is what makes a wrongly applied reply visible. While the stop is still running the
    // list shows 5, 6 and 7 anyway, and without 8 the old reply would look just the same.
    stale.append(article(8, 3, "排队等待写作"));
    // The stale list is queued for one use, for the poll held above, while the reply set after it
    // serves the later polls with what should remain: nothing for "all", task 7 for "ticked".
    m_ui->fake().queueReplies("article.task.search", {articleList(stale)});
    QJsonArray remaining;
    for (const qint64 id : left)
        remaining.append(article(id, 3, "排队等待写作"));
    m_ui->fake().setReply("article.task.search", articleList(remaining));
    if (duringStop)
        m_ui->fake().holdReplies("article.task.stop");

    click(child<TapArea>(page, "bulkStop"));
    auto *alert = waitForDialog<AlertDialog>();
    QVERIFY(alert);
    click(buttonWithText(alert, "停止任务"));
    QVERIFY(m_ui->fake().waitForRequest("article.task.stop"));
    // The stale reply is let through while the stop itself is held. The list must not gain task 8,
    // and must not lose 5 and 6 before the stop has been answered.
    if (duringStop) {
        QVERIFY(m_ui->fake().waitForHeld("article.task.stop"));
        m_ui->fake().holdReplies("article.task.search", false);
        m_ui->fake().releaseHeld("article.task.search");
        QTest::qWait(300);
        QCOMPARE(shownIds(page), (QList<qint64>{5, 6, 7}));
        m_ui->fake().holdReplies("article.task.stop", false);
        m_ui->fake().releaseHeld("article.task.stop");
        QTRY_COMPARE(shownIds(page), left);
    } else {
        // The polls are still held here, so the rows can have gone only through the stop's own
        // reply. The stale list is released after that and must not bring them back.
        QTRY_COMPARE(shownIds(page), left);
        QTRY_VERIFY(!isOverlayShown());
        m_ui->fake().holdReplies("article.task.search", false);
        m_ui->fake().releaseHeld("article.task.search");
    }
    // Leaves time for a late reply to do harm before the list is compared again.
    QTest::qWait(300);
    QCOMPARE(shownIds(page), left);
    QVERIFY(page->model().selection().isEmpty());
    QTRY_VERIFY(!isOverlayShown());
    // The poll of the new generation runs and applies.
    QVERIFY(page->isPollRunning());
    const int polled = int(m_ui->fake().requests("article.task.search").size());
    QVERIFY(m_ui->fake().waitForRequest("article.task.search", polled + 1, 4000));
    // The request has been received at this point, but its reply still has to reach the list,
    // hence the pause before the last comparison.
    QTest::qWait(200);
    QCOMPARE(shownIds(page), left);
}

void TestArticleBulkActions::writeAndImportFromTheHeader()
{
    const QJsonArray written{article(50, 3, "排队等待写作"), article(51, 3, "排队等待写作")};
    // The array is captured by value because the factory is called again later, for the second
    // press on the published tab. The data passed in is kept as compact JSON, so the test can
    // check that the header opens the dialog with an empty object.
    DialogLauncher::factories().aiWritingDialog = [written](const QJsonObject &data) {
        auto *dialog = new ScriptedDialog(written);
        dialog->setProperty("data", QJsonDocument(data).toJson(QJsonDocument::Compact));
        return dialog;
    };
    DialogLauncher::factories().articleImportDialog = [] { return new ScriptedDialog(true); };
    ArticleListPage *page = openPage(0, listed(2, 1));
    QVERIFY(page);
    click(child<QPushButton>(page, "writeArticlesButton"));
    auto *dialog = waitForDialog<ScriptedDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->property("data").toByteArray(), QByteArray("{}"));
    click(dialog->saveButton());
    // The last returned comes first; both are followed by the poll.
    QTRY_COMPARE(shownIds(page), (QList<qint64>{51, 50, 1, 2}));
    QCOMPARE(page->model().total(), 4);
    QCOMPARE(page->model().runningIds(), (QList<qint64>{50, 51}));

    // Import: page 1 of the tab again, without the busy overlay.
    m_ui->fake().clearRequests();
    // Held so that the absence of the overlay can be checked while the reload is certainly still
    // under way.
    m_ui->fake().holdReplies("article.search");
    m_ui->fake().setReply("article.search", articleList(listed(3, 1)));
    click(child<TapArea>(page, "importArticlesLink"));
    QVERIFY(answerDialog());
    // Articles 50 and 51 are being followed and may cause searches of their own. Only requests
    // with page=1 and limit=20, the form of a list load, count as reloads.
    const auto reloads = [this] {
        const QList<ReceivedRequest> searches = m_ui->fake().requests("article.search");
        return std::count_if(searches.cbegin(), searches.cend(), [](const ReceivedRequest &request) {
            const QStringList fields = sentFields(request);
            return fields.contains("page=1") && fields.contains("limit=20");
        });
    };
    QTRY_COMPARE(reloads(), 1);
    QVERIFY(!isOverlayShown());
    m_ui->fake().holdReplies("article.search", false);
    m_ui->fake().releaseHeld("article.search");
    // The reloaded page replaces the list, so 51 and 50 are gone unless the back-end returns them.
    QTRY_COMPARE(shownIds(page), (QList<qint64>{1, 2, 3}));

    // On the published tab the written articles are not listed.
    m_ui->fake().setReply("article.search", articleList(listed(1, 2, 9)));
    click(child<ToggleTabs>(page, "articleTabs")->button("1"));
    QTRY_COMPARE(shownIds(page), QList<qint64>{9});
    QTRY_VERIFY(!isOverlayShown());
    click(child<QPushButton>(page, "writeArticlesButton"));
    QVERIFY(answerDialog());
    // The dialog returns 50 and 51 again. The pause gives them time to be added by mistake, and
    // the total is checked too, since they must not be counted on a tab that doesn't list them.
    QTest::qWait(100);
    QCOMPARE(shownIds(page), QList<qint64>{9});
    QCOMPARE(page->model().total(), 1);
}

// The test class is declared in this source file with Q_OBJECT, so its moc output has to be
// included after it; without that include the program doesn't link.
QTEST_MAIN(TestArticleBulkActions)
#include "tst_article_bulk_actions.moc"
