#pragma once

#include "servers/field_refusal.h"

#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QString>

// The rules of the server dialog, apart from its widgets: the form map it starts from, the
// login mode, the field checks and what "提交" writes into the map before saveHost.
namespace ServerForm {

enum class LoginMode { Password, KeyPair }; // "密码验证" / "密钥验证"

// Panel choices ("宝塔中文版", "宝塔海外版", "已安装").
inline const QString panelBt = QStringLiteral("bt");
inline const QString panelAaPanel = QStringLiteral("aaPanel");
inline const QString panelInstalled = QStringLiteral("installed");

// A new server: name "", port 22, user "root", password "", ssh_id 0, alias "", panel_name
// "bt", bt_username "".
QJsonObject newForm();
// An edit works on a copy of the record whose password is deciphered with the session key (a
// text that does not decipher stays as it is).
QJsonObject editForm(const QJsonObject &host);
// Key pair when the (deciphered) password is empty and ssh_id is above 0, else password.
LoginMode initialMode(const QJsonObject &form);

// What the user typed, as the dialog's fields hold it.
struct Input
{
    QString name;     // "服务器IP"
    QString port;     // "端口"
    QString user;     // "SSH账号"
    QString password; // "密码" (password mode)
    qint64 sshId = 0; // the chosen key pair (key mode); 0 when none is chosen
    QString alias;    // "别名"
    LoginMode mode = LoginMode::Password;
};

// Every refused field in form order; empty when the form may be sent. Texts are trimmed first.
// The first refusal is the one to show in the toast.
QList<FieldRefusal> check(const Input &input);
// The address rule alone: "请输入服务器IP", or "服务器IP格式错误:" + the trimmed text, or empty.
QString checkAddress(const QString &text);
bool isIpv4Address(const QString &text);
bool isDomainName(const QString &text);
// The patterns the address rule uses (tests check that each one compiles).
QList<QRegularExpression> addressPatterns();

// The form map after a successful check, as "提交" sends it: the trimmed texts written in
// (port as an integer when it is one, else the text), an empty panel_name made "installed",
// and in key mode an empty password, in password mode ssh_id 0.
QJsonObject applied(QJsonObject form, const Input &input);

// Sets panel_name for a ticked panel box, or empties it when the ticked box is unticked.
QJsonObject withPanelChoice(QJsonObject form, const QString &panel, bool ticked);

} // namespace ServerForm
