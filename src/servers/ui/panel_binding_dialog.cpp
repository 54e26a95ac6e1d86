/*
 * Collects a panel vendor account, has the back-end verify it or bind a server to it, and hands it
 * to the caller as a JSON object. bindPanelAccount() shows the dialog and waits; the "绑定" button
 * starts bind(), which validates, sends the account, saves it, and then finishes the dialog with
 * m_form. The cache tick goes into m_form as it changes, while the name and password are copied in
 * only when a bind starts. An empty object stands for "no account", so both cancelling and a
 * vanished context end that way.
 */
#include "servers/ui/panel_binding_dialog.h"

#include "base/json_read.h"
#include "common/dialogs/common_actions.h"
#include "common/forms/form_validator.h"
#include "common/forms/labelled_checkbox.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "servers/bt_account_form.h"
#include "servers/panel_requests.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kUsername = QStringLiteral("username");
const QString kPassword = QStringLiteral("password");
const QString kCache = QStringLiteral("cache");

// Runs the check over both values and picks out the refusal of one field, so each input shows its
// own message only. With several refusals for the same field the first wins; nullopt means the
// field is accepted.
std::optional<QString> refusalFor(const QString &field, const QString &username, const QString &password)
{
    for (const FieldRefusal &refusal : BtAccountForm::check(username, password)) {
        if (refusal.field == field)
            return refusal.message;
    }
    return std::nullopt;
}
} // namespace

PanelBindingDialog::PanelBindingDialog(qint64 hostId, QWidget *parent)
    : AlertDialog(Style::Plain, QStringLiteral("绑定宝塔账号"),
                  QStringLiteral("宝塔官方规定中文版宝塔面板必须绑定账号"), parent),
      m_hostId(hostId), m_form(BtAccountForm::startForm())
{
    setObjectName(QStringLiteral("panelBindingDialog"));
    setClosesOnEscape(false);
    setClosesOnOutsideClick(false);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("panelBindingContent"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The two checks read each other's input when they run, not when they are built. Neither may
    // run before m_password is assigned below.
    m_phone = new TextInput({
        .hint = QStringLiteral("手机号"),
        .initialText = JsonRead::text(m_form.value(kUsername)),
        .valueCheck = [this](const QString &text) { return refusalFor(kUsername, text, m_password->text()); },
    });
    m_phone->setObjectName(QStringLiteral("phoneInput"));
    column->addWidget(m_phone);
    m_password = new TextInput({
        .hint = QStringLiteral("密码"),
        .initialText = JsonRead::text(m_form.value(kPassword)),
        .hiddenText = true,
        .valueCheck = [this](const QString &text) { return refusalFor(kPassword, m_phone->text(), text); },
    });
    m_password->setObjectName(QStringLiteral("passwordInput"));
    column->addWidget(m_password);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto *cacheLabel = new TextLabel(QStringLiteral("下次自动使用该账号"));
    cacheLabel->setTextRole(QStringLiteral("plain"));
    cacheLabel->setColor(::Style::text87);
    // A start form without a cache value counts as ticked. Changes go straight into m_form, so the
    // account returned carries the tick as it stands when the dialog finishes, even if it was
    // changed during a request.
    m_cache = new LabelledCheckbox({
        .value = JsonRead::boolean(m_form.value(kCache), true),
        .label = cacheLabel,
        .onChange = [this](bool value) { m_form.insert(kCache, value); },
    });
    m_cache->setObjectName(QStringLiteral("cacheBox"));
    row->addWidget(m_cache);
    row->addStretch(1);
    TextLabel *register_ = UiHelpers::smallWrapText(
        QStringLiteral("注册宝塔账号"), [] { openInBrowser(BtAccountForm::registrationUrl().toString()); }, 1,
        ::Style::indigoAccent);
    register_->setObjectName(QStringLiteral("registerLink"));
    row->addWidget(register_, 0, Qt::AlignVCenter);
    column->addLayout(row);
    setContent(body);

    QPushButton *cancelButton = addButton(QStringLiteral("取消"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setProperty("buttonRole", QStringLiteral("grey"));
    connect(cancelButton, &QPushButton::clicked, this, &PanelBindingDialog::cancel);
    QPushButton *bindButton = addButton(QStringLiteral("绑定"), true);
    bindButton->setObjectName(QStringLiteral("bindButton"));
    bindButton->setProperty("buttonRole", QStringLiteral("primary"));
    connect(bindButton, &QPushButton::clicked, this, &PanelBindingDialog::bind);
}

void PanelBindingDialog::cancel()
{
    // Emptying the form before finishing drops whatever an earlier bind attempt put there, so the
    // caller sees an empty object and form() agrees with it.
    m_form = QJsonObject();
    finish(m_form);
}

// Started by a click, with nobody awaiting the task. The widget can be destroyed at every
// co_await, so self is tested before a member is touched again. A refusal at either step shows its
// message and leaves the dialog open for another try.
QCoro::Task<> PanelBindingDialog::bind()
{
    QPointer self(this);
    if (!FormValidator{m_phone, m_password}.validate())
        co_return;
    // These copies keep the steps consistent: the pair that was checked is the pair that gets
    // saved, even if the fields are edited while a request is running.
    const QString username = m_phone->text();
    const QString password = m_password->text();
    m_form.insert(kUsername, username);
    m_form.insert(kPassword, password);

    showStatusToastFor(this, QStringLiteral("正在绑定宝塔账号"));
    BackendReply reply;
    // A hostId of 7 binds server 7 to the account; 0 or a negative id only checks it. Both ways
    // meet in reply and share the handling below.
    if (m_hostId > 0) {
        auto bound = co_await bindHostBtAccount(m_hostId, username, password);
        reply = bound;
    } else {
        auto checked = co_await checkBtAccount(username, password);
        reply = checked;
    }
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    // Reached only after the check or binding succeeded, so a refused account is not saved. A
    // failure here keeps the dialog open although the earlier step has already taken effect on the
    // back-end.
    const BackendReply saved = co_await saveBtAccount(username, password);
    if (!self)
        co_return;
    if (!saved.ok()) {
        showErrorToast(saved.msg());
        co_return;
    }
    dismissStatusToast();
    // The dialog may have been closed during the requests, for instance by its context going away;
    // it must not be finished a second time.
    if (!isFinished())
        finish(m_form);
}

QCoro::Task<QJsonObject> bindPanelAccount(QObject *context, qint64 hostId)
{
    auto *dialog = new PanelBindingDialog(hostId);
    // Closes the alert with its context, so that the await below ends instead of waiting for a
    // click. With dialog as the receiver, the connection disappears once the dialog is destroyed.
    if (context)
        QObject::connect(context, &QObject::destroyed, dialog, [dialog] { dialog->finish(); });
    const QJsonValue result = co_await showDialog(dialog);
    // Finishing without a value gives no object, and toObject() turns that into an empty one, the
    // same as a cancel.
    const QJsonObject account = result.toObject();
    // Where the password cannot be protected the account is bound all the same and the person
    // is told; the one remembered before stays.
    if (!account.isEmpty() && !BtAccountForm::remember(account))
        tellNotKeptLocally();
    co_return account;
}
