// The keyword libraries page against the fake back-end: the cards and their texts, the task
// poll (skipping ticks while it runs), the scheduled writing switch (on, off with or without
// clearing, refused, tapped twice, other saves while it runs, and switched off by an emptied
// keyword list without a request), the writing and publishing settings through stand-in
// dialogs, and the library dialog.
#include "writing_fixture.h"

#include "products_ui/products_ui_support.h"

#include "common/lists/paged_tile_grid.h"
#include "common/style/tap_area.h"
#include "common/lists/tile_grid.h"
#include "frame/page_frame.h"
#include "writing/ui/keyword_groups_page.h"
#include "writing/ui/keyword_list_page.h"
#include "base/session_token.h"
#include "support/dialog_waits.h"

#include <QPushButton>

using namespace WritingTest;

namespace {
// A publishing setup as JSON text, the form a library holds under "publish". cron.max becomes the
// library's daily total when the setup is saved, so setupText(8) leads to day_total=8 in the
// request. With open false the page refuses the setup before sending anything.
QString setupText(int max, bool open = true)
{
    return QString::fromUtf8(json(QJsonObject{{"gid", 1}, {"title", "任务_1234"},
                                              {"web", QJsonObject{{"check_all", false}, {"check_ids", QJsonArray{3}}}},
                                              {"cron", QJsonObject{{"open", open}, {"max", max}, {"every", 3}}}}));
}

// A library as the back-end lists it. Unconfigured means api_id 0 and empty script and publish
// texts, which is what makes the page refuse scheduling and publishing. day_written is 3 in either
// case, so a configured library reads 3/10. extra_key stands for a field unknown to the page, to
// show that a save sends the whole map.
QJsonObject library(qint64 id, const QString &name, bool configured, bool on = false)
{
    return QJsonObject{{"id", id},
                       {"name", name},
                       {"api_id", configured ? 7 : 0},
                       {"script", configured ? "{\"mode\":1}" : ""},
                       {"cate_keys", QJsonArray{"000001"}},
                       {"publish", configured ? setupText(10) : ""},
                       {"day_total", configured ? 10 : 0},
                       {"auto_write", on},
                       {"day_written", 3},
                       {"msg", on ? "正在写作：建站" : ""},
                       {"clear_cache", false},
                       {"extra_key", "kept"}};
}

QByteArray groupList(const QJsonArray &groups)
{
    return json(QJsonObject{{"code", 0}, {"msg", ""}, {"group_list", groups}});
}

// The group may be partial: several tests answer with a few fields and expect the page to merge
// them into the library it holds.
QByteArray savedReply(const QJsonObject &group)
{
    return json(QJsonObject{{"code", 0}, {"msg", ""}, {"group", group}});
}

// Passes a missing card on as null, so a caller can check the link alone.
QWidget *link(QWidget *card, const char *name)
{
    return card ? card->findChild<QWidget *>(name) : nullptr;
}

// Reads the state the card displays, which runs ahead of the back-end while a switch is being
// saved. A missing card reads as off.
bool scheduleOn(QWidget *card)
{
    return card && card->property("scheduleOn").toBool();
}

// A hidden label and an absent one both give an empty text, so the data rows can write "" for "not
// shown". Visibility is taken relative to the card, which keeps the answer independent of the
// window.
QString cardText(QWidget *card, const char *name)
{
    auto *label = card ? card->findChild<TextLabel *>(name) : nullptr;
    return label && label->isVisibleTo(card) ? label->text() : QString();
}

// A dialog stand-in that closes with result when its save button is pressed.
DialogLayer *saving(const QJsonValue &result)
{
    return new ScriptedDialog(result);
}
} // namespace

// Each test scripts the fake's replies, opens the page with openPage, acts on a card, and compares
// what was sent with what the card shows and what the page keeps in group(). Holding replies is
// how the tests stop time in the middle of a save or a poll.
class TestKeywordGroupsPage final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cardsAndPoll();
    void failedLoadStillPolls();
    void switchOn_data();
    void switchOn();
    void switchOff_data();
    void switchOff();
    void switchTappedTwice();
    void savesDuringSwitch_data();
    void savesDuringSwitch();
    void pollSkipsWhileRunning();
    void pollKeepsCards_data();
    void pollKeepsCards();
    void switchReplyDropsOlderPolls_data();
    void switchReplyDropsOlderPolls();
    void emptiedListSwitchesOff_data();
    void emptiedListSwitchesOff();
    void writingAndPublishingSettings();
    void groupDialog();

private:
    // Returns null if the page is not ready in time; callers check this before using any card.
    KeywordGroupsPage *openPage(const QJsonArray &groups);
    // Owns the window and the fake back-end; a new one per data row keeps request counts starting
    // from nothing.
    std::unique_ptr<ServersUiFixture> m_ui;
};

void TestKeywordGroupsPage::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
}

void TestKeywordGroupsPage::cleanup()
{
    m_ui.reset();
}

KeywordGroupsPage *TestKeywordGroupsPage::openPage(const QJsonArray &groups)
{
    // Must come before the route is opened, since the page asks for its libraries on opening.
    m_ui->fake().setReply("article.keyword.group.search", groupList(groups));
    openRoute("/keyword");
    KeywordGroupsPage *shown = nullptr;
    // Ready means that the page is the current screen, its poll has started and no overlay covers
    // it. The poll starts after the load has been answered, so the cards exist by then.
    if (!QTest::qWaitFor([&] {
            shown = qobject_cast<KeywordGroupsPage *>(currentScreen());
            return shown && shown->isPollRunning() && !isOverlayShown();
        }))
        return nullptr;
    return shown;
}

