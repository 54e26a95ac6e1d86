// The HTTPS choice dialog and the Cloudflare account picker against the fake back-end: the
// texts and the marked last choice in both wordings, the results, picking an account, the
// quick-add form and the failures that leave the dialogs open.
#include "sites_ui_support.h"

#include "common/dialogs/selectable_list_dialog.h"
#include "servers/ui/cloudflare_account_picker.h"
#include "servers/ui/cloudflare_quick_add_form.h"
#include "sites/ui/https_choice_dialog.h"

#include <QListWidget>
#include <QToolButton>

namespace {
// Listed in the order of the texts in showsChoices_data(). The last button is there only while SSL
// is on, which is why the "off" rows have four texts.
const QStringList kButtons{"sslAutomaticButton", "sslCloudflareButton", "sslZeroSslButton", "sslLetsEncryptButton",
                           "sslCloseButton"};

// The e-mail sits inside "api", not beside the name. An empty name makes the picker list the
// account by that e-mail.
QJsonObject account(qint64 id, const QString &name, const QString &email)
{
    return QJsonObject{
        {"id", id}, {"base", "Cloudflare"}, {"name", name}, {"api", QJsonObject{{"account", email}, {"key", "K"}}}};
}

// Finds the row by the key stored under Qt::UserRole, not by its text. The click goes to the
// viewport because visualItemRect() gives viewport coordinates. QFAIL returns from this helper
// only, so the caller's next wait still runs.
void clickEntry(SelectableListDialog *list, const QString &key)
{
    QListWidget *entries = list->entryList();
    for (int i = 0; i < entries->count(); ++i) {
        if (entries->item(i)->data(Qt::UserRole).toString() == key) {
            const QRect rect = entries->visualItemRect(entries->item(i));
            QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, rect.center());
            return;
        }
    }
    QFAIL("no such entry");
}
} // namespace

class TestHttpsChoiceDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsChoices_data();
    void showsChoices();
    void returnsChoice_data();
    void returnsChoice();
    void closeButtonReturnsNothing();
    void picksExistingAccount();
    void quickAddSavesFirstAccount();
    void quickAddFailuresKeepDialogsOpen();
    void failedSearchKeepsDialogOpen();
    void pickerOpensNothingForHiddenOwner();

private:
    // sslAuto is the last choice: a positive number is a Cloudflare account id, -1 automatic, -2
    // ZeroSSL, -3 Let's Encrypt, and 0 means none yet.
    HttpsChoiceDialog *open(bool ssl, qint64 sslAuto);
    std::unique_ptr<ServersUiFixture> m_ui;
    // An empty value and a value of 0 are different results: the first is a dialog closed without
    // a choice, the second is the request to switch SSL off.
    std::shared_ptr<Outcome<std::optional<qint64>>> m_result;
};

void TestHttpsChoiceDialog::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
}

void TestHttpsChoiceDialog::cleanup()
{
    // Several tests end with dialogs still open. They are closed first, while the window and the
    // outcome of the waiting call still exist.
    closeAllDialogs();
    m_result.reset();
    m_ui.reset();
}

HttpsChoiceDialog *TestHttpsChoiceDialog::open(bool ssl, qint64 sslAuto)
{
    m_result = start(openHttpsChoiceDialog(ssl, sslAuto));
    return waitForDialog<HttpsChoiceDialog>();
}

