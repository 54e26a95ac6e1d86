// The accounts page ("/api") in the real main window over the fake back-end: the cards in their
// sections, masked keys, the covering layer of unconfigured cards, what each tap does with
// what the account dialog returns, and a failed load.
#include "writing_fixture.h"

#include "common/style/flow_layout.h"
#include "writing/ui/api_account_card.h"
#include "writing/ui/api_account_dialog.h"
#include "writing/ui/api_accounts_page.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>

using namespace WritingTest;

namespace {
// The cards of a section, in their order.
QList<ApiAccountCard *> sectionCards(QWidget *page, const QString &section)
{
    // Walks the layout rather than the child objects, so the result follows layout order. Items
    // without a widget and widgets of another class fail the cast and are skipped; a missing
    // section gives an empty list.
    QList<ApiAccountCard *> cards;
    auto *box = child<QWidget>(page, section);
    for (int i = 0; box && i < box->layout()->count(); ++i) {
        if (auto *card = qobject_cast<ApiAccountCard *>(box->layout()->itemAt(i)->widget()))
            cards.append(card);
    }
    return cards;
}

// The cards of a section: each card's title.
QStringList cardTitles(QWidget *page, const QString &section)
{
    // Titles come from the card's state, where an alias is already joined on: "通义千问" with alias
    // "主" reads "通义千问 - 主".
    QStringList titles;
    for (ApiAccountCard *card : sectionCards(page, section))
        titles.append(card->state().title);
    return titles;
}

// Finds a card by account id in whichever section holds it, passing over cards marked "gone",
// which can still be children of the page. With duplicate ids the first match wins; null means the
// account has no live card.
ApiAccountCard *cardOf(QWidget *page, qint64 id)
{
    const QList<ApiAccountCard *> cards = page->findChildren<ApiAccountCard *>();
    for (ApiAccountCard *card : cards) {
        if (card->property("accountId").toLongLong() == id && !card->property("gone").toBool())
            return card;
    }
    return nullptr;
}

// Order matters here: each account sits at index id - 1, and tests reach entries by position, such
// as at(1) for id 2 and at(4) for id 5. Accounts 1 and 6 carry 0 as fourth argument and get
// covered cards; the "web" accounts 4 and 7 get no card at all.
QJsonArray demoAccounts()
{
    return QJsonArray{
        account(1, "讯飞星火", "text", 0, {{"APPID", ""}}),
        account(2, "通义千问", "text", 1, keyAndModel("sk-abcdef1234567890", "qwen-max"), "主"),
        account(3, "智谱清言", "image", 1, keyAndModel("zp-0000009999", "cogview-3")),
        account(4, "豆包", "web", 1, keyAndModel("k", "doubao-seed-1-6-251015")),
        account(5, "百度翻译", "trans", 1, {{"APPID", "2024"}, {"APISecret", "s3cr3t-value"}}, "备用"),
        account(6, "智谱清言", "text", 0, keyAndModel("", "glm-4")),
        account(7, "DeepL", "web", 1, {}),
    };
}
} // namespace

// Each test function, and each row of a data-driven one, runs between init() and cleanup() with
// its own fixture, so replies and recorded requests do not carry over.
class TestApiAccountsPage final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sectionsAndCards();
    void failedLoadShowsTitlesOnly();
    void cardsUseTheWindowsWidth_data();
    void cardsUseTheWindowsWidth();
    void addAppendsWithoutReload();
    void editReplacesOrReloads_data();
    void editReplacesOrReloads();
    void coverReloads();
    void cardsActOnTheirOwnEntry_data();
    void cardsActOnTheirOwnEntry();
    void nothingReturnedChangesNothing();
    void closedWhileWaiting();

private:
    ApiAccountsPage *openPage();
    std::unique_ptr<ServersUiFixture> m_ui;
};

