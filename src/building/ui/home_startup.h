#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QString>

class AlertDialog;
class QObject;
class QWidget;

// The home screen's alerts after the authorisation: the update notice and the usage agreement.

// The update notice ("发现新版本"), shown without waiting: the description text, or when empty
// "已发布最新版 v" + latestVersion + "，请到官网下载升级。"; "暂不升级" closes it (offered only when
// not forced), "马上下载" opens the download page and leaves it open, so a forced notice cannot
// be left. It closes with its context.
AlertDialog *showUpdateDialog(QObject *context, const QString &text = {}, bool forced = false);

// Opens the usage agreement when the accepted version is not the client's (also when none was
// accepted); the agreement opens above whatever shows, without waiting for it.
void checkUsageAgreement(QObject *context);

// The usage agreement in a 600 x 400 area: "我同意本协议" stores the client's version under agree
// and closes it, "不同意" closes the application. Completes when it has closed.
QCoro::Task<QJsonValue> showUsageAgreement(QObject *context);

// The agreement's refusal: the one exit flow (the busy overlay "正在关闭软件", api.exit, quit).
void closeApplication();

// The agreement's text (Markdown).
QString usageAgreementText();
