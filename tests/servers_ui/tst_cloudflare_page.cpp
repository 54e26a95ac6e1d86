// The Cloudflare accounts screen and dialog against the fake back-end: the list, the form
// checks, adding, editing (on a copy of the row) and deleting an account, and the link to the
// provider's API-token page.
#include "servers_ui_fixture.h"

#include "common/lists/empty_state_view.h"
#include "common/lists/tile_grid.h"
#include "servers/ui/cdn_account_actions.h"
#include "servers/ui/cdn_account_dialog.h"
#include "servers/ui/cloudflare_page.h"
#include "support/dialog_waits.h"

#include <QToolButton>

namespace {
// Builds a row shaped like the back-end's: the e-mail and key sit together under "api", not beside
// the name. The search reply and the save reply are both made from it. The default "KEY" is what
// the edit test later expects in the key input and in the saved request.
QJsonObject account(qint64 id, const QString &name, const QString &email, const QString &key = "KEY")
{
    return QJsonObject{{"id", id},
                       {"base", "Cloudflare"},
                       {"name", name},
                       {"api", QJsonObject{{"account", email}, {"key", key}}}};
}

// Joins each tile's two labels as "name|email" in grid order, so one QCOMPARE checks texts, order
// and count together. Each tile must hold both labels, because the pointers are used without a
// check.
QStringList cards(CloudflarePage *page)
{
    QStringList out;
    for (QWidget *card : page->grid()->tiles())
        out.append(card->findChild<TextLabel *>("cdnAccountName")->text() + u'|' +
                   card->findChild<TextLabel *>("cdnAccountEmail")->text());
    return out;
}

// Finds a tile by its "accountId" property and not by position, so it still works after rows are
// added or removed. Gives nullptr for an id that has no tile.
QWidget *cardOf(CloudflarePage *page, qint64 id)
{
    for (QWidget *card : page->grid()->tiles()) {
        if (card->property("accountId").toLongLong() == id)
            return card;
    }
    return nullptr;
}
} // namespace

// QtTest runs the private slots in the order declared, each between init() and cleanup(). Helpers
// stay in the plain private section so that they are not run as tests.
class TestCloudflarePage final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsAccounts();
    void emptyList();
    void refusesEmptyForm();
    void addsAccount();
    void editWorksOnACopy();
    void deletesAccount();
    void opensApiTokenPage();

private:
    CloudflarePage *openPage(const QJsonArray &accounts);
    CdnAccountDialog *openEdit(CloudflarePage *page, qint64 id);
    // Made anew for each test, so replies set and requests recorded in one test do not count in
    // the next.
    std::unique_ptr<ServersUiFixture> m_ui;
};

void TestCloudflarePage::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    // A failure here makes QtTest skip the test function, so the tests can use m_ui without
    // checking it.
    QVERIFY(m_ui->ready());
}

void TestCloudflarePage::cleanup()
{
    // Ends the old fixture before init() makes the next. Assigning over it would build the new one
    // while the old one is still alive.
    m_ui.reset();
}

// The search reply is set before the page opens, because opening the page sends the search. Gives
// nullptr when the page does not open or settle in time, so each caller checks the result before
// using it.
CloudflarePage *TestCloudflarePage::openPage(const QJsonArray &accounts)
{
    m_ui->fake().setReply("cdn.account.search", QJsonObject{{"account_list", accounts}});
    auto *page = m_ui->open<CloudflarePage>("/site/cdn");
    if (!page || !QTest::qWaitFor([&] {
            // The row count alone proves nothing for an empty list, where 0 == 0 holds before the
            // reply is in. The overlay must also be gone and exactly one search sent.
            return page->accounts().size() == accounts.size() && !isOverlayShown() &&
                   m_ui->fake().requests("cdn.account.search").size() == 1;
        }))
        return nullptr;
    return page;
}

// Goes through the card's own edit button, as a person would. The id must belong to a card on the
// page, since the result of cardOf() is passed on as it is.
CdnAccountDialog *TestCloudflarePage::openEdit(CloudflarePage *page, qint64 id)
{
    click(child<QToolButton>(cardOf(page, id), "cdnAccountEditButton"));
    return waitForDialog<CdnAccountDialog>();
}

void TestCloudflarePage::listsAccounts()
{
    CloudflarePage *page =
        openPage({account(1, "主账号", "a@example.com"), account(2, "备用", "b@example.com")});
    QVERIFY(page);
    // The "base" field is sent but left empty, although the rows themselves say "Cloudflare".
    QCOMPARE(sentFields(m_ui->fake().lastRequest("cdn.account.search")),
             (QStringList{"method=cdn.account.search", "base="}));
    QCOMPARE(cards(page), (QStringList{"主账号|a@example.com", "备用|b@example.com"}));
    QWidget *card = cardOf(page, 1);
    QVERIFY(card->width() <= 300);
    // The card is three times as wide as high. Heights are whole pixels, so a difference of 3
    // allows one pixel of height either way: a card 300 wide may be 99 to 101 high.
    QVERIFY(qAbs(card->width() - 3 * card->height()) <= 3);
    QCOMPARE(child<QPushButton>(page, "addButton")->toolTip(), QStringLiteral("新增Api"));
    // A tap on the card beside its icon opens nothing.
    click(card);
    // A dialog that opens a little late would be missed by an immediate check, so the event loop
    // runs for a moment first.
    QTest::qWait(50);
    QVERIFY(!topDialog());
    shoot(&m_ui->window(), "cloudflare_page");
}

