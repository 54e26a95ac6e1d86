#pragma once

#include <QJsonObject>
#include <QString>

// The rules of the protection dialog ("Fail2ban-批量设置") apart from its widgets. The map is
// config.fail2Ban of a Host: status, cc, scan, web_old, web_new (booleans), cc_max_try,
// cc_find_time, cc_band_time, scan_max_try, scan_find_time, scan_band_time (integers) and
// cc_port, scan_port (texts).
namespace HostProtectionForm {

// config.fail2Ban of the record; the empty map when the record has none.
QJsonObject of(const QJsonObject &host);
// The map the dialog opens with: a missing or 0 try count becomes 12, period 6, ban time 86400,
// a missing or empty port list "80,443". Other keys stay as they are.
QJsonObject withDefaults(QJsonObject protection);
// An emptied port field: "请输入端口号"; otherwise empty.
QString checkPorts(const QString &text);
// "执行" without a scope: "请选择适用范围" when web_old and web_new are both off; otherwise empty.
QString checkScope(const QJsonObject &protection);
// The record with its config.fail2Ban replaced by the map that was set.
QJsonObject appliedTo(QJsonObject host, const QJsonObject &protection);
// The server as the dialog names it: alias + " - " + name, or name alone without an alias.
QString serverTitle(const QJsonObject &host);

} // namespace HostProtectionForm
