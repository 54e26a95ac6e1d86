/*
 * Checks the typed account and carries it to and from the settings store as one JSON text. The
 * password is in plain form in the objects passed in and out and in protected form in the stored
 * text: remember converts it one way, remembered the other. The cache flag does not stop remember
 * from storing; startForm alone acts on it.
 */
#include "servers/bt_account_form.h"

#include "base/app_globals.h"
#include "base/json_read.h"
#include "base/settings_store.h"

#include <QJsonDocument>

namespace BtAccountForm {

namespace {
const QString kUsername = QStringLiteral("username");
const QString kPassword = QStringLiteral("password");
const QString kCache = QStringLiteral("cache");
} // namespace

QList<FieldRefusal> check(const QString &username, const QString &password)
{
    QList<FieldRefusal> refusals;
    // Counts every character, so eleven digits followed by a space make 12 and are refused.
    if (username.size() != 11)
        refusals.append({kUsername, QStringLiteral("请输入正确的手机号")});
    if (password.isEmpty())
        refusals.append({kPassword, QStringLiteral("请输入密码")});
    return refusals;
}

QJsonObject remembered()
{
    SettingsStore *settings = globals().settings;
    if (!settings)
        return {};
    const QString text = settings->getString(settingsKey).value_or(QString());
    if (text.isEmpty())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Text that does not parse, or holds something other than an object, counts as nothing
    // remembered.
    if (!document.isObject())
        return {};
    QJsonObject account = document.object();
    account.insert(kPassword, settings->unprotect(JsonRead::text(account.value(kPassword))));
    return account;
}

QJsonObject startForm()
{
    const QJsonObject account = remembered();
    // True when the flag is missing, which covers the case of no remembered account.
    const bool cache = JsonRead::boolean(account.value(kCache), true);
    if (account.isEmpty() || !cache)
        return QJsonObject{{kUsername, QString()}, {kPassword, QString()}, {kCache, cache}};
    return QJsonObject{{kUsername, JsonRead::text(account.value(kUsername))},
                       {kPassword, JsonRead::text(account.value(kPassword))},
                       {kCache, true}};
}

bool remember(const QJsonObject &account)
{
    SettingsStore *settings = globals().settings;
    if (!settings || account.isEmpty())
        return false;
    // Done before anything is written, so a failure cannot leave a half-updated account behind.
    const std::optional<QString> password = settings->protect(JsonRead::text(account.value(kPassword)));
    if (!password)
        return false;
    // Built afresh from three keys; anything else in the account is not stored.
    const QJsonObject stored{
        {kUsername, JsonRead::text(account.value(kUsername))},
        {kPassword, *password},
        {kCache, JsonRead::boolean(account.value(kCache), true)},
    };
    settings->setString(settingsKey, QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    return true;
}

QUrl registrationUrl()
{
    return QUrl(QStringLiteral("https://www.bt.cn/register"));
}

} // namespace BtAccountForm
