// The publishing task dialog in the real main window over the fake back-end, opened through its
// launcher: the lookups it opens with, the website choice by group, search and "全选", paging,
// ticks kept with their website while its card shows another, the options and their toasts, the
// schedule checks as the user types, and the order of the submit's refusals, confirmation and
// notice, with what it returns and keeps.
#include "writing_fixture.h"

#include "codes_ui/codes_ui_support.h"
#include "common/lists/recycled_card_grid.h"
#include "common/forms/number_stepper.h"
#include "writing/publish_setup.h"
#include "writing/ui/publish_task_dialog.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>

using namespace WritingTest;

namespace {
// The row shows the first domain followed by the articles left, so website(1, "cat", 5) reads
// "cat.com  剩余文章：5" in siteRows().
QJsonObject website(qint64 id, const QString &title, int remain)
{
    return QJsonObject{{"id", id},
                       {"title", title},
                       {"domain", QJsonArray{QString(title + ".com"), QString("www." + title + ".com")}},
                       {"article_remain", remain}};
}

// Group 0: sites 1-3; group 2: sites 4-5; the search "shop" finds site 2, "none" nothing.
QByteArray websites(const ReceivedRequest &request)
{
    // Keywords are tested before the group, so a search for "shop" finds site 2 whichever group
    // the request names.
    const qint64 gid = request.form.integer("gid");
    const QStringList keywords = request.form.texts("keywords");
    QJsonArray list;
    if (keywords == QStringList{"shop"})
        list = {website(2, "shop", 7)};
    else if (!keywords.isEmpty())
        list = {};
    else if (gid == 2)
        list = {website(4, "dog", 0), website(5, "fish", 3)};
    else
        list = {website(1, "cat", 5), website(2, "shop", 7), website(3, "bird", 1)};
    // The total equals the rows sent, so one page holds the whole list and scrolling has nothing
    // further to fetch.
    return sitesReply(list.size(), list);
}

// One group besides the dialog's own "全部网站" row, so in groupRows() index 0 is all websites and
// index 1 is group 2.
QByteArray groups()
{
    return json(QJsonObject{{"code", 0},
                            {"msg", ""},
                            {"group_list", QJsonArray{QJsonObject{{"id", 2}, {"name", "宠物站"}, {"total_web", 2}}}}});
}

// The group rows in their order.
QList<QWidget *> groupRows(PublishTaskDialog *dialog)
{
    QList<QWidget *> rows = dialog->findChildren<QWidget *>("publishGroupRow");
    // findChildren follows the object tree, which need not match the screen. Sorting by vertical
    // position makes an index mean the row a user sees there; it relies on the rows sharing a
    // parent, as y() is relative to it.
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    return rows;
}

// A trailing "*" marks the highlighted group, so one comparison checks names, order and highlight
// together.
QStringList groupNames(PublishTaskDialog *dialog)
{
    QStringList names;
    for (QWidget *row : groupRows(dialog))
        names.append(row->findChild<TextLabel *>()->text() + (row->property("selected").toBool() ? "*" : ""));
    return names;
}

// The website rows in or near view as they show: domain line, and "+" when ticked.
QStringList siteRows(PublishTaskDialog *dialog)
{
    QStringList rows;
    // The grid reuses a limited number of cards, so this covers the rows that have a card at the
    // moment and not the whole loaded list. For that, use the grid's rows().
    for (QWidget *row : dialog->siteGrid()->cardGrid()->cards()) {
        rows.append(child<TextLabel>(row, "siteDomain")->text() +
                    (child<LabelledCheckbox>(row, "siteCheck")->value() ? "+" : ""));
    }
    return rows;
}

// Gives null when no card currently shows the website, for example after scrolling far away.
// Scroll it into view before clicking the result.
QWidget *siteRow(PublishTaskDialog *dialog, qint64 id)
{
    return dialog->siteGrid()->tileOf(id);
}

QString countText(PublishTaskDialog *dialog)
{
    return child<TextLabel>(dialog, "chosenSitesCount")->text();
}

// Waits until the website list has no page on its way and the busy overlay has gone.
bool sitesSettled(PublishTaskDialog *dialog)
{
    // The overlay is looked at only once loading has ended. A false result means one of the two
    // did not finish in time, so callers wrap this in QVERIFY.
    return QTest::qWaitFor([dialog] { return !dialog->siteGrid()->isLoading(); }) && overlayGone();
}

// Presses "提交" and confirms the task's name; the notice on AI content then shows, or none.
AlertDialog *openNotice(PublishTaskDialog *dialog)
{
    // Callers need a ticked website and a valid schedule first; otherwise a toast comes up in
    // place of the confirmation and this returns null.
    click(child<QPushButton>(dialog, "submitButton"));
    auto *confirmation = waitForDialog<AlertDialog>("confirmDialog");
    if (!confirmation)
        return nullptr;
    confirmTop();
    AlertDialog *notice = nullptr;
    // The confirmation stays open beneath the notice and both are AlertDialogs, so the type alone
    // does not tell them apart. The wait ends when the top dialog is a different one that contains
    // the notice's text.
    const bool shown = QTest::qWaitFor([&] {
        notice = qobject_cast<AlertDialog *>(topDialog());
        return notice && notice != confirmation && notice->findChild<QWidget *>("aiContentNoticeText");
    });
    // After a timeout the captured pointer may still hold the confirmation, so it is returned only
    // if the wait succeeded.
    return shown ? notice : nullptr;
}

// Sends real key presses, so the stepper passes through each state in between: "60" arrives as
// empty, then "6", then "60". The checks made while typing see all three.
void typeIntoStepper(NumberStepper *stepper, const QString &text)
{
    QLineEdit *line = stepper->lineEdit();
    line->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClicks(line, text);
}

} // namespace

// Each test gets a new window and back-end from init(). It may then change replies or settings,
// which has to happen before the dialog opens, since the dialog reads them on opening. open()
// starts the launcher, the test works the dialog, and what the launcher returns ends up in
// m_outcome.
class TestPublishTaskDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensWithLookupsAndStoredSchedule();
    void valuesReplaceEverything();
    void groupSearchAndSelection();
    void tickAllAsksWhenScheduleRequired();
    void pagingNeverRepeatsAndReloadWaits();
    void ticksStayWithTheirWebsite();
    void optionToggles();
    void scheduleChecksWhileTyping();
    void submitOrder();
    void returnedFilter_data();
    void returnedFilter();
    void pagesKeepTheSearchedText();
    void refusedFilterChangesNothing_data();
    void refusedFilterChangesNothing();
    void enterDoesNothing_data();
    void enterDoesNothing();
    void intervalCheckStopsSubmit_data();
    void intervalCheckStopsSubmit();
    void forcedNoticeCloseReturnsNothing_data();
    void forcedNoticeCloseReturnsNothing();
    void failedLookups();
    void closedWhileLoading();

