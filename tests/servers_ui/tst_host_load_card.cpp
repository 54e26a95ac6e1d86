// The live load cards of the servers screen against a real loopback WebSocket of the fake
// back-end: each card names its server, shows the figures, words and log of its frames, the
// not-bound notice with "马上绑定", "连接失败01" when the socket fails, copies its log on a tap,
// stops the list scrolling while the pointer is over the log, and keeps its connection per
// server when the list changes; cards far out of view drop theirs.
#include "servers_ui_fixture.h"

#include "servers/ui/host_load_card.h"
#include "servers/ui/load_gauge.h"
#include "servers/ui/panel_binding_dialog.h"
#include "servers/ui/server_card.h"
#include "servers/ui/servers_page.h"
#include "base/settings_store.h"
#include "support/dialog_waits.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QToolButton>
#include <QWheelEvent>

namespace {
// A row of the host.search reply. The panel and its account decide about the notice: "bt" with an
// empty btUser can be asked to bind, while "aaPanel" is not. The id also makes the address, so 3
// becomes 203.0.113.3.
QJsonObject host(qint64 id, const QString &alias, const QString &panel = "bt",
                 const QString &btUser = "13800000000")
{
    return QJsonObject{{"id", id},
                       {"name", QStringLiteral("203.0.113.%1").arg(id)},
                       {"port", 22},
                       {"user", "root"},
                       {"password", "pw"},
                       {"ssh_id", 0},
                       {"alias", alias},
                       {"panel_name", panel},
                       {"bt_username", btUser},
                       {"bt_status", 1},
                       {"cpu", 2},
                       {"mem", 4},
                       {"os", "Debian GNU/Linux 12 (bookworm)"}};
}

// The key under which m_sockets files a server's connection. It must give the same text as the
// "name" field in host().
QString name(qint64 id)
{
    return QStringLiteral("203.0.113.%1").arg(id);
}

// One load frame with fixed figures: CPU 85.5 shows as "85.5%", 1639 of 2048 MB as "80.0%", and a
// load of 1.5 out of 2 as "75.0%". "bt_authed" lies inside "system" and "logs" beside it. The logs
// are pasted in as they are, so they must be valid JSON, and the default "{}" means no log.
QByteArray frame(bool authed, const QByteArray &logs = "{}")
{
    return R"({"system":{"cpu":[85.5],"mem":{"memRealUsed":1639,"memTotal":2048},"load":{"one":1.5,"max":2},)"
           R"("bt_authed":)" +
           QByteArray(authed ? "true" : "false") + R"(},"logs":)" + logs + "}";
}

QString text(QWidget *card, const char *objectName)
{
    auto *label = card->findChild<TextLabel *>(QLatin1String(objectName));
    return label ? label->text() : QStringLiteral("<none>");
}

// Port 0 lets the system choose a free port. The probe closes when it goes out of scope, after the
// number has been read, so nothing listens there any more and a connection is refused.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Sends the event straight to the viewport, wherever the pointer is. Whether the list moves then
// depends on the page's own state. A delta of -120 is one notch downwards.
void wheel(QWidget *viewport, int delta)
{
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}
} // namespace

class TestHostLoadCard final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsLiveLoad();
    void bindsUnboundPanel_data();
    void bindsUnboundPanel();
    void failureShownAndLogCopied();
    void logStopsListScrolling();
    void cardsKeptPerServer();
    void farCardsDropTheirConnection();
    void closingScreenClosesSockets();

private:
    ServersPage *openPage(const QJsonArray &hosts);
    std::unique_ptr<ServersUiFixture> m_ui;
    std::unique_ptr<LoadSockets> m_sockets;
};

void TestHostLoadCard::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
    // Needs the fixture's server, so it comes second. It counts connections for as long as it
    // lives, and a new one per test lets the tests compare exact totals.
    m_sockets = std::make_unique<LoadSockets>(m_ui->fake().server());
}

void TestHostLoadCard::cleanup()
{
    // The order is deliberate: left to the destructor, the members would go the other way round,
    // m_sockets first.
    m_ui.reset();
    m_sockets.reset();
}

