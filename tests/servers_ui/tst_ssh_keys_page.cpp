// The SSH key pairs screen and dialog against the fake back-end: the list, importing a key,
// generating a pair, renaming one, copying its keys and deleting it.
#include "servers_ui_fixture.h"

#include "common/lists/empty_state_view.h"
#include "common/lists/tile_grid.h"
#include "servers/ui/secret_text_box.h"
#include "servers/ui/ssh_key_dialog.h"
#include "servers/ui/ssh_keys_page.h"
#include "common/forms/toggle_tabs.h"
#include "standin_cipher.h"
#include "support/dialog_waits.h"

#include <QMenu>
#include <QToolButton>

namespace {
const QString kSession = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kPrivate =
    QStringLiteral("-----BEGIN RSA PRIVATE KEY-----\nMIIEpAIBAAKCAQEA\n-----END RSA PRIVATE KEY-----");

QJsonObject pair(qint64 id, const QString &name, const QString &privateKey = QStringLiteral("KEY"))
{
    return QJsonObject{{"id", id},
                       {"name", name},
                       {"private_key", privateKey},
                       {"public_key", QStringLiteral("ssh-rsa AAAA%1").arg(id)},
                       {"create_time", "2025-10-01 09:30:00"}};
}

QStringList names(SshKeysPage *page)
{
    QStringList out;
    for (QWidget *card : page->grid()->tiles())
        out.append(card->findChild<TextLabel *>("sshKeyName")->text());
    return out;
}

QWidget *cardOf(SshKeysPage *page, qint64 id)
{
    for (QWidget *card : page->grid()->tiles()) {
        if (card->property("pairId").toLongLong() == id)
            return card;
    }
    return nullptr;
}
} // namespace

class TestSshKeysPage final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsPairs();
    void emptyList();
    void importsKey();
    void generatesPair();
    void generationFailureRefusesSave();
    void renamesAndCopies();
    void deletesPair();

private:
    SshKeysPage *openPage(const QJsonArray &pairs);
    SshKeyDialog *openAdd(SshKeysPage *page);
    std::unique_ptr<ServersUiFixture> m_ui;
};

void TestSshKeysPage::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
    globals().sessionKey = kSession;
}

void TestSshKeysPage::cleanup()
{
    m_ui.reset();
}

SshKeysPage *TestSshKeysPage::openPage(const QJsonArray &pairs)
{
    m_ui->fake().setReply("ssh.search", QJsonObject{{"ssh_list", pairs}});
    auto *page = m_ui->open<SshKeysPage>("/site/rsa");
    if (!page || !QTest::qWaitFor([&] {
            return page->keyPairs().size() == pairs.size() && !isOverlayShown() &&
                   m_ui->fake().requests("ssh.search").size() == 1;
        }))
        return nullptr;
    return page;
}

SshKeyDialog *TestSshKeysPage::openAdd(SshKeysPage *page)
{
    click(child<QToolButton>(page, "addButton"));
    return waitForDialog<SshKeyDialog>();
}

void TestSshKeysPage::listsPairs()
{
    SshKeysPage *page = openPage({pair(1, "办公室密钥"), pair(2, "备用密钥")});
    QVERIFY(page);
    QCOMPARE(sentFields(m_ui->fake().lastRequest("ssh.search")), QStringList{"method=ssh.search"});
    QCOMPARE(names(page), (QStringList{"办公室密钥", "备用密钥"}));
    QCOMPARE(child<TextLabel>(cardOf(page, 1), "sshKeyCreated")->text(),
             QStringLiteral("创建于 2025-10-01 09:30:00"));
    QVERIFY(cardOf(page, 1)->width() <= 300);
    QCOMPARE(cardOf(page, 1)->height(), 80);
    QVERIFY(child<EmptyStateView>(page, "sshKeysEmpty")->isHidden());
    shoot(&m_ui->window(), "ssh_keys_page");
}

void TestSshKeysPage::emptyList()
{
    SshKeysPage *page = openPage({});
    QVERIFY(page);
    auto *empty = child<EmptyStateView>(page, "sshKeysEmpty");
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->title(), QStringLiteral("您还没有添加密钥对"));
    QCOMPARE(empty->subtitle(), QStringLiteral("点击右上角的\"+\""));
    QVERIFY(!child<QWidget>(page, "sshKeyList")->isVisible());
}