private:
    // Returns null if the dialog, either of its two lookups or the end of the busy overlay fails
    // to come, so each caller checks the pointer before using it.
    PublishTaskDialog *open(DialogLauncher::PublishTaskOptions options = {});
    std::unique_ptr<ServersUiFixture> m_ui;
    // Its done flag turns true once the launcher has returned. The value then holds the finished
    // setup, or is empty if the dialog was cancelled or closed.
    std::shared_ptr<Outcome<std::optional<QJsonObject>>> m_outcome;
};

void TestPublishTaskDialog::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
    m_ui->fake().setReply("web.group.search", groups());
    // Website searches are answered from the request itself, so group and keyword filters take
    // effect. Other methods without a reply of their own get a bare success. Tests that need
    // paging or failures replace this whole function, and must then answer the other methods too.
    m_ui->fake().setDefaultReply([](const ReceivedRequest &request) -> QByteArray {
        if (request.method == "web.search")
            return websites(request);
        return json(QJsonObject{{"code", 0}, {"msg", ""}});
    });
}

void TestPublishTaskDialog::cleanup()
{
    m_outcome.reset();
    m_ui.reset();
}

PublishTaskDialog *TestPublishTaskDialog::open(DialogLauncher::PublishTaskOptions options)
{
    // The launcher finishes only when its dialog closes, so it is started without waiting and its
    // result is collected later through m_outcome.
    m_outcome = start(DialogLauncher::openPublishTaskDialog(std::move(options)));
    auto *dialog = waitForDialog<PublishTaskDialog>();
    // Both lookups must have reached the back-end before this returns, so a test can read the last
    // request of either method straight away.
    if (!dialog || !m_ui->fake().waitForRequest("web.search") || !m_ui->fake().waitForRequest("web.group.search"))
        return nullptr;
    if (!overlayGone())
        return nullptr;
    return dialog;
}

void TestPublishTaskDialog::opensWithLookupsAndStoredSchedule()
{
    // Two keys are unusable on purpose of the check further down: an interval of 0 and a maximum
    // that is not a number. They fall back to 3 and 10 one by one, while the times and the open
    // flag next to them are kept.
    settings().setString("publish_article_cron2", R"({"open":true,"start_time":"08:00","end_time":"20:00","every":0,"max":"x"})");
    PublishTaskDialog *dialog = open();
    QVERIFY(dialog);
    // Compares the complete field list in order. With no search text there is no keywords field at
    // all, rather than an empty one.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.search")),
             (QStringList{"method=web.search", "page=1", "limit=100", "tap=", "status=1", "gid=0", "host_id=",
                          "order_by=web.up_time desc"}));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("web.group.search")), QStringList{"method=web.group.search"});
    // The group list has its own reply, which may be shown after the websites are, hence the
    // retrying comparison.
    QTRY_COMPARE(groupNames(dialog), (QStringList{"全部网站*", "宠物站"}));
    QCOMPARE(siteRows(dialog), (QStringList{"cat.com  剩余文章：5", "shop.com  剩余文章：7", "bird.com  剩余文章：1"}));
    QCOMPARE(countText(dialog), QStringLiteral("共选中0个网站"));
    // The stored schedule, its unusable keys at their defaults.
    QCOMPARE(dialog->setup().value("cron").toObject(),
             QJsonDocument::fromJson(R"({"open":true,"start_time":"08:00","end_time":"20:00","every":3,"max":10})").object());
    QVERIFY(child<LabelledCheckbox>(dialog, "scheduleOpen")->value());
    QCOMPARE(child<TextInput>(dialog, "startTimeInput")->text(), QStringLiteral("08:00"));
    QCOMPARE(child<NumberStepper>(dialog, "everyStepper")->text(), QStringLiteral("3"));
    QVERIFY(child<QPushButton>(dialog, "oneSiteMode")->property("selected").toBool());
    QVERIFY(child<QPushButton>(dialog, "deduplicationToggle")->property("selected").toBool());
    QVERIFY(!child<QPushButton>(dialog, "translationToggle")->property("selected").toBool());
    // A website is ticked before cancelling, so the empty result and the missing setting below
    // show that a cancelled choice is dropped and not merely that nothing was chosen.
    click(siteRow(dialog, 2));
    shoot(&m_ui->window(), "publish_task_dialog");
    click(child<QPushButton>(dialog, "cancelButton"));
    QTRY_VERIFY(m_outcome->done);
    QVERIFY(!m_outcome->value);
    QVERIFY(!settings().containsKey("article_publish_setup"));
}

void TestPublishTaskDialog::valuesReplaceEverything()
{
    // The stored schedule differs from the defaults in each key. The values passed in carry only
    // "open": false, so the comparison with defaultCron() below proves that the missing keys are
    // not filled from this setting.
    settings().setString("publish_article_cron2", R"({"open":true,"start_time":"08:00","end_time":"20:00","every":5,"max":4})");
    const QJsonObject values = QJsonDocument::fromJson(
        R"({"gid":77,"title":"老任务","one2more":true,"only":false,"web":{"gid":2,"keyword":"","check_all":false,"check_ids":[4],"uncheck_ids":[]},
            "insert_img":{"album_ids":[1]},"insert_code":{},"trans":{},"cron":{"open":false}})").object();
    PublishTaskDialog *dialog = open({.values = values});
    QVERIFY(dialog);
    // The group in the passed values already applies to the first search, so the dialog does not
    // load all websites first and then switch.
    QCOMPARE(m_ui->fake().lastRequest("web.search").form.text("gid"), QStringLiteral("2"));
    QTRY_COMPARE(groupNames(dialog), (QStringList{"全部网站", "宠物站*"}));
    // Site 4 is ticked from the passed check_ids without a click, and the count below includes it.
    QCOMPARE(siteRows(dialog), (QStringList{"dog.com  剩余文章：0+", "fish.com  剩余文章：3"}));
    QCOMPARE(dialog->setup().value("cron").toObject(), PublishSetup::defaultCron());
    QVERIFY(child<QPushButton>(dialog, "allSitesMode")->property("selected").toBool());
    QVERIFY(!child<QPushButton>(dialog, "deduplicationToggle")->property("selected").toBool());
    // A non-empty insert_img object is what switches the image option on; the empty insert_code
    // and trans objects stand for options that are off.
    QVERIFY(child<QPushButton>(dialog, "imageToggle")->property("selected").toBool());
    QCOMPARE(countText(dialog), QStringLiteral("共选中1个网站"));
}

