// The site groups screen against the fake back-end: the cards with their menus, adding,
// renaming (on a copy of the row) and deleting a group with the alert staying open while the
// back-end refuses, the group's websites opened by a tap, and a load that fails or outlives
// the screen.
#include "servers_ui/servers_ui_fixture.h"

#include "common/lists/tile_grid.h"
#include "sites/ui/site_group_card.h"
#include "sites/ui/site_groups_page.h"
#include "standin_service.h"
#include "support/dialog_waits.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

namespace {
QJsonObject group(qint64 id, const QString &name, qint64 total)
{
    return QJsonObject{{"id", id}, {"name", name}, {"total_web", total}};
}

// Gives one "name|count text" entry for each card in screen order, so a single comparison covers
// the order, the names, the counts and the number of cards.
QStringList shown(SiteGroupsPage *page)
{
    QStringList out;
    for (SiteGroupCard *card : page->cards())
        out.append(card->name() + u'|' + card->countText());
    return out;
}

// Finds a card by its group id and gives nullptr when there is none; the round trip test relies on
// that to see that a deleted group is gone. A pointer from here should be looked up again after
// the list changes.
SiteGroupCard *cardOf(SiteGroupsPage *page, qint64 id)
{
    for (SiteGroupCard *card : page->cards()) {
        if (card->groupId() == id)
            return card;
    }
    return nullptr;
}

// Triggers the menu entry found by its object name, without popping the menu up. A failed check in
// here leaves only this helper, not the calling test, which then fails at its own check for the
// dialog it expects.
void trigger(SiteGroupCard *card, const char *action)
{
    QVERIFY(card && card->menuButton());
    auto *item = card->menuButton()->menu()->findChild<QAction *>(QLatin1String(action));
    QVERIFY(item);
    item->trigger();
}

// Creating and renaming both use an alert with this object name, so the tests tell the two apart
// by the title.
AlertDialog *groupAlert()
{
    return waitForDialog<AlertDialog>("confirmDialog");
}

// Gives an empty string when the title label is missing, so the comparison in the test fails with
// a readable text instead of following a null pointer.
QString alertTitle(AlertDialog *alert)
{
    auto *title = child<TextLabel>(alert, "confirmTitle");
    return title ? title->text() : QString();
}
} // namespace

class TestSiteGroupsPage final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsGroups();
    void menuOnlyAboveGroupOne_data();
    void menuOnlyAboveGroupOne();
    void addsGroup();
    void renameAppliesOnlyWhenSaved();
    void deletesAfterTheBackEndAgreed();
    void tapOpensTheGroupsWebsites();
    void failedLoad();
    void closedWhileLoading();
    void roundTripWithTheStandin();

private:
    // Opens the screen with these groups and waits for the load to settle. Gives nullptr when that
    // does not happen in time, so callers check the result first.
    SiteGroupsPage *openPage(const QJsonArray &groups);
    std::unique_ptr<ServersUiFixture> m_ui;
};

void TestSiteGroupsPage::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
}

void TestSiteGroupsPage::cleanup()
{
    m_ui.reset();
}

SiteGroupsPage *TestSiteGroupsPage::openPage(const QJsonArray &groups)
{
    m_ui->fake().setReply("web.group.search", QJsonObject{{"group_list", groups}});
    auto *page = m_ui->open<SiteGroupsPage>("/site/web_group");
    // The number of cards alone is not enough: for an empty list it is 0 before the reply has come
    // as well as after. The request count and the vanished overlay show that the load really took
    // place, and a second search request would make the wait fail.
    if (!page || !QTest::qWaitFor([&] {
            return page->cards().size() == groups.size() && !isOverlayShown() &&
                   m_ui->fake().requests("web.group.search").size() == 1;
        }))
        return nullptr;
    return page;
}