// Sets the default list reply. A test that needs another one calls setReply again before
// openPage(), because the page asks for its list when it opens.
void TestApiAccountsPage::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
    m_ui->fake().setReply("api.account.search", accountList(demoAccounts()));
}

// The window goes first, then the menu indexes are zeroed: they are globals that outlive the
// fixture, and cardsUseTheWindowsWidth changes them.
void TestApiAccountsPage::cleanup()
{
    m_ui.reset();
    globals().menuIndex = 0;
    globals().menuSubIndex = 0;
}

// Opens the page and returns once its load has ended either way, with accounts present or an error
// toast showing. A successful but empty list meets neither condition, so it would time out and
// give null.
ApiAccountsPage *TestApiAccountsPage::openPage()
{
    auto *page = m_ui->open<ApiAccountsPage>("/api");
    if (!page || !QTest::qWaitFor([&] { return !page->accounts().isEmpty() || overlayContent() == OverlayContent::ErrorToast; }))
        return nullptr;
    // Lets events already queued by the load run, so that callers look at cards that have been
    // built and laid out.
    QCoreApplication::processEvents();
    return page;
}

void TestApiAccountsPage::sectionsAndCards()
{
    ApiAccountsPage *page = openPage();
    QVERIFY(page);
    QVERIFY(overlayGone());
    QCOMPARE(sentFields(m_ui->fake().lastRequest("api.account.search")), (QStringList{"method=api.account.search", "type="}));
    // One reply with mixed types is split into three sections, each keeping the reply's order. The
    // extra parentheses stop the preprocessor from splitting the macro's arguments at the commas
    // inside the braces.
    QCOMPARE(cardTitles(page, "textSection"), (QStringList{"讯飞星火", "通义千问 - 主", "智谱清言"}));
    QCOMPARE(cardTitles(page, "imageSection"), (QStringList{"智谱清言"}));
    QCOMPARE(cardTitles(page, "translationSection"), (QStringList{"百度翻译"}));

    ApiAccountCard *key = cardOf(page, 2);
    QCOMPARE(key->size(), QSize(370, 130));
    // The mask keeps the first three and last four characters of this 19-character key. The twelve
    // between become eight stars, so the line does not give away the key's length.
    QCOMPARE(child<TextLabel>(key, "apiCardFirstLine")->text(), QStringLiteral("API_KEY: sk-********7890"));
    QCOMPARE(child<TextLabel>(key, "apiCardSecondLine")->text(), QStringLiteral("MODEL: qwen-max"));
    QVERIFY(child<QToolButton>(key, "apiCardAddButton"));
    QVERIFY(child<QToolButton>(key, "apiCardEditButton"));
    QVERIFY(!key->cover());
    ApiAccountCard *translation = cardOf(page, 5);
    QCOMPARE(translation->size(), QSize(380, 130));
    // A translation secret is masked whole, with no leading or trailing characters kept.
    QCOMPARE(child<TextLabel>(translation, "apiCardSecondLine")->text(), QStringLiteral("密钥: ********"));
    QVERIFY(!child<QToolButton>(translation, "apiCardAddButton"));
    QVERIFY(child<QToolButton>(translation, "apiCardEditButton"));
    ApiAccountCard *spark = cardOf(page, 1);
    // An unconfigured card has no edit button; its cover is what opens the dialog, as coverReloads
    // relies on.
    QVERIFY(spark->cover() && spark->cover()->isVisible());
    QCOMPARE(child<TextLabel>(spark, "apiCardCoverText")->text(), QStringLiteral("点击设置讯飞星火"));
    QVERIFY(!child<QToolButton>(spark, "apiCardEditButton"));
    // The "web" accounts stay in the page's account list but have no card, so list positions and
    // card positions differ.
    QVERIFY(!cardOf(page, 4));
    QVERIFY(!cardOf(page, 7));
    shoot(&m_ui->window(), "api_accounts_page");
}