void TestPublishTaskDialog::groupSearchAndSelection()
{
    PublishTaskDialog *dialog = open();
    QVERIFY(dialog);
    // Two ways to tick: a click anywhere on the row, then one on the checkbox itself. Each must
    // toggle once, or the box would end up unticked again.
    click(siteRow(dialog, 1));
    clickBox(child<LabelledCheckbox>(siteRow(dialog, 3), "siteCheck"));
    QCOMPARE(siteRows(dialog), (QStringList{"cat.com  剩余文章：5+", "shop.com  剩余文章：7", "bird.com  剩余文章：1+"}));
    QCOMPARE(countText(dialog), QStringLiteral("共选中2个网站"));

    // An empty search asks for a text and loads nothing.
    m_ui->fake().clearRequests();
    click(child<HeaderSearch>(dialog, "publishSiteSearch")->button());
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("请输入网站域名或标题"));
    tapAwayToast();
    QVERIFY(m_ui->fake().requests("web.search").isEmpty());
    search(dialog, "shop");
    // The requests were cleared before the empty search, so exactly one here means that the empty
    // search sent nothing and this one was sent once.
    QTRY_COMPARE(m_ui->fake().requests("web.search").size(), 1);
    QCOMPARE(m_ui->fake().lastRequest("web.search").form.texts("keywords"), QStringList{"shop"});
    QTRY_COMPARE(siteRows(dialog), QStringList{"shop.com  剩余文章：7"});
    search(dialog, "none");
    QTRY_VERIFY(child<EmptyStateView>(dialog, "noPublishSites")->isVisible());
    QCOMPARE(child<EmptyStateView>(dialog, "noPublishSites")->title(), QStringLiteral("暂无网站，请先创建或导入网站。"));

    // A group tap empties the search and reloads; the selection stays.
    click(groupRows(dialog).at(1));
    QTRY_COMPARE(siteRows(dialog), (QStringList{"dog.com  剩余文章：0", "fish.com  剩余文章：3"}));
    QCOMPARE(m_ui->fake().lastRequest("web.search").form.text("gid"), QStringLiteral("2"));
    QVERIFY(!m_ui->fake().lastRequest("web.search").form.contains("keywords"));
    QCOMPARE(child<HeaderSearch>(dialog, "publishSiteSearch")->text(), QString());
    QCOMPARE(groupNames(dialog), (QStringList{"全部网站", "宠物站*"}));
    // Sites 1 and 3 are not in the list now shown, so the selection is held apart from the rows
    // and a reload cannot lose it. The count below is taken from the selection as well.
    QCOMPARE(dialog->setup().value("web").toObject().value("check_ids").toArray(), (QJsonArray{1, 3}));
    QCOMPARE(countText(dialog), QStringLiteral("共选中2个网站"));
}

void TestPublishTaskDialog::tickAllAsksWhenScheduleRequired()
{
    // Ticking "全选" asks for agreement when a schedule is required, because websites created later
    // will join as well.
    PublishTaskDialog *dialog = open({.scheduleRequired = true});
    QVERIFY(dialog);
    auto *all = child<LabelledCheckbox>(dialog, "allSitesCheck");
    clickBox(all);
    QCOMPARE(confirmShown(), QStringLiteral("发布到当前所有网站/后续新创建的网站如果满足当前分组或搜索条件的将自动加入定时写发"));
    cancelTop();
    // The box is ticked by the click itself and goes back only after the refusal, so this has to
    // wait.
    QTRY_VERIFY(!all->value());
    QVERIFY(!dialog->setup().value("web").toObject().value("check_all").toBool());
    clickBox(all);
    confirmTop();
    QTRY_VERIFY(dialog->setup().value("web").toObject().value("check_all").toBool());
    QCOMPARE(siteRows(dialog), (QStringList{"cat.com  剩余文章：5+", "shop.com  剩余文章：7+", "bird.com  剩余文章：1+"}));
    QCOMPARE(countText(dialog), QStringLiteral("共选中3个网站"));

    // Unticking two and ticking one again under check_all.
    click(siteRow(dialog, 1));
    // With check_all on, unticking stores exceptions: sites 1 and 2 go into uncheck_ids, and
    // ticking 1 again takes it out. That leaves [2], and the count is 3 - 1 = 2.
    click(siteRow(dialog, 2));
    // The box shows unticked as soon as one website is excluded, yet check_all stays true in the
    // setup. Read the setup, not the box, to know which mode applies.
    QVERIFY(!all->value());
    click(siteRow(dialog, 1));
    const QJsonObject web = dialog->setup().value("web").toObject();
    QVERIFY(web.value("check_all").toBool());
    QCOMPARE(web.value("uncheck_ids").toArray(), QJsonArray{2});
    // A website ticked again only leaves the exceptions; it must not be listed in check_ids too.
    QCOMPARE(web.value("check_ids").toArray(), QJsonArray());
    QCOMPARE(countText(dialog), QStringLiteral("共选中2个网站"));
}

