/*
 * Runs one choice of a Cloudflare account: fetch the accounts, check the asker, open the list
 * dialog, check the asker again, return the id. The quick-add form closes that same dialog with
 * the account it saved, so a picked and a new account arrive the same way. A failed search, a list
 * closed without a choice or a missing asker yields nothing.
 */
#include "servers/ui/cloudflare_account_picker.h"

#include "base/json_read.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/dialogs/dialog_layer.h"
#include "common/overlay/overlay.h"
#include "servers/cdn_account_requests.h"
#include "servers/ui/cloudflare_quick_add_form.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
// Whether the asking dialog or screen still shows.
bool stillShown(const QPointer<QWidget> &owner)
{
    if (!owner || !owner->isVisible())
        return false;
    const auto *dialog = qobject_cast<const DialogLayer *>(owner.data());
    // A finished dialog counts as gone even if it is still visible; an owner of another kind need
    // only be visible.
    return !dialog || !dialog->isFinished();
}

// Accounts saved without a name are listed by their e-mail.
QJsonArray listed(const QJsonArray &accounts)
{
    QJsonArray out;
    for (const QJsonValue &value : accounts) {
        QJsonObject account = JsonRead::object(value);
        // A name of only spaces counts as empty. The name is filled in on a copy made for the
        // list, and the id stays as it was.
        if (JsonRead::text(account.value(QStringLiteral("name"))).trimmed().isEmpty()) {
            const QJsonObject api = JsonRead::object(account.value(QStringLiteral("api")));
            account.insert(QStringLiteral("name"), JsonRead::text(api.value(QStringLiteral("account"))));
        }
        out.append(account);
    }
    return out;
}
} // namespace

QCoro::Task<std::optional<qint64>> pickCloudflareAccount(QPointer<QWidget> owner, QJsonValue preselected,
                                                         std::shared_ptr<bool> listOpened)
{
    showStatusToast();
    const BackendReply reply = co_await searchCdnAccounts();
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return std::nullopt;
    }
    dismissStatusToast();
    if (!stillShown(owner))
        co_return std::nullopt;
    const QJsonArray accounts = listed(reply.array(QStringLiteral("account_list")));
    const QString title = accounts.isEmpty() ? QStringLiteral("设置Cloudflare") : QStringLiteral("选择Cloudflare");
    DialogLauncher::SelectableListOptions options;
    // The default argument is a null value, which must not be taken for a selection.
    if (!preselected.isNull() && !preselected.isUndefined())
        options.value = preselected;
    auto *addForm = new CloudflareQuickAddForm;
    // Set before the wait, so the caller can read it while the list is still open.
    if (listOpened)
        *listOpened = true;
    const std::optional<QJsonObject> chosen =
        co_await DialogLauncher::openSelectableListDialog(title, addForm, accounts, options);
    if (!chosen)
        co_return std::nullopt;
    const qint64 id = JsonRead::integer(chosen->value(QStringLiteral("id")), 0);
    if (id <= 0 || !stillShown(owner))
        co_return std::nullopt;
    co_return id;
}