void TestApiAccountsPage::failedLoadShowsTitlesOnly()
{
    // Replaces the reply from init(). The account list then stays empty, and it is the error toast
    // that ends the wait in openPage().
    m_ui->fake().setReply("api.account.search", failure(-1, "接口列表读取失败"));
    ApiAccountsPage *page = openPage();
    QVERIFY(page);
    QCOMPARE(toastOnce(OverlayContent::ErrorToast), QStringLiteral("接口列表读取失败"));
    for (const QString &section : {"textSection", "imageSection", "translationSection"}) {
        QVERIFY(child<TextLabel>(page, section + "Title")->isVisible());
        QVERIFY(cardTitles(page, section).isEmpty());
    }
    QCOMPARE(child<TextLabel>(page, "imageSectionTitle")->text(), QStringLiteral("图片生成"));
}

// "columns" is the number of distinct left edges expected over all the cards, not a count per
// section.
void TestApiAccountsPage::cardsUseTheWindowsWidth_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("shot");

    // Beside the library's sub menu two cards do not fit side by side at the window's own size.
    QTest::newRow("1024 x 750: one column") << QSize(1024, 750) << 1 << "api_accounts_1024";
    QTest::newRow("1280 x 900: two columns") << QSize(1280, 900) << 2 << "api_accounts_1280";
}

// The cards wrap into as many columns as fit, the column of sections is centred in the body, and
// the section titles start where their cards do.
void TestApiAccountsPage::cardsUseTheWindowsWidth()
{
    QFETCH(QSize, windowSize);
    QFETCH(int, columns);
    QFETCH(QString, shot);

    QJsonArray accounts = demoAccounts();
    // Two more text accounts make five text cards, enough to wrap. With one image and one
    // translation card that gives seven cards from nine accounts.
    accounts.append(account(8, "DeepSeek", "text", 1, keyAndModel("ds-0000001111", "deepseek-chat")));
    accounts.append(account(9, "Kimi", "text", 1, keyAndModel("km-0000002222", "moonshot-v1")));
    m_ui->fake().setReply("api.account.search", accountList(accounts));
    // Opened from the library section, beside its sub menu, as a person reaches it.
    globals().menuIndex = 2;
    globals().menuSubIndex = 5;
    m_ui->window().resize(windowSize);
    // A resize may reach the window late, so the size is awaited before the page is opened and
    // measured.
    QTRY_COMPARE(m_ui->window().size(), windowSize);
    ApiAccountsPage *page = openPage();
    QVERIFY(page);
    QVERIFY(overlayGone());
    // The scrolled body: the width beside the scroll bar.
    QWidget *scrolled = page->findChild<QScrollArea *>()->widget();
    const QList<ApiAccountCard *> cards = page->findChildren<ApiAccountCard *>();
    QCOMPARE(cards.size(), 7);

    // Cards, titles and body have different parents, so their rectangles are compared in window
    // coordinates.
    auto inWindow = [&](QWidget *widget) { return QRect(widget->mapTo(&m_ui->window(), QPoint(0, 0)), widget->size()); };
    QCoreApplication::processEvents();
    const QRect body = inWindow(scrolled);
    QSet<int> lefts;
    // Both start at the opposite edge of the body, so the first card measured replaces them.
    int left = body.right();
    int right = body.left();
    for (ApiAccountCard *card : cards) {
        const QRect rect = inWindow(card);
        QVERIFY2(rect.left() >= body.left() && rect.right() <= body.right(), qPrintable(card->state().title));
        for (ApiAccountCard *other : cards)
            QVERIFY2(other == card || !rect.intersects(inWindow(other)), qPrintable(card->state().title));
        lefts.insert(rect.left());
        left = std::min(left, rect.left());
        right = std::max(right, rect.right());
    }
    // Cards of different sections must share the same left edges; a section shifted by one pixel
    // would add an extra value to the set.
    QCOMPARE(lefts.size(), columns);
    // The space beside the cards is shared by both sides (a pixel apart at most).
    const int leftGap = left - body.left();
    // QRect::right() is left + width - 1 for both rectangles, so the gaps compare directly: a body
    // from 0 to 999 with cards from 130 to 869 leaves 130 on each side.
    const int rightGap = body.right() - right;
    QVERIFY2(std::abs(leftGap - rightGap) <= 1, qPrintable(QStringLiteral("%1 / %2").arg(leftGap).arg(rightGap)));
    const QStringList sections{"textSection", "imageSection", "translationSection"};
    for (const QString &section : sections)
        QCOMPARE(inWindow(child<TextLabel>(page, section + "Title")).left(), left);
    shoot(&m_ui->window(), shot);
}