void TestPublishTaskDialog::pagingNeverRepeatsAndReloadWaits()
{
    // 150 websites: page 2 brings 50 more, of which the first repeats the last of page 1.
    m_ui->fake().setDefaultReply([](const ReceivedRequest &request) -> QByteArray {
        if (request.method != "web.search")
            return json(QJsonObject{{"code", 0}, {"msg", ""}});
        if (request.form.integer("gid") == 2)
            return sitesReply(1, {website(900, "other", 1)});
        const qint64 page = request.form.integer("page");
        QJsonArray list;
        // Page 1 holds ids 1 to 100. Page 2 starts at 100 and holds 51 rows, 100 to 150, so the
        // back-end sends 151 rows for 150 websites.
        const qint64 first = page == 1 ? 1 : 100;
        for (qint64 id = first; id < first + (page == 1 ? 100 : 51); ++id)
            list.append(website(id, "s" + QString::number(id), 1));
        return sitesReply(150, list);
    });
    PublishTaskDialog *dialog = open();
    QVERIFY(dialog);
    QCOMPARE(dialog->siteGrid()->rows().size(), 100);
    // Page 2 is held back so that the group tap below is certain to fall while it is still
    // loading.
    m_ui->fake().holdReplies("web.search");
    auto *scroll = child<QScrollArea>(dialog, "publishSiteScroll");
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QVERIFY(m_ui->fake().waitForHeld("web.search"));
    QCOMPARE(m_ui->fake().lastRequest("web.search").form.text("page"), QStringLiteral("2"));
    // A group tap while page 2 loads: its reload waits, and the old page is dropped.
    click(groupRows(dialog).at(1));
    // Holding is switched off before the held reply is let go. In the other order, the reload that
    // follows page 2 could be held too and the wait below would time out.
    m_ui->fake().holdReplies("web.search", false);
    m_ui->fake().releaseHeld("web.search");
    // Three requests: page 1, page 2 and the reload. The tap during loading is neither lost nor
    // sent twice.
    QTRY_COMPARE(m_ui->fake().requests("web.search").size(), 3);
    QCOMPARE(m_ui->fake().lastRequest("web.search").form.text("gid"), QStringLiteral("2"));
    QCOMPARE(m_ui->fake().lastRequest("web.search").form.text("page"), QStringLiteral("1"));
    QTRY_COMPARE(siteRows(dialog), QStringList{"other.com  剩余文章：1"});
    QVERIFY(overlayGone());

    // Back to all websites: page 2's repeated row is not shown twice.
    click(groupRows(dialog).at(0));
    QTRY_COMPARE(dialog->siteGrid()->rows().size(), 100);
    // Scrolls to the current end and reports whether both pages are in. The maximum grows as rows
    // arrive, so one jump need not be enough; QTRY_VERIFY calls this again until the count fits.
    const auto scrollToEnd = [scroll, dialog] {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        return dialog->siteGrid()->rows().size() == 150;
    };
    QTRY_VERIFY(scrollToEnd());
    QSet<qint64> ids;
    for (const QJsonValue &row : dialog->siteGrid()->rows())
        ids.insert(row.toObject().value("id").toInteger());
    // 150 rows with 150 different ids: had the repeated site 100 been added, the row count would
    // have been 151.
    QCOMPARE(ids.size(), 150);
}

void TestPublishTaskDialog::ticksStayWithTheirWebsite()
{
    // 300 websites in pages of 100: one ticked at the top, then scrolled to the end.
    m_ui->fake().setDefaultReply([](const ReceivedRequest &request) -> QByteArray {
        if (request.method != "web.search")
            return json(QJsonObject{{"code", 0}, {"msg", ""}});
        // Page p starts at (p - 1) * 100 + 1, so page 3 covers 201 to 300. The articles left are
        // the id's last digit, which lets the checks below work out the text a card must show from
        // its id.
        const qint64 first = (request.form.integer("page") - 1) * 100 + 1;
        QJsonArray list;
        for (qint64 id = first; id < first + 100 && id <= 300; ++id)
            list.append(website(id, "s" + QString::number(id), int(id % 10)));
        return sitesReply(300, list);
    });
    PublishTaskDialog *dialog = open();
    QVERIFY(dialog);
    QTRY_VERIFY(siteRow(dialog, 2));
    click(siteRow(dialog, 2));
    RecycledCardGrid *cards = dialog->siteGrid()->cardGrid();
    // Remembers the card widgets in use at the top, so that the same widgets can be recognised
    // after scrolling.
    const QList<QWidget *> madeAtTop = cards->cards();
    auto *scroll = child<QScrollArea>(dialog, "publishSiteScroll");
    QScrollBar *bar = scroll->verticalScrollBar();
    // Each attempt scrolls to the present end and then looks for the last website. Two more pages
    // have to load on the way, hence the longer limit. The extra parentheses keep the macro from
    // reading the comma as an argument separator.
    QTRY_VERIFY_WITH_TIMEOUT((bar->setValue(bar->maximum()), siteRow(dialog, 300)), 15000);
    QCOMPARE(dialog->siteGrid()->rows().size(), 300);
    // The ticked website has no card any more; its tick now exists only in the selection.
    QVERIFY(!siteRow(dialog, 2));
    // Far fewer row widgets than the 300 loaded rows, which shows that cards are reused and not
    // made for each website.
    QVERIFY(dialog->findChildren<QWidget *>("publishSiteRow").size() < 60);
    shoot(&m_ui->window(), "publish_task_dialog_scrolled");

    // A card first made for a top row shows its new website, unticked, and a tap ticks that one.
    QWidget *rebound = nullptr;
    for (QWidget *row : cards->cards()) {
        if (madeAtTop.contains(row))
            rebound = row;
    }
    QVERIFY(rebound);
    // The grid knows which website a card shows at present. An id above 250 confirms that a card
    // made at the top now serves a row near the end.
    const qint64 id = cards->keyOf(rebound);
    QVERIFY(id > 250);
    QCOMPARE(child<TextLabel>(rebound, "siteTitle")->text(), "s" + QString::number(id));
    // For a card that shows site 297 this expects "s297.com  剩余文章：7". Title, domain and count must
    // all have been replaced when the card was reused.
    QCOMPARE(child<TextLabel>(rebound, "siteDomain")->text(),
             QStringLiteral("s%1.com  剩余文章：%2").arg(id).arg(id % 10));
    // State left in a reused card would show up here as a tick on a website nobody chose, and the
    // click below would then remove it instead of adding one.
    QVERIFY(!child<LabelledCheckbox>(rebound, "siteCheck")->value());
    click(rebound);
    QVERIFY(child<LabelledCheckbox>(rebound, "siteCheck")->value());
    QCOMPARE(countText(dialog), QStringLiteral("共选中2个网站"));

    // Back at the top the first tick is still shown, on its own website only.
    QTRY_VERIFY((bar->setValue(0), siteRow(dialog, 2)));
    QVERIFY(child<LabelledCheckbox>(siteRow(dialog, 2), "siteCheck")->value());
    QVERIFY(siteRow(dialog, 2)->property("selected").toBool());
    // The neighbours are checked because their cards may have been used for the row ticked at the
    // far end.
    QVERIFY(!child<LabelledCheckbox>(siteRow(dialog, 1), "siteCheck")->value());
    QVERIFY(!child<LabelledCheckbox>(siteRow(dialog, 3), "siteCheck")->value());

    QVERIFY(openNotice(dialog));
    confirmTop();
    QTRY_VERIFY(m_outcome->done);
    QVERIFY(m_outcome->value);
    // The result names the two websites by id, though neither their cards nor their positions
    // stayed the same in between.
    QCOMPARE(m_outcome->value->value("web").toObject().value("check_ids").toArray(), (QJsonArray{2, id}));
}

