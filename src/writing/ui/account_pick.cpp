/*
 * Settles a picked account, waiting for the account dialog only when its id is positive and it is
 * not usable yet.
 */
#include "writing/ui/account_pick.h"

#include "common/dialogs/dialog_launcher.h"
#include "writing/gpt_choice.h"

QCoro::Task<AccountPick> AccountPick::of(QJsonObject account)
{
    if (GptChoice::idOf(account) <= 0 || GptChoice::isUsable(account))
        co_return AccountPick{Outcome::Taken, account};
    const std::optional<QJsonObject> saved = co_await DialogLauncher::openApiAccountDialog(account);
    if (!saved || saved->isEmpty())
        co_return AccountPick{};
    // The key's presence alone marks a deletion, whatever its value.
    if (saved->contains(QStringLiteral("is_del")))
        co_return AccountPick{Outcome::Deleted, {}};
    co_return AccountPick{Outcome::Taken, *saved};
}
