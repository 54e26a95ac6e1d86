// The servers screen driven as a person would against the fake back-end: the list and its
// count, the search, ticking and select-all, the one and bulk deletes, the panel readiness
// check before the panel actions, the card's way to the server's websites, and closing the
// screen while a reply is held.
#include "servers_ui_fixture.h"

#include "common/lists/empty_state_view.h"
#include "servers/ui/server_card.h"
#include "servers/ui/servers_page.h"
#include "support/dialog_waits.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

namespace {
QJsonObject host(qint64 id, const QString &name, const QString &alias = {}, int btStatus = 1)
{
    return QJsonObject{{"id", id},
                       {"name", name},
                       {"port", 22},
                       {"user", "root"},
                       {"password", "pw"},
                       {"ssh_id", 0},
                       {"alias", alias},
                       {"panel_name", "bt"},
                       {"bt_username", "13800000000"},
                       {"bt_status", btStatus},
                       {"cpu", 2},
                       {"mem", 4},
                       {"os", "Debian 12"}};
}

QJsonArray fiveHosts()
{
    QJsonArray list;
    for (int i = 1; i <= 5; ++i)
        list.append(host(i, QStringLiteral("10.0.0.%1").arg(i), i == 1 ? QStringLiteral("主站") : QString()));
    return list;
}

QStringList titles(ServersPage *page)
{
    QStringList out;
    for (ServerCard *card : page->cards())
        out.append(card->findChild<TextLabel *>("serverTitle")->text());
    return out;
}

QList<qint64> deletedIds(FakeBackend &fake)
{
    QList<qint64> ids;
    for (const ReceivedRequest &request : fake.requests("host.delete"))
        ids.append(request.form.integer("host_id"));
    return ids;
}
} // namespace

class TestServersPage final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsServers();
    void emptyList();
    void loadFailure();
    void search();
    void ticking();
    void bulkDelete_data();
    void bulkDelete();
    void bulkDeleteIgnoresFurtherDeletes();
    void deleteOne();
    void panelReadiness_data();
    void panelReadiness();
    void cardOpensWebsites();
    void addAndEditApplyTheSavedRecord();
    void closingWhileHeld_data();
    void closingWhileHeld();

private:
    ServersPage *openPage(const QJsonArray &hosts);
    std::unique_ptr<ServersUiFixture> m_ui;
};

void TestServersPage::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
}

void TestServersPage::cleanup()
{
    m_ui.reset();
}

ServersPage *TestServersPage::openPage(const QJsonArray &hosts)
{
    m_ui->fake().setReply("host.search", QJsonObject{{"host_list", hosts}});
    auto *page = m_ui->open<ServersPage>("/site/host");
    if (page && !QTest::qWaitFor([&] {
            return m_ui->fake().requests("host.search").size() == 1 &&
                   page->servers().size() == hosts.size() && !isOverlayShown();
        }))
        return nullptr;
    return page;
}

