#pragma once

#include <QJsonObject>
#include <QString>

class SettingsStore;

// SiteAdminConfig: the back-office account given to new websites, {a_user, a_pwd, a_email,
// a_cache}, remembered under web_install_config with the password protected.
namespace SiteAdminConfig {

inline const QString settingsKey = QStringLiteral("web_install_config");

// {a_user "", a_pwd "", a_email "", a_cache true}.
QJsonObject emptyForm();
// The form the account dialog starts with: the remembered one (password opened) when it is a
// non-empty map, else the empty form. With a_cache off the three texts start empty.
QJsonObject load(const SettingsStore &store);
// Remembers the form; with a_cache off no password is kept. False when the password could not
// be protected: nothing is written and the form remembered before stays.
bool store(SettingsStore &store, QJsonObject form);

// Empty when the password is acceptable, else the message to show: at least 8 characters, no
// CJK ideograph, one of the special characters _-!@#$%^&*(),.?":{}|<>, and a strength score
// above 3 (length 8, length 12, special, A-Z, a-z, 0-9 count one each).
QString checkPassword(const QString &password);

} // namespace SiteAdminConfig

// The password rule of the back-office account (SiteAdminConfig::checkPassword).
inline QString checkSiteAdminPassword(const QString &password)
{
    return SiteAdminConfig::checkPassword(password);
}