// Waits for the cards but not for their sockets. A test that sends frames must first wait for
// isOpen() or connections() for that server.
ServersPage *TestHostLoadCard::openPage(const QJsonArray &hosts)
{
    m_ui->fake().setReply("host.search", QJsonObject{{"host_list", hosts}});
    auto *page = m_ui->open<ServersPage>("/site/host");
    if (!page || !QTest::qWaitFor([&] { return page->cards().size() == hosts.size() && !isOverlayShown(); }))
        return nullptr;
    return page;
}

// The three servers cover the three cases for the notice: a panel with an account, the overseas
// edition without one, and the ordinary panel without one.
void TestHostLoadCard::showsLiveLoad()
{
    ServersPage *page =
        openPage({host(1, "香港"), host(2, "新加坡", "aaPanel", ""), host(3, "美国", "bt", "")});
    QVERIFY(page);
    // Each card names its server in its first frame, once.
    for (qint64 id : {1, 2, 3})
        QTRY_COMPARE(m_sockets->connections(name(id)), 1);
    // The total makes sure that no further connection was made besides the three counted above.
    QCOMPARE(m_sockets->firstFrames.size(), 3);

    // Before any frame: spinning gauges, the start words and the server's facts.
    HostLoadCard *first = page->card(1)->loadCard();
    // These checks have to come before the first send. A frame replaces the start words, for
    // instance "负载状态" with "运行正常".
    QVERIFY(first->cpuGauge()->isSpinning());
    QCOMPARE(text(first, "loadWord"), QStringLiteral("负载状态"));
    QCOMPARE(text(first, "cpuLabel"), QStringLiteral("2核CPU"));
    QCOMPARE(text(first, "memoryLabel"), QStringLiteral("内存"));
    QCOMPARE(text(first, "factAddress"), QStringLiteral("主机：203.0.113.1:22"));
    QCOMPARE(text(first, "factCpu"), QStringLiteral("CPU：2"));
    QCOMPARE(text(first, "factMemory"), QStringLiteral("内存：4G"));
    QCOMPARE(text(first, "factOs"), QStringLiteral("操作系统：Debian GNU/Linux 12 (bookworm)"));

    QVERIFY(m_sockets->send(name(1), frame(true)));
    // In the raw string \n remains a JSON escape, which the card's parser turns into a line break.
    // The comparison further down uses a real line break.
    QVERIFY(m_sockets->send(
        name(2), frame(false, R"({"title":"宝塔日志","content":"面板已启动\n网站 a.example.com 已部署"})")));
    QVERIFY(m_sockets->send(name(3), frame(false)));
    // Waits for one figure only. The others belong to the same frame and can then be compared
    // directly.
    QTRY_COMPARE(first->cpuGauge()->centreText(), QStringLiteral("85.5%"));
    QVERIFY(!first->cpuGauge()->isSpinning());
    QCOMPARE(first->memoryGauge()->centreText(), QStringLiteral("80.0%"));
    QCOMPARE(first->loadGauge()->centreText(), QStringLiteral("75.0%"));
    QCOMPARE(text(first, "loadWord"), QStringLiteral("运行正常"));
    QCOMPARE(text(first, "memoryLabel"), QStringLiteral("1639/2048(MB)"));
    // isHidden() tells the box's own state. isVisible() would also be false merely because a
    // parent is hidden.
    QVERIFY(first->logBox()->isHidden());
    QVERIFY(first->notice()->isHidden());

    HostLoadCard *second = page->card(2)->loadCard();
    QTRY_VERIFY(second->logBox()->isVisible());
    QCOMPARE(text(second, "logTitle"), QStringLiteral("宝塔日志"));
    QCOMPARE(text(second, "logContent"), QStringLiteral("面板已启动\n网站 a.example.com 已部署"));
    // The overseas edition needs no vendor account.
    QVERIFY(second->notice()->isHidden());
    HostLoadCard *third = page->card(3)->loadCard();
    // This frame travels on a socket of its own, so it may arrive later than those of the other
    // cards and has to be waited for.
    QTRY_VERIFY(third->notice()->isVisible());

    // A frame that is not JSON changes nothing; a panel message clears the figures.
    QVERIFY(m_sockets->send(name(1), "<html>"));
    QVERIFY(m_sockets->send(name(1), R"({"system":{"msg":"正在安装宝塔面板"}})"));
    QTRY_COMPARE(text(first, "logContent"), QStringLiteral("正在安装宝塔面板"));
    // The message came without a title, so the card supplies this one itself.
    QCOMPARE(text(first, "logTitle"), QStringLiteral("宝塔日志"));
    // Spinning again means that the old 85.5% no longer stands beside the message.
    QVERIFY(first->cpuGauge()->isSpinning());
    QVERIFY(m_sockets->send(name(1), frame(true)));
    // An ordinary frame with empty logs takes the message away again.
    QTRY_VERIFY(first->logBox()->isHidden());
    shoot(&m_ui->window(), "servers_page_live");
}