// "ssl" picks the wording, renewing or applying, and whether the switch-off button is there.
// "marked" names the button that carries "（上次使用）".
void TestHttpsChoiceDialog::showsChoices_data()
{
    QTest::addColumn<bool>("ssl");
    QTest::addColumn<qint64>("sslAuto");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("marked");

    QTest::newRow("on, Cloudflare account 5")
        << true << qint64(5) << "续签SSL"
        << QStringList{"自动续签，如果zerossl申请失败则申请let's", "继续使用Cloudflare（上次使用）", "续签ZeroSSL",
                       "续签Let's Encrypt", "关闭SSL"}
        << "sslCloudflareButton";
    QTest::newRow("off, Let's Encrypt")
        << false << qint64(-3) << "申请SSL证书"
        << QStringList{"自动申请，如果zerossl申请失败则申请let's", "使用Cloudflare", "申请ZeroSSL",
                       "申请Let's Encrypt（上次使用）"}
        << "sslLetsEncryptButton";
    QTest::newRow("on, ZeroSSL")
        << true << qint64(-2) << "续签SSL"
        << QStringList{"自动续签，如果zerossl申请失败则申请let's", "继续使用Cloudflare", "续签ZeroSSL（上次使用）",
                       "续签Let's Encrypt", "关闭SSL"}
        << "sslZeroSslButton";
    QTest::newRow("off, automatic")
        << false << qint64(-1) << "申请SSL证书"
        << QStringList{"自动申请，如果zerossl申请失败则申请let's（上次使用）", "使用Cloudflare", "申请ZeroSSL",
                       "申请Let's Encrypt"}
        << "sslAutomaticButton";
    // A last choice of 0 marks nothing. The empty name equals none of the button names, so each
    // button is expected to be unmarked.
    QTest::newRow("off, no choice yet")
        << false << qint64(0) << "申请SSL证书"
        << QStringList{"自动申请，如果zerossl申请失败则申请let's", "使用Cloudflare", "申请ZeroSSL", "申请Let's Encrypt"}
        << "";
}

void TestHttpsChoiceDialog::showsChoices()
{
    QFETCH(bool, ssl);
    QFETCH(qint64, sslAuto);
    QFETCH(QString, title);
    QFETCH(QStringList, texts);
    QFETCH(QString, marked);

    HttpsChoiceDialog *dialog = open(ssl, sslAuto);
    QVERIFY(dialog);
    QCOMPARE(child<TextLabel>(dialog, "dialogTitle")->text(), title);
    QStringList notes;
    for (TextLabel *note : dialog->findChildren<TextLabel *>("httpsNote"))
        notes.append(note->text());
    QCOMPARE(notes, SslState::dialogNotes());

    QStringList shown;
    for (const QString &name : kButtons) {
        auto *button = child<QPushButton>(dialog, name);
        // A missing button is passed over here, yet it is not ignored: the list of texts comes out
        // shorter and the comparison after the loop fails if the button was due.
        if (!button)
            continue;
        QVERIFY(button->isVisible());
        shown.append(button->text());
        QCOMPARE(button->property("lastUsed").toBool(), name == marked);
    }
    QCOMPARE(shown, texts);
    // Only the marked button is drawn green.
    const QColor green(0x43, 0xa0, 0x47);
    for (const QString &name : kButtons) {
        if (auto *button = child<QPushButton>(dialog, name)) {
            // Reads one pixel of the drawn button, three in from the left at half height, to judge
            // the background and not the lettering. This covers the painted result, where the
            // property above covers only the flag.
            const QColor colour = button->grab().toImage().pixelColor(3, button->height() / 2);
            QCOMPARE(colour == green, name == marked);
        }
    }
    // The sign is turned round for the picture's name: on with -2 gives "https_choice_on_2", and
    // on with account 5 gives "https_choice_on_-5".
    shoot(&m_ui->window(), QStringLiteral("https_choice_%1_%2").arg(ssl ? "on" : "off").arg(-sslAuto));
}

void TestHttpsChoiceDialog::returnsChoice_data()
{
    QTest::addColumn<bool>("ssl");
    QTest::addColumn<QString>("button");
    QTest::addColumn<qint64>("result");
    QTest::newRow("automatic") << false << "sslAutomaticButton" << qint64(-1);
    QTest::newRow("ZeroSSL") << true << "sslZeroSslButton" << qint64(-2);
    QTest::newRow("Let's Encrypt") << false << "sslLetsEncryptButton" << qint64(-3);
    // Needs SSL on, because the switch-off button does not exist otherwise.
    QTest::newRow("switch off") << true << "sslCloseButton" << qint64(0);
}

void TestHttpsChoiceDialog::returnsChoice()
{
    QFETCH(bool, ssl);
    QFETCH(QString, button);
    QFETCH(qint64, result);
    // The last choice is account 5 in every row, so a result that merely echoed it would not match
    // any expected value.
    HttpsChoiceDialog *dialog = open(ssl, 5);
    QVERIFY(dialog);
    click(child<QPushButton>(dialog, button));
    QTRY_VERIFY(m_result->done);
    QCOMPARE(m_result->value, std::optional<qint64>(result));
    QVERIFY(!topDialog());
    // Only the Cloudflare choice needs the accounts; the other buttons must answer without asking
    // for them.
    QVERIFY(m_ui->fake().requests("cdn.account.search").isEmpty());
}

