#pragma once

#include <QCoroTask>
#include <QJsonObject>

class QObject;

// Asks for the back-office account of the new websites ("设置网站后台账号"): account, password
// and e-mail, each required and trimmed, the password not equal to the account and accepted by
// checkSiteAdminPassword, and whether to prefill them next time. The saved SiteAdminConfig is
// remembered and returned; when the settings refuse its password (it cannot be protected) it is
// returned all the same, with the info toast "未能保存到本机". "取消" (or context destroyed)
// gives an empty map.
QCoro::Task<QJsonObject> askSiteAdminAccount(QObject *context);
