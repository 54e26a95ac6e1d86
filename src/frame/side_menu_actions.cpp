/*
 * Carries out the side menu's actions as free functions without state of their own; the site
 * address and the settings store are taken from globals() at the time of the call.
 */
#include "frame/side_menu_actions.h"

#include "account/sign_in.h"
#include "base/app_globals.h"
#include "frame/first_admin_dialog.h"
#include "base/settings_store.h"
#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/common_actions.h"
#include "common/overlay/overlay.h"

#include <QPointer>

namespace SideMenuActions {

void openSiteUrl()
{
    openInBrowser(globals().configText(QStringLiteral("site_url")));
}

QCoro::Task<> clearCache()
{
    showStatusToast(QStringLiteral("正在清理缓存"));
    SettingsStore *settings = globals().settings;
    if (!settings) {
        showErrorToast(QStringLiteral("缓存清理失败"));
        co_return;
    }
    // The leading :: reaches the global function; the plain name would find this coroutine.
    const bool cleared = co_await ::clearCache(*settings);
    if (!cleared) {
        showErrorToast(QStringLiteral("缓存清理失败"));
        co_return;
    }
    showSuccessToast(QStringLiteral("缓存清理成功"));
}

QCoro::Task<> confirmSignOut(QObject *context, QString title, QString confirmText)
{
    // The context can be destroyed while the dialog is open. The guard then turns null, and no
    // sign-out follows.
    QPointer<QObject> guard(context);
    ConfirmDialogOptions options{
        .title = title,
        .message = signOutQuestion(),
        .confirmText = confirmText,
        .onConfirm = [](AlertDialog *alert) { alert->finish(true); },
    };
    const QJsonValue answer = co_await showConfirmDialog(context, options);
    // Only a JSON true, as onConfirm gives it, counts as consent; any other answer ends here.
    if (!guard || answer != QJsonValue(true))
        co_return;
    const bool signedOut = co_await logout();
    Q_UNUSED(signedOut);
}

bool openFirstAdminDialog()
{
    if (!mayOpenFirstAdminDialog())
        return false;
    openDialog(new FirstAdminDialog);
    return true;
}

} // namespace SideMenuActions