void TestSiteGroupsPage::listsGroups()
{
    SiteGroupsPage *page = openPage({group(1, "默认分组", 15), group(2, "资讯站", 3), group(7, "<b>企业</b>", 0)});
    QVERIFY(page);
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.group.search")), QStringList{"method=web.group.search"});
    // In list order; a name is text, never markup.
    QCOMPARE(shown(page), (QStringList{"默认分组|站点数： 15", "资讯站|站点数： 3", "<b>企业</b>|站点数： 0"}));
    SiteGroupCard *card = cardOf(page, 2);
    QVERIFY(card->width() <= 300);
    QCOMPARE(card->height(), 80);
    QCOMPARE(child<QToolButton>(page, "addGroupButton")->toolTip(), QStringLiteral("新增"));
    shoot(&m_ui->window(), "site_groups_page");
    // The menu is photographed only when a screenshot directory is set. It opens at the button's
    // lower left corner, and popup() returns at once where exec() would block the test.
    if (!qEnvironmentVariable("SCREENSHOT_DIR").isEmpty()) {
        QMenu *menu = card->menuButton()->menu();
        menu->popup(card->menuButton()->mapToGlobal(QPoint(0, card->menuButton()->height())));
        QTRY_VERIFY(menu->isVisible());
        shoot(menu, "site_group_card_menu");
        menu->hide();
    }
}

void TestSiteGroupsPage::menuOnlyAboveGroupOne_data()
{
    // The id column holds a JSON value, not a number, because the rows try both kinds. The text
    // "12" must count as above 1 and the text "1" must not.
    QTest::addColumn<QJsonValue>("id");
    QTest::addColumn<bool>("menu");
    QTest::newRow("group 1") << QJsonValue(1) << false;
    QTest::newRow("group 2") << QJsonValue(2) << true;
    QTest::newRow("id as text") << QJsonValue("12") << true;
    QTest::newRow("id 1 as text") << QJsonValue("1") << false;
}

void TestSiteGroupsPage::menuOnlyAboveGroupOne()
{
    QFETCH(QJsonValue, id);
    QFETCH(bool, menu);
    SiteGroupsPage *page = openPage({QJsonObject{{"id", id}, {"name", "分组"}, {"total_web", 1}}});
    QVERIFY(page);
    SiteGroupCard *card = page->cards().first();
    // A card without a menu has no menu button at all, so the null check is the whole test for
    // group 1.
    QCOMPARE(card->menuButton() != nullptr, menu);
    if (menu) {
        QStringList entries;
        for (QAction *action : card->menuButton()->menu()->actions())
            entries.append(action->text());
        QCOMPARE(entries, (QStringList{"编辑", "删除"}));
    }
}

