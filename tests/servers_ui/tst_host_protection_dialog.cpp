// The protection settings opened from a server card ("一键防爆破") against the fake back-end: the
// defaults for zero figures, the map sent with host.config.set, the checks before it, and the
// servers screen's row changed only by a successful "执行".
#include "servers_ui_fixture.h"

#include "common/forms/number_stepper.h"
#include "servers/ui/host_protection_dialog.h"
#include "servers/ui/server_card.h"
#include "servers/ui/servers_page.h"
#include "support/dialog_waits.h"

#include <QToolButton>

namespace {
// Settings never filled in: zero figures and empty ports, for which the dialog must offer its
// defaults. The flags differ within each pair, "cc" on and "scan" off, old sites on and new sites
// off, so a mix-up would be noticed.
QJsonObject zeroProtection()
{
    return QJsonObject{{"status", true},   {"cc", true},        {"scan", false},       {"web_old", true},
                       {"web_new", false}, {"cc_max_try", 0},   {"cc_find_time", 0},   {"cc_band_time", 0},
                       {"cc_port", ""},    {"scan_max_try", 0}, {"scan_find_time", 0}, {"scan_band_time", 0},
                       {"scan_port", ""}};
}

// The row keeps the map under "fail2Ban" inside "config", while the request field read by
// sentMap() is spelled "fail2ban".
QJsonObject host(const QJsonObject &protection)
{
    return QJsonObject{{"id", 4},
                       {"name", "203.0.113.4"},
                       {"port", 22},
                       {"alias", "香港"},
                       {"password", "pw"},
                       {"panel_name", "bt"},
                       {"bt_status", 1},
                       {"bt_username", "13800000000"},
                       {"config", QJsonObject{{"fail2Ban", protection}}}};
}

// Reads the map back from the JSON text in the last request. Text that does not parse gives an
// empty object, so a comparison fails without a crash.
QJsonObject sentMap(FakeBackend &fake)
{
    return QJsonDocument::fromJson(fake.lastRequest("host.config.set").form.text("fail2ban").toUtf8())
        .object();
}

// The page's own copy of the first row, not what the dialog shows. A level that is missing gives
// an empty object.
QJsonObject rowProtection(ServersPage *page)
{
    return page->servers().first().toObject().value("config").toObject().value("fail2Ban").toObject();
}
} // namespace

class TestHostProtectionDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaultsSentAndRowUpdated();
    void changesAndChecks();
    void abandonedOrFailedLeaveTheRow();

private:
    HostProtectionDialog *openDialog(const QJsonObject &protection);
    std::unique_ptr<ServersUiFixture> m_ui;
    // Kept because openDialog() returns only the dialog, while the tests also look at the row
    // beneath it. It does not own the page, and cleanup() clears it before the fixture goes.
    ServersPage *m_page = nullptr;
};

void TestHostProtectionDialog::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
}

void TestHostProtectionDialog::cleanup()
{
    m_page = nullptr;
    m_ui.reset();
}

// Opens the servers screen with a single server and presses its protect button. Gives nullptr when
// the screen does not settle, so callers check the result first.
HostProtectionDialog *TestHostProtectionDialog::openDialog(const QJsonObject &protection)
{
    m_ui->fake().setReply("host.search", QJsonObject{{"host_list", QJsonArray{host(protection)}}});
    m_page = m_ui->open<ServersPage>("/site/host");
    if (!m_page || !QTest::qWaitFor([&] { return m_page->cards().size() == 1 && !isOverlayShown(); }))
        return nullptr;
    click(m_page->cards().first()->button("protectButton"));
    return waitForDialog<HostProtectionDialog>();
}