void TestKeywordGroupsPage::cardsAndPoll()
{
    // One unconfigured, switched-off library and one configured, running library, so each card
    // text below has its counterpart.
    KeywordGroupsPage *page = openPage({library(1, "默认关键词库", false), library(5, "建站教程", true, true)});
    QVERIFY(page);
    QVERIFY(!page->findChild<PageFrame *>()->showsBackButton());
    QWidget *first = page->cardOf(1);
    QWidget *second = page->cardOf(5);
    QVERIFY(first && second);
    QCOMPARE(second->height(), 90);
    QVERIFY(second->width() <= 800);
    // The default library cannot be renamed; a configured one shows its settings in colour.
    QVERIFY(!link(first, "editGroupLink"));
    QCOMPARE(link(second, "editGroupLink")->toolTip(), QStringLiteral("修改分组名称"));
    // The tooltip names what a click will do, not the present state: the running library offers to
    // switch off, the idle one to switch on.
    QCOMPARE(link(second, "scheduleLink")->toolTip(), QStringLiteral("关闭定时写发"));
    QCOMPARE(link(first, "scheduleLink")->toolTip(), QStringLiteral("开启定时写发"));
    QCOMPARE(cardText(second, "groupWritten"), QStringLiteral("今日已完成3/10个关键词"));
    // The unconfigured library has day_written 3 as well, but without a daily total there is no
    // count to show.
    QCOMPARE(cardText(first, "groupWritten"), QString());
    QCOMPARE(cardText(second, "groupTaskMessage"), QStringLiteral("正在写作：建站"));
    shoot(&m_ui->window(), "keyword_groups");

    // The strip copies its message.
    click(second->findChild<TapArea *>("groupTaskStrip"));
    QCOMPARE(toastOnce(OverlayContent::SuccessToast), QStringLiteral("已成功复制到粘贴板"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("正在写作：建站"));
    // Removes the copy toast so it cannot be mistaken for a later one.
    clearToast();

    // The poll: entries by decimal id; an unknown id is ignored, a library without one keeps its own.
    m_ui->fake().setReply("article.keyword.group.task",
                          json(QJsonObject{{"code", 0}, {"task_list", QJsonObject{{"5", QJsonObject{{"msg", "正在写作：服务器"}, {"day_written", 4}}},
                                                                                   {"9", QJsonObject{{"msg", "x"}}}}}}));
    // Waits for the page's own timer instead of calling pollTasks, hence a limit longer than the
    // five seconds QTRY_COMPARE allows by default.
    QTRY_COMPARE_WITH_TIMEOUT(cardText(page->cardOf(5), "groupWritten"), QStringLiteral("今日已完成4/10个关键词"), 7000);
    QCOMPARE(cardText(page->cardOf(5), "groupTaskMessage"), QStringLiteral("正在写作：服务器"));
    // The reply had no entry for library 1, so its count stays at the 3 it was listed with.
    QCOMPARE(page->group(1).value("day_written").toInt(), 3);
    // An empty list stands for no entries.
    m_ui->fake().setReply("article.keyword.group.task", json(QJsonObject{{"code", 0}, {"task_list", QJsonArray()}}));
    // Counted after the new reply is set. Waiting for one more request keeps the check below from
    // passing before the empty list has been asked for at all.
    const qsizetype polls = m_ui->fake().requests("article.keyword.group.task").size();
    QTRY_VERIFY_WITH_TIMEOUT(m_ui->fake().requests("article.keyword.group.task").size() > polls, 7000);
    QCOMPARE(page->group(5).value("day_written").toInt(), 4);
}

void TestKeywordGroupsPage::failedLoadStillPolls()
{
    // openPage cannot be used here because it scripts a successful list and waits for the overlay
    // to go, while this test needs the error toast.
    m_ui->fake().setReply("article.keyword.group.search", failure(1, "读取失败"));
    openRoute("/keyword");
    QCOMPARE(toastOnce(OverlayContent::ErrorToast), QStringLiteral("读取失败"));
    auto *page = qobject_cast<KeywordGroupsPage *>(currentScreen());
    QVERIFY(page);
    // The timer has to start after a failed load too, so it is waited for instead of assumed.
    QTRY_VERIFY(page->isPollRunning());
    auto *empty = page->findChild<EmptyStateView *>("keywordGroupsEmpty");
    QVERIFY(empty && empty->isVisible());
    QCOMPARE(empty->title(), QStringLiteral("暂无关键词分组，点击右上角创建分组。"));
}

void TestKeywordGroupsPage::switchOn_data()
{
    QTest::addColumn<bool>("configured");
    QTest::addColumn<bool>("noticeConfirmed");
    QTest::addColumn<QByteArray>("reply");
    // Whether a save request is expected at all; a refused one counts as sent.
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("onAfter");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("strip");
    // The accepted reply: switched on, with its message emptied. A library that is on without a
    // message shows the waiting text in its strip, which is what the first row expects.
    QJsonObject saved = library(5, "建站教程", true, true);
    saved.insert("msg", "");
    // The back-end answers the map it was sent, the session token included.
    saved.insert("access_token", "session-token");
    QTest::newRow("on") << true << true << savedReply(saved) << true << true << "" << "等待执行任务";
    // No reply is scripted because nothing may be sent once the notice has been declined.
    QTest::newRow("notice answered with 返回") << true << false << QByteArray() << false << false << "" << "";
    // The card turns on at the tap and must turn back when this failure arrives.
    QTest::newRow("refused") << true << true << failure(1, "请先完成写作设置和发布设置") << true << false
                             << "请先完成写作设置和发布设置" << "";
    // Refused by the page itself, before the notice is shown and without a request.
    QTest::newRow("without writing settings") << false << true << QByteArray() << false << false << "请先配置写作设置" << "";
}

void TestKeywordGroupsPage::switchOn()
{
    QFETCH(bool, configured);
    QFETCH(bool, noticeConfirmed);
    QFETCH(QByteArray, reply);
    QFETCH(bool, sent);
    QFETCH(bool, onAfter);
    QFETCH(QString, toast);
    QFETCH(QString, strip);
    // Stored before the page opens, so the save can add the token to its request.
    QCoro::waitFor(keepSessionToken("session-token"));
    QJsonObject listed = library(5, "建站教程", configured);
    // The listed library carries the token as well. The page must take it out of what it keeps and
    // still send it exactly once, which the texts comparison below checks.
    listed.insert("access_token", "session-token");
    KeywordGroupsPage *page = openPage({listed});
    QVERIFY(page);
    if (!reply.isEmpty())
        m_ui->fake().setReply("article.keyword.group.save", reply);
    click(link(page->cardOf(5), "scheduleLink"));
    // The notice appears for a configured library alone; the unconfigured one gets its refusal
    // straight away.
    if (configured) {
        QCOMPARE(ProductsTest::confirmText("confirmTitle"), QStringLiteral("重要提示"));
        QVERIFY(ProductsTest::answerConfirm(noticeConfirmed));
    }
    // The kind of toast tells who refused: an info toast comes from the page, an error toast from
    // the back-end.
    if (!toast.isEmpty())
        QCOMPARE(toastOnce(configured ? OverlayContent::ErrorToast : OverlayContent::InfoToast), toast);
    if (sent) {
        QVERIFY(m_ui->fake().waitForRequest("article.keyword.group.save"));
        const QStringList fields = sentFields(m_ui->fake().lastRequest("article.keyword.group.save"));
        // The method leads the form; the order of the other fields is left open here, so they are
        // checked one by one.
        QCOMPARE(fields.first(), QStringLiteral("method=article.keyword.group.save"));
        QVERIFY(fields.contains("auto_write=true"));
        QVERIFY(fields.contains("extra_key=kept"));
        // The token goes only into the request, never into the library kept.
        QCOMPARE(m_ui->fake().lastRequest("article.keyword.group.save").form.texts("access_token"),
                 QStringList{"session-token"});
    }
    // Polled because a refused switch shows the on state first and returns to off with the reply.
    QTRY_COMPARE(scheduleOn(page->cardOf(5)), onAfter);
    // The card turns at once; the strip comes with the reply.
    QTRY_COMPARE(cardText(page->cardOf(5), "groupTaskMessage"), strip);
    // Holds for each row, whether the library came from the list or was merged from a reply that
    // echoed the token.
    QVERIFY(!page->group(5).contains("access_token"));
    if (!sent) {
        // Gives a wrongly sent request time to reach the fake; checking at once would pass even if
        // one were on its way.
        QTest::qWait(100);
        QVERIFY(m_ui->fake().requests("article.keyword.group.save").isEmpty());
    }
}

void TestKeywordGroupsPage::switchOff_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("clearCache");
    QTest::addColumn<bool>("onAfter");
    // The reply to a stop still carries a message, so the test can tell whether the page empties
    // it or just shows what it was given.
    QJsonObject off = library(5, "建站教程", true, false);
    off.insert("msg", "仍有消息");
    QTest::newRow("stop and clear") << "cancelButton" << savedReply(off) << "true" << false;
    // Success without a group: the page has to take the off state from what it sent.
    QTest::newRow("stop and clear, answered without the library")
        << "cancelButton" << json(QJsonObject{{"code", 0}, {"msg", ""}}) << "true" << false;
    // Here the back-end echoes clear_cache=true. If the page kept that value, the next unrelated
    // save would reset the day's count again.
    QJsonObject echoed = off;
    echoed.insert("clear_cache", true);
    QTest::newRow("stop and clear, answered with the choice") << "cancelButton" << savedReply(echoed) << "true" << false;
    // The alert's cancelButton means stop and clear, its confirmButton just stop, so neither of
    // them leaves the schedule running.
    QTest::newRow("only stop") << "confirmButton" << savedReply(off) << "false" << false;
    QTest::newRow("refused") << "confirmButton" << failure(1, "保存失败") << "false" << true;
    // An empty button name selects the corner cross, and an empty clearCache means that no save is
    // expected.
    QTest::newRow("close cross") << "" << QByteArray() << "" << true;
}