void TestSiteGroupsPage::addsGroup()
{
    // An empty list shows no card, and the add button still works.
    SiteGroupsPage *page = openPage({});
    QVERIFY(page);
    QVERIFY(page->cards().isEmpty());
    click(child<QToolButton>(page, "addGroupButton"));
    AlertDialog *alert = groupAlert();
    QVERIFY(alert);
    QCOMPARE(alertTitle(alert), QStringLiteral("创建分组"));
    auto *input = child<TextInput>(alert, "groupNameInput");
    QCOMPARE(input->text(), QString());
    QCOMPARE(input->lineEdit()->placeholderText(), QStringLiteral("请输入分组名称"));

    // No name: refused, nothing sent.
    click(child<QPushButton>(alert, "confirmButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请输入分组名称"));
    QVERIFY(input->isMarkedInvalid());
    // The toast is cleared before the next step so that the overlay checked there belongs to the
    // next click.
    tapAwayToast();
    QVERIFY(m_ui->fake().requests("web.group.add").isEmpty());

    // Refused by the back-end: the alert stays open with the typed name.
    typeInto(input, "新分组");
    m_ui->fake().queueReplies("web.group.add", {failure(-1, "分组已存在：新分组")});
    click(child<QPushButton>(alert, "confirmButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("分组已存在：新分组"));
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    // Compares pointers: it has to be the same alert that is still open, not a new one with the
    // same text.
    QCOMPARE(topDialog(), alert);
    QCOMPARE(input->text(), QStringLiteral("新分组"));
    QVERIFY(page->cards().isEmpty());
    shoot(&m_ui->window(), "site_group_dialog_refused");
    tapAwayToast();

    // The same alert is confirmed again, now with a reply that accepts the name. The id 9 exists
    // only in this reply, so finding card 9 afterwards shows that the new card is built from the
    // answer and not from what was typed.
    m_ui->fake().setReply("web.group.add", QJsonObject{{"group", group(9, "新分组", 0)}});
    click(child<QPushButton>(alert, "confirmButton"));
    QVERIFY(dialogsGone());
    // A new group goes out with id 0, since its real id is known only once the back-end has
    // answered.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.group.add")),
             (QStringList{"method=web.group.add", "id=0", "name=新分组"}));
    // Polled, because the alert may be gone a moment before the card is added.
    QTRY_COMPARE(shown(page), QStringList{"新分组|站点数： 0"});
    QVERIFY(cardOf(page, 9)->menuButton());

    // A second group goes last.
    click(child<QToolButton>(page, "addGroupButton"));
    alert = groupAlert();
    QVERIFY(alert);
    typeInto(child<TextInput>(alert, "groupNameInput"), "second");
    m_ui->fake().setReply("web.group.add", QJsonObject{{"group", group(10, "second", 0)}});
    click(child<QPushButton>(alert, "confirmButton"));
    QTRY_COMPARE(shown(page), (QStringList{"新分组|站点数： 0", "second|站点数： 0"}));
}

void TestSiteGroupsPage::renameAppliesOnlyWhenSaved()
{
    SiteGroupsPage *page = openPage({group(1, "默认分组", 15), group(2, "资讯站", 3)});
    QVERIFY(page);
    trigger(cardOf(page, 2), "editAction");
    AlertDialog *alert = groupAlert();
    QVERIFY(alert);
    QCOMPARE(alertTitle(alert), QStringLiteral("编辑分组"));
    auto *input = child<TextInput>(alert, "groupNameInput");
    QCOMPARE(input->text(), QStringLiteral("资讯站"));
    shoot(&m_ui->window(), "site_group_dialog_rename");

    // A refused rename keeps the alert open; cancelled afterwards, the card keeps its name.
    typeInto(input, "改名");
    m_ui->fake().queueReplies("web.group.update", {failure(-1, "分组已存在：改名")});
    click(child<QPushButton>(alert, "confirmButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("分组已存在：改名"));
    QCOMPARE(topDialog(), alert);
    tapAwayToast();
    click(child<QPushButton>(alert, "cancelButton"));
    QVERIFY(dialogsGone());
    QCOMPARE(shown(page), (QStringList{"默认分组|站点数： 15", "资讯站|站点数： 3"}));
    // Looks at the page's data as well as the card: had the alert written into the row itself, the
    // refused name would still be in there after cancelling.
    QCOMPARE(page->groups().at(1).toObject(), group(2, "资讯站", 3));

    // Saved: the whole row goes out with gid, and the card shows the saved name.
    trigger(cardOf(page, 2), "editAction");
    alert = groupAlert();
    QVERIFY(alert);
    typeInto(child<TextInput>(alert, "groupNameInput"), "改名");
    m_ui->fake().setReply("web.group.update", QJsonObject{{"group", group(2, "改名", 3)}});
    click(child<QPushButton>(alert, "confirmButton"));
    QVERIFY(dialogsGone());
    // The row's own fields come first, then gid repeats the id: for group 2 both id=2 and gid=2
    // are sent, and the unchanged total_web goes along.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.group.update")),
             (QStringList{"method=web.group.update", "id=2", "name=改名", "total_web=3", "gid=2"}));
    QTRY_COMPARE(shown(page), (QStringList{"默认分组|站点数： 15", "改名|站点数： 3"}));
}

void TestSiteGroupsPage::deletesAfterTheBackEndAgreed()
{
    SiteGroupsPage *page = openPage({group(1, "默认分组", 15), group(2, "资讯站", 3), group(3, "企业站", 1)});
    QVERIFY(page);
    trigger(cardOf(page, 2), "deleteAction");
    auto *confirm = waitForDialog<AlertDialog>("permanentDeleteDialog");
    QVERIFY(confirm);
    QCOMPARE(child<TextLabel>(confirm, "permanentDeleteText")->text(),
             QStringLiteral("该操作将永久删除 分组「资讯站」，且无法撤销。是否继续该操作？"));
    // Answers the confirmation with no. Nothing may have been sent by then, so the request list is
    // checked before the delete is tried for real.
    QVERIFY(confirmDelete(false));
    QVERIFY(dialogsGone());
    QVERIFY(m_ui->fake().requests("web.group.delete").isEmpty());

    m_ui->fake().queueReplies("web.group.delete", {failure(-1, "分组不存在")});
    trigger(cardOf(page, 2), "deleteAction");
    QVERIFY(confirmDelete());
    QTRY_COMPARE(overlayText(), QStringLiteral("分组不存在"));
    QCOMPARE(page->cards().size(), 3);
    tapAwayToast();

    // Holding the reply back opens a gap between the request and its answer. Only within that gap
    // can the test tell a card removed on the answer from one removed on the click.
    m_ui->fake().holdReplies("web.group.delete");
    trigger(cardOf(page, 2), "deleteAction");
    QVERIFY(confirmDelete());
    QVERIFY(m_ui->fake().waitForHeld("web.group.delete"));
    // The card stays until the back-end answered.
    QCOMPARE(page->cards().size(), 3);
    m_ui->fake().releaseHeld("web.group.delete");
    QTRY_COMPARE(shown(page), (QStringList{"默认分组|站点数： 15", "企业站|站点数： 1"}));
    // Deleting names the group by gid alone; unlike renaming, it sends neither id nor name.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.group.delete")),
             (QStringList{"method=web.group.delete", "gid=2"}));
    QTRY_VERIFY(!isOverlayShown());
}

void TestSiteGroupsPage::tapOpensTheGroupsWebsites()
{
    SiteGroupsPage *page = openPage({group(1, "默认分组", 15), group(4, "资讯站", 3)});
    QVERIFY(page);
    // The tap goes to an area inside the card that is separate from the menu button, and group 4
    // is the second card, so the gid passed on must come from the card that was hit.
    click(child<QWidget>(cardOf(page, 4), "siteGroupCardTap"));
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/site/web"));
    const QJsonObject arguments = currentRouteArguments();
    QCOMPARE(arguments.value("gid"), QJsonValue(4));
    QCOMPARE(arguments.value("title"), QJsonValue("资讯站"));

    // Back: the list as it was, not loaded again.
    closeRoute();
    // Being the same page object, together with the single search request counted below, shows
    // that going back uncovers the old screen and does not build a new one.
    QTRY_COMPARE(currentScreen(), page);
    QCOMPARE(shown(page), (QStringList{"默认分组|站点数： 15", "资讯站|站点数： 3"}));
    QCOMPARE(m_ui->fake().requests("web.group.search").size(), 1);
}

void TestSiteGroupsPage::failedLoad()
{
    m_ui->fake().setReply("web.group.search", failure(-1, "数据库忙"));
    // Opened directly, because openPage() would replace the failure with a good reply and then
    // wait for the overlay to vanish, while here the error toast is what is looked for.
    auto *page = m_ui->open<SiteGroupsPage>("/site/web_group");
    QVERIFY(page);
    QTRY_COMPARE(overlayText(), QStringLiteral("数据库忙"));
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    QVERIFY(page->cards().isEmpty());
}

void TestSiteGroupsPage::closedWhileLoading()
{
    m_ui->fake().holdReplies("web.group.search");
    // A QPointer turns null when the page is destroyed, which is how the test learns that the
    // screen is really gone.
    QPointer<SiteGroupsPage> page = m_ui->open<SiteGroupsPage>("/site/web_group");
    QVERIFY(page);
    QVERIFY(m_ui->fake().waitForHeld("web.group.search"));
    closeRoute();
    QTRY_VERIFY(!page);
    // The reply may be released only after the page has been destroyed; released earlier, it would
    // merely test an ordinary load.
    m_ui->fake().releaseHeld("web.group.search");
    // Leaves time for the late reply to arrive. A load that still touched its page would show up
    // here as a crash.
    QTest::qWait(100);
    QVERIFY(currentScreen());
}

void TestSiteGroupsPage::roundTripWithTheStandin()
{
    // Declared before the service so that it is destroyed after it: the directory stays in place
    // for as long as the service is running.
    QTemporaryDir data;
    StandinService service(data.path());
    service.requireTokens = false;
    QVERIFY(service.listen(0));
    // Has to be set before the route is opened, since the screen loads its groups on opening. The
    // port is read back from the service, so the test needs no fixed one.
    globals().backendBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(service.port());

    // Gives the groups screen only once it is on top, has cards and shows no overlay, otherwise
    // nullptr, so it can be polled and then used to fetch the page.
    const auto openGroups = [] {
        auto *page = qobject_cast<SiteGroupsPage *>(currentScreen());
        return page && !page->cards().isEmpty() && !isOverlayShown() ? page : nullptr;
    };
    openRoute("/site/web_group");
    QTRY_VERIFY(openGroups());
    SiteGroupsPage *page = openGroups();
    // The demo groups are counted, not assumed: adding must give one more, and deleting must lead
    // back to this number.
    const int demoGroups = int(page->cards().size());
    QVERIFY(!page->cards().first()->menuButton()); // the default group

    click(child<QToolButton>(page, "addGroupButton"));
    AlertDialog *alert = groupAlert();
    QVERIFY(alert);
    typeInto(child<TextInput>(alert, "groupNameInput"), "站群A");
    click(child<QPushButton>(alert, "confirmButton"));
    QVERIFY(dialogsGone());
    QTRY_COMPARE(page->cards().size(), demoGroups + 1);
    SiteGroupCard *added = page->cards().last();
    QCOMPARE(added->name() + u'|' + added->countText(), QStringLiteral("站群A|站点数： 0"));
    // The id is kept instead of the card, because the group is looked up again after the rename
    // and on the reopened screen, where the old card pointer is of no use.
    const qint64 id = added->groupId();
    QVERIFY(id > 1);

    // A name the back-end already has is refused, and the alert stays.
    trigger(added, "editAction");
    alert = groupAlert();
    QVERIFY(alert);
    // The first card's name is surely taken, whatever the demo groups are called.
    typeInto(child<TextInput>(alert, "groupNameInput"), page->cards().first()->name());
    click(child<QPushButton>(alert, "confirmButton"));
    QTRY_VERIFY(overlayText().startsWith(QStringLiteral("分组已存在")));
    QCOMPARE(topDialog(), alert);
    tapAwayToast();
    typeInto(child<TextInput>(alert, "groupNameInput"), "站群B");
    click(child<QPushButton>(alert, "confirmButton"));
    QVERIFY(dialogsGone());
    QTRY_COMPARE(cardOf(page, id)->name(), QStringLiteral("站群B"));

    // Opened again, the screen shows what the back-end kept; then the group goes.
    closeRoute();
    openRoute("/site/web_group");
    // Waiting for a different page object keeps the old screen, should it still be on top for a
    // moment, from passing as the new one.
    QTRY_VERIFY(openGroups() && openGroups() != page);
    page = openGroups();
    QCOMPARE(cardOf(page, id)->name(), QStringLiteral("站群B"));
    trigger(cardOf(page, id), "deleteAction");
    QVERIFY(confirmDelete());
    QTRY_COMPARE(page->cards().size(), demoGroups);
    // The count alone would also fit if some other group had been removed.
    QVERIFY(!cardOf(page, id));
}

QTEST_MAIN(TestSiteGroupsPage)
#include "tst_site_groups_page.moc"
