#include "action_table.h"
#include "press_steps.h"

#include "standin_service.h"
#include "support/file_drops.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace PressSteps;

namespace {

// What a person types where a permanent deletion asks for it.
const QString kConfirmDelete = QStringLiteral("确认删除");

// Answers the permanent-deletion question on top: types the confirmation and presses "删除".
bool confirmPermanentDelete()
{
    return waitForDialog("AlertDialog") && fill(QStringLiteral("confirmDeleteInput"), kConfirmDelete)
           && click(QStringLiteral("deleteButton"));
}

// Clicks the first visible menu button of that name and, in the menu it pops up, the entry
// whose action has actionName.
bool chooseFromMenu(const QString &buttonName, const QString &actionName)
{
    auto *button = qobject_cast<QToolButton *>(find(buttonName));
    if (!button || !button->menu() || !button->isEnabled()) {
        qWarning().noquote() << "press steps: not found, hidden or disabled:" << buttonName;
        return false;
    }
    bool chosen = false;
    // The menu runs its own loop until an entry is clicked.
    QTimer::singleShot(0, button, [&chosen, actionName] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            if (action->objectName() == actionName) {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                chosen = true;
                return;
            }
        }
        menu->close();
    });
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    if (!chosen)
        qWarning().noquote() << "press steps: no menu entry" << actionName << "under" << buttonName;
    return chosen;
}

// A small site package archive, for the home screen's drop tile.
QString packageFixture()
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("hostile.vsx.gz"));
    QFile file(path);
    // An empty gzip stream.
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.write(QByteArray::fromHex("1f8b08000000000000030300000000000000000000"));
    return path;
}

bool dropPackage()
{
    QWidget *tile = find(QStringLiteral("packageDropTile"));
    if (!tile) {
        qWarning().noquote() << "press steps: not found, hidden or disabled: packageDropTile";
        return false;
    }
    dropFilesOn(tile, {QUrl::fromLocalFile(packageFixture())});
    return true;
}

bool fillServer()
{
    return fill(QStringLiteral("nameInput"), QStringLiteral("192.0.2.10")) && fill(QStringLiteral("portInput"), QStringLiteral("22"))
           && fill(QStringLiteral("userInput"), QStringLiteral("root"))
           && fill(QStringLiteral("passwordInput"), QStringLiteral("hostile-secret"))
           && fill(QStringLiteral("aliasInput"), QStringLiteral("测试服务器"));
}

bool fillImportedKey()
{
    return fill(QStringLiteral("nameInput"), QStringLiteral("测试密钥"))
           && fill(QStringLiteral("importKeyInput"),
                   QStringLiteral("-----BEGIN RSA PRIVATE KEY-----\nMIIBhostile\n-----END RSA PRIVATE KEY-----"));
}

bool fillCloudflare()
{
    return fill(QStringLiteral("accountInput"), QStringLiteral("hostile@example.com"))
           && fill(QStringLiteral("keyInput"), QStringLiteral("0123456789abcdef0123456789abcdef01234"));
}

// Deletes every Cloudflare account of the stand-in's data.
void removeCloudflareAccounts(StandinService &standin)
{
    FormData search;
    search.append({QStringLiteral("method"), "cdn.account.search"});
    const QJsonObject reply = QJsonDocument::fromJson(standin.answer(search)).object();
    for (const QJsonValue &account : reply.value(QStringLiteral("account_list")).toArray()) {
        FormData remove;
        remove.append({QStringLiteral("method"), "cdn.account.delete"});
        remove.append({QStringLiteral("id"), QByteArray::number(account.toObject().value(QStringLiteral("id")).toInteger())});
        standin.answer(remove);
    }
}

} // namespace