void TestKeywordGroupsPage::switchOff()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, reply);
    QFETCH(QString, clearCache);
    QFETCH(bool, onAfter);
    KeywordGroupsPage *page = openPage({library(5, "建站教程", true, true)});
    QVERIFY(page);
    if (!reply.isEmpty())
        m_ui->fake().setReply("article.keyword.group.save", reply);
    click(link(page->cardOf(5), "scheduleLink"));
    auto *alert = waitForDialog<AlertDialog>("confirmDialog");
    QVERIFY(alert);
    QCOMPARE(ProductsTest::confirmText("confirmTitle"), QStringLiteral("停止定时写发"));
    QCOMPARE(ProductsTest::confirmText("confirmMessage"), QStringLiteral("清理缓存：将重置今日已写数量。"));
    // Checks the captions because the object names alone suggest a harmless cancel.
    QCOMPARE(child<QPushButton>(alert, "cancelButton")->text(), QStringLiteral("停止并清理缓存"));
    QCOMPARE(child<QPushButton>(alert, "confirmButton")->text(), QStringLiteral("仅停止写发"));
    // The corner cross is the alert's only tool button.
    click(button.isEmpty() ? alert->findChild<QToolButton *>() : child<QWidget>(alert, button));
    // After a choice the alert closes with the reply, so once it is gone the save has been
    // recorded and lastRequest is the right one.
    QVERIFY(dialogsGone());
    if (clearCache.isEmpty()) {
        QVERIFY(m_ui->fake().requests("article.keyword.group.save").isEmpty());
    } else {
        const QStringList fields = sentFields(m_ui->fake().lastRequest("article.keyword.group.save"));
        QVERIFY(fields.contains("auto_write=false"));
        // clearCache holds the text as sent, so the first row looks for "clear_cache=true" and the
        // "only stop" row for "clear_cache=false".
        QVERIFY(fields.contains("clear_cache=" + clearCache));
    }
    // The refused row and the cross row both end switched on, the first by turning back and the
    // second by not having changed.
    QTRY_COMPARE(scheduleOn(page->cardOf(5)), onAfter);
    // The refused row is recognised by the start of its reply, which depends on compact JSON with
    // the code first. The cross row has neither a reply nor a choice and enters neither branch.
    if (reply.startsWith("{\"code\":1")) {
        QCOMPARE(toastOnce(OverlayContent::ErrorToast), QStringLiteral("保存失败"));
        // Back as it was: the next save carries no choice of this one.
        QCOMPARE(page->group(5).value("clear_cache").toBool(), false);
        // Both fields the stop had changed must be restored together; a leftover false here would
        // switch the schedule off with the next rename.
        QCOMPARE(page->group(5).value("auto_write").toBool(), true);
    } else if (!clearCache.isEmpty()) {
        // The entry is the reply's, its message emptied.
        QCOMPARE(page->group(5).value("msg").toString(), QString());
        // The cache went with this stop: no later save clears today's count again.
        QCOMPARE(page->group(5).value("clear_cache").toBool(), false);
    }
}