void TestHostProtectionDialog::defaultsSentAndRowUpdated()
{
    HostProtectionDialog *dialog = openDialog(zeroProtection());
    QVERIFY(dialog);
    QCOMPARE(child<TextLabel>(dialog, "dialogTitle")->text(), QStringLiteral("Fail2ban-批量设置"));
    QCOMPARE(child<TextLabel>(dialog, "serverTitle")->text(), QStringLiteral("香港 - 203.0.113.4"));
    // Each input is named after its map key plus "Input", so "cc_max_try" is found as
    // "cc_max_tryInput". The stored zeros must show as 12 tries, a find time of 6 and a band time
    // of 86400.
    for (const auto &[key, shown] :
         {std::pair{"cc_max_try", "12"}, std::pair{"scan_find_time", "6"}, std::pair{"cc_band_time", "86400"},
          std::pair{"scan_band_time", "86400"}})
        QCOMPARE(child<NumberStepper>(dialog, QLatin1String(key) + QStringLiteral("Input"))->text(),
                 QLatin1String(shown));
    // An empty stored port shows as "80,443" in the same way.
    QCOMPARE(child<TextInput>(dialog, "cc_portInput")->text(), QStringLiteral("80,443"));
    QCOMPARE(child<TextInput>(dialog, "scan_portInput")->text(), QStringLiteral("80,443"));
    // Two boxes show one flag: the first is ticked when "status" is true, the second when it is
    // false.
    QVERIFY(child<LabelledCheckbox>(dialog, "statusOnBox")->value());
    QVERIFY(!child<LabelledCheckbox>(dialog, "statusOffBox")->value());
    shoot(&m_ui->window(), "host_protection_dialog");

    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("防爆破设置成功"));
    // The flags are those of zeroProtection(), while each zero and empty port has become its
    // default. Nothing was touched in the form, so saving sends what is shown and not what was
    // stored.
    const QJsonObject expected{
        {"status", true},       {"cc", true},         {"scan", false},       {"web_old", true},
        {"web_new", false},     {"cc_max_try", 12},   {"cc_find_time", 6},   {"cc_band_time", 86400},
        {"cc_port", "80,443"},  {"scan_max_try", 12}, {"scan_find_time", 6}, {"scan_band_time", 86400},
        {"scan_port", "80,443"}};
    // Whole maps are compared, so a key too many or too few fails as well.
    QCOMPARE(sentMap(m_ui->fake()), expected);
    QCOMPARE(m_ui->fake().lastRequest("host.config.set").form.text("host_id"), QStringLiteral("4"));
    // The figures go as numbers and the flags as booleans, in one JSON text.
    QVERIFY(m_ui->fake().lastRequest("host.config.set").form.text("fail2ban").contains(R"("cc_max_try":12)"));
    QVERIFY(m_ui->fake().lastRequest("host.config.set").form.text("fail2ban").contains(R"("status":true)"));
    // The dialog stays open; the row now holds what was set.
    QCOMPARE(topDialog(), dialog);
    QCOMPARE(rowProtection(m_page), expected);
}

void TestHostProtectionDialog::changesAndChecks()
{
    HostProtectionDialog *dialog = openDialog(zeroProtection());
    QVERIFY(dialog);
    auto *on = child<LabelledCheckbox>(dialog, "statusOnBox");
    auto *off = child<LabelledCheckbox>(dialog, "statusOffBox");

    clickBox(off);
    QVERIFY(!on->value());
    QVERIFY(off->value());
    auto *tries = child<NumberStepper>(dialog, "cc_max_tryInput");
    // One step up from the default 12 gives the 13 expected below, although the row itself holds
    // 0.
    tries->stepUp();
    typeInto(child<TextInput>(dialog, "scan_portInput"), " 8080 ");
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("防爆破设置成功"));
    QCOMPARE(sentMap(m_ui->fake()).value("status"), QJsonValue(false));
    QCOMPARE(sentMap(m_ui->fake()).value("cc_max_try"), QJsonValue(13));
    // The port goes out as it was typed, with its spaces.
    QCOMPARE(sentMap(m_ui->fake()).value("scan_port"), QJsonValue(" 8080 "));
    dismissOverlay();

    clickBox(on);
    QVERIFY(!off->value());
    click(child<QPushButton>(dialog, "submitButton"));
    // Both saves give the same toast, so the second is recognised by the number of requests.
    QTRY_COMPARE(m_ui->fake().requests("host.config.set").size(), 2);
    QCOMPARE(sentMap(m_ui->fake()).value("status"), QJsonValue(true));
    // Lets the success toast go by itself, so that the next text seen belongs to the checks below.
    QTRY_VERIFY(!isOverlayShown());

    // An emptied port and an empty scope are refused before anything is sent.
    typeInto(child<TextInput>(dialog, "cc_portInput"), "");
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请输入端口号"));
    tapAwayToast();
    typeInto(child<TextInput>(dialog, "cc_portInput"), "443");
    // New sites were off from the start, so unticking old sites leaves no scope at all.
    clickBox(child<LabelledCheckbox>(dialog, "oldSitesBox"));
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请选择适用范围"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    QTest::qWait(50);
    // Still the two earlier saves: neither refusal sent anything.
    QCOMPARE(m_ui->fake().requests("host.config.set").size(), 2);
}

// The row is compared with the original twice, after the refused save and again after closing,
// because either step could have written to it.
void TestHostProtectionDialog::abandonedOrFailedLeaveTheRow()
{
    HostProtectionDialog *dialog = openDialog(zeroProtection());
    QVERIFY(dialog);
    // Turns "scan" on. The row has it off, and that is what the reopened dialog must show at the
    // end.
    clickBox(child<LabelledCheckbox>(dialog, "scanBox"));
    m_ui->fake().queueReplies("host.config.set", {failure(-1, "Fail2ban未安装")});
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("Fail2ban未安装"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(rowProtection(m_page), zeroProtection());
    tapAwayToast();
    click(child<QPushButton>(dialog, "cancelButton"));
    QVERIFY(dialogsGone());
    QCOMPARE(rowProtection(m_page), zeroProtection());

    // Opened again, it starts from the row, not from what was changed and abandoned.
    click(m_page->cards().first()->button("protectButton"));
    dialog = waitForDialog<HostProtectionDialog>();
    QVERIFY(dialog);
    QVERIFY(!child<LabelledCheckbox>(dialog, "scanBox")->value());
}

QTEST_MAIN(TestHostProtectionDialog)
#include "tst_host_protection_dialog.moc"