// QtTest pairs this with bindsUnboundPanel() by the "_data" suffix and runs that test once per
// row, with init() and cleanup() around each run.
void TestHostLoadCard::bindsUnboundPanel_data()
{
    QTest::addColumn<bool>("keyUsable");
    QTest::addColumn<OverlayContent>("toast");
    QTest::addColumn<QString>("message");
    QTest::newRow("account kept") << true << OverlayContent::SuccessToast << "宝塔账号绑定成功";
    // The settings cannot seal its password: bound all the same, and the person is told.
    QTest::newRow("account not kept") << false << OverlayContent::InfoToast << "未能保存到本机";
}

void TestHostLoadCard::bindsUnboundPanel()
{
    QFETCH(bool, keyUsable);
    QFETCH(OverlayContent, toast);
    QFETCH(QString, message);

    // Done before the page opens, so the screen works with these settings from the start.
    if (!keyUsable)
        m_ui->environment().openSettingsWithoutKey();
    // The bound server 1 is there so that "host_id=3" in the request proves the right card was
    // used.
    ServersPage *page = openPage({host(1, "香港"), host(3, "美国", "bt", "")});
    QVERIFY(page);
    QTRY_VERIFY(m_sockets->isOpen(name(3)));
    QVERIFY(m_sockets->send(name(3), frame(false)));
    HostLoadCard *card = page->card(3)->loadCard();
    QTRY_VERIFY(card->notice()->isVisible());

    click(child<QPushButton>(card, "bindNowButton"));
    auto *binding = waitForDialog<PanelBindingDialog>();
    QVERIFY(binding);
    typeInto(binding->phoneInput(), "13912345678");
    typeInto(binding->passwordInput(), "vendor-pw");
    click(child<QPushButton>(binding, "bindButton"));
    QTRY_COMPARE(overlayText(), message);
    QCOMPARE(overlayContent(), toast);
    // The account is stored on this machine only when its password can be sealed. The bind request
    // below is the same in both rows.
    QCOMPARE(globals().settings->containsKey("bt_account"), keyUsable);
    QCOMPARE(sentFields(m_ui->fake().lastRequest("host.bt.bind")),
             (QStringList{"method=host.bt.bind", "host_id=3", "username=13912345678", "password=vendor-pw"}));
    // Binding sends the typed account directly, without a separate account check first.
    QVERIFY(m_ui->fake().requests("bt.account.check").isEmpty());
    // The notice stays until a frame reports the panel as bound.
    QVERIFY(card->notice()->isVisible());
    QVERIFY(m_sockets->send(name(3), frame(true)));
    QTRY_VERIFY(card->notice()->isHidden());
    // Still on the servers screen.
    QCOMPARE(currentRouteName(), QStringLiteral("/site/host"));
}

