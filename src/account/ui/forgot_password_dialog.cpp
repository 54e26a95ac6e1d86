/*
 * Builds the password recovery form and runs its two requests, sending a code and resetting the
 * password. The fields work on a form owned by the PasswordRecovery child, which also makes the
 * requests and counts down. Each request is a coroutine that suspends the handler, then turns the
 * returned Notice into a toast. Since the dialog can be destroyed during either wait, both check a
 * QPointer before touching a member again.
 */
#include "account/ui/forgot_password_dialog.h"

#include "account/account_validators.h"
#include "account/password_recovery.h"
#include "common/overlay/overlay.h"
#include "common/style/style.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int kDialogWidth = 320;
constexpr int kLabelWidth = 60;

// Puts a fixed-width label, the field and an optional widget in one row. The layout reparents all
// of them to the row, so the caller only has to place the row itself. In the 320 px dialog the 20
// px side margins leave 280 px: 60 go to the label and 220 to the field, less 4 px and the
// trailing widget's width when there is one.
QWidget *labelledRow(const QString &label, QWidget *field, QWidget *trailing = nullptr)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TextLabel *text = UiHelpers::plainText(label, {}, 1, Style::text87);
    text->setFixedWidth(kLabelWidth);
    layout->addWidget(text, 0, Qt::AlignVCenter);
    layout->addWidget(field, 1);
    if (trailing) {
        layout->addSpacing(4);
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    return row;
}

// Kind None is an outcome without a message: it shows nothing, and the caller clears any status
// toast itself.
void showNotice(const PasswordRecovery::Notice &notice)
{
    switch (notice.kind) {
    case PasswordRecovery::Notice::Kind::None:
        break;
    case PasswordRecovery::Notice::Kind::Info:
        showInfoToast(notice.text);
        break;
    case PasswordRecovery::Notice::Kind::Error:
        showErrorToast(notice.text);
        break;
    case PasswordRecovery::Notice::Kind::Success:
        showSuccessToast(notice.text);
        break;
    }
}
} // namespace

ForgotPasswordDialog::ForgotPasswordDialog(const QJsonObject &admin, QWidget *parent)
    : DialogLayer(parent), m_recovery(new PasswordRecovery(admin, this))
{
    setObjectName(QStringLiteral("forgotPasswordDialog"));
    setFixedWidth(kDialogWidth);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(10);
    auto *title = new TextLabel(QStringLiteral("忘记密码"));
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setTextRole(QStringLiteral("dialogTitle"));
    title->setColor(Style::text87);
    column->addWidget(title);
    column->addSpacing(4);

    // The field lambdas keep this reference as long as the fields exist, so form() must go on
    // returning the same object. The recovery is made once, in the initialiser list, and is not
    // replaced.
    QJsonObject &form = m_recovery->form();
    m_username = new TextInput({
        .hint = QStringLiteral("请输入用户名"),
        .initialText = m_recovery->username(),
        .valueCheck =
            [&form](const QString &text) { return AccountValidators::validateUsername(text, form); },
        // Every change is kept at once: the code button sends to the name as it stands.
        .onChange = [&form](const QString &text) { form.insert(QStringLiteral("username"), text); },
    });
    m_username->setObjectName(QStringLiteral("usernameInput"));
    column->addWidget(labelledRow(QStringLiteral("用户名"), m_username));

    m_code = new TextInput({
        .hint = QStringLiteral("验证码"),
        .valueCheck = [&form](const QString &text) { return AccountValidators::validateCode(text, form); },
    });
    m_code->setObjectName(QStringLiteral("codeInput"));
    m_codeButton = new QPushButton;
    m_codeButton->setObjectName(QStringLiteral("sendCodeButton"));
    m_codeButton->setProperty("buttonRole", QStringLiteral("link"));
    m_codeButton->setCursor(Qt::PointingHandCursor);
    // Without focus on click, the keyboard stays in the field being typed in.
    m_codeButton->setFocusPolicy(Qt::NoFocus);
    connect(m_codeButton, &QPushButton::clicked, this, &ForgotPasswordDialog::sendForgetCode);
    column->addWidget(labelledRow(QStringLiteral("验证码"), m_code, m_codeButton));

    m_password = new TextInput({
        .hint = QStringLiteral("请输入新密码"),
        .hiddenText = true,
        .valueCheck =
            [&form](const QString &text) { return AccountValidators::validateNewPassword(text, form); },
    });
    m_password->setObjectName(QStringLiteral("newPasswordInput"));
    column->addWidget(labelledRow(QStringLiteral("新密码"), m_password));
    // Covers all three fields and is used for the reset alone. Sending a code does not run it, as
    // the code and new password are still empty then; sendRefusal() decides there.
    m_validator = FormValidator{m_username, m_code, m_password};

    column->addSpacing(6);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("buttonRole", QStringLiteral("grey"));
    cancel->setMinimumWidth(0);
    // While the reset runs the dialog stays for its answer.
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (!m_resetting)
            finish(false);
    });
    m_reset = new QPushButton(QStringLiteral("重设密码"));
    m_reset->setObjectName(QStringLiteral("resetPasswordButton"));
    m_reset->setProperty("buttonRole", QStringLiteral("primary"));
    m_reset->setMinimumWidth(0);
    connect(m_reset, &QPushButton::clicked, this, &ForgotPasswordDialog::submitPasswordReset);
    // Equal stretch splits the 280 px row, less the 10 px gap, into 135 px for each button.
    buttons->addWidget(cancel, 1);
    buttons->addWidget(m_reset, 1);
    column->addLayout(buttons);

    connect(m_recovery, &PasswordRecovery::countdownChanged, this, &ForgotPasswordDialog::showCountdown);
    // Whatever closes the dialog ends its countdown.
    connect(this, &DialogLayer::finished, m_recovery, &PasswordRecovery::stopCountdown);
    // The code button was created without text, so this first call gives it its caption before any
    // countdown signal arrives.
    showCountdown();
}

