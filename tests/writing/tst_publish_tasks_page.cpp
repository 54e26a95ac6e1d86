// The publishing tasks page against the fake back-end: what its opening, tabs and search send,
// the cards and their links (a card rebound to another task acts on that one), the bulk deletes
// with their exact fields, retrying one or every failed task, a tab change while a page loads,
// the 2-second log poll, and the status lines as time passes and the log changes.
#include "writing_fixture.h"

#include "products_ui/products_ui_support.h"

#include "common/forms/labelled_checkbox.h"
#include "common/navigation/navigation.h"
#include "common/lists/paged_tile_grid.h"
#include "common/style/tap_area.h"
#include "common/forms/toggle_tabs.h"
#include "frame/page_frame.h"
#include "writing/publish_task_status.h"
#include "writing/ui/publish_task_card.h"
#include "writing/ui/publish_tasks_page.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace WritingTest;

namespace {
// Taken once at program start, a day ahead, so tasks that keep this send time stay "not due" for
// the whole run. A test about due times has to put its own send_time in.
const QString kFuture = QDateTime::currentDateTime().addDays(1).toString("yyyy-MM-dd HH:mm:ss");

// Builds one task row in the back-end's form, with fields derived from the id so that a test can
// work out what a card should show. Task 7 gets gid 901, title 任务_1001, article 107 and
// s7.example.com. Odd ids share group 901 and even ids group 900. Only id 2 has translation and
// image options, which the tag check relies on.
QJsonObject task(qint64 id, int status = 0, const QString &msg = {})
{
    return QJsonObject{{"id", id},
                       {"gid", 900 + id % 2},
                       {"title", QStringLiteral("任务_%1").arg(1000 + id % 2)},
                       {"article_id", 100 + id},
                       {"article_title", QStringLiteral("文章%1").arg(id)},
                       {"web_id", 1},
                       {"web_domain", QStringLiteral("s%1.example.com").arg(id)},
                       {"send_time", kFuture},
                       {"status", status},
                       {"msg", msg},
                       {"trans_name", id == 2 ? "deepl" : ""},
                       {"img_every", id == 2 ? 3 : 0},
                       {"img_replace", false},
                       {"code_every", 0}};
}

// Rows come in the order given, each with status 0 and no message.
QJsonArray tasks(std::initializer_list<qint64> ids)
{
    QJsonArray list;
    for (qint64 id : ids)
        list.append(task(id));
    return list;
}

// The total is passed apart from the list, so a reply can announce more rows than it carries, as 3
// of 30 does. Tests with a local variable called page have to write ::page to reach this helper.
QByteArray page(const QJsonArray &list, qint64 total)
{
    return json(QJsonObject{{"code", 0}, {"msg", ""}, {"total", total}, {"publish_list", list}});
}

// Takes any JSON value because the tests send the log both as an object keyed by publishLogKey and
// as an empty array, and the page has to read the array as an empty log.
QByteArray logReply(const QJsonValue &messages)
{
    return json(QJsonObject{{"code", 0}, {"msg", ""}, {"cron_msg", messages}});
}

// Reads the grid's rows, not its cards, so rows scrolled out of view are listed too.
QList<qint64> shownIds(PublishTasksPage *page)
{
    QList<qint64> out;
    for (const QJsonValue &row : page->grid()->rows())
        out.append(row.toObject().value("id").toInteger());
    return out;
}

// Visibility is asked relative to the card, so a card in a hidden or covered parent still reports
// its message. A hidden label and an empty text both give an empty string.
QString messageOf(PublishTaskCard *card)
{
    auto *label = child<TextLabel>(card, "taskMessage");
    return label && label->isVisibleTo(card) ? label->text() : QString();
}
} // namespace

class TestPublishTasksPage final : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so replies, held requests and open routes
    // start afresh. When the check here fails, Qt Test does not run the test function itself.
    void init();
    void cleanup();
    void opensTabsAndLinks();
    void reboundCardOpensTheTaskItShows();
    void bulkDelete_data();
    void bulkDelete();
    void nothingSelected();
    void retryOneAndAll();
    void failedTaskButtons();
    void tabChangeWhileLoading();
    void logPollSkipsATickAndStopsOnClose();
    void statusesFollowTheClockAndTheLog();