void TestHttpsChoiceDialog::closeButtonReturnsNothing()
{
    HttpsChoiceDialog *dialog = open(true, -1);
    QVERIFY(dialog);
    // Looked up by type alone, so this takes the first QToolButton found in the dialog. Another
    // tool button added ahead of it would be clicked instead.
    auto *close = dialog->findChild<QToolButton *>();
    QVERIFY(close);
    click(close);
    QTRY_VERIFY(m_result->done);
    QVERIFY(!m_result->value);
}

void TestHttpsChoiceDialog::picksExistingAccount()
{
    // Account 5 is the last choice passed to open() below, and it has no name, so it serves both
    // the preselection check and the e-mail check.
    m_ui->fake().setReply("cdn.account.search",
                          QJsonObject{{"account_list", QJsonArray{account(4, "主账号", "a@example.com"),
                                                                  account(5, "", "b@example.com")}}});
    HttpsChoiceDialog *dialog = open(true, 5);
    QVERIFY(dialog);
    click(child<QPushButton>(dialog, "sslCloudflareButton"));
    auto *list = waitForDialog<SelectableListDialog>();
    QVERIFY(list);
    QCOMPARE(child<TextLabel>(list, "dialogTitle")->text(), QStringLiteral("选择Cloudflare"));
    QCOMPARE(list->entryKeys(), (QStringList{"4", "5"}));
    // The last account is preselected; an account without a name is listed by its e-mail.
    QCOMPARE(list->entryList()->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("5"));
    QCOMPARE(list->entryList()->item(1)->text(), QStringLiteral("b@example.com"));
    // Picks the account that was not preselected, so the 4 in the result can only come from the
    // click.
    clickEntry(list, "4");
    QTRY_VERIFY(m_result->done);
    QCOMPARE(m_result->value, std::optional<qint64>(4));
    QVERIFY(m_ui->fake().requests("cdn.account.save").isEmpty());
}

void TestHttpsChoiceDialog::quickAddSavesFirstAccount()
{
    // An empty account list makes the picker show the quick-add form under the title
    // "设置Cloudflare".
    m_ui->fake().setReply("cdn.account.search", QJsonObject{{"account_list", QJsonArray{}}});
    m_ui->fake().setReply("cdn.account.save", QJsonObject{{"account", account(9, "", "new@example.com")}});
    // Created before the link is clicked so that the opened address ends up in its list.
    UrlRecorder urls;
    HttpsChoiceDialog *dialog = open(false, 0);
    QVERIFY(dialog);
    click(child<QPushButton>(dialog, "sslCloudflareButton"));
    auto *list = waitForDialog<SelectableListDialog>();
    QVERIFY(list);
    auto *form = child<CloudflareQuickAddForm>(list, "cloudflareQuickAddForm");
    QVERIFY(form && form->isVisible());
    QCOMPARE(child<TextLabel>(list, "dialogTitle")->text(), QStringLiteral("设置Cloudflare"));
    // The key is hidden until the user shows it.
    QVERIFY(form->keyInput()->isTextMasked());
    shoot(&m_ui->window(), "https_choice_quick_add");

    click(child<QWidget>(form, "apiTokenLink"));
    QTRY_COMPARE(urls.opened.size(), 1);
    QCOMPARE(urls.opened.first().scheme(), QStringLiteral("https"));
    // Clears the toast before the form is filled in.
    tapAwayToast();

    typeInto(form->accountInput(), "new@example.com");
    typeInto(form->keyInput(), "GLOBALKEY");
    click(child<QPushButton>(form, "submitButton"));
    QTRY_VERIFY(m_result->done);
    // The id 9 comes from the save reply. One quick-add therefore answers the whole HTTPS dialog,
    // with no second pick from a list.
    QCOMPARE(m_result->value, std::optional<qint64>(9));
    const ReceivedRequest save = m_ui->fake().lastRequest("cdn.account.save");
    // An id of 0 goes out for an account that does not exist yet.
    QCOMPARE(save.form.text("id"), QStringLiteral("0"));
    QCOMPARE(save.form.text("base"), QStringLiteral("Cloudflare"));
    // The name has to be present though empty. Checking that it is there on its own tells an empty
    // field from one left out.
    QVERIFY(save.form.contains("name"));
    QCOMPARE(save.form.text("name"), QString());
    // The credentials travel as JSON text within one form field. Parsing them first makes the
    // comparison independent of key order and spacing.
    const QJsonObject api = QJsonDocument::fromJson(save.form.text("api").toUtf8()).object();
    QCOMPARE(api, (QJsonObject{{"account", "new@example.com"}, {"key", "GLOBALKEY"}}));
    QVERIFY(!topDialog());
}