// After an add, the page takes the new entry from the save reply. The alias "副" is never typed in
// the dialog, so seeing it in the title shows that the reply was used.
void TestApiAccountsPage::addAppendsWithoutReload()
{
    ApiAccountsPage *page = openPage();
    QVERIFY(page);
    QVERIFY(overlayGone());
    click(child<QToolButton>(cardOf(page, 2), "apiCardAddButton"));
    auto *dialog = waitForDialog<ApiAccountDialog>();
    QVERIFY(dialog);
    QCOMPARE(child<TextLabel>(dialog, "dialogTitle")->text(), QStringLiteral("新增 通义千问API"));
    typeInto(child<TextInput>(dialog, "api_keyInput"), "sk-second-000001");
    m_ui->fake().setReply("api.account.save",
                          saved(account(20, "通义千问", "text", 1, keyAndModel("sk-second-000001", "qwen-max"), "副")));
    // Drops the request of the first load, so the later count of zero covers only what the save
    // set off.
    m_ui->fake().clearRequests();
    click(child<QPushButton>(dialog, "submitButton"));
    // The new card goes to the end of its section, not beside the card whose add button was
    // clicked.
    QTRY_COMPARE(cardTitles(page, "textSection"), (QStringList{"讯飞星火", "通义千问 - 主", "智谱清言", "通义千问 - 副"}));
    QCOMPARE(m_ui->fake().requests("api.account.search").size(), 0);
    QCOMPARE(page->accounts().size(), demoAccounts().size() + 1);
}

void TestApiAccountsPage::editReplacesOrReloads_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<bool>("deletes");
    QTest::newRow("key card edit") << qint64(2) << false;
    QTest::newRow("translation card edit") << qint64(5) << false;
    QTest::newRow("key card delete") << qint64(2) << true;
}