private:
    PublishTasksPage *openPage(const QJsonObject &arguments, const QJsonArray &list, qint64 total,
                               const QJsonValue &log = QJsonObject());
    std::unique_ptr<ServersUiFixture> m_ui;
};

void TestPublishTasksPage::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
}

void TestPublishTasksPage::cleanup()
{
    m_ui.reset();
}

// Sets both replies before opening the route, because the page sends its search and log read as it
// opens. Returns the page once the log poll runs and the busy overlay is gone, or null when that
// does not happen within the default wait. QVERIFY cannot be used here, as it returns without a
// value, so each caller checks the pointer.
PublishTasksPage *TestPublishTasksPage::openPage(const QJsonObject &arguments, const QJsonArray &list, qint64 total,
                                                 const QJsonValue &log)
{
    m_ui->fake().setReply("article.publish.search", page(list, total));
    m_ui->fake().setReply("article.publish.log", logReply(log));
    openRoute("/article/publish", arguments);
    PublishTasksPage *shown = nullptr;
    // The screen is looked up anew on every round, since the current screen may still be another
    // one when the wait begins.
    if (!QTest::qWaitFor([&] {
            shown = qobject_cast<PublishTasksPage *>(currentScreen());
            return shown && shown->isLogPollRunning() && !isOverlayShown();
        }))
        return nullptr;
    return shown;
}