void TestKeywordGroupsPage::switchTappedTwice()
{
    KeywordGroupsPage *page = openPage({library(5, "建站教程", true, true)});
    QVERIFY(page);
    // Keeps the first save unanswered, so the second tap falls into the time it is running.
    m_ui->fake().holdReplies("article.keyword.group.save");
    click(link(page->cardOf(5), "scheduleLink"));
    auto *alert = waitForDialog<AlertDialog>("confirmDialog");
    QVERIFY(alert);
    click(child<QWidget>(alert, "confirmButton"));
    QVERIFY(m_ui->fake().waitForHeld("article.keyword.group.save"));
    // The confirmation stays until the reply; a second tap sends nothing more.
    QVERIFY(topDialog() == alert);
    // The second tap goes to the other button on purpose: a different choice must be ignored as
    // well, not just a repeated one.
    click(child<QWidget>(alert, "cancelButton"));
    // Allows a second request to arrive before the count is taken.
    QTest::qWait(200);
    QCOMPARE(m_ui->fake().requests("article.keyword.group.save").size(), 1);
    // The held request is answered with the reply set at this point, so it can be scripted after
    // the tap.
    m_ui->fake().setReply("article.keyword.group.save", savedReply(library(5, "建站教程", true, false)));
    m_ui->fake().releaseHeld();
    QVERIFY(dialogsGone());
    QTRY_VERIFY(!scheduleOn(page->cardOf(5)));
    // Counted again after the release, because a second tap that had merely been queued would be
    // sent only now.
    QCOMPARE(m_ui->fake().requests("article.keyword.group.save").size(), 1);
}

void TestKeywordGroupsPage::savesDuringSwitch_data()
{
    QTest::addColumn<bool>("startOn");
    QTest::addColumn<QString>("save");
    // Fields the other save must contain: the switch as it was before the running change.
    QTest::addColumn<QStringList>("confirmed");
    // A library being switched on was last confirmed off, so its other saves send
    // auto_write=false; a library being stopped sends true. clear_cache is false in both, even
    // while a stop with clearing is running.
    const QStringList off{"auto_write=false", "clear_cache=false"};
    const QStringList on{"auto_write=true", "clear_cache=false"};
    QTest::newRow("switching on, a rename") << false << "rename" << off;
    QTest::newRow("switching on, writing settings") << false << "writing" << off;
    QTest::newRow("switching on, publishing settings") << false << "publishing" << off;
    // The confirmation's cross leaves the stop's save running and frees the card.
    QTest::newRow("stopping with clearing, a rename") << true << "rename" << on;
}