void TestHttpsChoiceDialog::quickAddFailuresKeepDialogsOpen()
{
    m_ui->fake().setReply("cdn.account.search", QJsonObject{{"account_list", QJsonArray{}}});
    // Set before the first submit, although that one must not send anything; the refusal is used
    // by the second submit.
    m_ui->fake().setReply("cdn.account.save", failure(1, "令牌无效"));
    HttpsChoiceDialog *dialog = open(false, 0);
    QVERIFY(dialog);
    click(child<QPushButton>(dialog, "sslCloudflareButton"));
    auto *list = waitForDialog<SelectableListDialog>();
    QVERIFY(list);
    auto *form = child<CloudflareQuickAddForm>(list, "cloudflareQuickAddForm");

    // An empty field: a hint and nothing sent.
    typeInto(form->accountInput(), "a@example.com");
    click(child<QPushButton>(form, "submitButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请输入账号和密钥"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    QVERIFY(m_ui->fake().requests("cdn.account.save").isEmpty());
    // Without this the first hint would still be up when the second submit's message is awaited.
    tapAwayToast();

    // A refused save: its message, the list dialog stays open with what was typed.
    typeInto(form->keyInput(), "BAD");
    click(child<QPushButton>(form, "submitButton"));
    QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), QStringLiteral("令牌无效"));
    // The list dialog, not the HTTPS dialog below it, must still be on top, so that the user can
    // correct the key and try again.
    QCOMPARE(topDialog(), list);
    QCOMPARE(form->accountInput()->text(), QStringLiteral("a@example.com"));
    QCOMPARE(form->keyInput()->text(), QStringLiteral("BAD"));
    tapAwayToast();

    // Closing the list without a choice leaves the HTTPS dialog open.
    list->finish();
    // The dialogs are stacked, so finishing the list brings the HTTPS dialog back, still waiting
    // for a choice.
    QTRY_COMPARE(topDialog(), dialog);
    QVERIFY(!m_result->done);
}

void TestHttpsChoiceDialog::failedSearchKeepsDialogOpen()
{
    m_ui->fake().setReply("cdn.account.search", failure(1, "服务繁忙"));
    HttpsChoiceDialog *dialog = open(true, 3);
    QVERIFY(dialog);
    click(child<QPushButton>(dialog, "sslCloudflareButton"));
    // A failed search is an info toast, whereas the refused save above is an error toast. No
    // account list may open over the dialog.
    QTRY_COMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(overlayText(), QStringLiteral("服务繁忙"));
    QCOMPARE(topDialog(), dialog);
    QVERIFY(!m_result->done);
}

// Calls the picker directly, without the HTTPS dialog, and removes its owner while the account
// search is still waiting for an answer.
void TestHttpsChoiceDialog::pickerOpensNothingForHiddenOwner()
{
    // The reply holds an account, so a picker that ignored the lost owner would have something to
    // show and the last check would notice it.
    m_ui->fake().setReply("cdn.account.search", QJsonObject{{"account_list", QJsonArray{account(4, "A", "a@x")}}});
    m_ui->fake().holdReplies("cdn.account.search");
    auto *owner = new QWidget(&m_ui->window());
    owner->show();
    auto picked = start(pickCloudflareAccount(QPointer<QWidget>(owner), QJsonValue(4)));
    // The search has to be under way before the owner is deleted; otherwise the test would cover
    // an owner missing from the start.
    QVERIFY(m_ui->fake().waitForHeld("cdn.account.search"));
    // Deleting the widget clears the QPointer given to the picker, which is how the picker can
    // tell that its owner has gone.
    delete owner;
    m_ui->fake().releaseHeld();
    QTRY_VERIFY(picked->done);
    // The call still has to end, with no account, so that a caller waiting on it is not left
    // hanging.
    QVERIFY(!picked->value);
    QVERIFY(!topDialog());
}

QTEST_MAIN(TestHttpsChoiceDialog)
#include "tst_https_choice_dialog.moc"