void TestPublishTaskDialog::optionToggles()
{
    // The sub-dialogs are replaced through the launcher's factories by scripted ones that hand
    // back a fixed object on save. This test covers only what the publishing dialog does with such
    // a result.
    DialogLauncher::factories().translationSelectDialog = [] {
        return new ScriptedDialog(QJsonObject{{"api_name", "百度翻译"}, {"lan_from", "auto"}, {"lan_to", "en"}});
    };
    DialogLauncher::factories().codeInsertDialog = [] { return new ScriptedDialog(QJsonObject{{"every", 100}}); };
    PublishTaskDialog *dialog = open();
    QVERIFY(dialog);
    // Deduplication is on at the start. Switching it off works at once with a toast; switching it
    // on waits for a confirmation, and refusing that leaves it off.
    auto *only = child<QPushButton>(dialog, "deduplicationToggle");
    click(only);
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("已取消文章去重"));
    tapAwayToast();
    QVERIFY(!dialog->setup().value("only").toBool());
    click(only);
    QCOMPARE(confirmShown(), QStringLiteral("开启文章去重/开启去重，自动识别检测重复文章。"));
    cancelTop();
    QTRY_VERIFY(!waitForDialog<AlertDialog>("confirmDialog") || topDialog() == dialog);
    QVERIFY(!dialog->setup().value("only").toBool());
    click(only);
    confirmTop();
    QTRY_VERIFY(dialog->setup().value("only").toBool());
    QVERIFY(only->property("selected").toBool());

    auto *trans = child<QPushButton>(dialog, "translationToggle");
    click(trans);
    auto *scripted = waitForDialog<ScriptedDialog>();
    QVERIFY(scripted);
    click(scripted->cancelButton());
    // The cast is needed because QCOMPARE wants both sides to have the same type, and topDialog()
    // gives the base class.
    QTRY_COMPARE(topDialog(), static_cast<DialogLayer *>(dialog));
    // Cancelling the sub-dialog must leave the option as it was, here off, which an empty object
    // stands for.
    QVERIFY(dialog->setup().value("trans").toObject().isEmpty());
    click(trans);
    scripted = waitForDialog<ScriptedDialog>();
    QVERIFY(scripted);
    click(scripted->saveButton());
    QTRY_COMPARE(dialog->setup().value("trans").toObject().value("lan_to").toString(), QStringLiteral("en"));
    QVERIFY(trans->property("selected").toBool());
    // A tap on an option that is on clears it directly, without opening its dialog again.
    click(trans);
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("已取消翻译"));
    tapAwayToast();
    QVERIFY(dialog->setup().value("trans").toObject().isEmpty());

    click(child<QPushButton>(dialog, "codeToggle"));
    scripted = waitForDialog<ScriptedDialog>();
    QVERIFY(scripted);
    click(scripted->saveButton());
    QTRY_COMPARE(dialog->setup().value("insert_code").toObject(), (QJsonObject{{"every", 100}}));
    click(child<QPushButton>(dialog, "codeToggle"));
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("已取消插入代码"));
    tapAwayToast();
    click(child<QPushButton>(dialog, "allSitesMode"));
    QVERIFY(dialog->setup().value("one2more").toBool());
}

void TestPublishTaskDialog::scheduleChecksWhileTyping()
{
    PublishTaskDialog *dialog = open();
    QVERIFY(dialog);
    auto *startBox = child<TextInput>(dialog, "startTimeInput");
    // Both boxes are fetched by name; the times in them form the window that the interval and
    // maximum are checked against.
    auto *endBox = child<TextInput>(dialog, "endTimeInput");
    // Four characters: stored, not checked.
    typeInto(startBox, "7:30");
    QCOMPARE(dialog->setup().value("cron").toObject().value("start_time").toString(), QStringLiteral("7:30"));
    QCOMPARE(overlayContent(), OverlayContent::None);
    typeInto(startBox, "08:00");
    typeInto(endBox, "10:00");
    // With the default interval of 3 minutes, the 120 minutes from 08:00 to 10:00 hold 40
    // articles, well above the default maximum of 10, so nothing is reported.
    QCOMPARE(overlayContent(), OverlayContent::None);
    auto *every = child<NumberStepper>(dialog, "everyStepper");
    // The window of 120 minutes divided by 60 leaves room for 2 articles, so the maximum of 10 is
    // lowered to 2 and a toast says so. The "6" typed on the way still allows 120 / 6 = 20 and
    // changes nothing.
    typeIntoStepper(every, "60");
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("如果最少间隔60分钟发1篇文章，那么最多发布数不能超过2篇/天"));
    QCOMPARE(dialog->setup().value("cron").toObject().value("max").toInt(), 2);
    QCOMPARE(child<TextInput>(dialog, "maxInput")->text(), QStringLiteral("2"));
    tapAwayToast();
    // An emptied box counts as 1 (and stays empty); a maximum below 1 counts as 1 and shows it.
    auto *maxBox = child<TextInput>(dialog, "maxInput");
    typeInto(maxBox, "");
    QCOMPARE(dialog->setup().value("cron").toObject().value("max").toInt(), 1);
    QCOMPARE(maxBox->text(), QString());
    QCOMPARE(overlayContent(), OverlayContent::None);
    // 2 is exactly the limit for this window and interval, so it is accepted and not lowered.
    typeInto(maxBox, "2");
    QCOMPARE(dialog->setup().value("cron").toObject().value("max").toInt(), 2);
    typeInto(maxBox, "0");
    QCOMPARE(maxBox->text(), QStringLiteral("1"));
    QCOMPARE(dialog->setup().value("cron").toObject().value("max").toInt(), 1);
    // The end must be later than the start; an equal time is refused too.
    typeInto(endBox, "08:00");
    QCOMPARE(toastOnce(OverlayContent::ErrorToast), QStringLiteral("结束时间应该晚于开始时间"));
    // A failing value stays stored; editing goes on.
    QCOMPARE(dialog->setup().value("cron").toObject().value("end_time").toString(), QStringLiteral("08:00"));
    tapAwayToast();
    // One step up from 60. The times are still wrong, so the same error returns, but the new
    // interval is stored all the same, as the 61 below shows.
    click(every->upButton());
    QCOMPARE(toastOnce(OverlayContent::ErrorToast), QStringLiteral("结束时间应该晚于开始时间"));
    QCOMPARE(dialog->setup().value("cron").toObject().value("every").toInt(), 61);
}