void TestServersPage::listsServers()
{
    ServersPage *page = openPage(fiveHosts());
    QVERIFY(page);
    QCOMPARE(sentFields(m_ui->fake().lastRequest("host.search")),
             (QStringList{"method=host.search", "keyword="}));
    QCOMPARE(titles(page), (QStringList{"主站", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5"}));
    QCOMPARE(child<TextLabel>(page, "serverCount")->text(), QStringLiteral("共发现 5 台服务器"));
    QVERIFY(child<EmptyStateView>(page, "serversEmpty")->isHidden());
    ServerCard *card = page->cards().first();
    QCOMPARE(card->button("panelButton")->toolTip(), QStringLiteral("访问宝塔面板"));
    QCOMPARE(card->button("protectButton")->toolTip(), QStringLiteral("一键防爆破"));
    QCOMPARE(card->button("editButton")->toolTip(), QStringLiteral("编辑"));
    QCOMPARE(card->button("deleteButton")->toolTip(), QStringLiteral("删除"));
    shoot(&m_ui->window(), "servers_page");
}

void TestServersPage::emptyList()
{
    ServersPage *page = openPage({});
    QVERIFY(page);
    auto *empty = child<EmptyStateView>(page, "serversEmpty");
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->title(), QStringLiteral("您还没有添加服务器"));
    QCOMPARE(empty->subtitle(), QStringLiteral("请点击右上角的\"+\"，添加服务器！"));
    auto *all = child<LabelledCheckbox>(page, "selectAllBox");
    clickBox(all);
    QTRY_COMPARE(overlayText(), QStringLiteral("暂无服务器，不支持全选。"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    QTRY_VERIFY(!all->value());
    QVERIFY(!page->selection().check_all);
    shoot(&m_ui->window(), "servers_page_empty");
}

void TestServersPage::loadFailure()
{
    m_ui->fake().setReply("host.search", QJsonObject(), -1, "服务器列表读取失败");
    auto *page = m_ui->open<ServersPage>("/site/host");
    QVERIFY(page);
    QTRY_COMPARE(overlayText(), QStringLiteral("服务器列表读取失败"));
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    QVERIFY(page->servers().isEmpty());
    QVERIFY(child<EmptyStateView>(page, "serversEmpty")->isVisible());
}

void TestServersPage::search()
{
    ServersPage *page = openPage(fiveHosts());
    QVERIFY(page);
    auto *field = child<TextInput>(page, "searchInput");
    auto *button = child<QToolButton>(page, "searchButton");

    // Nothing typed: nothing is sent.
    click(button);
    QTRY_COMPARE(overlayText(), QStringLiteral("请输入服务器IP或别名"));
    QCOMPARE(m_ui->fake().requests("host.search").size(), 1);
    tapAwayToast();

    // Blanks go as typed; the reply becomes the list.
    m_ui->fake().setReply("host.search", QJsonObject{{"host_list", QJsonArray{host(3, "10.0.0.3")}}});
    typeInto(field, "  ");
    click(button);
    QTRY_COMPARE(m_ui->fake().requests("host.search").size(), 2);
    QCOMPARE(m_ui->fake().lastRequest("host.search").form.text("keyword"), QStringLiteral("  "));
    QTRY_COMPARE(titles(page), QStringList{"10.0.0.3"});
    QTRY_VERIFY(!isOverlayShown());

    // A failed search keeps the list.
    m_ui->fake().setReply("host.search", QJsonObject(), -1, "搜索失败");
    typeInto(field, "主站");
    click(button);
    QTRY_COMPARE(overlayText(), QStringLiteral("搜索失败"));
    QCOMPARE(m_ui->fake().lastRequest("host.search").form.text("keyword"), QStringLiteral("主站"));
    QCOMPARE(titles(page), QStringList{"10.0.0.3"});
}

void TestServersPage::ticking()
{
    ServersPage *page = openPage(fiveHosts());
    QVERIFY(page);
    const QList<ServerCard *> cards = page->cards();
    auto *all = child<LabelledCheckbox>(page, "selectAllBox");

    clickBox(cards.at(1)->tickBox());
    clickBox(cards.at(3)->tickBox());
    QCOMPARE(page->selection().check_ids, (QList<qint64>{2, 4}));
    QVERIFY(cards.at(1)->isTicked() && cards.at(3)->isTicked() && !cards.at(0)->isTicked());
    QVERIFY(!all->value());

    // Select all: every box shows ticked, the lists are emptied.
    clickBox(all);
    QTRY_VERIFY(page->selection().check_all);
    QVERIFY(page->selection().check_ids.isEmpty());
    for (ServerCard *card : cards)
        QVERIFY(card->isTicked());
    QVERIFY(all->value());

    // Unticking one under select-all: it joins uncheck_ids and "全选" shows unticked.
    clickBox(cards.at(2)->tickBox());
    QCOMPARE(page->selection().uncheck_ids, QList<qint64>{3});
    QVERIFY(!cards.at(2)->isTicked());
    QVERIFY(!all->value());
    // Ticking it again leaves both lists empty.
    clickBox(cards.at(2)->tickBox());
    QVERIFY(page->selection().uncheck_ids.isEmpty());
    QVERIFY(page->selection().check_ids.isEmpty());
    QVERIFY(all->value());
}

void TestServersPage::bulkDelete_data()
{
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QList<int>>("clicked"); // rows ticked, or unticked under select-all
    QTest::addColumn<int>("failingCall");    // the delete answered with a failure (0: none)
    QTest::addColumn<QList<qint64>>("sent");
    QTest::addColumn<QStringList>("left");

    QTest::newRow("ticked rows") << false << QList<int>{1, 3} << 0 << QList<qint64>{2, 4}
                                 << QStringList{"主站", "10.0.0.3", "10.0.0.5"};
    QTest::newRow("all but two") << true << QList<int>{1, 3} << 0 << QList<qint64>{1, 3, 5}
                                 << QStringList{"10.0.0.2", "10.0.0.4"};
    QTest::newRow("third delete fails") << true << QList<int>{} << 3 << QList<qint64>{1, 2, 3}
                                        << QStringList{"10.0.0.3", "10.0.0.4", "10.0.0.5"};
}

void TestServersPage::bulkDelete()
{
    QFETCH(bool, selectAll);
    QFETCH(QList<int>, clicked);
    QFETCH(int, failingCall);
    QFETCH(QList<qint64>, sent);
    QFETCH(QStringList, left);

    ServersPage *page = openPage(fiveHosts());
    QVERIFY(page);
    auto *bulk = child<QWidget>(page, "bulkDeleteButton");

    // Nothing selected: refused before the confirmation.
    click(bulk);
    QTRY_COMPARE(overlayText(), QStringLiteral("请勾选需要删除的服务器"));
    QVERIFY(!topDialog());
    tapAwayToast();

    if (selectAll)
        clickBox(child<LabelledCheckbox>(page, "selectAllBox"));
    for (int row : clicked)
        clickBox(page->cards().at(row)->tickBox());
    if (failingCall > 0) {
        QList<QByteArray> replies(failingCall - 1, json({{"code", 0}, {"msg", ""}}));
        replies.append(failure(-1, "删除失败：服务器忙"));
        m_ui->fake().queueReplies("host.delete", replies);
    }
    click(bulk);
    auto *alert = waitForDialog<AlertDialog>("permanentDeleteDialog");
    QVERIFY(alert);
    QCOMPARE(child<TextLabel>(alert, "permanentDeleteText")->text(),
             QStringLiteral("该操作将永久删除 所选服务器及网站，且无法撤销。是否继续该操作？"));
    QVERIFY(confirmDelete());
    QTRY_COMPARE(deletedIds(m_ui->fake()), sent);
    QTRY_COMPARE(titles(page), left);
    if (failingCall > 0) {
        QTRY_COMPARE(overlayText(), QStringLiteral("删除失败：服务器忙"));
        QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    }
    QCOMPARE(child<TextLabel>(page, "serverCount")->text(),
             QStringLiteral("共发现 %1 台服务器").arg(left.size()));
    // The selection stays as it was.
    QCOMPARE(page->selection().check_all, selectAll);
}

void TestServersPage::bulkDeleteIgnoresFurtherDeletes()
{
    ServersPage *page = openPage(fiveHosts());
    QVERIFY(page);
    clickBox(page->cards().at(0)->tickBox());
    clickBox(page->cards().at(1)->tickBox());
    m_ui->fake().holdReplies("host.delete");
    click(child<QWidget>(page, "bulkDeleteButton"));
    QVERIFY(confirmDelete());
    QVERIFY(m_ui->fake().waitForHeld("host.delete"));

    // While the walk runs, neither the bulk delete nor a card's delete asks again.
    click(child<QWidget>(page, "bulkDeleteButton"));
    click(page->cards().at(4)->button("deleteButton"));
    QTest::qWait(100);
    QVERIFY(!topDialog());

    m_ui->fake().holdReplies("host.delete", false);
    m_ui->fake().releaseHeld("host.delete");
    QTRY_COMPARE(deletedIds(m_ui->fake()), (QList<qint64>{1, 2}));
    QTRY_COMPARE(titles(page), (QStringList{"10.0.0.3", "10.0.0.4", "10.0.0.5"}));
}

void TestServersPage::deleteOne()
{
    ServersPage *page = openPage(fiveHosts());
    QVERIFY(page);

    // Cancelling the confirmation sends nothing.
    click(page->cards().at(0)->button("deleteButton"));
    auto *alert = waitForDialog<AlertDialog>("permanentDeleteDialog");
    QVERIFY(alert);
    QCOMPARE(child<TextLabel>(alert, "permanentDeleteText")->text(),
             QStringLiteral("该操作将永久删除 服务器主站及网站，且无法撤销。是否继续该操作？"));
    QVERIFY(confirmDelete(false));
    QVERIFY(dialogsGone());
    QVERIFY(m_ui->fake().requests("host.delete").isEmpty());

    // A failure keeps the row.
    m_ui->fake().queueReplies("host.delete", {failure(-1, "服务器不存在")});
    click(page->cards().at(1)->button("deleteButton"));
    QVERIFY(confirmDelete());
    QTRY_COMPARE(overlayText(), QStringLiteral("服务器不存在"));
    QCOMPARE(page->servers().size(), 5);
    tapAwayToast();

    click(page->cards().at(1)->button("deleteButton"));
    QVERIFY(confirmDelete());
    QTRY_COMPARE(page->servers().size(), 4);
    QCOMPARE(sentFields(m_ui->fake().lastRequest("host.delete")),
             (QStringList{"method=host.delete", "host_id=2"}));
    QCOMPARE(titles(page), (QStringList{"主站", "10.0.0.3", "10.0.0.4", "10.0.0.5"}));
}

void TestServersPage::panelReadiness_data()
{
    QTest::addColumn<int>("rowStatus");
    QTest::addColumn<QByteArray>("fetched"); // the host.get reply, when one is asked for
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("dialog");

    const QByteArray ready = json({{"code", 0}, {"msg", ""}, {"host", host(1, "10.0.0.1", "主站", 1)}});
    const QByteArray installing = json({{"code", 0}, {"msg", ""}, {"host", host(1, "10.0.0.1", "主站", -1)}});
    const QByteArray failed = failure(-1, "服务器不存在");
    QTest::newRow("ready panel") << 1 << QByteArray() << "panelButton" << false << QString()
                                 << "panelAccountDialog";
    QTest::newRow("ready protection")
        << 2 << QByteArray() << "protectButton" << false << QString() << "hostProtectionDialog";
    QTest::newRow("installed since") << 0 << ready << "panelButton" << true << QString()
                                     << "panelAccountDialog";
    QTest::newRow("still installing")
        << 0 << installing << "panelButton" << true << "正在安装，请稍等。" << QString();
    QTest::newRow("still installing, protection")
        << -1 << installing << "protectButton" << true << "正在安装，请稍等。" << QString();
    QTest::newRow("fetch fails") << 0 << failed << "protectButton" << true << "服务器不存在" << QString();
}

void TestServersPage::panelReadiness()
{
    QFETCH(int, rowStatus);
    QFETCH(QByteArray, fetched);
    QFETCH(QString, button);
    QFETCH(bool, asks);
    QFETCH(QString, toast);
    QFETCH(QString, dialog);

    ServersPage *page = openPage(QJsonArray{host(1, "10.0.0.1", "主站", rowStatus)});
    QVERIFY(page);
    if (!fetched.isEmpty())
        m_ui->fake().setReply("host.get", fetched);
    click(page->cards().at(0)->button(button));
    if (!dialog.isEmpty()) {
        auto *shown = waitForDialog<DialogLayer>(dialog);
        QVERIFY(shown);
        dismissOverlay();
        shown->finish();
    } else {
        QTRY_COMPARE(overlayText(), toast);
        QTest::qWait(50);
        QVERIFY(!topDialog());
    }
    QCOMPARE(m_ui->fake().requests("host.get").size(), asks ? 1 : 0);
    if (asks)
        QCOMPARE(sentFields(m_ui->fake().lastRequest("host.get")),
                 (QStringList{"method=host.get", "host_id=1"}));
}

void TestServersPage::cardOpensWebsites()
{
    ServersPage *page = openPage(fiveHosts());
    QVERIFY(page);
    ServerCard *card = page->cards().at(0);
    // A tap beside the title, on the card itself.
    auto *tap = child<QWidget>(card, "serverCardTap");
    QTest::mouseClick(tap, Qt::LeftButton, {}, QPoint(tap->width() / 2, tap->height() - 4));
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/site/web"));
    QCOMPARE(currentRouteArguments(), (QJsonObject{{"host_id", 1}, {"title", "主站"}}));
}

void TestServersPage::addAndEditApplyTheSavedRecord()
{
    ServersPage *page = openPage(fiveHosts());
    QVERIFY(page);
    // Stand-in dialogs return what the test gives them.
    QJsonObject returned = host(9, "10.0.0.9", "新机");
    DialogLauncher::factories().serverDialog = [&returned](const QJsonObject &) -> DialogLayer * {
        return new ScriptedDialog(returned);
    };
    click(child<QPushButton>(page, "addButton"));
    auto *dialog = waitForDialog<ScriptedDialog>();
    QVERIFY(dialog);
    click(dialog->saveButton());
    QTRY_COMPARE(titles(page).value(0), QStringLiteral("新机"));
    QCOMPARE(page->servers().size(), 6);

    // An edit replaces the row by the saved record; its card stays the same card.
    ServerCard *third = page->card(3);
    returned = host(3, "10.0.0.33", "改名");
    click(third->button("editButton"));
    dialog = waitForDialog<ScriptedDialog>();
    QVERIFY(dialog);
    click(dialog->saveButton());
    QTRY_COMPARE(titles(page).value(3), QStringLiteral("改名"));
    QCOMPARE(page->card(3), third);
    QCOMPARE(page->servers().at(3).toObject().value("name"), QJsonValue("10.0.0.33"));

    // Closed without a result: nothing changes.
    click(third->button("editButton"));
    dialog = waitForDialog<ScriptedDialog>();
    QVERIFY(dialog);
    click(dialog->cancelButton());
    QVERIFY(dialogsGone());
    QCOMPARE(page->servers().at(3).toObject().value("name"), QJsonValue("10.0.0.33"));
}

void TestServersPage::closingWhileHeld_data()
{
    QTest::addColumn<QString>("method");
    QTest::newRow("load") << "host.search";
    QTest::newRow("bulk delete") << "host.delete";
    QTest::newRow("readiness") << "host.get";
}

void TestServersPage::closingWhileHeld()
{
    QFETCH(QString, method);
    if (method == u"host.search")
        m_ui->fake().holdReplies(method);
    m_ui->fake().setReply("host.search",
                          QJsonObject{{"host_list", QJsonArray{host(1, "10.0.0.1", "主站", 0)}}});
    auto *opened = m_ui->open<ServersPage>("/site/host");
    QVERIFY(opened);
    QPointer<ServersPage> page(opened);
    if (method == u"host.delete") {
        QTRY_COMPARE(page->cards().size(), 1);
        m_ui->fake().holdReplies(method);
        clickBox(page->cards().at(0)->tickBox());
        click(child<QWidget>(page, "bulkDeleteButton"));
        QVERIFY(confirmDelete());
    } else if (method == u"host.get") {
        QTRY_COMPARE(page->cards().size(), 1);
        m_ui->fake().holdReplies(method);
        click(page->cards().at(0)->button("panelButton"));
    }
    QVERIFY(m_ui->fake().waitForHeld(method));
    dismissOverlay();
    closeRoute();
    QTRY_VERIFY(!page);
    m_ui->fake().releaseHeld(method);
    QTest::qWait(100);
    QVERIFY(!topDialog());
    QCOMPARE(currentRouteName(), QStringLiteral("/"));
}

QTEST_MAIN(TestServersPage)
#include "tst_servers_page.moc"
