// The servers screen against the stand-in back-end: its demo servers are listed, a server added
// through the dialog (a plain one, then a Chinese-edition panel that asks for the vendor
// account) shows first and is still there when the screen is opened again; a second server at
// the same address is refused with the back-end's message.
#include "servers_ui_fixture.h"
#include "support/quiet_screen.h"

#include "servers/ui/host_load_card.h"
#include "servers/ui/load_gauge.h"
#include "servers/ui/panel_binding_dialog.h"
#include "servers/ui/server_card.h"
#include "servers/ui/server_dialog.h"
#include "servers/ui/servers_page.h"
#include "support/standin_window_fixture.h"
#include "support/dialog_waits.h"

namespace {
QStringList titles(ServersPage *page)
{
    QStringList out;
    for (ServerCard *card : page->cards())
        out.append(card->findChild<TextLabel *>("serverTitle")->text());
    return out;
}
} // namespace

class TestServersStandinUi final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addsServersAndSeesThemListed();
    void demoServersShowTheirLoad();

private:
    ServersPage *openPage();
    ServerDialog *openAdd(ServersPage *page);
    std::unique_ptr<StandinWindowFixture> m_standin;
};

void TestServersStandinUi::init()
{
    m_standin = std::make_unique<StandinWindowFixture>();
    QVERIFY(m_standin->start());
}

void TestServersStandinUi::cleanup()
{
    m_standin.reset();
}

ServersPage *TestServersStandinUi::openPage()
{
    // A loaded machine (the whole suite side by side) takes seconds for the first list.
    constexpr int kWaitMs = 20000;
    openRoute(QStringLiteral("/site/host"));
    ServersPage *page = nullptr;
    if (!QTest::qWaitFor([&] { return (page = qobject_cast<ServersPage *>(currentScreen())) != nullptr; }, kWaitMs))
        return nullptr;
    if (!QTest::qWaitFor([&] { return !page->servers().isEmpty() && !isOverlayShown(); }, kWaitMs))
        return nullptr;
    return page;
}

ServerDialog *TestServersStandinUi::openAdd(ServersPage *page)
{
    click(child<QPushButton>(page, "addButton"));
    auto *dialog = waitForDialog<ServerDialog>();
    if (!dialog || !QTest::qWaitFor([&] { return !dialog->keyPairs().isEmpty(); }))
        return nullptr;
    return dialog;
}

void TestServersStandinUi::addsServersAndSeesThemListed()
{
    ServersPage *page = openPage();
    QVERIFY(page);
    QCOMPARE(titles(page), (QStringList{"美国演示服务器", "新加坡演示服务器", "香港演示服务器"}));

    // A server whose panel is already there.
    ServerDialog *dialog = openAdd(page);
    QVERIFY(dialog);
    typeInto(child<TextInput>(dialog, "nameInput"), "e2e.example.com");
    typeInto(child<TextInput>(dialog, "passwordInput"), "Passw0rd");
    clickBox(child<LabelledCheckbox>(dialog, "panel_installed"));
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(dialogsGone());
    QTRY_COMPARE(titles(page).value(0), QStringLiteral("e2e.example.com"));

    // The same address again is refused by the back-end; the dialog stays.
    dialog = openAdd(page);
    QVERIFY(dialog);
    typeInto(child<TextInput>(dialog, "nameInput"), "e2e.example.com");
    typeInto(child<TextInput>(dialog, "passwordInput"), "Passw0rd");
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("服务器已存在：e2e.example.com"));
    QCOMPARE(topDialog(), dialog);
    tapAwayToast();

    // A Chinese-edition panel needs the vendor account first.
    typeInto(child<TextInput>(dialog, "nameInput"), "203.0.113.77");
    typeInto(child<TextInput>(dialog, "aliasInput"), "东京服务器");
    click(child<QPushButton>(dialog, "submitButton"));
    auto *binding = waitForDialog<PanelBindingDialog>();
    QVERIFY(binding);
    typeInto(binding->phoneInput(), "13912345678");
    typeInto(binding->passwordInput(), "vendor-pw");
    click(child<QPushButton>(binding, "bindButton"));
    QVERIFY(dialogsGone());
    QTRY_COMPARE(titles(page).value(0), QStringLiteral("东京服务器"));
    QCOMPARE(page->servers().first().toObject().value("bt_username"), QJsonValue("13912345678"));

    // Opened again, the screen lists what the back-end kept.
    closeRoute();
    QTRY_VERIFY(currentRouteName() == QuietScreen::route);
    page = openPage();
    QVERIFY(page);
    QTRY_COMPARE(titles(page).mid(0, 2), (QStringList{"东京服务器", "e2e.example.com"}));
    QCOMPARE(page->servers().size(), 5);
}

void TestServersStandinUi::demoServersShowTheirLoad()
{
    ServersPage *page = openPage();
    QVERIFY(page);
    const auto cardOf = [page](const QString &title) -> HostLoadCard * {
        for (ServerCard *card : page->cards()) {
            if (ServerCard::titleOf(card->host()) == title)
                return card->loadCard();
        }
        return nullptr;
    };
    // The ready server streams this machine's figures; the installing one its panel message;
    // the Chinese-edition server without a vendor account shows the notice.
    HostLoadCard *ready = cardOf(QStringLiteral("香港演示服务器"));
    HostLoadCard *installing = cardOf(QStringLiteral("新加坡演示服务器"));
    HostLoadCard *unbound = cardOf(QStringLiteral("美国演示服务器"));
    QVERIFY(ready && installing && unbound);
    QTRY_VERIFY(ready->memoryGauge()->value().has_value());
    QVERIFY(ready->notice()->isHidden());
    QTRY_VERIFY(installing->logBox()->isVisible());
    QCOMPARE(installing->view().logTitle, QStringLiteral("宝塔日志"));
    QTRY_VERIFY(unbound->notice()->isVisible());
    shoot(m_standin->window(), "servers_page_standin");
}

QTEST_MAIN(TestServersStandinUi)
#include "tst_servers_standin_ui.moc"