void TestPublishTaskDialog::submitOrder()
{
    // The submit stops at the first thing missing, in this order: a website, a schedule that is
    // switched on, a readable start time, then the task's name. Each step below repairs one of
    // them and meets the next.
    PublishTaskDialog *dialog = open({.scheduleRequired = true});
    QVERIFY(dialog);
    auto *submit = child<QPushButton>(dialog, "submitButton");
    click(submit);
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("请选择网站"));
    tapAwayToast();
    click(groupRows(dialog).at(1));
    QTRY_COMPARE(siteRows(dialog).size(), 2);
    click(siteRow(dialog, 5));
    click(submit);
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("请开启并设置定时发布"));
    tapAwayToast();
    clickBox(child<LabelledCheckbox>(dialog, "scheduleOpen"));
    // Five characters in the right shape, but there is no hour 24, so the submit refuses it by
    // format and not by order of the times.
    typeInto(child<TextInput>(dialog, "startTimeInput"), "24:00");
    tapAwayToast();
    click(submit);
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("请输入正确的开始时间格式：00:00"));
    tapAwayToast();
    typeInto(child<TextInput>(dialog, "startTimeInput"), "08:00");

    // The confirmation with a made-up name; an emptied name is refused after the notice.
    click(submit);
    QCOMPARE(confirmShown(), QStringLiteral("确认发布任务/"));
    auto *alert = waitForDialog<AlertDialog>("confirmDialog");
    auto *name = child<TextInput>(alert, "taskNameInput");
    QVERIFY(name);
    // The offered name is "任务_" and four digits. Only the shape can be checked, since the digits
    // differ from run to run.
    QVERIFY(QRegularExpression("^任务_\\d{4}$").match(name->text()).hasMatch());
    typeInto(name, "");
    confirmTop();
    // The notice opens above the confirmation, which stays open; waiting for a different top
    // dialog keeps the next click from landing on the wrong one.
    QTRY_VERIFY(topDialog() != alert);
    QCOMPARE(confirmShown(), QStringLiteral("重要提示/"));
    QVERIFY(child<QTextBrowser>(topDialog(), "aiContentNoticeText")->toPlainText().contains("马上自行审查"));
    confirmTop();
    QCOMPARE(toastOnce(OverlayContent::ErrorToast), QStringLiteral("请输入任务名"));
    // The notice has closed and the same confirmation is on top again, so the name can be
    // corrected there without starting over.
    QCOMPARE(topDialog(), static_cast<DialogLayer *>(alert));
    tapAwayToast();
    // "返回" in the notice closes it and the confirmation.
    typeInto(name, "每日宠物");
    confirmTop();
    QTRY_VERIFY(topDialog() != alert);
    cancelTop();
    QTRY_COMPARE(topDialog(), static_cast<DialogLayer *>(dialog));
    // Going back ends only this attempt: the dialog is still open and nothing has been returned.
    QVERIFY(!m_outcome->done);

    // An id taken before submitting gives a lower bound, since the id in the result is made later
    // and must not be smaller.
    const qint64 before = PublishSetup::newGroupId();
    click(submit);
    auto *again = waitForDialog<AlertDialog>("confirmDialog");
    // The name typed before going back is offered again in place of a new made-up one.
    QCOMPARE(child<TextInput>(again, "taskNameInput")->text(), QStringLiteral("每日宠物"));
    shoot(&m_ui->window(), "publish_task_confirm");
    confirmTop();
    QTRY_VERIFY(topDialog() != again);
    confirmTop();
    QTRY_VERIFY(m_outcome->done);
    QVERIFY(m_outcome->value);
    const QJsonObject setup = *m_outcome->value;
    QVERIFY(setup.value("gid").toInteger() >= before);
    QCOMPARE(setup.value("title").toString(), QStringLiteral("每日宠物"));
    // Without check_all the list's group does not go back.
    QCOMPARE(setup.value("web").toObject(),
             QJsonDocument::fromJson(R"({"gid":0,"keyword":"","check_all":false,"check_ids":[5],"uncheck_ids":[]})").object());
    // The schedule is stored twice: alone under its own key, from where the next dialog takes it,
    // and again as part of the complete setup.
    QCOMPARE(settings().getString("publish_article_cron2").value_or(QString()),
             JsonText::compact(setup.value("cron").toObject()));
    QCOMPARE(JsonText::object(settings().getString("article_publish_setup").value_or(QString())), setup);
}

void TestPublishTaskDialog::returnedFilter_data()
{
    QTest::addColumn<int>("group");        // the group row tapped, or -1
    QTest::addColumn<QString>("searched"); // searched by the button, or ""
    QTest::addColumn<bool>("all");         // "全选" ticked
    QTest::addColumn<qint64>("site");      // a website ticked, or 0
    QTest::addColumn<QString>("typed");    // typed into the search box at the end, not searched
    QTest::addColumn<QString>("web");

    // Site 5 is ticked by hand, so the returned ids say everything and the filter goes back to
    // group 0. With check_all, as in the row below, the group is what defines the choice and is
    // kept.
    QTest::newRow("one ticked in a group") << 1 << "" << false << qint64(5) << ""
                                           << R"({"gid":0,"keyword":"","check_all":false,"check_ids":[5],"uncheck_ids":[]})";
    QTest::newRow("全选 in a group") << 1 << "" << true << qint64(0) << ""
                                   << R"({"gid":2,"keyword":"","check_all":true,"check_ids":[],"uncheck_ids":[]})";
    QTest::newRow("全选 over a search, the box emptied") << -1 << "shop" << true << qint64(0) << ""
        << R"({"gid":0,"keyword":"shop","check_all":true,"check_ids":[],"uncheck_ids":[]})";
    // The box says "cat" when the task is submitted, but the websites ticked were those found by
    // "shop", so that is the keyword returned.
    QTest::newRow("全选 over a search, another text typed") << -1 << "shop" << true << qint64(0) << "cat"
        << R"({"gid":0,"keyword":"shop","check_all":true,"check_ids":[],"uncheck_ids":[]})";
}

void TestPublishTaskDialog::returnedFilter()
{
    // With "全选" the setup carries the filter of the list shown; typed text never searched is
    // no part of it.
    QFETCH(int, group);
    QFETCH(QString, searched);
    QFETCH(qint64, site);
    QFETCH(QString, typed);
    PublishTaskDialog *dialog = open();
    QVERIFY(dialog);
    if (group >= 0) {
        click(groupRows(dialog).at(group));
        // The list must have settled before the next step; a tick or a search while the old list
        // is still up would act on the wrong rows.
        QVERIFY(sitesSettled(dialog));
    }
    if (!searched.isEmpty()) {
        search(dialog, searched);
        QVERIFY(sitesSettled(dialog));
        QCOMPARE(siteRows(dialog), QStringList{"shop.com  剩余文章：7"});
    }
    // Ticked after the filter was applied, so "全选" refers to the filtered list.
    if (column<bool>("all"))
        clickBox(child<LabelledCheckbox>(dialog, "allSitesCheck"));
    if (site)
        click(siteRow(dialog, site));
    // Comes after the ticks, and runs for an empty text too: that clears the search box without
    // searching.
    typeInto(child<HeaderSearch>(dialog, "publishSiteSearch")->input(), typed);
    QVERIFY(openNotice(dialog));
    confirmTop();
    QTRY_VERIFY(m_outcome->done);
    QVERIFY(m_outcome->value);
    QCOMPARE(m_outcome->value->value("web").toObject(), JsonText::object(column<QString>("web")));
}

