// AI site building against the fake back-end: the building walker's ramp and limit of five, no
// domain twice at once, retries after failures, rebuilds, the account gate, the install of the
// built sites stopping at a failure (and its retry), and closing the screen mid-build.
#include "install_test_support.h"

#include "building/install_package.h"
#include "building/ui/ai_build_page.h"
#include "building/ui/ai_site_card.h"
#include "writing/ui/api_account_dialog.h"
#include "support/dialog_waits.h"

#include <QElapsedTimer>
#include <QSet>

namespace {
// A successful web.ai.build answer. The domain is the caller's choice and may differ from the one
// requested, which some tests rely on.
QByteArray built(qint64 id, const QString &domain, qint64 hostId, const QString &title)
{
    return json(QJsonObject{{"code", 0},
                            {"msg", ""},
                            {"web", QJsonObject{{"id", id},
                                                {"gid", 1},
                                                {"host_id", hostId},
                                                {"domain", domain},
                                                {"title", title},
                                                {"preview", QString("https://preview.example.com/" + domain)}}}});
}

// Success without a "web" object: enough for web.add and for an accepted rebuild, but not for a
// first build.
QByteArray ok()
{
    return json(QJsonObject{{"code", 0}, {"msg", ""}});
}

// Domains are numbered within their server, so they differ across the map: {{1, 7}, {2, 5}} gives
// s1-1.com to s1-7.com under "1" and s2-1.com to s2-5.com under "2".
SiteRowMap rowsFor(const QList<std::pair<qint64, int>> &servers)
{
    SiteRowMap map;
    for (const auto &[hostId, count] : servers) {
        QJsonArray rows;
        for (int i = 1; i <= count; ++i)
            rows.append(InstallFixture::row(hostId, QStringLiteral("s%1-%2.com").arg(hostId).arg(i)));
        map.setRows(QString::number(hostId), rows);
    }
    return map;
}

// One entry per request in order of arrival, so retries and rebuilds repeat a domain.
QStringList builtDomains(FakeBackend &fake)
{
    QStringList out;
    for (const ReceivedRequest &request : fake.requests("web.ai.build"))
        out.append(request.form.text("domain"));
    return out;
}
} // namespace

// Each test slot runs between init() and cleanup() with a window and back-end of its own, so
// replies, held requests and counts don't carry over from one to the next. The screen works on a
// timer, which is why the slots wait for messages and requests instead of checking right after a
// click.
class TestAiBuildPage final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rampsUpToFive();
    void answerWithoutItsSiteIsTriedAgain();
    void retriesAndRebuilds();
    void echoedSpellingBuildsOnce();
    void installStopsAtFailure();
    void accountGate();
    void accountGateThroughAccountDialog();
    void closeWhileBuilding();

private:
    AiBuildPage *openPage(const SiteRowMap &rows, const QString &cacheKey = "cafe0001");
    void generate(AiBuildPage *page);
    // Held by pointer so that init() can build a new fixture for each slot and cleanup() can
    // destroy it before the next.
    std::unique_ptr<InstallFixture> m_ui;
};

// A failed check here makes Qt Test skip the slot itself, so the slots may use m_ui without
// checking it.
void TestAiBuildPage::init()
{
    m_ui = std::make_unique<InstallFixture>();
    QVERIFY(m_ui->ready());
    // One listed account of type "web" lets generate() start at once. The gate tests replace this
    // reply before they open the page, because the page asks for accounts while it loads.
    m_ui->fake().setReply("api.account.search",
                          QJsonObject{{"account_list", QJsonArray{QJsonObject{{"id", 7}, {"name", "豆包"}, {"type", "web"}, {"status", 1}}}}});
    InstallFixture::settings().setString("ai_web_script", "做一个茶叶公司的官网");
}

void TestAiBuildPage::cleanup()
{
    m_ui.reset();
}

// Waits for the tick timer to run and for the overlay to clear, since a press on "生成" during
// loading would meet the busy overlay. Null after a timeout. The cache key matters only to the
// test that looks at the stored install settings.
AiBuildPage *TestAiBuildPage::openPage(const SiteRowMap &rows, const QString &cacheKey)
{
    openRoute("/ai_build", QJsonObject{{"cache_key", cacheKey}, {"web_map", rows.toRouteValue()}});
    AiBuildPage *page = nullptr;
    if (!QTest::qWaitFor([&] {
            page = qobject_cast<AiBuildPage *>(currentScreen());
            return page && page->isTicking() && overlayContent() == OverlayContent::None;
        }))
        return nullptr;
    return page;
}