// While the switch's save runs the card shows the new state, but its other saves send the
// switch as the back-end last confirmed it; a refused switch then leaves both as they were.
void TestKeywordGroupsPage::savesDuringSwitch()
{
    QFETCH(bool, startOn);
    QFETCH(QString, save);
    QFETCH(QStringList, confirmed);
    KeywordGroupsPage *page = openPage({library(5, "建站教程", true, startOn)});
    QVERIFY(page);
    // Holds both the switch's save and the one made beside it, so their order is fixed when they
    // are answered.
    m_ui->fake().holdReplies("article.keyword.group.save");
    click(link(page->cardOf(5), "scheduleLink"));
    if (startOn) {
        auto *alert = waitForDialog<AlertDialog>("confirmDialog");
        QVERIFY(alert);
        // Stop and clear, so that the pending change has clear_cache=true, a value that must not
        // leak into the rename.
        click(child<QWidget>(alert, "cancelButton"));
        QVERIFY(m_ui->fake().waitForHeld("article.keyword.group.save"));
        // The alert would stay open until the reply; the cross closes it without cancelling the
        // save, which makes the card reachable again.
        click(alert->findChild<QToolButton *>());
    } else {
        QVERIFY(ProductsTest::answerConfirm(true));
        QVERIFY(m_ui->fake().waitForHeld("article.keyword.group.save"));
    }
    // The card's links can be clicked only when no dialog is in front.
    QVERIFY(dialogsGone());

    if (save == "rename") {
        click(link(page->cardOf(5), "editGroupLink"));
        auto *dialog = waitForDialog<DialogLayer>("keywordGroupDialog");
        QVERIFY(dialog);
        typeInto(child<TextInput>(dialog, "groupNameInput"), "新名字");
        click(child<QPushButton>(dialog, "submitButton"));
    } else if (save == "writing") {
        DialogLauncher::factories().rewriteSettingsDialog = [](const QString &, const DialogLauncher::RewriteSettingsOptions &) {
            return saving(QJsonObject{{"api_id", 9}, {"script", "{\"mode\":2}"}, {"cate_keys", QJsonArray{"000002"}}});
        };
        click(link(page->cardOf(5), "writingSettingsLink"));
        pressSave();
    } else {
        // The publishing dialog hands back an object, while the library stores text, so the setup
        // is parsed before it is returned.
        DialogLauncher::factories().publishTaskDialog = [](const DialogLauncher::PublishTaskOptions &) {
            return saving(JsonText::object(setupText(6)));
        };
        click(link(page->cardOf(5), "publishSettingsLink"));
        pressSave();
    }
    // Two held requests: the switch's save is still waiting and the second was sent beside it, not
    // queued behind it.
    QVERIFY(m_ui->fake().waitForHeld("article.keyword.group.save", 2));
    // Requests are kept in order of arrival, so index 0 is the switch and index 1 the save under
    // test.
    const QStringList fields = sentFields(m_ui->fake().requests("article.keyword.group.save").at(1));
    for (const QString &field : confirmed)
        QVERIFY2(fields.contains(field), qPrintable(field));
    // The card shows the switch's new state until its reply.
    QCOMPARE(scheduleOn(page->cardOf(5)), !startOn);

    // The switch is refused; the other save goes through.
    QJsonObject other = library(5, save == "rename" ? "新名字" : "建站教程", true, startOn);
    // Replies are used in request order: the failure goes to the switch and the success to the
    // other save. Swapping them would test a different case.
    m_ui->fake().queueReplies("article.keyword.group.save", {failure(1, "保存失败"), savedReply(other)});
    // Holding ends before the release, so a later save would be answered normally.
    m_ui->fake().holdReplies("article.keyword.group.save", false);
    m_ui->fake().releaseHeld("article.keyword.group.save");
    // The refused switch falls back to the confirmed state, and the other save's reply reports
    // that same state, so both agree on startOn.
    QTRY_COMPARE(scheduleOn(page->cardOf(5)), startOn);
    QTRY_COMPARE(page->group(5).value("name").toString(), other.value("name").toString());
    QCOMPARE(page->group(5).value("auto_write").toBool(), startOn);
    QCOMPARE(page->group(5).value("clear_cache").toBool(), false);
}

void TestKeywordGroupsPage::pollSkipsWhileRunning()
{
    KeywordGroupsPage *page = openPage({library(5, "建站教程", true, true)});
    QVERIFY(page);
    m_ui->fake().holdReplies("article.keyword.group.task");
    // Called directly so the test does not have to wait for the timer; the timer's ticks are bound
    // by the same rule.
    page->pollTasks();
    QVERIFY(m_ui->fake().waitForHeld("article.keyword.group.task"));
    // Ticks while the request runs send nothing (a second request would be held beside it).
    page->pollTasks();
    page->pollTasks();
    // A negative wait: for half a second no second request may turn up.
    QVERIFY(!m_ui->fake().waitForHeld("article.keyword.group.task", 2, 500));
    QCOMPARE(m_ui->fake().requests("article.keyword.group.task").size(), 1);
    // Later polls must be answered at once, while the request already held stays held until the
    // release below.
    m_ui->fake().holdReplies("article.keyword.group.task", false);
    m_ui->fake().setReply("article.keyword.group.task",
                          json(QJsonObject{{"code", 0}, {"task_list", QJsonObject{{"5", QJsonObject{{"msg", "正在写作"}, {"day_written", 5}}}}}}));
    m_ui->fake().releaseHeld("article.keyword.group.task");
    // The new count proves that the reply has been processed and the poll is free again; a tick
    // before that would still be skipped.
    QTRY_COMPARE(page->group(5).value("day_written").toInt(), 5);
    // Once answered, the next tick asks again.
    const qsizetype polls = m_ui->fake().requests("article.keyword.group.task").size();
    page->pollTasks();
    QVERIFY(m_ui->fake().waitForRequest("article.keyword.group.task", int(polls) + 1));
}

void TestKeywordGroupsPage::pollKeepsCards_data()
{
    QTest::addColumn<QJsonObject>("task"); // the poll's entry of the running library
    QTest::addColumn<QString>("strip");
    QTest::addColumn<QString>("written");
    // Same message and count as library() gives, so this row shows that even a poll without news
    // leaves the card in place.
    QTest::newRow("nothing changed") << QJsonObject{{"msg", "正在写作：建站"}, {"day_written", 3}} << "正在写作：建站"
                                     << "今日已完成3/10个关键词";
    QTest::newRow("message and count changed") << QJsonObject{{"msg", "正在写作：服务器"}, {"day_written", 4}}
                                               << "正在写作：服务器" << "今日已完成4/10个关键词";
    // An empty message hides the strip, while the count, unchanged at 3, stays visible.
    QTest::newRow("message gone") << QJsonObject{{"msg", ""}, {"day_written", 3}} << "" << "今日已完成3/10个关键词";
}