void TestPublishTaskDialog::pagesKeepTheSearchedText()
{
    // The search "s" finds 150 websites; "x" typed afterwards without a search is not the
    // filter of page 2.
    m_ui->fake().setDefaultReply([](const ReceivedRequest &request) -> QByteArray {
        if (request.method != "web.search")
            return json(QJsonObject{{"code", 0}, {"msg", ""}});
        // A request with different keywords gets one unrelated website. If page 2 were asked for
        // with "x", the row count could not reach 150.
        if (request.form.texts("keywords") != QStringList{"s"})
            return sitesReply(1, {website(900, "other", 1)});
        const qint64 first = request.form.integer("page") == 1 ? 1 : 101;
        QJsonArray list;
        // Page 1 runs from 1 to 100. For page 2 the limit is the smaller of 201 and 151, so it
        // ends at 150.
        for (qint64 id = first; id < std::min<qint64>(first + 100, 151); ++id)
            list.append(website(id, "s" + QString::number(id), 1));
        return sitesReply(150, list);
    });
    PublishTaskDialog *dialog = open();
    QVERIFY(dialog);
    search(dialog, "s");
    QVERIFY(sitesSettled(dialog));
    QCOMPARE(dialog->siteGrid()->rows().size(), 100);
    typeInto(child<HeaderSearch>(dialog, "publishSiteSearch")->input(), "x");
    // Drops the opening load and the first search, so that the next request recorded is the one
    // for page 2.
    m_ui->fake().clearRequests();
    auto *scroll = child<QScrollArea>(dialog, "publishSiteScroll");
    // Scrolls again on each attempt until a request goes out, as the scroll range may not have its
    // full height at the first try.
    QVERIFY(QTest::qWaitFor([&] {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        return !m_ui->fake().requests("web.search").isEmpty();
    }));
    const ReceivedRequest second = m_ui->fake().lastRequest("web.search");
    QCOMPARE(second.form.text("page"), QStringLiteral("2"));
    QCOMPARE(second.form.texts("keywords"), QStringList{"s"});
    QTRY_COMPARE(dialog->siteGrid()->rows().size(), 150);
    // The setup names the searched text as well, so the list and the returned filter cannot drift
    // apart.
    QCOMPARE(dialog->setup().value("web").toObject().value("keyword").toString(), QStringLiteral("s"));
}

void TestPublishTaskDialog::refusedFilterChangesNothing_data()
{
    QTest::addColumn<bool>("byGroup");
    QTest::newRow("refused search") << false;
    QTest::newRow("refused group tap") << true;
}

void TestPublishTaskDialog::refusedFilterChangesNothing()
{
    // The search "shop" and the group 宠物站 are refused: the list, its highlight and the
    // filter the setup returns stay those of all websites.
    QFETCH(bool, byGroup);
    m_ui->fake().setDefaultReply([](const ReceivedRequest &request) -> QByteArray {
        if (request.method != "web.search")
            return json(QJsonObject{{"code", 0}, {"msg", ""}});
        // Only filtered requests fail. The opening load has group 0 and no keywords, so it still
        // fills the list whose survival is tested.
        if (request.form.integer("gid") == 2 || !request.form.texts("keywords").isEmpty())
            return failure(-1, "网站读取失败");
        return websites(request);
    });
    PublishTaskDialog *dialog = open();
    QVERIFY(dialog);
    if (byGroup)
        click(groupRows(dialog).at(1));
    else
        search(dialog, "shop");
    QCOMPARE(toastOnce(OverlayContent::ErrorToast), QStringLiteral("网站读取失败"));
    tapAwayToast();
    QVERIFY(sitesSettled(dialog));
    QCOMPARE(siteRows(dialog), (QStringList{"cat.com  剩余文章：5", "shop.com  剩余文章：7", "bird.com  剩余文章：1"}));
    // The highlight stays on all websites after a refused group tap: it follows the list that is
    // shown, not the row last clicked.
    QCOMPARE(groupNames(dialog), (QStringList{"全部网站*", "宠物站"}));
    // What was typed stays in the box to be searched again.
    QCOMPARE(child<HeaderSearch>(dialog, "publishSiteSearch")->text(), byGroup ? QString() : QStringLiteral("shop"));
    // Ticking all makes the returned setup carry its filter, so a group or keyword kept from the
    // refused request would show up in the result.
    clickBox(child<LabelledCheckbox>(dialog, "allSitesCheck"));
    QVERIFY(openNotice(dialog));
    confirmTop();
    QTRY_VERIFY(m_outcome->done);
    QVERIFY(m_outcome->value);
    QCOMPARE(m_outcome->value->value("web").toObject(),
             JsonText::object(R"({"gid":0,"keyword":"","check_all":true,"check_ids":[],"uncheck_ids":[]})"));
}

void TestPublishTaskDialog::enterDoesNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter, so the
    // search box is tried with both.
    QTest::newRow("search box") << "publishSiteSearch" << int(Qt::Key_Return);
    QTest::newRow("search box, keypad enter") << "publishSiteSearch" << int(Qt::Key_Enter);
    QTest::newRow("start time box") << "startTimeInput" << int(Qt::Key_Return);
    QTest::newRow("daily maximum box") << "maxInput" << int(Qt::Key_Return);
    QTest::newRow("interval stepper") << "everyStepper" << int(Qt::Key_Return);
}

