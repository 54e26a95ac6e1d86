/*
 * Collects an e-mail and a Global API key, saves them as a Cloudflare account and closes the
 * dialog around the form with the result. submit checks the input, sends the request and, on
 * success, climbs the parent chain to the DialogLayer it has to finish. The form stores no link to
 * that dialog, so it can be built without a parent and placed later. After a refusal or a failed
 * save the form stays open with its text.
 */
#include "servers/ui/cloudflare_quick_add_form.h"

#include "common/dialogs/dialog_layer.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "servers/cdn_account_requests.h"
#include "servers/ui/cdn_account_actions.h"
#include "common/dialogs/dialog_parts.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kLabelWidth = 70;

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

// The dialog layer the widget sits in.
DialogLayer *enclosingDialog(QWidget *widget)
{
    // Starts at the widget itself and climbs its parents; the result is null when none of them is
    // a DialogLayer.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *dialog = qobject_cast<DialogLayer *>(w))
            return dialog;
    }
    return nullptr;
}
} // namespace

CloudflareQuickAddForm::CloudflareQuickAddForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cloudflareQuickAddForm"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_account = new TextInput({.hint = QStringLiteral("请输入Cloudflare邮箱账号")});
    m_account->setObjectName(QStringLiteral("accountInput"));
    column->addWidget(formRow(QStringLiteral("账号"), m_account));
    m_key = new TextInput({.hint = QStringLiteral("请输入Global API Key"), .hiddenText = true});
    m_key->setObjectName(QStringLiteral("keyInput"));
    column->addWidget(formRow(QStringLiteral("API密钥"), m_key));

    auto *bottom = new QWidget;
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    TextLabel *link = UiHelpers::smallWrapText(
        QStringLiteral("没有API密钥？去获取"), [] { openCdnApiTokenPage(); }, 1, Style::indigoAccent);
    link->setObjectName(QStringLiteral("apiTokenLink"));
    bottomLayout->addWidget(link, 0, Qt::AlignVCenter);
    bottomLayout->addStretch(1);
    QPushButton *submitButton = DialogParts::actionButton(QStringLiteral("提交"), QStringLiteral("primary"),
                                                          QStringLiteral("submitButton"));
    submitButton->setDefault(true);
    connect(submitButton, &QPushButton::clicked, this, &CloudflareQuickAddForm::submit);
    bottomLayout->addWidget(submitButton);
    column->addWidget(bottom);
    column->addStretch(1);
}

QCoro::Task<> CloudflareQuickAddForm::submit()
{
    QPointer self(this);
    // Trimming first makes input of only spaces count as empty, and spaces pasted around the key
    // are not sent.
    const QString account = m_account->text().trimmed();
    const QString key = m_key->text().trimmed();
    if (account.isEmpty() || key.isEmpty()) {
        showInfoToast(QStringLiteral("请输入账号和密钥"));
        co_return;
    }
    showStatusToast(QStringLiteral("正在保存令牌"));
    const QJsonObject api{{QStringLiteral("account"), account}, {QStringLiteral("key"), key}};
    // The name is left empty and no id is given; the account picker lists such an account by its
    // e-mail.
    const BackendReply reply = co_await saveCdnAccount(CdnAccounts::cloudflareBase, QString(), api);
    // The form may have gone together with its dialog during the save; its parent chain cannot be
    // followed then.
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    // Looked up only now, because the form gets its place in a dialog after construction.
    DialogLayer *dialog = enclosingDialog(this);
    // The dialog may have finished or been hidden while the save ran; the saved account is then
    // not handed on.
    if (dialog && !dialog->isFinished() && dialog->isVisible())
        dialog->finish(reply.object(QStringLiteral("account")));
}