// A poll updates the texts of the cards it changes and leaves every card in place, so a press
// that spans it still lands.
void TestKeywordGroupsPage::pollKeepsCards()
{
    QFETCH(QJsonObject, task);
    QFETCH(QString, strip);
    QFETCH(QString, written);
    // The second library has no message at first; it serves as the signal that a poll has been
    // applied.
    KeywordGroupsPage *page = openPage({library(5, "建站教程", true, true), library(6, "服务器", true)});
    QVERIFY(page);
    // QPointer turns null when its widget is deleted, so a rebuilt card is detected. A plain
    // pointer could dangle, or equal a new card at the same address.
    const QPointer<QWidget> running = page->cardOf(5);
    const QPointer<QWidget> other = page->cardOf(6);
    QVERIFY(running && other);
    const QPointer<QWidget> schedule = link(running, "scheduleLink");
    // Pressed but not released: the click counts only if the same widget is still there for the
    // release after the poll.
    QTest::mousePress(schedule, Qt::LeftButton, {}, QPoint(schedule->width() / 2, schedule->height() / 2));

    // The other library's new message shows that the reply has been taken.
    m_ui->fake().setReply("article.keyword.group.task",
                          json(QJsonObject{{"code", 0}, {"task_list", QJsonObject{{"5", task}, {"6", QJsonObject{{"msg", "同步中"}}}}}}));
    page->pollTasks();
    // Needed most in the "nothing changed" row, where card 5 itself gives no sign that the reply
    // was processed.
    QTRY_COMPARE(cardText(page->cardOf(6), "groupTaskMessage"), QStringLiteral("同步中"));
    QCOMPARE(page->cardOf(5), running.data());
    QCOMPARE(page->cardOf(6), other.data());
    QCOMPARE(cardText(running, "groupTaskMessage"), strip);
    QCOMPARE(cardText(running, "groupWritten"), written);
    // The strip as a whole disappears with its message, not just the label inside it.
    QCOMPARE(running->findChild<QWidget *>("groupTaskStrip")->isVisibleTo(running), !strip.isEmpty());

    // The link must have survived too; a card kept in place with rebuilt children would still lose
    // the press.
    QVERIFY(schedule);
    QTest::mouseRelease(schedule, Qt::LeftButton, {}, QPoint(schedule->width() / 2, schedule->height() / 2));
    // The stop confirmation shows that press and release together made a click on the schedule
    // link.
    QVERIFY(waitForDialog<AlertDialog>("confirmDialog"));
    QCOMPARE(ProductsTest::confirmText("confirmTitle"), QStringLiteral("停止定时写发"));
}

void TestKeywordGroupsPage::switchReplyDropsOlderPolls_data()
{
    QTest::addColumn<bool>("startOn");
    QTest::addColumn<QString>("strip"); // after the switch's reply
    QTest::newRow("switched on") << false << "等待执行任务";
    QTest::newRow("switched off") << true << "";
}

// A poll sent before the switch's reply may answer with the tasks from before the switch: it
// is dropped, and the next tick polls without waiting for it.
void TestKeywordGroupsPage::switchReplyDropsOlderPolls()
{
    QFETCH(bool, startOn);
    QFETCH(QString, strip);
    KeywordGroupsPage *page = openPage({library(5, "建站教程", true, startOn), library(6, "服务器", true)});
    QVERIFY(page);
    FakeBackend &fake = m_ui->fake();
    const QString task = QStringLiteral("article.keyword.group.task");
    // Builds a poll reply with a single entry, so each reply touches one library and its effect
    // can be told apart.
    const auto tasks = [](const char *id, const QString &msg, int written) {
        return json(QJsonObject{{"code", 0},
                                {"task_list", QJsonObject{{id, QJsonObject{{"msg", msg}, {"day_written", written}}}}}});
    };
    // Holds the first poll, the one that stands for task data from before the switch.
    fake.holdReplies(task);
    page->pollTasks();
    QVERIFY(fake.waitForHeld(task));
    // Polls from now on are answered at once; the old one stays held until it is released by name.
    fake.holdReplies(task, false);
    fake.setReply(task, tasks("6", "写作中：一", 1));

    fake.holdReplies("article.keyword.group.save");
    click(link(page->cardOf(5), "scheduleLink"));
    // For an idle library this accepts the notice, for a running one it chooses to stop without
    // clearing.
    QVERIFY(ProductsTest::answerConfirm(true));
    QVERIFY(fake.waitForHeld("article.keyword.group.save"));
    // The confirmed library has the new state, an empty message and day_written 3, the values the
    // late poll must not overwrite.
    QJsonObject saved = library(5, "建站教程", true, !startOn);
    saved.insert("msg", "");
    fake.setReply("article.keyword.group.save", savedReply(saved));
    fake.holdReplies("article.keyword.group.save", false);
    fake.releaseHeld("article.keyword.group.save");
    // The stop alert closes only with the reply, so this also waits for the switch to be answered.
    QVERIFY(dialogsGone());
    // The strip changes with the reply (the switch itself turns at once).
    QTRY_COMPARE(cardText(page->cardOf(5), "groupTaskMessage"), strip);
    QCOMPARE(scheduleOn(page->cardOf(5)), !startOn);

    // The poll from before the switch is still held, yet the next tick asks again.
    page->pollTasks();
    // Normally a running poll blocks further ticks, as pollSkipsWhileRunning shows. Library 6
    // getting its message proves that the switch's reply lifted that block.
    QTRY_COMPARE(cardText(page->cardOf(6), "groupTaskMessage"), QStringLiteral("写作中：一"));

    // The held poll answers with the tasks from before the switch; a poll after it shows they
    // were dropped.
    fake.queueReplies(task, {tasks("5", startOn ? "正在写作：建站" : "", 9)});
    // The held request takes the queued reply with the count 9 and, for a stop, the old message.
    // If it were applied, both checks at the end would fail.
    fake.releaseHeld(task);
    fake.setReply(task, tasks("6", "写作中：二", 2));
    page->pollTasks();
    // A dropped reply leaves no trace to wait for, so a further poll with a new text for library 6
    // marks the point at which the old one has been dealt with.
    QTRY_COMPARE(cardText(page->cardOf(6), "groupTaskMessage"), QStringLiteral("写作中：二"));
    QCOMPARE(cardText(page->cardOf(5), "groupTaskMessage"), strip);
    // Still the 3 from the switch's reply, not the 9 of the late poll.
    QCOMPARE(page->group(5).value("day_written").toInt(), 3);
}