void TestHostLoadCard::failureShownAndLogCopied()
{
    ServersPage *page = openPage({host(1, "香港")});
    QVERIFY(page);
    QTRY_VERIFY(m_sockets->isOpen(name(1)));
    // Figures must be on show before the failure, or there would be nothing to prove that they
    // stay.
    QVERIFY(m_sockets->send(name(1), frame(true)));
    HostLoadCard *card = page->card(1)->loadCard();
    QTRY_COMPARE(card->cpuGauge()->centreText(), QStringLiteral("85.5%"));

    // The back-end goes away: the log says so and the last figures stay.
    globals().backendBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    // The address was changed before this close. The other way round, the card could reconnect to
    // the fake back-end at once and no failure would appear.
    m_sockets->named.value(name(1)).last()->close();
    QTRY_COMPARE(text(card, "logTitle"), QStringLiteral("连接失败01"));
    const QString content = text(card, "logContent");
    // The fixed beginning is 9 characters long, so a size above 9 means that a reason follows it.
    // The wording of the reason is left open.
    QVERIFY2(content.startsWith(QStringLiteral("正在尝试重新连接，")) && content.size() > 9,
             qPrintable(content));
    QCOMPARE(card->cpuGauge()->centreText(), QStringLiteral("85.5%"));
    // The failure is told in the card alone, without a toast over the screen.
    QVERIFY(!isOverlayShown());
    shoot(&m_ui->window(), "servers_page_connection_failed");

    // A tap on the log copies it and stays on the screen.
    click(card->logBox());
    QTRY_COMPARE(overlayText(), QStringLiteral("日志已复制到粘贴板"));
    QCOMPARE(QApplication::clipboard()->text(), text(card, "logContent"));
    // Both taps give the same message. Without this, the next wait would be met by the first
    // toast.
    dismissOverlay();
    // The text lies on top of the box, so a tap on the text itself has to copy as well.
    click(child<QWidget>(card, "logContent"));
    QTRY_COMPARE(overlayText(), QStringLiteral("日志已复制到粘贴板"));
    QCOMPARE(currentRouteName(), QStringLiteral("/site/host"));

    // The back-end answers again: the card reconnects and shows figures.
    globals().backendBaseUrl = m_ui->fake().baseUrl();
    // Two in all: the first connection and this one. Attempts at the closed port never reached the
    // fake back-end. The limit of 4 seconds leaves time for the card's next retry.
    QTRY_COMPARE_WITH_TIMEOUT(m_sockets->connections(name(1)), 2, 4000);
    QTRY_VERIFY(m_sockets->isOpen(name(1)));
    QVERIFY(m_sockets->send(name(1), frame(true)));
    QTRY_VERIFY(card->logBox()->isHidden());
}

// The same turn of the wheel is made twice, with the pointer over the log and then over another
// card. Only the second may move the list.
void TestHostLoadCard::logStopsListScrolling()
{
    QJsonArray hosts;
    for (int id = 1; id <= 6; ++id)
        hosts.append(host(id, QStringLiteral("服务器%1").arg(id), "aaPanel"));
    ServersPage *page = openPage(hosts);
    QVERIFY(page);
    QTRY_VERIFY(m_sockets->isOpen(name(1)));
    QVERIFY(m_sockets->send(
        name(1), frame(true, R"({"title":"宝塔日志","content":"第一行\n第二行\n第三行\n第四行\n第五行"})")));
    HostLoadCard *card = page->card(1)->loadCard();
    QTRY_VERIFY(card->logBox()->isVisible());
    QWidget *viewport = page->list()->viewport();
    QScrollBar *bar = page->list()->verticalScrollBar();
    // With nothing to scroll the bar would stay at 0 anyway, and the check below would prove
    // nothing. Six cards are there to overflow the list.
    QVERIFY(bar->maximum() > 0);

    QTest::mouseMove(card->logBox(), card->logBox()->rect().center());
    QTRY_VERIFY(!page->isListScrolling());
    wheel(viewport, -120);
    QCOMPARE(bar->value(), 0);

    // A point near the corner of the second card, away from the log of the first.
    QTest::mouseMove(page->card(2), QPoint(5, 5));
    QTRY_VERIFY(page->isListScrolling());
    wheel(viewport, -120);
    QTRY_VERIFY(bar->value() > 0);
}