// Presses the button and returns at once; the caller waits for whatever should follow, be it a
// toast, a dialog or the first request.
void TestAiBuildPage::generate(AiBuildPage *page)
{
    click(child<QPushButton>(page, "generateButton"));
}

void TestAiBuildPage::rampsUpToFive()
{
    // Seven and five rows make twelve, more than twice the limit of five, so rows are left waiting
    // once the slots are full.
    AiBuildPage *page = openPage(rowsFor({{1, 7}, {2, 5}}));
    QVERIFY(page);
    QCOMPARE(sentFields(m_ui->fake().lastRequest("api.account.search")),
             (QStringList{"method=api.account.search", "type=web"}));
    QCOMPARE(child<TextInput>(page, "instructionInput")->text(), QStringLiteral("做一个茶叶公司的官网"));
    // The same body answers every request in this test, and its domain matches none of the twelve
    // rows. A row can therefore be marked as built only through the request it was sent with.
    m_ui->fake().setReply("web.ai.build", built(61, "built.example.com", 1, "茶叶官网"));
    m_ui->fake().holdReplies("web.ai.build");
    // The highest number of requests open at one moment, updated at each arrival.
    int mostHeld = 0;
    const QMetaObject::Connection watch = QObject::connect(&m_ui->fake(), &FakeBackend::requestReceived, page, [&](const QString &method) {
        // The request now arriving is not yet among the held ones, hence the one added: with four
        // held, the fifth gives 5, and a sixth would give 6 and fail the comparison below.
        if (method == "web.ai.build")
            mostHeld = qMax(mostHeld, m_ui->fake().heldCount("web.ai.build") + 1);
    });
    generate(page);
    QTRY_COMPARE(page->messages().size(), 12);
    // How many rows are already building depends on how many ticks have passed, so only the sum of
    // both messages is fixed.
    QCOMPARE(page->messages().count("准备生成网站") + page->messages().count("正在生成网站"), 12);

    // About one more request per tick, never more than five.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(m_ui->fake().waitForHeld("web.ai.build", 2, 6000));
    // One more tick may pass between the end of the wait and this count, so three is accepted as
    // well as two.
    QVERIFY(m_ui->fake().heldCount("web.ai.build") <= 3);
    QVERIFY(m_ui->fake().waitForHeld("web.ai.build", 5, 12000));
    // The lower bound shows the ramp: five requests sent in one go would be held almost at once.
    QVERIFY(timer.elapsed() >= 5000);
    QCOMPARE(page->messages().count("正在生成网站"), 5);
    shoot(&m_ui->window(), "ai_build_mid_build");
    // Under a card's cover only the spinner and the message show, not the domain beneath.
    const QList<AiSiteCard *> cards = page->findChildren<AiSiteCard *>();
    // Waiting rows have cards too, not just the five being built.
    QCOMPARE(cards.size(), 12);
    for (AiSiteCard *card : cards) {
        QVERIFY(child<QWidget>(card, "aiSiteCover")->isVisible());
        QVERIFY(!child<TextLabel>(card, "aiSiteDomain")->isVisible());
    }
    // Leaves time for further ticks while the five slots stay taken; a walker that ignored the
    // limit would send a sixth request here.
    QTest::qWait(4500);
    QCOMPARE(m_ui->fake().heldCount("web.ai.build"), 5);
    QCOMPARE(mostHeld, 5);
    // The watch writes to a local variable and has done its work before the replies are let go.
    QObject::disconnect(watch);
    const QStringList first = builtDomains(m_ui->fake());
    QCOMPARE(QSet<QString>(first.begin(), first.end()).size(), 5);
    // Rows are taken in map order, so server 1 fills the five slots before server 2 gets a turn.
    QCOMPARE(first, (QStringList{"s1-1.com", "s1-2.com", "s1-3.com", "s1-4.com", "s1-5.com"}));
    // The full field list of a first build: the title is empty because the row has none, the
    // account is the one from init(), and rebuild is false.
    QCOMPARE(sentFields(m_ui->fake().requests("web.ai.build").first()),
             (QStringList{"method=web.ai.build", "gid=1", "host_id=1", "domain=s1-1.com", "title=",
                          "script=做一个茶叶公司的官网", "account_id=7", "rebuild=false"}));
    // The instruction used is remembered.
    QCOMPARE(InstallFixture::settings().getString("ai_web_script"), QStringLiteral("做一个茶叶公司的官网"));

    // Answered: each frees its slot for the next rows; no domain is sent twice.
    m_ui->fake().holdReplies("web.ai.build", false);
    // Holding was ended first, so the requests that follow into the freed slots are answered
    // straight away instead of being held in turn.
    m_ui->fake().releaseHeld("web.ai.build");
    // Seven rows are still to be sent at the pace of the ticks, hence the long timeout.
    QTRY_VERIFY_WITH_TIMEOUT(m_ui->fake().requests("web.ai.build").size() >= 12, 30000);
    const QStringList all = builtDomains(m_ui->fake());
    QVERIFY2(QSet<QString>(all.begin(), all.end()).size() == all.size(), qPrintable(all.join(u' ')));
}