void TestPublishTasksPage::opensTabsAndLinks()
{
    // The log names its tasks by a key made from the task's own fields, so the test builds the key
    // with the same function as the page.
    const QString key = publishLogKey(task(1));
    PublishTasksPage *page = openPage({}, tasks({1, 2, 3}), 30, QJsonObject{{key, "正在连接网站"}});
    QVERIFY(page);
    // The first tab asks for two statuses at once, so the status field is sent twice, and keywords
    // goes out even when empty. The comparison covers the order of the fields as well.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.publish.search")),
             (QStringList{"method=article.publish.search", "limit=20", "page=1", "gid=0", "status=-1", "status=0",
                          "keywords="}));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.publish.log")), QStringList{"method=article.publish.log"});
    QCOMPARE(page->findChild<PageFrame *>()->titleLabel()->text(), QStringLiteral("发布任务"));
    QCOMPARE(child<TextLabel>(page, "publishCount")->text(), QStringLiteral("共发现 3/30 个任务"));
    QCOMPARE(messageOf(page->cardOf(1)), QStringLiteral("正在连接网站"));
    QCOMPARE(page->cardOf(1)->height(), 96);
    QVERIFY(page->cardOf(1)->width() <= 800);
    QCOMPARE(child<TextLabel>(page->cardOf(1), "taskTarget")->text(), QStringLiteral("发布至：s1.example.com"));
    QCOMPARE(child<TextLabel>(page->cardOf(1), "taskGroupLink")->text(), QStringLiteral("任务_1001"));
    // Not due yet and no message: the option tags.
    QCOMPARE(page->cardOf(2)->status().tags, (QStringList{"翻译", "插入图片"}));
    QVERIFY(child<QWidget>(page, "retryAllButton")->isVisible());
    shoot(&m_ui->window(), "publish_tasks");

    // The published tab: its status list, its delete wording, no retry of all.
    m_ui->fake().setReply("article.publish.search", ::page(tasks({7}), 1));
    click(page->findChild<ToggleTabs *>("publishTabs")->button("1"));
    QTRY_COMPARE(shownIds(page), QList<qint64>{7});
    // mid(3) drops the method, limit and page fields, leaving those that the tab decides.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.publish.search")).mid(3),
             (QStringList{"gid=0", "status=1", "keywords="}));
    QCOMPARE(child<TextLabel>(page, "deleteText")->text(), QStringLiteral("删除日志"));
    QVERIFY(!child<QWidget>(page, "retryAllButton")->isVisible());
    // The busy overlay of the tab change takes taps until it goes.
    QTRY_VERIFY(!isOverlayShown());

    // A search sends the typed words split at blanks.
    typeInto(child<TextInput>(page, "searchInput"), "a.com 文章");
    click(child<QWidget>(page, "searchButton"));
    // "a.com 文章" becomes two keywords fields, and status stays 1: a search keeps the chosen tab.
    QTRY_COMPARE(sentFields(m_ui->fake().lastRequest("article.publish.search")).mid(4),
                 (QStringList{"status=1", "keywords=a.com", "keywords=文章"}));
    QTRY_VERIFY(!isOverlayShown());

    // The group link opens the group's tasks; the card opens the article.
    click(child<TextLabel>(page->cardOf(7), "taskGroupLink"));
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/article/publish"));
    // Task 7 is odd, so its group is 901 and its title 任务_1001. Both travel as route arguments;
    // the new page filters by the first and shows the second as its title.
    QCOMPARE(currentRouteArguments().value("gid").toInteger(), 901);
    QCOMPARE(currentRouteArguments().value("title").toString(), QStringLiteral("任务_1001"));
    // The link opens a second page of the same class on top of the first, so the two have to be
    // told apart by pointer. Closing the route must bring back the very object the test started
    // with.
    auto *group = qobject_cast<PublishTasksPage *>(currentScreen());
    QTRY_VERIFY(group && group->isLogPollRunning());
    QCOMPARE(group->findChild<PageFrame *>()->titleLabel()->text(), QStringLiteral("任务_1001"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.publish.search")).at(3), QStringLiteral("gid=901"));
    QTRY_VERIFY(!isOverlayShown());
    closeRoute();
    QTRY_COMPARE(currentScreen(), page);
    auto *area = child<TapArea>(page->cardOf(7), "taskOpenArea");
    // The point is measured from the area's own size, so the tap lands 20 pixels inside the right
    // edge at half height, whatever width the card has.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(area->width() - 20, area->height() / 2));
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/article/edit"));
    QCOMPARE(currentRouteArguments().value("article_id").toInteger(), 107);
}

void TestPublishTasksPage::reboundCardOpensTheTaskItShows()
{
    QJsonArray list;
    // All 60 rows come in one reply with a total of 60, so scrolling to the end does not depend on
    // another page being loaded.
    for (qint64 id = 1; id <= 60; ++id)
        list.append(task(id));
    PublishTasksPage *page = openPage({}, list, 60);
    QVERIFY(page);
    QTRY_VERIFY(page->cardOf(1));
    // Only the cards in or near view exist.
    QVERIFY(!page->cardOf(60));
    // Guarded pointers, because the grid may delete a card while it scrolls. Hidden cards are left
    // out, as only those shown at the top count.
    QList<QPointer<PublishTaskCard>> madeAtTop;
    qint64 lastAtTop = 0;
    for (PublishTaskCard *card : page->findChildren<PublishTaskCard *>()) {
        if (card->isVisibleTo(page)) {
            madeAtTop.append(card);
            lastAtTop = std::max(lastAtTop, card->taskId());
        }
    }
    // Makes sure that several rows are in view and that some are left below them; without both,
    // the scroll would prove nothing about reuse.
    QVERIFY(lastAtTop > 1 && lastAtTop < 60);

    // Scrolled to the end, cards made for the top rows show rows further down (which pooled card
    // takes which row is the grid's affair).
    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QTRY_VERIFY(page->cardOf(60));
    QVERIFY(!page->cardOf(1));
    QPointer<PublishTaskCard> card;
    for (const QPointer<PublishTaskCard> &made : std::as_const(madeAtTop)) {
        // The card must still exist, be shown, and be the one the grid names for its task. A
        // pooled card that still carries an old id fails the last test.
        if (made && made->isVisibleTo(page) && page->cardOf(made->taskId()) == made) {
            card = made;
            break;
        }
    }
    QVERIFY2(card, "no card made for the top rows shows a row at the end");
    const qint64 shown = card->taskId();
    // A greater id than any shown at the top proves that the card was bound to another task and
    // did not just stay where it was.
    QVERIFY(shown > lastAtTop);
    QCOMPARE(child<TextLabel>(card, "taskArticleTitle")->text(), QStringLiteral("文章%1").arg(shown));
    auto *area = child<TapArea>(card, "taskOpenArea");
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(area->width() - 20, area->height() / 2));
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/article/edit"));
    // The article follows the task now shown: a card that moved on to task 58 must open article
    // 158, not the article of its first task.
    QCOMPARE(currentRouteArguments().value("article_id").toInteger(), 100 + shown);
}