void ForgotPasswordDialog::showCountdown()
{
    m_codeButton->setText(m_recovery->codeButtonText());
    m_codeButton->setProperty("waiting", m_recovery->isCountingDown());
    // A style sheet does not re-evaluate its property selectors when a dynamic property changes;
    // taking the style off and putting it on again makes the new "waiting" value visible.
    m_codeButton->style()->unpolish(m_codeButton);
    m_codeButton->style()->polish(m_codeButton);
}

QCoro::Task<> ForgotPasswordDialog::sendForgetCode()
{
    QPointer self(this);
    // Asked before the status toast goes up, so a refusal ends here with no request made and
    // nothing to dismiss.
    if (const auto refusal = m_recovery->sendRefusal()) {
        showErrorToast(*refusal);
        co_return;
    }
    showStatusToastFor(this, QStringLiteral("正在发送验证码"));
    const PasswordRecovery::Notice notice = co_await m_recovery->sendCode();
    if (!self)
        co_return;
    // The other kinds bring a toast of their own; None brings nothing, so the status toast has to
    // be taken down here.
    if (notice.kind == PasswordRecovery::Notice::Kind::None)
        dismissStatusToast();
    showNotice(notice);
}

QCoro::Task<> ForgotPasswordDialog::submitPasswordReset()
{
    QPointer self(this);
    // The flag is tested first, so a second call during a reset neither validates again nor sends
    // another request. A failed validation leaves before the flag is set, and the button stays
    // usable.
    if (m_resetting || !m_validator.validate())
        co_return;
    // No busy overlay: the button waits instead.
    m_resetting = true;
    m_reset->setEnabled(false);
    const PasswordRecovery::Notice notice = co_await m_recovery->resetPassword();
    if (!self)
        co_return;
    // Cleared before the notice is shown, so that after a failure both "取消" and another attempt
    // work again.
    m_resetting = false;
    m_reset->setEnabled(true);
    showNotice(notice);
    // The recovery decides whether an outcome ends the dialog; otherwise it stays open with what
    // was typed.
    if (notice.closeDialog)
        finish(true);
}