void TestSshKeysPage::importsKey()
{
    SshKeysPage *page = openPage({pair(1, "办公室密钥")});
    QVERIFY(page);
    SshKeyDialog *dialog = openAdd(page);
    QVERIFY(dialog);
    QCOMPARE(child<TextLabel>(dialog, "dialogTitle")->text(), QStringLiteral("添加密钥对"));
    QCOMPARE(dialog->mode(), SshKeyForm::Mode::Import);
    auto *name = child<TextInput>(dialog, "nameInput");
    auto *key = child<SecretTextBox>(dialog, "importKeyInput");

    // An empty key is refused before anything is sent.
    typeInto(name, "导入的密钥");
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("请输入RSA私钥"));
    QVERIFY(m_ui->fake().requests("ssh.add").isEmpty());
    tapAwayToast();

    // The pasted key is covered until the user shows it.
    key->setText(kPrivate);
    QVERIFY(key->isCovered());
    click(key->revealButton());
    QVERIFY(!key->isCovered());
    shoot(&m_ui->window(), "ssh_key_dialog_import");
    m_ui->fake().setReply("ssh.add", QJsonObject{{"ssh", pair(7, "导入的密钥")}});
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(dialogsGone());
    QCOMPARE(sentFields(m_ui->fake().lastRequest("ssh.add")),
             (QStringList{"method=ssh.add", "name=导入的密钥", "private_key=" + kPrivate, "public_key="}));
    // Appended after the existing cards.
    QTRY_COMPARE(names(page), (QStringList{"办公室密钥", "导入的密钥"}));
}

void TestSshKeysPage::generatesPair()
{
    SshKeysPage *page = openPage({});
    QVERIFY(page);
    SshKeyDialog *dialog = openAdd(page);
    QVERIFY(dialog);
    const QString enciphered = StandinCipher::encipher(kPrivate, kSession);
    m_ui->fake().queueReplies(
        "rsa.make",
        {json({{"code", 0}, {"msg", ""}, {"private_key", "FIRST"}, {"public_key", "ssh-rsa FIRST"}}),
         json({{"code", 0}, {"msg", ""}, {"private_key", enciphered}, {"public_key", "ssh-rsa NEW"}})});
    auto *tabs = child<ToggleTabs>(dialog, "addModeTabs");
    click(tabs->button("make"));
    QTRY_COMPARE(dialog->madeKeys().value("public_key"), QJsonValue("ssh-rsa FIRST"));
    // Every tap generates a new pair.
    QTRY_VERIFY(!isOverlayShown());
    click(tabs->button("make"));
    QTRY_COMPARE(dialog->madeKeys().value("public_key"), QJsonValue("ssh-rsa NEW"));
    QCOMPARE(m_ui->fake().requests("rsa.make").size(), 2);
    QCOMPARE(sentFields(m_ui->fake().lastRequest("rsa.make")), QStringList{"method=rsa.make"});

    auto *privateKey = child<SecretTextBox>(dialog, "privateKeyField");
    QCOMPARE(privateKey->text(), kPrivate);
    QVERIFY(privateKey->isCovered());
    QCOMPARE(child<TextInput>(dialog, "publicKeyField")->text(), QStringLiteral("ssh-rsa NEW"));
    QTRY_VERIFY(!isOverlayShown());
    shoot(&m_ui->window(), "ssh_key_dialog_make");

    typeInto(child<TextInput>(dialog, "nameInput"), "生成的密钥");
    m_ui->fake().setReply("ssh.add", QJsonObject{{"ssh", pair(8, "生成的密钥", enciphered)}});
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(dialogsGone());
    // The keys go back as they were received.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("ssh.add")),
             (QStringList{"method=ssh.add", "name=生成的密钥", "private_key=" + enciphered,
                          "public_key=ssh-rsa NEW"}));
    QTRY_COMPARE(names(page), QStringList{"生成的密钥"});
}

void TestSshKeysPage::generationFailureRefusesSave()
{
    SshKeysPage *page = openPage({});
    QVERIFY(page);
    SshKeyDialog *dialog = openAdd(page);
    QVERIFY(dialog);
    m_ui->fake().setReply("rsa.make", QJsonObject(), -1, "生成失败");
    click(child<ToggleTabs>(dialog, "addModeTabs")->button("make"));
    QTRY_COMPARE(overlayText(), QStringLiteral("生成失败"));
    QCOMPARE(dialog->mode(), SshKeyForm::Mode::Make);
    tapAwayToast();
    typeInto(child<TextInput>(dialog, "nameInput"), "名字");
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("RSA私钥不正确"));
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    QVERIFY(m_ui->fake().requests("ssh.add").isEmpty());
    QCOMPARE(topDialog(), dialog);
}