void TestCloudflarePage::emptyList()
{
    CloudflarePage *page = openPage({});
    QVERIFY(page);
    auto *empty = child<EmptyStateView>(page, "cloudflareEmpty");
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->title(), QStringLiteral("暂无API，点击右上角新增。"));
    // The empty view takes the place of the list, so the list must be hidden as well as the text
    // shown.
    QVERIFY(!child<QWidget>(page, "cloudflareList")->isVisible());
}

// The form reports one fault per submit. With both fields empty it asks for the e-mail, and only
// once that is filled does it ask for the key. Each refusal also marks its own input.
void TestCloudflarePage::refusesEmptyForm()
{
    CloudflarePage *page = openPage({});
    QVERIFY(page);
    click(child<QPushButton>(page, "addButton"));
    auto *dialog = waitForDialog<CdnAccountDialog>();
    QVERIFY(dialog);
    QCOMPARE(child<TextLabel>(dialog, "dialogTitle")->text(), QStringLiteral("新增Cloudflare"));
    QVERIFY(child<QPushButton>(dialog, "cancelButton"));
    // There is nothing stored to delete yet, so the button must not exist at all. Being hidden
    // would not be enough, because child() finds hidden widgets too, as emptyList() relies on.
    QVERIFY(!child<QPushButton>(dialog, "deleteButton"));
    QVERIFY(child<TextInput>(dialog, "keyInput")->isTextMasked());
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请输入Cloudflare邮箱账号"));
    QVERIFY(child<TextInput>(dialog, "accountInput")->isMarkedInvalid());
    tapAwayToast();
    typeInto(child<TextInput>(dialog, "accountInput"), "a@example.com");
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请输入API令牌"));
    QVERIFY(child<TextInput>(dialog, "keyInput")->isMarkedInvalid());
    // Leaves time for a request to arrive before the check that none was sent.
    QTest::qWait(50);
    QVERIFY(m_ui->fake().requests("cdn.account.save").isEmpty());
    shoot(&m_ui->window(), "cdn_account_dialog_add");
}

void TestCloudflarePage::addsAccount()
{
    CloudflarePage *page = openPage({account(1, "主账号", "a@example.com")});
    QVERIFY(page);
    click(child<QPushButton>(page, "addButton"));
    auto *dialog = waitForDialog<CdnAccountDialog>();
    QVERIFY(dialog);
    typeInto(child<TextInput>(dialog, "accountInput"), "new@example.com");
    typeInto(child<TextInput>(dialog, "keyInput"), "global-key");
    // The reply carries id 5 and the name "new", neither of which was typed. The card can
    // therefore show that name only if the row comes from the reply and not from the form.
    m_ui->fake().setReply("cdn.account.save", QJsonObject{{"account", account(5, "new", "new@example.com")}});
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(dialogsGone());
    // An id of 0 stands for an account not yet stored, and the name goes out empty. "api" is one
    // JSON text. It can be compared as a string because QJsonObject keeps its keys sorted, with
    // "account" before "key".
    QCOMPARE(sentFields(m_ui->fake().lastRequest("cdn.account.save")),
             (QStringList{"method=cdn.account.save", "id=0", "base=Cloudflare",
                          "name=", R"(api={"account":"new@example.com","key":"global-key"})"}));
    // First in the grid, with the name the back-end gave it.
    QTRY_COMPARE(cards(page), (QStringList{"new|new@example.com", "主账号|a@example.com"}));
}