void TestKeywordGroupsPage::emptiedListSwitchesOff_data()
{
    QTest::addColumn<qint64>("total");
    QTest::newRow("opened empty") << qint64(0);
    // "全选" and "删除" with 100 of 250 keywords loaded: the back-end deletes all of them.
    QTest::newRow("every keyword deleted, 100 of 250 loaded") << qint64(250);
}

void TestKeywordGroupsPage::emptiedListSwitchesOff()
{
    QFETCH(qint64, total);
    KeywordGroupsPage *page = openPage({library(5, "建站教程", true, true)});
    QVERIFY(page);
    // Serves as the answer to the reload after deletion.
    const QByteArray emptyPage = json(QJsonObject{{"code", 0}, {"keyword_list", QJsonArray()}, {"total", 0}});
    QJsonArray first;
    // Fills one page at most: a total of 250 gives 100 rows, a total of 0 gives none. The reply
    // still reports the full total, so the list knows that more exist than it has loaded.
    for (int i = 1; i <= 100 && i <= total; ++i)
        first.append(QJsonObject{{"id", i}, {"name", QStringLiteral("词%1").arg(i)}, {"articles", 0}});
    m_ui->fake().setReply("article.keyword.search",
                          json(QJsonObject{{"code", 0}, {"keyword_list", first}, {"total", total}}));
    // Clicked in the middle of its own area, since the card also contains links that lead
    // elsewhere.
    auto *tap = page->cardOf(5)->findChild<TapArea *>("keywordGroupTap");
    QTest::mouseClick(tap, Qt::LeftButton, {}, QPoint(tap->width() / 2, tap->height() / 2));
    KeywordListPage *list = nullptr;
    // Assigns inside the condition so that each retry looks at the current screen again.
    QTRY_VERIFY((list = qobject_cast<KeywordListPage *>(currentScreen())) != nullptr);
    QTRY_VERIFY(list->grid()->rows().size() == first.size() && !isOverlayShown());
    if (total > 0) {
        // With keywords present the flag must start false; otherwise its later value would say
        // nothing about the deletion.
        QVERIFY(!list->isEmptyFlag());
        clickBox(child<LabelledCheckbox>(list, "selectAllBox"));
        click(child<QWidget>(list, "deleteButton"));
        // Switched before the confirmation, because the list reloads once the deletion has been
        // answered and must then find nothing.
        m_ui->fake().setReply("article.keyword.search", emptyPage);
        QVERIFY(ProductsTest::answerConfirm(true));
        QVERIFY(m_ui->fake().waitForRequest("article.keyword.delete"));
        QTRY_VERIFY(list->grid()->rows().isEmpty() && !isOverlayShown());
    }
    // The row that opened empty arrives here directly: the flag depends on the list being empty,
    // not on a deletion having taken place.
    QTRY_VERIFY(list->isEmptyFlag() && !isOverlayShown());
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.keyword.search")).at(1), QStringLiteral("gid=5"));
    // Going back is the moment at which the groups page learns of the emptied list and switches
    // the card off.
    click(list->findChild<QPushButton *>("backButton"));
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("建站教程 关键词库已清空，自动停止定时写发。"));
    QTRY_VERIFY(!scheduleOn(page->cardOf(5)));
    QCOMPARE(page->group(5).value("msg").toString(), QString());
    // The page changes its own copy alone; the back-end gets no save for it.
    QVERIFY(m_ui->fake().requests("article.keyword.group.save").isEmpty());
}