void TestPublishTasksPage::bulkDelete_data()
{
    QTest::addColumn<bool>("all");
    // What a toggle means depends on "all": after the select-all box it takes a task out of the
    // selection, otherwise it puts one in. So toggling 2 and 4 after select-all sends them as
    // uncheck_ids and leaves them in the list, while toggling 1 and 3 alone sends check_ids and
    // leaves 2 and 4.
    QTest::addColumn<QList<qint64>>("toggled");
    QTest::addColumn<bool>("draft");
    QTest::addColumn<QStringList>("selectionFields");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QList<qint64>>("left");
    QTest::newRow("all but two") << true << QList<qint64>{2, 4} << false
                                 << QStringList{"check_all=true", "uncheck_ids=2", "uncheck_ids=4"} << "删除任务"
                                 << QList<qint64>{2, 4};
    QTest::newRow("all") << true << QList<qint64>{} << false << QStringList{"check_all=true"} << "删除任务"
                         << QList<qint64>{};
    QTest::newRow("two ticked, back to drafts") << false << QList<qint64>{1, 3} << true
                                                << QStringList{"check_all=false", "check_ids=1", "check_ids=3"}
                                                << "放回草稿" << QList<qint64>{2, 4};
}

void TestPublishTasksPage::bulkDelete()
{
    QFETCH(bool, all);
    QFETCH(QList<qint64>, toggled);
    QFETCH(bool, draft);
    QFETCH(QStringList, selectionFields);
    QFETCH(QString, title);
    QFETCH(QList<qint64>, left);
    PublishTasksPage *page = openPage(QJsonObject{{"gid", 901}, {"title", "任务_1001"}}, tasks({1, 2, 3, 4}), 4);
    QVERIFY(page);
    // The select-all box comes first, so that the taps that follow make exceptions to it.
    if (all)
        clickBox(child<LabelledCheckbox>(page, "selectAllBox"));
    for (qint64 id : toggled)
        click(child<TapArea>(page->cardOf(id), "taskTickArea"));
    click(child<QWidget>(page, draft ? "draftButton" : "deleteButton"));
    QCOMPARE(ProductsTest::confirmText("confirmTitle"), title);
    QCOMPARE(ProductsTest::confirmText("confirmMessage"),
             draft ? QStringLiteral("删除发布任务并将文章放回草稿") : QStringLiteral("此操作无法撤销，是否确认删除选中任务？"));
    // With every task selected the back-end deletes those not loaded too: it keeps only the
    // exceptions, and the list comes again from page 1.
    if (all) {
        // The new reply has to be in place before the dialog is answered, since the list is asked
        // for again once the delete succeeds. In the "all" case it is an empty page with total 0.
        QJsonArray kept;
        for (qint64 id : left)
            kept.append(tasks({id}).first());
        m_ui->fake().setReply("article.publish.search", ::page(kept, kept.size()));
    }
    QVERIFY(ProductsTest::answerConfirm(true));
    QVERIFY(m_ui->fake().waitForRequest("article.publish.delete"));
    const QStringList expected = QStringList{"method=article.publish.delete"} + selectionFields +
                                 QStringList{"gid=901", "keywords=", "status=-1", "status=0",
                                             draft ? "draft=true" : "draft=false"};
    // The delete carries the page's filter (group, keywords, statuses) next to the selection,
    // because with check_all=true the back-end needs it to know which tasks are meant.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.publish.delete")), expected);
    // Once the action has ended (with every row selected, page 1 has come again).
    QTRY_VERIFY(!isOverlayShown());
    // With single ticks the search reply still holds all four tasks, so a list of 2 and 4 shows
    // that the page took the rows out itself and did not load them again.
    QTRY_COMPARE(shownIds(page), left);
    QCOMPARE(page->grid()->total(), qint64(left.size()));
    QTRY_VERIFY(!isOverlayShown());
}