// Two rounds on one row: a save that fails and is abandoned, then one that succeeds. The first
// must leave both the card and the page's data alone, and the second must change both through the
// reply.
void TestCloudflarePage::editWorksOnACopy()
{
    // Kept whole so that the page's row can be compared with it, field by field, after the
    // abandoned edit.
    const QJsonObject stored = account(3, "主账号", "a@example.com");
    CloudflarePage *page = openPage({stored});
    QVERIFY(page);
    CdnAccountDialog *dialog = openEdit(page, 3);
    QVERIFY(dialog);
    QCOMPARE(child<TextLabel>(dialog, "dialogTitle")->text(), QStringLiteral("修改Cloudflare"));
    QCOMPARE(child<TextInput>(dialog, "accountInput")->text(), QStringLiteral("a@example.com"));
    QCOMPARE(child<TextInput>(dialog, "keyInput")->text(), QStringLiteral("KEY"));
    shoot(&m_ui->window(), "cdn_account_dialog_edit");

    // A failed save, then closing: the card keeps what it showed.
    typeInto(child<TextInput>(dialog, "accountInput"), "typed@example.com");
    // Queued for a single request. The second round sets an ordinary reply of its own.
    m_ui->fake().queueReplies("cdn.account.save", {failure(-1, "API密钥无效")});
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("API密钥无效"));
    // A failed save keeps the form open, so what was typed is not lost.
    QCOMPARE(topDialog(), dialog);
    tapAwayToast();
    click(child<QToolButton>(dialog, "dialogCloseButton"));
    QVERIFY(dialogsGone());
    QCOMPARE(cards(page), QStringList{"主账号|a@example.com"});
    // Looks at the data behind the card. A form that wrote straight into the page's row would be
    // caught here even if the card had not been redrawn.
    QCOMPARE(page->accounts().first().toObject(), stored);

    // A saved edit replaces the row with the returned account.
    dialog = openEdit(page, 3);
    QVERIFY(dialog);
    typeInto(child<TextInput>(dialog, "accountInput"), "c@example.com");
    m_ui->fake().setReply("cdn.account.save",
                          QJsonObject{{"account", account(3, "主账号", "c@example.com")}});
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(dialogsGone());
    // Only the e-mail was typed. The id, the name and "KEY" have to be carried over from the row,
    // otherwise saving would wipe them.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("cdn.account.save")),
             (QStringList{"method=cdn.account.save", "id=3", "base=Cloudflare", "name=主账号",
                          R"(api={"account":"c@example.com","key":"KEY"})"}));
    QTRY_COMPARE(cards(page), QStringList{"主账号|c@example.com"});
}

// Three attempts on the same open dialog: cancelled, refused by the back-end, and successful. Only
// the last may close the dialog or change the list.
void TestCloudflarePage::deletesAccount()
{
    CloudflarePage *page =
        openPage({account(3, "主账号", "a@example.com"), account(4, "备用", "b@example.com")});
    QVERIFY(page);
    CdnAccountDialog *dialog = openEdit(page, 3);
    QVERIFY(dialog);
    click(child<QPushButton>(dialog, "deleteButton"));
    auto *alert = waitForDialog<AlertDialog>("permanentDeleteDialog");
    QVERIFY(alert);
    QCOMPARE(child<TextLabel>(alert, "permanentDeleteText")->text(),
             QStringLiteral("该操作将永久删除 当前Cloudflare账号，且无法撤销。是否继续该操作？"));
    // Cancelled: the dialog and the list stay.
    QVERIFY(confirmDelete(false));
    // The confirmation may take a moment to close, so the check waits until the account dialog is
    // on top again.
    QTRY_COMPARE(topDialog(), dialog);
    QVERIFY(m_ui->fake().requests("cdn.account.delete").isEmpty());

    // Answers the next delete only. The attempt after it gets the fake's ordinary reply and
    // succeeds.
    m_ui->fake().queueReplies("cdn.account.delete", {failure(-1, "账号正在使用")});
    click(child<QPushButton>(dialog, "deleteButton"));
    QVERIFY(confirmDelete());
    QTRY_COMPARE(overlayText(), QStringLiteral("账号正在使用"));
    QCOMPARE(topDialog(), dialog);
    tapAwayToast();

    click(child<QPushButton>(dialog, "deleteButton"));
    QVERIFY(confirmDelete());
    // Success closes the account dialog along with the confirmation.
    QVERIFY(dialogsGone());
    QCOMPARE(sentFields(m_ui->fake().lastRequest("cdn.account.delete")),
             (QStringList{"method=cdn.account.delete", "id=3"}));
    QTRY_COMPARE(cards(page), QStringList{"备用|b@example.com"});
}

void TestCloudflarePage::opensApiTokenPage()
{
    // Must exist before the link is clicked, since it records the address that would otherwise go
    // to the browser.
    UrlRecorder browser;
    CloudflarePage *page = openPage({});
    QVERIFY(page);
    click(child<QPushButton>(page, "addButton"));
    auto *dialog = waitForDialog<CdnAccountDialog>();
    QVERIFY(dialog);
    auto *link = child<TextLabel>(dialog, "apiTokenLink");
    QCOMPARE(link->text(), QStringLiteral("没有API密钥？去获取"));
    click(link);
    QTRY_COMPARE(browser.opened.size(), 1);
    QCOMPARE(browser.opened.first().scheme(), QStringLiteral("https"));
    // Scheme and path are compared, but not the host.
    QCOMPARE(browser.opened.first().path(), QStringLiteral("/profile/api-tokens"));
    QCOMPARE(overlayText(), QStringLiteral("已在浏览器打开"));
    QCOMPARE(overlayContent(), OverlayContent::SuccessToast);
    // Following the link leaves the form open, ready for the key to be entered.
    QCOMPARE(topDialog(), dialog);
}

// Supplies main() with a QApplication. The moc include after it is needed because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(TestCloudflarePage)
#include "tst_cloudflare_page.moc"