void TestAiBuildPage::answerWithoutItsSiteIsTriedAgain()
{
    // Code 0 without the built site: the row keeps its domain and is sent again, never as an
    // empty record.
    AiBuildPage *page = openPage(rowsFor({{3, 1}}));
    QVERIFY(page);
    // The queue answers in order: the first attempt gets no site, the second gets site 41.
    m_ui->fake().queueReplies("web.ai.build", {ok(), built(41, "s3-1.com", 3, "茶叶官网")});
    generate(page);
    // The message is "准备重试 " followed by the back-end's text. That text is empty here, so the
    // trailing space stays.
    QTRY_COMPARE_WITH_TIMEOUT(page->messages(), QStringList{"准备重试 "}, 5000);
    // An empty message is the sign of a built row.
    QTRY_COMPARE_WITH_TIMEOUT(page->messages(), QStringList{""}, 5000);
    QCOMPARE(page->sites().first().value("id").toInteger(), 41);
    // Two requests with the same domain: the first answer didn't overwrite the row with empty
    // values.
    QCOMPARE(builtDomains(m_ui->fake()), (QStringList{"s3-1.com", "s3-1.com"}));
}

void TestAiBuildPage::retriesAndRebuilds()
{
    AiBuildPage *page = openPage(rowsFor({{3, 1}}));
    QVERIFY(page);
    // Three attempts for one row: two refusals with different texts, then the site. The different
    // texts let the test tell the first retry from the second.
    m_ui->fake().queueReplies("web.ai.build", {failure(-1, "AI超时"), failure(-1, "AI繁忙"),
                                               built(41, "s3-1.com", 3, "茶叶官网")});
    generate(page);
    // These messages last only until the next attempt is answered, so they have to be awaited in
    // the order of the queue.
    QTRY_COMPARE_WITH_TIMEOUT(page->messages(), QStringList{"准备重试 AI超时"}, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(page->messages(), QStringList{"准备重试 AI繁忙"}, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(page->messages(), QStringList{""}, 5000);
    QCOMPARE(page->sites().first().value("id").toInteger(), 41);
    // The row map takes the built title.
    QCOMPARE(page->rowMap().rows("3").first().toObject().value("title").toString(), QStringLiteral("茶叶官网"));

    // A rebuild that fails keeps the confirmation open; one that is accepted marks the row.
    m_ui->fake().queueReplies("web.ai.build", {failure(-1, "重构失败"), ok(), built(42, "s3-1.com", 3, "新茶叶官网")});
    // The first two queued replies answer the two presses in the confirmation; the third answers
    // the build that a later tick sends for the row.
    click(child<TextLabel>(page, "aiRebuildLink"));
    auto *alert = waitForDialog<AlertDialog>("confirmDialog");
    QVERIFY(alert);
    QCOMPARE(child<TextLabel>(alert, "confirmMessage")->text(), QStringLiteral("即将重新生成 s3-1.com"));
    // Three build requests have been made by now; remembering the count lets the flags of the
    // rebuild be read without them.
    const int before = m_ui->fake().requests("web.ai.build").size();
    click(child<QPushButton>(alert, "confirmButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("重构失败"));
    // The same dialog object is still on top, so the user can press again without reopening it.
    QCOMPARE(topDialog(), alert);
    tapAwayToast();
    click(child<QPushButton>(alert, "confirmButton"));
    QVERIFY(dialogsGone());
    // Checked right after the dialog closes, before a tick sends the row again and changes its
    // message.
    QCOMPARE(page->messages(), QStringList{"准备重构网站"});
    QTRY_COMPARE_WITH_TIMEOUT(page->messages(), QStringList{""}, 5000);
    // The id goes from 41 to 42, so the rebuilt site replaced the earlier record.
    QCOMPARE(page->sites().first().value("id").toInteger(), 42);
    QStringList rebuildFlags;
    for (const ReceivedRequest &request : m_ui->fake().requests("web.ai.build").mid(before))
        rebuildFlags.append(request.form.text("rebuild"));
    // The refused and the accepted press both ask with rebuild=true. The build that follows is an
    // ordinary one with false, like a first attempt.
    QCOMPARE(rebuildFlags, (QStringList{"true", "true", "false"}));
}

void TestAiBuildPage::echoedSpellingBuildsOnce()
{
    // The back-end answers with the domain in another case: the reply still builds the row it was
    // sent for, and later ticks leave the built row alone.
    SiteRowMap rows;
    // The row is spelled with a capital S while the answer below uses a small one; a plain text
    // comparison of the two would not match.
    rows.setRows("4", QJsonArray{InstallFixture::row(4, "Shop.example.com")});
    AiBuildPage *page = openPage(rows);
    QVERIFY(page);
    m_ui->fake().setReply("web.ai.build", built(51, "shop.example.com", 4, "商店"));
    generate(page);
    QTRY_COMPARE_WITH_TIMEOUT(page->messages(), QStringList{""}, 5000);
    QCOMPARE(page->sites().first().value("id").toInteger(), 51);
    QCOMPARE(page->rowMap().rows("4").first().toObject().value("title").toString(), QStringLiteral("商店"));
    // Three whole intervals plus half a second, enough for several ticks to send the row again if
    // it still counted as unbuilt.
    QTest::qWait(3 * AiBuildPage::tickIntervalMs + 500);
    QCOMPARE(builtDomains(m_ui->fake()), QStringList{"Shop.example.com"});
    QCOMPARE(page->messages(), QStringList{""});
    // The entry was made under the spelling sent, so it must be removed under that spelling as
    // well; one left behind would keep its slot taken.
    QVERIFY(page->inFlight().isEmpty());
}

void TestAiBuildPage::installStopsAtFailure()
{
    const QString key = "beef0002";
    // Stored beforehand so that the test can see both entries survive the failed install and
    // disappear after the successful one.
    InstallFixture::settings().setString(InstallPackage::selectHostKey(key), "[1]");
    InstallFixture::settings().setString(InstallPackage::webListKey(key), "{}");
    AiBuildPage *page = openPage(rowsFor({{1, 2}, {2, 1}}), key);
    QVERIFY(page);
    // In the order in which the rows are sent, so each site id belongs to its domain: 11 to
    // s1-1.com, 12 to s1-2.com, 13 to s2-1.com.
    m_ui->fake().queueReplies("web.ai.build", {built(11, "s1-1.com", 1, "一号站"), built(12, "s1-2.com", 1, "二号站"),
                                               built(13, "s2-1.com", 2, "三号站")});
    m_ui->fake().holdReplies("web.ai.build");
    generate(page);
    // One held request is enough to keep the page unfinished while "安装" is pressed.
    QVERIFY(m_ui->fake().waitForHeld("web.ai.build", 1, 5000));
    // Not everything built yet: nothing is installed.
    click(child<QPushButton>(page, "installButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请等待所有网站生成完成后再安装！"));
    // The refusal comes before the confirmation dialog, not after it.
    QVERIFY(!topDialog());
    tapAwayToast();
    m_ui->fake().holdReplies("web.ai.build", false);
    m_ui->fake().releaseHeld("web.ai.build");
    QTRY_VERIFY_WITH_TIMEOUT(page->messages() == (QStringList{"", "", ""}), 15000);

    // The first site is created and the second refused. The third must not be requested, which the
    // list of two requests below confirms.
    m_ui->fake().queueReplies("web.add", {ok(), failure(-1, "域名已存在")});
    click(child<QPushButton>(page, "installButton"));
    auto *confirm = waitForDialog<InstallConfirmDialog>();
    QVERIFY(confirm);
    // Every server is headed, and the built titles show.
    QCOMPARE(confirm->findChildren<QWidget *>("confirmServerHeader").size(), 2);
    QStringList titles;
    for (TextLabel *title : confirm->findChildren<TextLabel *>("confirmSiteTitle"))
        titles.append(title->text());
    QCOMPARE(titles, (QStringList{"一号站", "二号站", "三号站"}));
    click(child<QPushButton>(confirm, "confirmInstallButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("域名已存在"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    // The id of the built site travels as app_pack: 11 for s1-1.com and 12 for s1-2.com. The
    // server's second row was the last one tried; server 2 was not reached.
    QCOMPARE(m_ui->adds(), (QStringList{"1|s1-1.com|AiBuild|11|||-2", "1|s1-2.com|AiBuild|12|||-2"}));
    QCOMPARE(currentScreen(), page);
    // The stored choice stays as long as the install is incomplete.
    QVERIFY(InstallFixture::settings().containsKey(InstallPackage::webListKey(key)));

    // The retry skips the site created before.
    tapAwayToast();
    // Empties the record, so that adds() lists the retry's requests alone.
    m_ui->fake().clearRequests();
    click(child<QPushButton>(page, "installButton"));
    confirm = waitForDialog<InstallConfirmDialog>();
    QVERIFY(confirm);
    click(child<QPushButton>(confirm, "confirmInstallButton"));
    // The route changes after the last site is created, so the requests can be compared without a
    // further wait.
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/site/web"));
    // s1-1.com is missing because it went through the first time; the refused s1-2.com comes
    // first, followed by the untouched site of server 2.
    QCOMPARE(m_ui->adds(), (QStringList{"1|s1-2.com|AiBuild|12|||-2", "2|s2-1.com|AiBuild|13|||-2"}));
    QVERIFY(!InstallFixture::settings().containsKey(InstallPackage::selectHostKey(key)));
    QVERIFY(!InstallFixture::settings().containsKey(InstallPackage::webListKey(key)));
    QCOMPARE(currentRouteArguments().value("tap").toString(), QStringLiteral("task"));
}

void TestAiBuildPage::accountGate()
{
    // Has to come before openPage(), which returns only after the account list was loaded.
    m_ui->fake().setReply("api.account.search", QJsonObject{{"account_list", QJsonArray()}});
    QList<QJsonObject> given;
    DialogLauncher::factories().apiAccountDialog = [&given](const QJsonObject &account,
                                                            const DialogLauncher::ApiAccountOptions &options) -> DialogLayer * {
        given.append(account);
        auto *dialog = new DialogLayer;
        dialog->setObjectName("testAccountDialog");
        // Copied into a property because the options are a reference that the test can't reach
        // after the call.
        dialog->setProperty("allowDelete", options.allowDelete);
        dialog->setFixedSize(100, 100);
        return dialog;
    };
    AiBuildPage *page = openPage(rowsFor({{1, 1}}));
    QVERIFY(page);
    QVERIFY(!child<QWidget>(page, "aiAccountLink")->isVisible());
    // With an empty list the page still holds a draft account with a name, which is what the
    // dialog is opened with.
    QCOMPARE(page->account().value("name").toString(), QStringLiteral("豆包"));

    // Blanks count as no instruction. The toast appears although the account is missing too, so
    // the instruction is checked first.
    typeInto(child<TextInput>(page, "instructionInput"), "   ");
    generate(page);
    QTRY_COMPARE(overlayText(), QStringLiteral("请输入AI建站指令"));
    tapAwayToast();
    typeInto(child<TextInput>(page, "instructionInput"), "build a tea site");
    generate(page);
    auto *dialog = waitForDialog<DialogLayer>("testAccountDialog");
    QVERIFY(dialog);
    QCOMPARE(dialog->property("allowDelete").toBool(), false);
    // The draft has status 0, while the accounts that pass the gate in these tests have status 1.
    QCOMPARE(given.first().value("status").toInt(), 0);
    QCOMPARE(given.first().value("api").toObject().value("MODEL").toString(), QStringLiteral("doubao-seed-1-6-251015"));
    // Finishing with an account of status 1 opens the gate and makes the account link visible.
    dialog->finish(QJsonObject{{"id", 9}, {"name", "豆包"}, {"type", "web"}, {"status", 1}});
    QTRY_COMPARE(overlayText(), QStringLiteral("豆包API配置成功"));
    QVERIFY(child<QWidget>(page, "aiAccountLink")->isVisible());
    // Nothing built yet: the next press starts it.
    QVERIFY(page->messages().isEmpty());
    QVERIFY(m_ui->fake().requests("web.ai.build").isEmpty());
    tapAwayToast();
    generate(page);
    QTRY_VERIFY_WITH_TIMEOUT(m_ui->fake().requests("web.ai.build").size() == 1, 5000);
    // Id 9 comes from the dialog's result, so the page builds with the new account without asking
    // for the list again.
    QCOMPARE(m_ui->fake().lastRequest("web.ai.build").form.text("account_id"), QStringLiteral("9"));
    QCOMPARE(m_ui->fake().lastRequest("web.ai.build").form.text("script"), QStringLiteral("build a tea site"));
}

void TestAiBuildPage::accountGateThroughAccountDialog()
{
    // No "web" account listed: "生成" opens the account dialog on the 豆包 account, without "删除".
    m_ui->fake().setReply("api.account.search", QJsonObject{{"account_list", QJsonArray()}});
    // Puts the real account dialog behind the launcher, so this slot covers the form and its
    // request as well as the page.
    DialogLauncher::factories().apiAccountDialog = [](const QJsonObject &account,
                                                      const DialogLauncher::ApiAccountOptions &options) -> DialogLayer * {
        return new ApiAccountDialog(account, options);
    };
    AiBuildPage *page = openPage(rowsFor({{1, 1}}));
    QVERIFY(page);
    generate(page);
    auto *dialog = waitForDialog<ApiAccountDialog>();
    QVERIFY(dialog);
    QVERIFY(child<QPushButton>(dialog, "cancelButton"));
    QVERIFY(!child<QPushButton>(dialog, "deleteButton"));
    typeInto(child<TextInput>(dialog, "api_keyInput"), "ark-key-1");
    // Set before the submit button is pressed, because the page takes its account from this reply.
    m_ui->fake().setReply("api.account.save",
                          QJsonObject{{"account", QJsonObject{{"id", 9}, {"name", "豆包"}, {"type", "web"}, {"status", 1}}}});
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("豆包API配置成功"));
    const ReceivedRequest save = m_ui->fake().lastRequest("api.account.save");
    QCOMPARE(save.form.text("name"), QStringLiteral("豆包"));
    QCOMPARE(save.form.text("type"), QStringLiteral("web"));
    // Compared as text: QJsonObject writes its keys in sorted order, so API_KEY precedes MODEL.
    // The key was typed; the model came with the draft account.
    QCOMPARE(save.form.text("api"), QStringLiteral(R"({"API_KEY":"ark-key-1","MODEL":"doubao-seed-1-6-251015"})"));
    QCOMPARE(page->account().value("id").toInt(), 9);
}

void TestAiBuildPage::closeWhileBuilding()
{
    // Three rows, so two are still waiting when the screen closes and a tick that went on running
    // would have something to send.
    AiBuildPage *page = openPage(rowsFor({{1, 3}}));
    QVERIFY(page);
    m_ui->fake().holdReplies("web.ai.build");
    generate(page);
    QVERIFY(m_ui->fake().waitForHeld("web.ai.build", 1, 5000));
    // Turns null when the page is destroyed, so the wait below proves that it is deleted and not
    // merely hidden.
    QPointer<AiBuildPage> guard(page);
    closeRoute();
    QTRY_VERIFY(!guard);
    // The answer arrives for a page that no longer exists and must not touch it.
    m_ui->fake().releaseHeld("web.ai.build");
    QTest::qWait(2500);
    // No tick runs after the screen went.
    QCOMPARE(m_ui->fake().requests("web.ai.build").size(), 1);

    // Closed while its account loads: no busy indicator stays behind.
    m_ui->fake().holdReplies("api.account.search");
    // openPage() can't be used here: it waits until loading is over, and this case closes the page
    // in the middle of it.
    openRoute("/ai_build", QJsonObject{{"cache_key", "x"}, {"web_map", rowsFor({{1, 1}}).toRouteValue()}});
    QVERIFY(m_ui->fake().waitForHeld("api.account.search"));
    // Makes sure that the indicator was up before closing; otherwise its absence afterwards would
    // prove nothing.
    QTRY_COMPARE(overlayContent(), OverlayContent::Busy);
    QPointer<QWidget> loading(currentScreen());
    closeRoute();
    QTRY_VERIFY(!loading);
    QVERIFY(overlayContent() != OverlayContent::Busy);
    // Lets the late account answer go after its screen was destroyed.
    m_ui->fake().releaseHeld("api.account.search");
}

// The moc include that follows is needed because the Q_OBJECT class is declared in a source file,
// not in a header.
QTEST_MAIN(TestAiBuildPage)
#include "tst_ai_build_page.moc"