QList<ActionRow> accountAndServerActions()
{
    QList<ActionRow> rows;

    // Signing in, and what the login screen offers besides.
    rows.append({
        .name = QStringLiteral("/login 登录"),
        .start = QStringLiteral("/login"),
        .reach = [] { return fill(QStringLiteral("usernameInput"), QStringLiteral("admin"))
                             && fill(QStringLiteral("passwordInput"), QStringLiteral("admin123")); },
        .press = [] { return click(QStringLiteral("loginButton")); },
    });
    rows.append({
        .name = QStringLiteral("/login 忘记密码"),
        .start = QStringLiteral("/login"),
        .press = [] { return click(QStringLiteral("forgotPasswordLink")); },
    });
    rows.append({
        .name = QStringLiteral("/login 忘记密码 获取验证码"),
        .start = QStringLiteral("/login"),
        .reach = [] { return click(QStringLiteral("forgotPasswordLink")) && waitForDialog("ForgotPasswordDialog")
                             && fill(QStringLiteral("usernameInput"), QStringLiteral("admin")); },
        .press = [] { return click(QStringLiteral("sendCodeButton")); },
        .dialogs = {"ForgotPasswordDialog"},
    });
    rows.append({
        .name = QStringLiteral("/login 忘记密码 重置密码"),
        .start = QStringLiteral("/login"),
        .reach = [] { return click(QStringLiteral("forgotPasswordLink")) && waitForDialog("ForgotPasswordDialog")
                             && fill(QStringLiteral("usernameInput"), QStringLiteral("admin"))
                             && fill(QStringLiteral("codeInput"), QStringLiteral("123456"))
                             && fill(QStringLiteral("newPasswordInput"), QStringLiteral("newpass123")); },
        .press = [] { return click(QStringLiteral("resetPasswordButton")); },
        .dialogs = {"ForgotPasswordDialog"},
    });
    rows.append({
        .name = QStringLiteral("/ 设置管理员 保存"),
        .start = QStringLiteral("/"),
        // No administrator yet: the menu offers to set the first one.
        .prepare = [](StandinService &standin) { standin.area(QStringLiteral("admin")).insert(QStringLiteral("admins"), QJsonArray()); },
        .reach = [] { return waitFor(QStringLiteral("firstAdminButton")) && click(QStringLiteral("firstAdminButton"))
                             && waitForDialog("FirstAdminDialog")
                             && fill(QStringLiteral("usernameInput"), QStringLiteral("hostile"))
                             && fill(QStringLiteral("passwordInput"), QStringLiteral("hostile123"))
                             && fill(QStringLiteral("repeatPasswordInput"), QStringLiteral("hostile123"))
                             && fill(QStringLiteral("emailInput"), QStringLiteral("hostile@example.com")); },
        .press = [] { return click(QStringLiteral("saveButton")); },
        .dialogs = {"FirstAdminDialog"},
    });

    // The home screen's local packages.
    rows.append({
        .name = QStringLiteral("/ (stored session) 删除站包"),
        .start = QStringLiteral("/ (stored session)"),
        .reach = [] { return waitFor(QStringLiteral("deletePackageButton")); },
        .press = [] { return clickNth(QStringLiteral("deletePackageButton"), 0) && confirm(); },
        .dialogs = {"AlertDialog"},
    });
    rows.append({
        .name = QStringLiteral("/ (stored session) 导入站包"),
        .start = QStringLiteral("/ (stored session)"),
        .reach = [] { return waitFor(QStringLiteral("packageDropTile")); },
        .press = [] { return dropPackage(); },
    });

    // Administrators.
    rows.append({
        .name = QStringLiteral("/setting/admin 新增管理员 提交"),
        .start = QStringLiteral("/setting/admin"),
        .reach = [] { return click(QStringLiteral("addUserButton")) && waitForDialog("AdminUserDialog")
                             && fill(QStringLiteral("usernameInput"), QStringLiteral("hostile"))
                             && fill(QStringLiteral("passwordInput"), QStringLiteral("hostile123")); },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {"AdminUserDialog"},
    });
    rows.append({
        .name = QStringLiteral("/setting/admin 修改管理员 提交"),
        .start = QStringLiteral("/setting/admin"),
        .reach = [] { return waitFor(QStringLiteral("userTile")) && clickNth(QStringLiteral("userTile"), 0)
                             && waitForDialog("AdminUserDialog")
                             && fill(QStringLiteral("passwordInput"), QStringLiteral("hostile123")); },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {"AdminUserDialog"},
    });
    rows.append({
        .name = QStringLiteral("/setting/admin 退出登录"),
        .start = QStringLiteral("/setting/admin"),
        .press = [] { return click(QStringLiteral("signOutButton")) && confirm(); },
        .dialogs = {"AlertDialog"},
    });

    // Servers.
    rows.append({
        .name = QStringLiteral("/site/host 添加服务器 提交"),
        .start = QStringLiteral("/site/host"),
        .reach = [] { return click(QStringLiteral("addButton")) && waitForDialog("ServerDialog") && fillServer(); },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {"ServerDialog"},
    });
    rows.append({
        .name = QStringLiteral("/site/host 编辑 提交"),
        .start = QStringLiteral("/site/host"),
        .reach = [] { return waitFor(QStringLiteral("editButton")) && clickNth(QStringLiteral("editButton"), 0)
                             && waitForDialog("ServerDialog"); },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {"ServerDialog"},
    });
    rows.append({
        .name = QStringLiteral("/site/host 删除"),
        .start = QStringLiteral("/site/host"),
        .reach = [] { return waitFor(QStringLiteral("deleteButton")); },
        .press = [] { return clickNth(QStringLiteral("deleteButton"), 0) && confirmPermanentDelete(); },
        .dialogs = {"AlertDialog"},
    });
    rows.append({
        .name = QStringLiteral("/site/host 全选 批量删除"),
        .start = QStringLiteral("/site/host"),
        .reach = [] { return waitFor(QStringLiteral("serverCard")) && tick(QStringLiteral("selectAllBox")); },
        .press = [] { return click(QStringLiteral("bulkDeleteButton")) && confirmPermanentDelete(); },
        .dialogs = {"AlertDialog"},
    });
    rows.append({
        .name = QStringLiteral("/site/host 访问宝塔面板"),
        .start = QStringLiteral("/site/host"),
        .reach = [] { return waitFor(QStringLiteral("panelButton")); },
        .press = [] { return clickNth(QStringLiteral("panelButton"), 0); },
        .dialogs = {"PanelAccountDialog"},
    });
    rows.append({
        .name = QStringLiteral("/site/host 一键防爆破 执行"),
        .start = QStringLiteral("/site/host"),
        .reach = [] { return waitFor(QStringLiteral("protectButton")) && clickNth(QStringLiteral("protectButton"), 0)
                             && waitForDialog("HostProtectionDialog"); },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {"HostProtectionDialog"},
    });
    // Key pairs.
    rows.append({
        .name = QStringLiteral("/site/rsa 添加 导入密钥对 提交"),
        .start = QStringLiteral("/site/rsa"),
        .reach = [] { return click(QStringLiteral("addButton")) && waitForDialog("SshKeyDialog") && fillImportedKey(); },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {"SshKeyDialog"},
    });
    rows.append({
        .name = QStringLiteral("/site/rsa 添加 生成密钥对"),
        .start = QStringLiteral("/site/rsa"),
        .reach = [] { return click(QStringLiteral("addButton")) && waitForDialog("SshKeyDialog"); },
        .press = [] { return clickText(QStringLiteral("生成密钥对")); },
        .dialogs = {"SshKeyDialog"},
    });
    rows.append({
        .name = QStringLiteral("/site/rsa 删除"),
        .start = QStringLiteral("/site/rsa"),
        .reach = [] { return waitFor(QStringLiteral("sshKeyMenuButton")); },
        .press = [] { return chooseFromMenu(QStringLiteral("sshKeyMenuButton"), QStringLiteral("deleteAction"))
                             && confirmPermanentDelete(); },
        .dialogs = {"AlertDialog"},
    });

    // Cloudflare accounts.
    rows.append({
        .name = QStringLiteral("/site/cdn 新增 提交"),
        .start = QStringLiteral("/site/cdn"),
        .reach = [] { return click(QStringLiteral("addButton")) && waitForDialog("CdnAccountDialog") && fillCloudflare(); },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {"CdnAccountDialog"},
    });
    rows.append({
        .name = QStringLiteral("/site/cdn 修改 删除"),
        .start = QStringLiteral("/site/cdn"),
        .reach = [] { return waitFor(QStringLiteral("cdnAccountEditButton"))
                             && clickNth(QStringLiteral("cdnAccountEditButton"), 0) && waitForDialog("CdnAccountDialog"); },
        .press = [] { return click(QStringLiteral("deleteButton")) && confirmPermanentDelete(); },
        .dialogs = {"CdnAccountDialog", "AlertDialog"},
    });

    // The launchers of this part, each on its own.
    rows.append({
        .name = QStringLiteral("dialog:serverDialog 提交"),
        .start = QStringLiteral("dialog:serverDialog"),
        .reach = [] { return fillServer(); },
        .press = [] { return click(QStringLiteral("submitButton")); },
    });
    rows.append({
        .name = QStringLiteral("dialog:serverDialog 创建密钥对 提交"),
        .start = QStringLiteral("dialog:serverDialog"),
        .reach = [] { return clickText(QStringLiteral("密钥验证")) && click(QStringLiteral("createKeyPairButton"))
                             && waitForDialog("SshKeyDialog")
                             && fillImportedKey(); },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {"SshKeyDialog"},
    });
    rows.append({
        .name = QStringLiteral("dialog:serverDialog 宝塔中文版 绑定宝塔账号"),
        .start = QStringLiteral("dialog:serverDialog"),
        // The Chinese edition of the panel needs a bound vendor account: the back-end asks for it.
        .reach = [] { return fillServer() && tick(QStringLiteral("panel_bt")) && click(QStringLiteral("submitButton"))
                             && waitForDialog("PanelBindingDialog")
                             && fill(QStringLiteral("phoneInput"), QStringLiteral("13800000000"))
                             && fill(QStringLiteral("passwordInput"), QStringLiteral("hostile123")); },
        .press = [] { return click(QStringLiteral("bindButton")); },
        .dialogs = {"PanelBindingDialog"},
    });
    rows.append({
        .name = QStringLiteral("dialog:panelAccountDialog 重置"),
        .start = QStringLiteral("dialog:panelAccountDialog"),
        .press = [] { return click(QStringLiteral("resetButton")); },
    });
    rows.append({
        .name = QStringLiteral("dialog:panelAccountDialog 临时授权"),
        .start = QStringLiteral("dialog:panelAccountDialog"),
        .press = [] { return clickText(QStringLiteral("临时授权")); },
    });
    rows.append({
        .name = QStringLiteral("dialog:cloudflareAccountPicker 设置Cloudflare 提交"),
        .start = QStringLiteral("dialog:cloudflareAccountPicker"),
        // With no account yet the picker offers its quick-add form.
        .prepare = [](StandinService &standin) { removeCloudflareAccounts(standin); },
        .reach = [] { return fillCloudflare(); },
        .press = [] { return click(QStringLiteral("submitButton")); },
        .dialogs = {"SelectableListDialog"},
    });
    rows.append({
        .name = QStringLiteral("dialog:sshKeyDialog 提交"),
        .start = QStringLiteral("dialog:sshKeyDialog"),
        .reach = [] { return fillImportedKey(); },
        .press = [] { return click(QStringLiteral("submitButton")); },
    });
    return rows;
}