void TestSshKeysPage::renamesAndCopies()
{
    const QString enciphered = StandinCipher::encipher(kPrivate, kSession);
    const QJsonObject stored = pair(4, "旧名字", enciphered);
    SshKeysPage *page = openPage({pair(1, "办公室密钥"), stored});
    QVERIFY(page);
    click(child<QWidget>(cardOf(page, 4), "sshKeyCardTap"));
    auto *dialog = waitForDialog<SshKeyDialog>();
    QVERIFY(dialog);
    QCOMPARE(child<TextLabel>(dialog, "dialogTitle")->text(), QStringLiteral("编辑密钥对"));
    QVERIFY(!child<ToggleTabs>(dialog, "addModeTabs"));
    QCOMPARE(dialog->mode(), SshKeyForm::Mode::Make);

    // Copying shows the deciphered key, the same text the field holds.
    auto *privateKey = child<SecretTextBox>(dialog, "privateKeyField");
    click(child<QWidget>(privateKey, "secretCover"));
    QTRY_COMPARE(overlayText(), QStringLiteral("RSA私钥已成功复制到粘贴板"));
    QCOMPARE(QApplication::clipboard()->text(), kPrivate);
    QVERIFY(privateKey->isCovered());
    dismissOverlay();
    click(child<TextInput>(dialog, "publicKeyField")->textEdit()->viewport());
    QTRY_COMPARE(overlayText(), QStringLiteral("RSA公钥已成功复制到粘贴板"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ssh-rsa AAAA4"));
    shoot(&m_ui->window(), "ssh_key_dialog_edit");
    dismissOverlay();

    // A failed rename leaves the row as it was.
    typeInto(child<TextInput>(dialog, "nameInput"), "新名字");
    m_ui->fake().queueReplies("ssh.update", {failure(-1, "保存失败")});
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("保存失败"));
    QCOMPARE(page->keyPairs().at(1).toObject(), stored);
    tapAwayToast();

    QJsonObject renamed = stored;
    renamed.insert("name", "新名字");
    m_ui->fake().setReply("ssh.update", QJsonObject{{"ssh", renamed}});
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(dialogsGone());
    QCOMPARE(sentFields(m_ui->fake().lastRequest("ssh.update")),
             (QStringList{"method=ssh.update", "id=4", "name=新名字", "private_key=" + enciphered,
                          "public_key=ssh-rsa AAAA4", "create_time=2025-10-01 09:30:00", "ssh_id=4"}));
    QTRY_COMPARE(names(page), (QStringList{"办公室密钥", "新名字"}));
}

void TestSshKeysPage::deletesPair()
{
    SshKeysPage *page = openPage({pair(1, "办公室密钥"), pair(2, "备用密钥")});
    QVERIFY(page);
    const auto deleteAction = [&](qint64 id) {
        auto *button = child<QToolButton>(cardOf(page, id), "sshKeyMenuButton");
        QAction *action = button->menu()->findChild<QAction *>("deleteAction");
        QCOMPARE(action->text(), QStringLiteral("删除"));
        action->trigger();
    };
    deleteAction(2);
    auto *alert = waitForDialog<AlertDialog>("permanentDeleteDialog");
    QVERIFY(alert);
    QCOMPARE(child<TextLabel>(alert, "permanentDeleteText")->text(),
             QStringLiteral("该操作将永久删除 密钥「备用密钥」，且无法撤销。是否继续该操作？"));
    QVERIFY(confirmDelete(false));
    QTest::qWait(50);
    QVERIFY(m_ui->fake().requests("ssh.delete").isEmpty());

    m_ui->fake().queueReplies("ssh.delete", {failure(-1, "密钥对正在使用")});
    deleteAction(2);
    QVERIFY(confirmDelete());
    QTRY_COMPARE(overlayText(), QStringLiteral("密钥对正在使用"));
    QCOMPARE(names(page), (QStringList{"办公室密钥", "备用密钥"}));
    tapAwayToast();

    deleteAction(2);
    QVERIFY(confirmDelete());
    QTRY_COMPARE(names(page), QStringList{"办公室密钥"});
    QCOMPARE(sentFields(m_ui->fake().lastRequest("ssh.delete")),
             (QStringList{"method=ssh.delete", "ssh_id=2"}));
}

QTEST_MAIN(TestSshKeysPage)
#include "tst_ssh_keys_page.moc"