// An edit swaps the entry in place on the same page without a new search, while a delete ends on a
// new page that searches once.
void TestApiAccountsPage::editReplacesOrReloads()
{
    QFETCH(qint64, id);
    QFETCH(bool, deletes);
    ApiAccountsPage *page = openPage();
    QVERIFY(page);
    QVERIFY(overlayGone());
    click(child<QToolButton>(cardOf(page, id), "apiCardEditButton"));
    auto *dialog = waitForDialog<ApiAccountDialog>();
    QVERIFY(dialog);
    m_ui->fake().clearRequests();
    if (deletes) {
        QJsonArray without = demoAccounts();
        // Index 1 is account 2. The shortened list must be in place before the delete is
        // confirmed, because the fresh page reads it.
        without.removeAt(1);
        m_ui->fake().setReply("api.account.search", accountList(without));
        click(child<QPushButton>(dialog, "deleteButton"));
        auto *confirm = waitForDialog<AlertDialog>("confirmDialog");
        QVERIFY(confirm);
        click(child<QPushButton>(confirm, "confirmButton"));
        // A fresh page loads the list again.
        ApiAccountsPage *fresh = nullptr;
        // The old page may already be destroyed here, so its pointer is only compared, never
        // followed.
        QVERIFY(QTest::qWaitFor([&] {
            fresh = qobject_cast<ApiAccountsPage *>(currentScreen());
            return fresh && fresh != page && !fresh->accounts().isEmpty();
        }));
        QCOMPARE(m_ui->fake().requests("api.account.search").size(), 1);
        QCOMPARE(currentRouteName(), QStringLiteral("/api"));
        QTRY_COMPARE(cardTitles(fresh, "textSection"), (QStringList{"讯飞星火", "智谱清言"}));
        return;
    }
    // Positions in accounts() count the cardless "web" entries too, which puts account 5 at index
    // 4.
    const QJsonObject before = page->accounts().at(id == 2 ? 1 : 4).toObject();
    QJsonObject after = before;
    after.insert("alias", "改");
    after.insert("api", id == 2 ? keyAndModel("sk-zzzzzzzz9999", "qwen-long")
                                : QJsonObject{{"APPID", "777"}, {"APISecret", "x"}});
    m_ui->fake().setReply("api.account.save", saved(after));
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(page->accounts().at(id == 2 ? 1 : 4).toObject(), after);
    // The card is looked up again after the save, since the one clicked may have been replaced and
    // marked "gone".
    QTRY_VERIFY(cardOf(page, id));
    // The new 15-character key is masked whole, unlike the 19-character one in sectionsAndCards.
    QCOMPARE(child<TextLabel>(cardOf(page, id), "apiCardFirstLine")->text(),
             id == 2 ? QStringLiteral("API_KEY: ********") : QStringLiteral("APPID: 777"));
    QCOMPARE(m_ui->fake().requests("api.account.search").size(), 0);
}

// Saving from a cover leads to a fresh page and a new search, where saving from the edit button
// keeps the page.
void TestApiAccountsPage::coverReloads()
{
    ApiAccountsPage *page = openPage();
    QVERIFY(page);
    QVERIFY(overlayGone());
    click(cardOf(page, 6)->cover());
    auto *dialog = waitForDialog<ApiAccountDialog>();
    QVERIFY(dialog);
    QCOMPARE(child<TextLabel>(dialog, "dialogTitle")->text(), QStringLiteral("设置 智谱清言 接口"));
    typeInto(child<TextInput>(dialog, "api_keyInput"), "glm-key-123456");
    QJsonArray configured = demoAccounts();
    configured.replace(5, account(6, "智谱清言", "text", 1, keyAndModel("glm-key-123456", "glm-4")));
    // Both replies are set before the submit: the save answers the dialog, and the list feeds the
    // page that opens after it.
    m_ui->fake().setReply("api.account.search", accountList(configured));
    m_ui->fake().setReply("api.account.save", saved(configured.at(5).toObject()));
    click(child<QPushButton>(dialog, "submitButton"));
    ApiAccountsPage *fresh = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        fresh = qobject_cast<ApiAccountsPage *>(currentScreen());
        return fresh && fresh != page && !fresh->accounts().isEmpty();
    }));
    QTRY_VERIFY(cardOf(fresh, 6));
    QVERIFY(!cardOf(fresh, 6)->cover());
    QVERIFY(child<QToolButton>(cardOf(fresh, 6), "apiCardAddButton"));
}

// In both rows the two accounts share one id, so the page cannot find the right entry by id alone.
void TestApiAccountsPage::cardsActOnTheirOwnEntry_data()
{
    QTest::addColumn<qint64>("id");
    QTest::newRow("two accounts without an id") << qint64(0);
    QTest::newRow("two accounts with one id") << qint64(2);
}

