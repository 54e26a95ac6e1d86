#pragma once

#include <QCoroTask>
#include <QString>

class QObject;

// What the side menu's header and foot do; the user management screen's sign-out uses the
// same confirmation.
namespace SideMenuActions {

// openInBrowser with the configuration's site_url.
void openSiteUrl();

// The version tag's double press: the busy overlay "正在清理缓存", every setting cleared but
// access_token, then the success toast "缓存清理成功" or the error toast "缓存清理失败".
QCoro::Task<> clearCache();

// The sign-out confirmation: showConfirmDialog with title, the question "是否退出当前账号 " +
// username + " ?" and confirmText; confirming runs logout (the navigation goes back to "/").
// Completes when the alert has closed (and the sign-out is done); nothing happens once context
// is gone.
QCoro::Task<> confirmSignOut(QObject *context, QString title, QString confirmText);

// The first-administrator dialog, opened only once the authorisation gave a session key;
// answers whether it opened.
bool openFirstAdminDialog();

} // namespace SideMenuActions