void TestPublishTasksPage::nothingSelected()
{
    PublishTasksPage *page = openPage({}, tasks({1}), 1);
    QVERIFY(page);
    click(child<QWidget>(page, "deleteButton"));
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("请选择任务"));
    // The empty selection is turned down before the confirm dialog, and nothing reaches the
    // back-end.
    QVERIFY(!topDialog());
    QVERIFY(m_ui->fake().requests("article.publish.delete").isEmpty());
}

void TestPublishTasksPage::retryOneAndAll()
{
    QJsonArray list{task(1, -1, "error: 502"), task(2)};
    const QString key = publishLogKey(task(1));
    PublishTasksPage *page = openPage({}, list, 2, QJsonObject{{key, "error: 网站返回 502"}});
    QVERIFY(page);
    // The same card is watched through the retry, so the checks below show that it is updated in
    // place.
    PublishTaskCard *failed = page->cardOf(1);
    QCOMPARE(failed->status().icon, PublishTaskStatus::Icon::Error);
    QVERIFY(child<QWidget>(failed, "taskFailureButtons")->isVisible());

    // One retry, while a log read sent before it is held: the log entry goes, the card waits
    // again (its time is still to come).
    m_ui->fake().holdReplies("article.publish.log");
    // The retry must come while a log read is on its way; this wait makes sure that one has been
    // sent.
    QVERIFY(m_ui->fake().waitForHeld("article.publish.log"));
    click(child<QWidget>(failed, "taskRetryButton"));
    QVERIFY(m_ui->fake().waitForRequest("article.publish.retry"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.publish.retry")),
             (QStringList{"method=article.publish.retry", "publish_id=1"}));
    QTRY_VERIFY(!page->publishLog().contains(key));
    // The row itself goes from -1 back to 0. Dropping only the log entry would leave the task
    // failed by its status.
    QCOMPARE(page->grid()->row(1).value("status").toInt(), 0);
    QCOMPARE(failed->status().icon, PublishTaskStatus::Icon::None);
    QVERIFY(!child<QWidget>(failed, "taskFailureButtons")->isVisible());
    QTRY_VERIFY(!isOverlayShown());
    // The read from before answers with the old error once the retry is done: it is dropped
    // (the next read is sent only after it was handled).
    m_ui->fake().releaseHeld();
    QVERIFY(m_ui->fake().waitForHeld("article.publish.log"));
    QVERIFY(!page->publishLog().contains(key));
    QCOMPARE(failed->status().icon, PublishTaskStatus::Icon::None);
    QVERIFY(!child<QWidget>(failed, "taskFailureButtons")->isVisible());

    // Retrying every failed task reloads page 1 and empties the log.
    m_ui->fake().setReply("article.publish.log", logReply(QJsonArray()));
    m_ui->fake().holdReplies("article.publish.log", false);
    m_ui->fake().releaseHeld();
    QTRY_COMPARE(page->publishLog(), QJsonObject());
    m_ui->fake().setReply("article.publish.log", logReply(QJsonObject{{"k", "v"}}));
    // The log needs an entry here, or its being empty after the retry of all tasks would show
    // nothing.
    QTRY_VERIFY(!page->publishLog().isEmpty());
    m_ui->fake().holdReplies("article.publish.log");
    QVERIFY(m_ui->fake().waitForHeld("article.publish.log"));
    // Counted before the tap, to show below that the retry of all leads to exactly one search.
    const qsizetype searches = m_ui->fake().requests("article.publish.search").size();
    m_ui->fake().setReply("article.publish.search", ::page(tasks({5}), 1));
    click(child<QWidget>(page, "retryAllButton"));
    QTRY_COMPARE(shownIds(page), QList<qint64>{5});
    // Id 0 asks the back-end to retry every failed task, where a single retry names the task's own
    // id.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.publish.retry")).last(), QStringLiteral("publish_id=0"));
    QCOMPARE(m_ui->fake().requests("article.publish.search").size(), searches + 1);
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.publish.search")).at(2), QStringLiteral("page=1"));
    QCOMPARE(page->publishLog(), QJsonObject());
    QTRY_VERIFY(!isOverlayShown());
    // The read from before "全部重试" answers {"k":"v"} after it: dropped, the log stays empty.
    m_ui->fake().releaseHeld();
    QVERIFY(m_ui->fake().waitForHeld("article.publish.log"));
    QCOMPARE(page->publishLog(), QJsonObject());
    m_ui->fake().holdReplies("article.publish.log", false);
    m_ui->fake().releaseHeld();
}

void TestPublishTasksPage::failedTaskButtons()
{
    const QString key = publishLogKey(task(1));
    // Both rows have status 0. Task 1 counts as failed only through the "error:" message in the
    // log, which is enough to bring up its failure buttons.
    PublishTasksPage *page = openPage({}, QJsonArray{task(1, 0), task(2, 0)}, 2, QJsonObject{{key, "error: 超时"}});
    QVERIFY(page);
    // The error text is copied by a tap.
    auto *message = child<TextLabel>(page->cardOf(1), "taskMessage");
    QCOMPARE(message->toolTip(), QStringLiteral("点击复制错误信息"));
    click(message);
    QCOMPARE(toastOnce(OverlayContent::SuccessToast), QStringLiteral("已复制到粘贴板"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("error: 超时"));
    // The toast has to be gone before the next button is tapped.
    dismissOverlay();
    QTRY_VERIFY(!isOverlayShown());

    // Its delete button: that task alone, with the defaults.
    click(child<QWidget>(page->cardOf(1), "taskDeleteButton"));
    QVERIFY(m_ui->fake().waitForRequest("article.publish.delete"));
    // The card's own button sends the request without a confirm dialog being answered, and uses
    // the same fields as the bulk delete with one id ticked.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.publish.delete")),
             (QStringList{"method=article.publish.delete", "check_all=false", "check_ids=1", "gid=0", "keywords=",
                          "status=-1", "status=0", "draft=false"}));
    // The search reply still lists both tasks, so the row was removed locally and the total
    // lowered from 2 to 1.
    QTRY_COMPARE(shownIds(page), QList<qint64>{2});
    QCOMPARE(page->grid()->total(), 1);

    // A refused back-to-drafts keeps the task.
    m_ui->fake().setReply("article.publish.log", logReply(QJsonObject{{publishLogKey(task(2)), "error: x"}}));
    // The new log only arrives with the next poll, so the buttons have to be waited for.
    QTRY_VERIFY(child<QWidget>(page->cardOf(2), "taskFailureButtons")->isVisible());
    m_ui->fake().setReply("article.publish.delete", failure(1, "任务不存在"));
    click(child<QWidget>(page->cardOf(2), "taskDraftButton"));
    QCOMPARE(toastOnce(OverlayContent::ErrorToast), QStringLiteral("任务不存在"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.publish.delete")).last(), QStringLiteral("draft=true"));
    QCOMPARE(shownIds(page), QList<qint64>{2});
}

void TestPublishTasksPage::tabChangeWhileLoading()
{
    // Page 1 comes, page 2 is held while the user ticks a task and changes the tab.
    m_ui->fake().setReply("article.publish.log", logReply(QJsonObject()));
    // The replies are used in order: page 1 of the first tab, its page 2, then page 1 of the other
    // tab. Two rows with a total of 4 make the page ask for page 2 by itself.
    m_ui->fake().queueReplies("article.publish.search",
                              {::page(tasks({1, 2}), 4), ::page(tasks({3, 4}), 4), ::page(tasks({8, 9}), 2)});
    m_ui->fake().holdReplies("article.publish.search");
    openRoute("/article/publish");
    QVERIFY(m_ui->fake().waitForHeld("article.publish.search"));
    m_ui->fake().releaseHeld();
    // Holding stays on after the release, so page 1 gets through and the search for page 2 is
    // caught in turn.
    QVERIFY(m_ui->fake().waitForHeld("article.publish.search"));
    auto *page = qobject_cast<PublishTasksPage *>(currentScreen());
    QVERIFY(page);
    // The page is already usable while page 2 is on its way; otherwise the tick and the tab change
    // below could not happen.
    QTRY_VERIFY(page->isLogPollRunning() && !isOverlayShown());
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.publish.search")).at(2), QStringLiteral("page=2"));
    click(child<TapArea>(page->cardOf(1), "taskTickArea"));
    QCOMPARE(page->selection().check_ids, QList<qint64>{1});

    auto *tabs = page->findChild<ToggleTabs *>("publishTabs");
    click(tabs->button("1"));
    // The selection is gone at once; the tab shows chosen while the old page still loads.
    QVERIFY(page->selection().isEmpty());
    QVERIFY(!page->cardOf(1)->findChild<LabelledCheckbox *>("taskTick")->value());
    QCOMPARE(tabs->current(), QStringLiteral("1"));
    // Holding ends before the release, so the new tab's search is answered without a further step.
    m_ui->fake().holdReplies("article.publish.search", false);
    m_ui->fake().releaseHeld();
    // Rows 3 and 4 from the held reply belong to the old tab and must not show up among those of
    // the new one.
    QTRY_COMPARE(shownIds(page), (QList<qint64>{8, 9}));
    const QList<ReceivedRequest> sent = m_ui->fake().requests("article.publish.search");
    // Two searches for the old tab and one for the new: the change of tab neither repeats a
    // request nor goes on with the old paging.
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent.last().form.texts("status"), QStringList{"1"});
    QCOMPARE(sent.last().form.text("page"), QStringLiteral("1"));
    QTRY_VERIFY(!isOverlayShown());
}

void TestPublishTasksPage::logPollSkipsATickAndStopsOnClose()
{
    PublishTasksPage *page = openPage({}, tasks({1}), 1);
    QVERIFY(page);
    const qsizetype first = m_ui->fake().requests("article.publish.log").size();
    // Opening the page reads the log once; the counts below build on this number.
    QCOMPARE(first, 1);
    m_ui->fake().holdReplies("article.publish.log");
    QVERIFY(m_ui->fake().waitForHeld("article.publish.log", 1, 3000));
    // Two more ticks pass while the read is held: nothing more is sent.
    QTest::qWait(2 * PublishTasksPage::logIntervalMs + 300);
    // Only the held read has been added. A tick that finds a read unanswered is skipped, not
    // queued, so a slow back-end does not pile up requests.
    QCOMPARE(m_ui->fake().requests("article.publish.log").size(), first + 1);
    m_ui->fake().setReply("article.publish.log", logReply(QJsonObject{{publishLogKey(task(1)), "正在发布文章到网站"}}));
    m_ui->fake().holdReplies("article.publish.log", false);
    m_ui->fake().releaseHeld();
    QTRY_COMPARE(messageOf(page->cardOf(1)), QStringLiteral("正在发布文章到网站"));
    // Once the reply is in, polling goes on with the next tick.
    QTRY_COMPARE(m_ui->fake().requests("article.publish.log").size(), first + 2);

    // Closed while a read is held: the reply changes nothing and no tick follows.
    m_ui->fake().holdReplies("article.publish.log");
    QVERIFY(m_ui->fake().waitForHeld("article.publish.log", 1, 3000));
    // The page is deleted some time after the route closes, so the guard tells when it is really
    // gone. Only then are the requests counted.
    QPointer<PublishTasksPage> guard(page);
    closeRoute();
    QTRY_VERIFY(!guard);
    const qsizetype atClose = m_ui->fake().requests("article.publish.log").size();
    m_ui->fake().releaseHeld();
    QTest::qWait(PublishTasksPage::logIntervalMs + 300);
    // The wait is longer than one interval, so a timer that outlived the page would have sent
    // another read by now.
    QCOMPARE(m_ui->fake().requests("article.publish.log").size(), atClose);
}

void TestPublishTasksPage::statusesFollowTheClockAndTheLog()
{
    // Task 1 falls due while the list sits and the log stays the same, task 4 a few seconds
    // later; task 21 comes with page 2, which the log already names; a message the log gave
    // stays once the log drops it.
    QJsonArray first = tasks({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    QJsonObject due = task(1);
    // Three seconds leave time for the page to open and be seen without a message before the task
    // falls due.
    due.insert("send_time", QDateTime::currentDateTime().addSecs(3).toString("yyyy-MM-dd HH:mm:ss"));
    first.replace(0, due);
    QJsonObject later = task(4);
    // A second due time shows that the page goes on watching the clock after the first task has
    // changed.
    later.insert("send_time", QDateTime::currentDateTime().addSecs(7).toString("yyyy-MM-dd HH:mm:ss"));
    first.replace(3, later);
    // A function is needed because the answer depends on the page asked for: 20 rows first, then
    // task 21, with a total of 21. The list is captured by copy, as the fake keeps the function
    // beyond this scope. Other methods without a reply of their own get a plain success.
    m_ui->fake().setDefaultReply([first](const ReceivedRequest &request) -> QByteArray {
        if (request.method != QStringLiteral("article.publish.search"))
            return json(QJsonObject{{"code", 0}, {"msg", ""}});
        return page(request.form.text("page") == QStringLiteral("2") ? QJsonArray{task(21)} : first, 21);
    });
    m_ui->fake().setReply("article.publish.log", logReply(QJsonObject{{publishLogKey(task(21)), "正在发布文章到网站"}}));
    // openPage is not used here, since it would set one fixed search reply for both pages.
    openRoute("/article/publish");
    PublishTasksPage *page = nullptr;
    QTRY_VERIFY((page = qobject_cast<PublishTasksPage *>(currentScreen())) && page->isLogPollRunning());
    QTRY_VERIFY(page->cardOf(1));
    QCOMPARE(messageOf(page->cardOf(1)), QString());

    QTRY_COMPARE_WITH_TIMEOUT(messageOf(page->cardOf(1)), QStringLiteral("准备发布文章到网站"), 8000);
    // The message is written into the row as well as onto the card, so it survives the card being
    // given to another task.
    QCOMPARE(page->grid()->row(1).value("msg").toString(), QStringLiteral("准备发布文章到网站"));
    // Task 2 is due only tomorrow, so a change here would mean that one task falling due marks
    // them all.
    QCOMPARE(messageOf(page->cardOf(2)), QString());
    QTRY_COMPARE_WITH_TIMEOUT(messageOf(page->cardOf(4)), QStringLiteral("准备发布文章到网站"), 12000);
    QCOMPARE(messageOf(page->cardOf(2)), QString());
    QCOMPARE(messageOf(page->cardOf(3)), QString());

    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    // The bar is moved again on each try, because its maximum grows when page 2 adds a row.
    QTRY_VERIFY2([&] {
        bar->setValue(bar->maximum());
        return page->cardOf(21) != nullptr;
    }(), "page 2 never came");
    // The log text has been the same since before this row existed, so new rows have to be matched
    // with the log already read, not only with a changed one.
    QCOMPARE(page->grid()->row(21).value("msg").toString(), QStringLiteral("正在发布文章到网站"));
    QCOMPARE(messageOf(page->cardOf(21)), QStringLiteral("正在发布文章到网站"));

    m_ui->fake().setReply("article.publish.log", logReply(QJsonObject()));
    // A tick is skipped while a read is unanswered, so by the second new request the first empty
    // log has been handled.
    const qsizetype reads = m_ui->fake().requests("article.publish.log").size();
    QTRY_VERIFY_WITH_TIMEOUT(m_ui->fake().requests("article.publish.log").size() >= reads + 2, 8000);
    QCOMPARE(messageOf(page->cardOf(21)), QStringLiteral("正在发布文章到网站"));
    // The message set by the clock also stays, although the log never named task 1.
    QCOMPARE(page->grid()->row(1).value("msg").toString(), QStringLiteral("准备发布文章到网站"));
}

// Supplies main with an application object and runs the private slots as tests. The class with
// Q_OBJECT is defined in a .cpp, so its moc output has to be included below or the program does
// not link.
QTEST_MAIN(TestPublishTasksPage)
#include "tst_publish_tasks_page.moc"
