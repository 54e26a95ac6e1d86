/*
 * Builds the form from four checked inputs and two buttons, then saves it in a coroutine. Each
 * input's check receives m_form with the typed text, and saving reads its values from m_form
 * instead of the inputs. Validation therefore has to pass before the request is put together.
 */
#include "frame/first_admin_dialog.h"

#include "account/account_validators.h"
#include "account/sign_in.h"
#include "base/json_read.h"
#include "common/navigation/navigation.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

FirstAdminDialog::FirstAdminDialog(QWidget *parent)
    : AlertDialog(Style::Closable, QStringLiteral("设置管理员"), QString(), parent), m_form(firstAdminForm())
{
    setObjectName(QStringLiteral("firstAdminDialog"));
    setMinimumWidth(420);

    auto *fields = new QWidget;
    fields->setObjectName(QStringLiteral("firstAdminForm"));
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The input starts without a parent; adding it to the column, which is already installed on
    // fields, gives it one. The check is moved into the input, and its captured this reaches
    // m_form at the time of each call.
    auto addField = [&](const QString &name, const QString &hint, bool hidden, TextInput::ValueCheck check) {
        auto *input = new TextInput({.hint = hint, .hiddenText = hidden, .valueCheck = std::move(check)});
        input->setObjectName(name);
        column->addWidget(input);
        m_validator.addField(input);
    };
    addField(QStringLiteral("usernameInput"), QStringLiteral("用户名"), false,
             [this](const QString &text) { return AccountValidators::validateUsername(text, m_form); });
    addField(QStringLiteral("passwordInput"), QStringLiteral("密码"), true,
             [this](const QString &text) { return AccountValidators::validatePassword(text, m_form); });
    addField(QStringLiteral("repeatPasswordInput"), QStringLiteral("再输入一次密码"), true,
             [this](const QString &text) { return AccountValidators::validateRepeatPassword(text, m_form); });
    addField(QStringLiteral("emailInput"), QStringLiteral("邮箱账号,作为找回密码的依据"), false,
             [this](const QString &text) { return AccountValidators::validateEmail(text, m_form); });
    setContent(fields);

    QPushButton *cancel = addButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("buttonRole", QStringLiteral("grey"));
    connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
    m_save = addButton(QStringLiteral("保存"), true);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("buttonRole", QStringLiteral("primary"));
    connect(m_save, &QPushButton::clicked, this, &FirstAdminDialog::saveFirstAdmin);
}

QCoro::Task<> FirstAdminDialog::saveFirstAdmin()
{
    // The dialog can be destroyed while the coroutine is suspended, and this pointer then turns
    // null.
    QPointer self(this);
    // The disabled button doubles as the mark of a request under way: a second call returns here
    // without validating again.
    if (!m_save->isEnabled() || !m_validator.validate())
        co_return;
    m_save->setEnabled(false);
    showStatusToast(QStringLiteral("设置管理员"));
    // The values are copied into locals, which live in the coroutine frame, so they last through
    // the wait even if the dialog does not.
    const QString username = JsonRead::text(m_form.value(QStringLiteral("username")));
    const QString password = JsonRead::text(m_form.value(QStringLiteral("password")));
    const QString email = JsonRead::text(m_form.value(QStringLiteral("email")));
    const BackendReply reply = co_await createFirstAdmin(username, password, email);
    // Comes before any member is touched after the wait.
    if (!self)
        co_return;
    // Enabled again on both outcomes, so a refused save can be repeated.
    m_save->setEnabled(true);
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    // Done before the route changes, because going home closes this dialog; no member is used
    // after that.
    dismissStatusToast();
    // The new administrator signs in through the home screen's authorisation and the login.
    resetToRoute(QStringLiteral("/"));
}