void TestPublishTaskDialog::enterDoesNothing()
{
    // With a website ticked "提交" would ask for the task's name: Enter neither submits nor
    // searches.
    QFETCH(QString, field);
    PublishTaskDialog *dialog = open();
    QVERIFY(dialog);
    click(siteRow(dialog, 1));
    QWidget *editor = nullptr;
    // The fields belong to three widget classes, each with its own way to reach the line edit. A
    // lookup with the wrong class finds nothing, and the next one is tried.
    if (auto *stepper = child<NumberStepper>(dialog, field)) {
        editor = stepper->lineEdit();
    } else if (auto *search = child<HeaderSearch>(dialog, field)) {
        // With a text in the box, a search started by Enter would leave one row instead of the
        // three counted below.
        typeInto(search->input(), "shop");
        editor = search->input()->editor();
    } else {
        editor = child<TextInput>(dialog, field)->editor();
    }
    QVERIFY(editor);
    editor->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(editor, Qt::Key(column<int>("key")));
    // A submit would have put the confirmation on top; the checks after it rule out a toast, a
    // running search, a changed list and a returned result.
    QCOMPARE(topDialog(), static_cast<DialogLayer *>(dialog));
    QCOMPARE(overlayContent(), OverlayContent::None);
    QVERIFY(!dialog->siteGrid()->isLoading());
    QCOMPARE(siteRows(dialog).size(), 3);
    QVERIFY(!m_outcome->done);
}

void TestPublishTaskDialog::intervalCheckStopsSubmit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("a lone minus") << "-";
    QTest::newRow("a lone plus") << "+";
}

void TestPublishTaskDialog::intervalCheckStopsSubmit()
{
    // The stepper keeps a sign still being typed; at submit its own check refuses it and the
    // submit stops there.
    PublishTaskDialog *dialog = open();
    QVERIFY(dialog);
    click(siteRow(dialog, 1));
    clickBox(child<LabelledCheckbox>(dialog, "scheduleOpen"));
    auto *every = child<NumberStepper>(dialog, "everyStepper");
    // A lone sign may be the start of a number, so the box has to accept it for now, and no toast
    // appears until the submit.
    typeIntoStepper(every, column<QString>("typed"));
    QCOMPARE(every->text(), column<QString>("typed"));
    QCOMPARE(overlayContent(), OverlayContent::None);
    click(child<QPushButton>(dialog, "submitButton"));
    QCOMPARE(toastOnce(OverlayContent::ErrorToast), QStringLiteral("请勿输入非数字的其它字符"));
    QCOMPARE(topDialog(), static_cast<DialogLayer *>(dialog));
    // The box is also marked, so the user can see which field the toast is about.
    QVERIFY(every->isMarkedInvalid());
    tapAwayToast();
    // A number typed in its place lets the submit on.
    typeIntoStepper(every, "5");
    QVERIFY(openNotice(dialog));
    confirmTop();
    QTRY_VERIFY(m_outcome->done);
    QVERIFY(m_outcome->value);
    // The number that reaches the setup is the corrected 5, with no trace of the sign typed before
    // it.
    QCOMPARE(m_outcome->value->value("cron").toObject().value("every").toInt(), 5);
}

void TestPublishTaskDialog::forcedNoticeCloseReturnsNothing_data()
{
    QTest::addColumn<bool>("everyDialog");
    QTest::newRow("every dialog closed") << true;
    QTest::newRow("the notice closed alone") << false;
}

void TestPublishTaskDialog::forcedNoticeCloseReturnsNothing()
{
    // Only "我知道了" agrees: a notice closed any other way returns nothing and writes no setting.
    QFETCH(bool, everyDialog);
    // Closing the dialogs may delete this one. The QPointer then turns null, so the condition
    // further down can test it without touching a deleted object.
    QPointer<PublishTaskDialog> dialog = open();
    QVERIFY(dialog);
    click(siteRow(dialog, 1));
    AlertDialog *notice = openNotice(dialog);
    QVERIFY(notice);
    if (everyDialog) {
        // Closes the notice, the confirmation and the dialog itself: the launcher returns, but
        // with an empty value.
        closeAllDialogs();
        QTRY_VERIFY(m_outcome->done);
        QVERIFY(!m_outcome->value);
    } else {
        // Closes only the notice. The confirmation must close with it, while the publishing dialog
        // stays open and the launcher keeps waiting.
        notice->finish();
        // Back in the dialog, as after "返回".
        QTRY_VERIFY(dialog && topDialog() == dialog.data());
        QVERIFY(!m_outcome->done);
    }
    // Both keys are absent in either case, so the settings are written only after the notice has
    // been agreed to.
    QVERIFY(!settings().containsKey("publish_article_cron2"));
    QVERIFY(!settings().containsKey("article_publish_setup"));
}

void TestPublishTaskDialog::failedLookups()
{
    m_ui->fake().setReply("web.group.search", failure(-1, "分组读取失败"));
    m_ui->fake().setDefaultReply([](const ReceivedRequest &request) -> QByteArray {
        if (request.method == "web.search")
            return failure(-1, "网站读取失败");
        return json(QJsonObject{{"code", 0}, {"msg", ""}});
    });
    // Started directly because open() waits for the overlay to go away, and here an error toast
    // stays up in it.
    m_outcome = start(DialogLauncher::openPublishTaskDialog());
    auto *dialog = waitForDialog<PublishTaskDialog>();
    QVERIFY(dialog);
    QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
    // One request for each lookup: a failure is reported and not retried.
    QTRY_VERIFY(m_ui->fake().requests("web.search").size() == 1 && m_ui->fake().requests("web.group.search").size() == 1);
    // Two lookups fail and one toast shows at a time. Their replies may come in either order, so
    // both texts are accepted.
    QVERIFY(QStringList({"分组读取失败", "网站读取失败"}).contains(overlayText()));
    // The "全部网站" row belongs to the dialog and is there even when the groups cannot be read.
    QCOMPARE(groupNames(dialog), QStringList{"全部网站*"});
    QVERIFY(child<EmptyStateView>(dialog, "noPublishSites")->isVisible());
}

void TestPublishTaskDialog::closedWhileLoading()
{
    // Both replies are held from the start, so the dialog is certain to close while its lookups
    // are still running. open() would wait here for an overlay that does not go away.
    m_ui->fake().holdReplies("web.search");
    m_ui->fake().holdReplies("web.group.search");
    m_outcome = start(DialogLauncher::openPublishTaskDialog());
    QVERIFY(m_ui->fake().waitForHeld("web.search"));
    QVERIFY(m_ui->fake().waitForHeld("web.group.search"));
    closeAllDialogs();
    QTRY_VERIFY(m_outcome->done);
    QVERIFY(!m_outcome->value);
    // The replies arrive after the dialog has gone. The short wait lets them be handled, so a late
    // access to the closed dialog or a stray toast would come to light before the test ends.
    m_ui->fake().releaseHeld();
    QTest::qWait(100);
    QCOMPARE(overlayContent(), OverlayContent::None);
}

// Unlike a test of plain rules, this one shows real widgets and therefore needs the full
// application object.
QTEST_MAIN(TestPublishTaskDialog)
#include "tst_publish_task_dialog.moc"