// Follows connection counts through three changes. A new alias costs no connection, a new password
// costs one for that server, and removing a neighbour costs none.
void TestHostLoadCard::cardsKeptPerServer()
{
    ServersPage *page = openPage({host(1, "香港"), host(2, "新加坡"), host(3, "美国")});
    QVERIFY(page);
    for (qint64 id : {1, 2, 3})
        QTRY_VERIFY(m_sockets->isOpen(name(id)));
    QJsonObject returned;
    // Replaces the real server dialog with one that hands back a prepared row. It reads "returned"
    // by reference when it is created, so edit() sets the row before it clicks.
    DialogLauncher::factories().serverDialog = [&returned](const QJsonObject &) -> DialogLayer * {
        return new ScriptedDialog(returned);
    };
    const auto edit = [&](qint64 id, const QJsonObject &saved) {
        returned = saved;
        click(page->card(id)->button("editButton"));
        auto *dialog = waitForDialog<ScriptedDialog>();
        QVERIFY(dialog);
        click(dialog->saveButton());
        QVERIFY(dialogsGone());
    };

    // A new alias keeps the connection; a new password reconnects that card alone.
    QJsonObject second = host(2, "新加坡二号");
    edit(2, second);
    // An unwanted reconnect may come with a delay, so the count is read only after more than a
    // second.
    QTest::qWait(1300);
    QCOMPARE(m_sockets->connections(name(2)), 1);
    second.insert("password", "new pw");
    edit(2, second);
    QTRY_COMPARE_WITH_TIMEOUT(m_sockets->connections(name(2)), 2, 3000);
    // The new connection has to be up before the first card is removed, so that the next part
    // starts from live sockets.
    QTRY_VERIFY(m_sockets->isOpen(name(2)));

    // Removing the first card moves the others up without reconnecting them.
    click(page->card(1)->button("deleteButton"));
    QVERIFY(confirmDelete());
    QTRY_COMPARE(page->cards().size(), 2);
    QTest::qWait(1300);
    // Still 2 here, the first connection and the one after the new password, and still 1 for
    // server 3. Cards rebuilt after the removal would have raised both.
    QCOMPARE(m_sockets->connections(name(2)), 2);
    QCOMPARE(m_sockets->connections(name(3)), 1);
    QTRY_VERIFY(!m_sockets->isOpen(name(1)));
}

void TestHostLoadCard::farCardsDropTheirConnection()
{
    QJsonArray hosts;
    for (int id = 1; id <= 14; ++id)
        hosts.append(host(id, QStringLiteral("服务器%1").arg(id), "aaPanel"));
    ServersPage *page = openPage(hosts);
    QVERIFY(page);
    QTRY_VERIFY(m_sockets->isOpen(name(1)));
    // Gives the far card time to connect wrongly before the check that it did not.
    QTest::qWait(200);
    QVERIFY(page->card(1)->loadCard()->isLive());
    QVERIFY(!page->card(14)->loadCard()->isLive());
    QCOMPARE(m_sockets->connections(name(14)), 0);

    QScrollBar *bar = page->list()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QTRY_VERIFY(m_sockets->isOpen(name(14)));
    // The card gives up its connection on its own side first. The server hears of the close a
    // little later, so the next check waits.
    QVERIFY(!page->card(1)->loadCard()->isLive());
    QTRY_VERIFY(!m_sockets->isOpen(name(1)));
}

void TestHostLoadCard::closingScreenClosesSockets()
{
    ServersPage *opened = openPage({host(1, "香港"), host(2, "新加坡")});
    QVERIFY(opened);
    // Turns null when the page is destroyed, which shows that closing the route deletes the page
    // and does not just hide it.
    QPointer<ServersPage> page(opened);
    QTRY_COMPARE(m_sockets->openCount(), 2);
    closeRoute();
    QTRY_VERIFY(!page);
    QTRY_COMPARE(m_sockets->openCount(), 0);
    // Waits for a late retry to show itself. The total must remain 2, one first frame per server.
    QTest::qWait(1200);
    QCOMPARE(m_sockets->firstFrames.size(), 2);
}

QTEST_MAIN(TestHostLoadCard)
#include "tst_host_load_card.moc"
