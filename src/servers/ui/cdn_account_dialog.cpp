/*
 * Builds a form over a copy of an account record and saves or deletes it through the back-end. The
 * id decides at construction between editing and adding. Each input asks the shared form rules
 * about its own field, and submit validates both before it writes the texts into the record and
 * sends it. submit and remove can outlive the dialog, so they test it again after each wait. What
 * they pass to finish is what openCdnAccountDialog returns.
 */
#include "servers/ui/cdn_account_dialog.h"

#include "base/json_read.h"
#include "common/dialogs/common_actions.h"
#include "common/forms/form_validator.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "servers/cdn_account_form.h"
#include "servers/cdn_account_requests.h"
#include "servers/ui/cdn_account_actions.h"
#include "common/dialogs/dialog_parts.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 400;
constexpr int kContentHeight = 150;
constexpr int kLabelWidth = 70;

// The rules judge both fields together; this picks the first refusal that belongs to the asking
// field, so a refusal about the key does not appear under the account. Nothing means the field
// passes.
std::optional<QString> refusalFor(const QString &field, const QString &account, const QString &key)
{
    for (const FieldRefusal &refusal : CdnAccountForm::check(account, key)) {
        if (refusal.field == field)
            return refusal.message;
    }
    return std::nullopt;
}

QWidget *formRow(const QString &label, QWidget *field)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(DialogParts::fieldLabel(label, kLabelWidth), 0, Qt::AlignVCenter);
    layout->addWidget(field, 1);
    return row;
}
} // namespace

// The initialiser of m_record reads m_edit, so m_edit must stay declared first in the class. A
// record without an id above 0 is replaced by a fresh account, whatever else it holds.
CdnAccountDialog::CdnAccountDialog(const QJsonObject &account, QWidget *parent)
    : DialogLayer(parent), m_edit(JsonRead::integer(account.value(QStringLiteral("id")), 0) > 0),
      m_record(m_edit ? account : CdnAccounts::newAccount())
{
    setObjectName(QStringLiteral("cdnAccountDialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    TextLabel *tokenLink = UiHelpers::smallWrapText(
        QStringLiteral("没有API密钥？去获取"), [] { openCdnApiTokenPage(); }, 1, Style::indigoAccent);
    tokenLink->setObjectName(QStringLiteral("apiTokenLink"));
    outer->addWidget(DialogParts::titleRow(
        this, m_edit ? QStringLiteral("修改Cloudflare") : QStringLiteral("新增Cloudflare"), tokenLink));

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("cdnAccountContent"));
    content->setFixedWidth(kContentWidth + UiHelpers::dialogContentPadding.left() +
                           UiHelpers::dialogContentPadding.right());
    content->setMinimumHeight(kContentHeight);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(UiHelpers::dialogContentPadding);
    column->setSpacing(12);
    outer->addWidget(content);

    m_account = new TextInput({
        .hint = QStringLiteral("请输入Cloudflare邮箱账号"),
        .initialText = CdnAccountForm::account(m_record),
        .valueCheck =
            [this](const QString &text) {
                // m_key is still null while this input is being built, so the check must not run
                // before the constructor has assigned both inputs.
                return refusalFor(QStringLiteral("account"), text, m_key->text());
            },
    });
    m_account->setObjectName(QStringLiteral("accountInput"));
    column->addWidget(formRow(QStringLiteral("账号"), m_account));
    m_key = new TextInput({
        .hint = QStringLiteral("请输入Global API Key"),
        .initialText = CdnAccountForm::key(m_record),
        .hiddenText = true,
        .valueCheck =
            [this](const QString &text) {
                return refusalFor(QStringLiteral("key"), m_account->text(), text);
            },
    });
    m_key->setObjectName(QStringLiteral("keyInput"));
    column->addWidget(formRow(QStringLiteral("API密钥"), m_key));
    column->addStretch(1);

    column->addWidget(DialogParts::deleteOrCancelRow(
        this, m_edit, [this] { remove(); }, [this] { submit(); }));
}

QCoro::Task<> CdnAccountDialog::submit()
{
    QPointer self(this);
    if (!FormValidator{m_account, m_key}.validate())
        co_return;
    // m_record changes before the outcome is known: after a failed save it already holds the typed
    // values, and the dialog stays open for another try.
    m_record = CdnAccountForm::withApi(m_record, m_account->text(), m_key->text());
    showStatusToastFor(this, QStringLiteral("正在保存令牌"));
    const QString base = JsonRead::text(m_record.value(QStringLiteral("base")), CdnAccounts::cloudflareBase);
    const QString name = JsonRead::text(m_record.value(QStringLiteral("name")));
    const QJsonObject api = JsonRead::object(m_record.value(QStringLiteral("api")));
    const qint64 id = JsonRead::integer(m_record.value(QStringLiteral("id")), 0);
    const BackendReply reply = co_await saveCdnAccount(base, name, api, id);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    // The dialog may have been closed while the request ran; it must not be finished a second
    // time.
    if (!isFinished())
        finish(reply.object(QStringLiteral("account")));
}

QCoro::Task<> CdnAccountDialog::remove()
{
    QPointer self(this);
    const bool confirmed = co_await confirmPermanentDelete(this, QStringLiteral("当前Cloudflare账号"));
    // The question is itself a wait, so nothing is sent if the dialog was closed or destroyed
    // meanwhile.
    if (!self || !confirmed || isFinished())
        co_return;
    showStatusToastFor(this);
    const qint64 id = JsonRead::integer(m_record.value(QStringLiteral("id")), 0);
    const BackendReply reply = co_await deleteCdnAccount(id);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    // A saved account is an object too; callers recognise a delete by the is_del key.
    if (!isFinished())
        finish(QJsonObject{{QStringLiteral("is_del"), true}});
}

QCoro::Task<std::optional<QJsonObject>> openCdnAccountDialog(QJsonObject account)
{
    auto *dialog = new CdnAccountDialog(account);
    const QJsonValue result = co_await showDialog(dialog);
    // Only an object counts as a result; any other value the dialog closes with becomes nothing.
    if (result.isObject())
        co_return result.toObject();
    co_return std::nullopt;
}
