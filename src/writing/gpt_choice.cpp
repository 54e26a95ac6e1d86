/*
 * Keeps one chosen account in the settings store as compact JSON and answers small questions about
 * account objects. What remember writes, remembered reads back, so both rely on the same settings
 * key and the same two fields. Without a settings store, saving does nothing and loading gives the
 * entry with id 0.
 */
#include "writing/gpt_choice.h"

#include "base/app_globals.h"
#include "base/json_read.h"
#include "base/settings_store.h"

namespace GptChoice {

QJsonObject placeholder(const QString &name)
{
    return QJsonObject{{QStringLiteral("id"), 0}, {QStringLiteral("name"), name}};
}

QJsonObject remembered()
{
    QJsonObject fallback = placeholder(QStringLiteral("请选择GPT模型"));
    SettingsStore *store = globals().settings;
    if (!store)
        return fallback;
    const std::optional<QString> text = store->getString(settingsKey);
    if (!text)
        return fallback;
    // Only the id decides whether the kept entry counts; the name is taken over without a check of
    // its own.
    const QJsonObject kept = JsonText::object(*text);
    const std::optional<qint64> id = JsonRead::integer(kept.value(QStringLiteral("id")));
    if (!id)
        return fallback;
    return QJsonObject{{QStringLiteral("id"), *id}, {QStringLiteral("name"), JsonRead::text(kept.value(QStringLiteral("name")))}};
}

void remember(const QJsonObject &account)
{
    SettingsStore *store = globals().settings;
    if (!store)
        return;
    // An account without a readable id is kept with id 0, and remembered then returns that 0 with
    // the account's name, not with the placeholder's.
    const QJsonObject kept{{QStringLiteral("id"), idOf(account)},
                           {QStringLiteral("name"), JsonRead::text(account.value(QStringLiteral("name")))}};
    store->setString(settingsKey, JsonText::compact(kept));
}

QString title(const QJsonObject &account)
{
    const QString name = JsonRead::text(account.value(QStringLiteral("name")));
    const QString alias = JsonRead::text(account.value(QStringLiteral("alias")));
    return alias.isEmpty() ? name : name + QStringLiteral(" - ") + alias;
}

QJsonObject withTitle(QJsonObject account)
{
    // account is a copy, so the caller's object stays as it was.
    account.insert(QStringLiteral("title"), title(account));
    return account;
}

bool isUsable(const QJsonObject &account)
{
    return JsonRead::integer(account.value(QStringLiteral("status")), 0) == 1;
}

qint64 idOf(const QJsonObject &account)
{
    return JsonRead::integer(account.value(QStringLiteral("id")), 0);
}

qsizetype indexOf(const QJsonArray &choices, qint64 id)
{
    for (qsizetype i = 0; i < choices.size(); ++i) {
        if (idOf(choices.at(i).toObject()) == id)
            return i;
    }
    return -1;
}

} // namespace GptChoice