void TestKeywordGroupsPage::writingAndPublishingSettings()
{
    KeywordGroupsPage *page = openPage({library(5, "建站教程", false)});
    QVERIFY(page);
    // Publishing needs the writing settings first.
    click(link(page->cardOf(5), "publishSettingsLink"));
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("请先配置写作设置"));
    clearToast();

    // The factory below writes into these locals by reference, so they hold what the page passed
    // when it last opened the dialog.
    QString title;
    DialogLauncher::RewriteSettingsOptions given;
    DialogLauncher::factories().rewriteSettingsDialog = [&](const QString &text, const DialogLauncher::RewriteSettingsOptions &options) {
        title = text;
        given = options;
        // The result also contains a publish text, which the page must not take over from the
        // writing dialog; the check of "publish" further down still finds it empty.
        return saving(QJsonObject{{"api_id", 9}, {"script", "{\"mode\":2}"}, {"cate_keys", QJsonArray{"000002"}}, {"publish", "{}"}});
    };
    // The reply says mode 3 where mode 2 was sent, so the test can tell whether the page keeps its
    // own values or the back-end's.
    m_ui->fake().setReply("article.keyword.group.save",
                          savedReply(QJsonObject{{"id", 5}, {"api_id", 9}, {"script", "{\"mode\":3}"}, {"cate_keys", QJsonArray{"000002"}}}));
    click(link(page->cardOf(5), "writingSettingsLink"));
    pressSave();
    QCOMPARE(toastOnce(OverlayContent::SuccessToast), QStringLiteral("写作设置成功"));
    clearToast();
    QCOMPARE(title, QStringLiteral("写作设置"));
    // The dialog opens on the library's current values: api_id 0, as nothing is configured yet,
    // and its one category.
    QCOMPARE(*given.apiId, 0);
    QCOMPARE(*given.cateKeys, QJsonArray{"000001"});
    const QStringList sent = sentFields(m_ui->fake().lastRequest("article.keyword.group.save"));
    QVERIFY(sent.contains("api_id=9"));
    QVERIFY(sent.contains("script={\"mode\":2}"));
    // The reply's values are kept; the rest of the library stays.
    QCOMPARE(page->group(5).value("script").toString(), QStringLiteral("{\"mode\":3}"));
    QCOMPARE(page->group(5).value("name").toString(), QStringLiteral("建站教程"));

    // Publishing: the schedule must be on; the websites of a saved setup may be gone.
    DialogLauncher::PublishTaskOptions asked;
    QJsonObject setup = JsonText::object(setupText(8, false));
    DialogLauncher::factories().publishTaskDialog = [&](const DialogLauncher::PublishTaskOptions &options) {
        asked = options;
        return saving(setup);
    };
    click(link(page->cardOf(5), "publishSettingsLink"));
    pressSave();
    // The setup has its schedule closed, so the page refuses it itself, with an info toast and no
    // request.
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("请开启定时发布"));
    clearToast();
    QVERIFY(asked.scheduleRequired);
    // The library has no publishing setup so far, so the dialog is given no values to start from.
    QVERIFY(asked.values.isEmpty());
    setup = JsonText::object(setupText(8, true));
    m_ui->fake().setReply("article.keyword.group.save", failure(1, "发布设置中的网站已不存在，请重置发布设置"));
    click(link(page->cardOf(5), "publishSettingsLink"));
    pressSave();
    QCOMPARE(toastOnce(OverlayContent::ErrorToast), QStringLiteral("发布设置中的网站已不存在，请重置发布设置"));
    // The daily total is sent beside the setup and comes from its cron.max of 8.
    QVERIFY(sentFields(m_ui->fake().lastRequest("article.keyword.group.save")).contains("day_total=8"));
    // A refused save must leave no part of the new setup behind; the text is still the empty one
    // from library().
    QCOMPARE(page->group(5).value("publish").toString(), QString());
    clearToast();
    // Success with nothing but the id, so the values compared below can come only from what the
    // page sent.
    m_ui->fake().setReply("article.keyword.group.save", savedReply(QJsonObject{{"id", 5}}));
    click(link(page->cardOf(5), "publishSettingsLink"));
    pressSave();
    QCOMPARE(toastOnce(OverlayContent::SuccessToast), QStringLiteral("发布设置成功"));
    QCOMPARE(JsonText::object(page->group(5).value("publish")), setup);
    QCOMPARE(page->group(5).value("day_total").toInt(), 8);
}

void TestKeywordGroupsPage::groupDialog()
{
    // Library 5 is the one to rename, because the default library has no edit link.
    KeywordGroupsPage *page = openPage({library(1, "默认关键词库", false), library(5, "建站教程", false)});
    QVERIFY(page);
    // A refused rename keeps the old name.
    click(link(page->cardOf(5), "editGroupLink"));
    auto *dialog = waitForDialog<DialogLayer>("keywordGroupDialog");
    QVERIFY(dialog);
    typeInto(child<TextInput>(dialog, "groupNameInput"), "新名字");
    m_ui->fake().setReply("article.keyword.group.save", failure(1, "名称已存在"));
    click(child<QPushButton>(dialog, "submitButton"));
    QCOMPARE(toastOnce(OverlayContent::ErrorToast), QStringLiteral("名称已存在"));
    QVERIFY(sentFields(m_ui->fake().lastRequest("article.keyword.group.save")).contains("name=新名字"));
    // The new name is taken over only after the back-end accepts it, unlike the schedule switch,
    // which shows its new state at once.
    QCOMPARE(page->group(5).value("name").toString(), QStringLiteral("建站教程"));
    // A refusal leaves the dialog open so the name can be corrected, so the test closes it itself
    // before going on.
    dialog->finish();
    QVERIFY(dialogsGone());
    clearToast();

    // Creating appends the reply's library; deleting removes it.
    m_ui->fake().setReply("article.keyword.group.save", savedReply(QJsonObject{{"id", 8}, {"name", "新库"}}));
    click(page->findChild<QPushButton *>("addGroupButton"));
    dialog = waitForDialog<DialogLayer>("keywordGroupDialog");
    typeInto(child<TextInput>(dialog, "groupNameInput"), "新库");
    click(child<QPushButton>(dialog, "submitButton"));
    // The card appears with the reply, because the new library's id comes from there.
    QTRY_VERIFY(page->cardOf(8));
    // The id 0 marks a new library. The comparison covers the complete form, so creating sends no
    // settings fields.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.keyword.group.save")),
             (QStringList{"method=article.keyword.group.save", "id=0", "name=新库"}));
    // New libraries go to the end of the page's list.
    QCOMPARE(page->groups().last().toObject().value("id").toInt(), 8);
    shoot(&m_ui->window(), "keyword_groups_created");
    // Deleting starts from the same dialog as renaming, so a library without an edit link cannot
    // be deleted this way either.
    click(link(page->cardOf(8), "editGroupLink"));
    dialog = waitForDialog<DialogLayer>("keywordGroupDialog");
    click(child<QPushButton>(dialog, "deleteButton"));
    auto *alert = waitForDialog<AlertDialog>("permanentDeleteDialog");
    QVERIFY(alert);
    // The warning is compared in full because the deletion takes the keywords along with the
    // group.
    QCOMPARE(child<TextLabel>(alert, "permanentDeleteText")->text(),
             QStringLiteral("该操作将永久删除 分组及该分组下的所有关键词，且无法撤销。是否继续该操作？"));
    QVERIFY(confirmDelete());
    // The card goes once the deletion has been answered, so it is polled for; by then the request
    // compared below has been recorded.
    QTRY_VERIFY(!page->cardOf(8));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.keyword.group.delete")),
             (QStringList{"method=article.keyword.group.delete", "id=8"}));
}

// Creates the QApplication the page's widgets need and runs the test slots; the moc include below
// supplies the meta-object code for the class defined here.
QTEST_MAIN(TestKeywordGroupsPage)
#include "tst_keyword_groups_page.moc"
