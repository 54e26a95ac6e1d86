/*
 * Runs the name dialog for a group and saves from inside it. openSiteGroupDialog() waits on the
 * alert, while its confirm handler starts saveGroup() as a separate coroutine; the two share a
 * GroupForm. A successful save finishes the alert with the group object, and that wakes the
 * waiting caller.
 */
#include "sites/ui/site_group_dialog.h"

#include "base/json_read.h"
#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/common_actions.h"
#include "common/forms/form_validator.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "sites/site_group_requests.h"

#include <QPointer>

#include <memory>

namespace {

// What the alert's save works on while the alert is open.
struct GroupForm
{
    QJsonObject group;
    // True while a request is under way; a second confirm in that time returns at once.
    bool saving = false;
};

// The parameters are taken by value because the coroutine outlives the handler's call: the weak
// pointers notice a closed alert and the shared form stays alive.
QCoro::Task<> saveGroup(QPointer<AlertDialog> alert, QPointer<TextInput> input, std::shared_ptr<GroupForm> form)
{
    if (!alert || !input || form->saving)
        co_return;
    if (!FormValidator{input.data()}.validate())
        co_return;
    form->saving = true;
    // The new name goes into a copy, so a refused save leaves form->group as it was.
    QJsonObject sent = form->group;
    sent.insert(QStringLiteral("name"), input->text());
    showStatusToast();
    const BackendReply reply = co_await saveSiteGroup(sent);
    // Cleared before the reply is examined, so the user can confirm again after a refusal.
    form->saving = false;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    // Comes before the alert check, otherwise closing the alert early would leave the overlay up.
    dismissStatusToast();
    if (!alert)
        co_return;
    QJsonObject saved = reply.object(QStringLiteral("group"));
    if (saved.isEmpty())
        saved = sent;
    alert->finish(saved);
}

} // namespace

QCoro::Task<std::optional<QJsonObject>> openSiteGroupDialog(QObject *context, QJsonObject group)
{
    // Decides the title only; a non-empty group with id 0 is also titled as new but keeps its own
    // fields.
    const bool isNew = group.isEmpty() || JsonRead::integer(group.value(QStringLiteral("id")), 0) <= 0;
    auto form = std::make_shared<GroupForm>();
    form->group = group.isEmpty() ? SiteGroups::newGroup() : group;

    auto *input = new TextInput({
        .hint = QStringLiteral("请输入分组名称"),
        .initialText = JsonRead::text(form->group.value(QStringLiteral("name"))),
        .valueCheck = [](const QString &text) { return SiteGroups::nameRefusal(text); },
    });
    input->setObjectName(QStringLiteral("groupNameInput"));
    QPointer<TextInput> guardedInput(input);
    ConfirmDialogOptions options{
        .title = isNew ? QStringLiteral("创建分组") : QStringLiteral("编辑分组"),
        .content = input,
        .onConfirm = [guardedInput, form](AlertDialog *alert) { saveGroup(alert, guardedInput, form); },
    };
    const QJsonValue result = co_await showConfirmDialog(context, std::move(options));
    // Only finish(saved) supplies an object here, so any other result counts as no group saved.
    if (!result.isObject())
        co_return std::nullopt;
    co_return result.toObject();
}