void TestApiAccountsPage::cardsActOnTheirOwnEntry()
{
    // The second card's edit opens its own account, and what the dialog saved replaces that
    // entry alone.
    QFETCH(qint64, id);
    const QJsonObject first = account(id, "通义千问", "text", 1, keyAndModel("sk-first-00000001", "qwen-max"), "甲");
    const QJsonObject second = account(id, "通义千问", "text", 1, keyAndModel("sk-second-0000002", "qwen-long"), "乙");
    m_ui->fake().setReply("api.account.search", accountList(QJsonArray{first, second}));
    ApiAccountsPage *page = openPage();
    QVERIFY(page);
    QVERIFY(overlayGone());
    // Cards are taken by position, because cardOf() would return the first of the two for either
    // one.
    QList<ApiAccountCard *> cards = sectionCards(page, "textSection");
    QCOMPARE(cards.size(), 2);
    click(child<QToolButton>(cards.at(1), "apiCardEditButton"));
    auto *dialog = waitForDialog<ApiAccountDialog>();
    QVERIFY(dialog);
    QCOMPARE(child<TextInput>(dialog, "api_keyInput")->text(), QStringLiteral("sk-second-0000002"));
    QJsonObject edited = second;
    edited.insert("alias", "丙");
    m_ui->fake().setReply("api.account.save", saved(edited));
    click(child<QPushButton>(dialog, "submitButton"));
    // Comparing the whole array also proves that the first entry was left alone and nothing was
    // appended.
    QTRY_COMPARE(page->accounts(), (QJsonArray{first, edited}));
    QTRY_COMPARE(cardTitles(page, "textSection"), (QStringList{"通义千问 - 甲", "通义千问 - 丙"}));
}

void TestApiAccountsPage::nothingReturnedChangesNothing()
{
    ApiAccountsPage *page = openPage();
    QVERIFY(page);
    QVERIFY(overlayGone());
    click(cardOf(page, 1)->cover());
    auto *dialog = waitForDialog<ApiAccountDialog>();
    QVERIFY(dialog);
    typeInto(child<TextInput>(dialog, "appidInput"), "typed-but-abandoned");
    m_ui->fake().clearRequests();
    click(child<QPushButton>(dialog, "cancelButton"));
    QTRY_COMPARE(openDialogCount(), 0);
    QCOMPARE(currentScreen(), page);
    QCOMPARE(page->accounts(), demoAccounts());
    // Neither a save nor a new search may follow a cancel, even with text typed in the dialog.
    QVERIFY(m_ui->fake().requests().isEmpty());
}

void TestApiAccountsPage::closedWhileWaiting()
{
    // The page closed while its list is held, then the account dialog closed while its save is.
    m_ui->fake().holdReplies("api.account.search");
    // Opened directly, because openPage() would wait for accounts that cannot arrive while the
    // reply is held.
    auto *page = m_ui->open<ApiAccountsPage>("/api");
    QVERIFY(page);
    QVERIFY(m_ui->fake().waitForHeld("api.account.search"));
    // QPointer turns null when the page is destroyed, which makes the deletion something the test
    // can wait for.
    QPointer<ApiAccountsPage> guard(page);
    closeRoute();
    QTRY_VERIFY(!guard);
    // Holding is switched off before the release, so the search of the page opened next is
    // answered normally. The held reply itself arrives with its page already gone.
    m_ui->fake().holdReplies("api.account.search", false);
    m_ui->fake().releaseHeld();
    QVERIFY(overlayGone());

    page = openPage();
    QVERIFY(page);
    QVERIFY(overlayGone());
    click(child<QToolButton>(cardOf(page, 2), "apiCardEditButton"));
    auto *dialog = waitForDialog<ApiAccountDialog>();
    QVERIFY(dialog);
    m_ui->fake().holdReplies("api.account.save");
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(m_ui->fake().waitForHeld("api.account.save"));
    QPointer<ApiAccountsPage> second(page);
    // Leaves the page with the dialog open and its save unanswered; the reply is released only
    // once the page is destroyed.
    resetToRoute(QuietScreen::route);
    QTRY_VERIFY(!second);
    m_ui->fake().releaseHeld();
    QVERIFY(overlayGone());
    QCOMPARE(openDialogCount(), 0);
}

QTEST_MAIN(TestApiAccountsPage)
#include "tst_api_accounts_page.moc"
