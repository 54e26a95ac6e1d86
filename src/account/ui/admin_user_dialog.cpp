/*
 * Edits one user record in a modal dialog and hands the form back to the awaiting caller. The
 * dialog owns its copy of the form; the two inputs' checks receive that copy, and submit sends it
 * once the validator passes. m_saving blocks a second submit and both ways of closing while a
 * request is pending. openAdminUserDialog wraps creation, display and result in one coroutine, and
 * ties the dialog's life to the screen that opened it.
 */
#include "account/ui/admin_user_dialog.h"

#include "account/account_validators.h"
#include "account/admin_users.h"
#include "base/json_read.h"
#include "common/overlay/overlay.h"
#include "common/style/style.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kFormWidth = 370;
constexpr int kFormHeight = 200;
constexpr int kLabelWidth = 70;

// The fixed label width lines up the fields of all rows, and the stretch of 1 gives the field the
// remaining width. The returned row has no parent until the caller adds it to a layout.
QWidget *labelledRow(const QString &label, QWidget *field)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TextLabel *text = UiHelpers::plainText(label, {}, 1, Style::text87);
    text->setFixedWidth(kLabelWidth);
    layout->addWidget(text, 0, Qt::AlignVCenter);
    layout->addWidget(field, 1);
    return row;
}
} // namespace

AdminUserDialog::AdminUserDialog(QJsonObject form, QWidget *parent)
    : DialogLayer(parent), m_form(std::move(form))
{
    setObjectName(QStringLiteral("adminUserDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(UiHelpers::dialogTitlePadding);
    // The title is worked out once from the form as it was passed in, so later typing does not
    // change it.
    auto *title = new TextLabel(AdminUsers::dialogTitle(m_form));
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setTextRole(QStringLiteral("dialogTitle"));
    title->setColor(Style::text87);
    titleRow->addWidget(title, 1, Qt::AlignVCenter);
    // While a save runs the dialog stays until its reply, so that the list reloads after it
    // and a refusal can be shown.
    titleRow->addWidget(UiHelpers::dialogCloseButton([this] {
                            if (!m_saving)
                                finish();
                        }),
                        0, Qt::AlignVCenter);
    column->addLayout(titleRow);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(UiHelpers::dialogContentPadding);
    content->setSpacing(10);
    auto *fields = new QWidget;
    fields->setObjectName(QStringLiteral("adminUserForm"));
    fields->setFixedSize(kFormWidth, kFormHeight);
    auto *rows = new QVBoxLayout(fields);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    auto *username = new TextInput({
        .hint = QStringLiteral("输入用户名"),
        .initialText = JsonRead::text(m_form.value(QStringLiteral("username"))),
        .valueCheck =
            [this](const QString &text) { return AccountValidators::validateUsername(text, m_form); },
    });
    username->setObjectName(QStringLiteral("usernameInput"));
    auto *password = new TextInput({
        .hint = QStringLiteral("输入密码"),
        .initialText = JsonRead::text(m_form.value(QStringLiteral("password"))),
        .hiddenText = true,
        .valueCheck =
            [this](const QString &text) { return AccountValidators::validatePassword(text, m_form); },
    });
    password->setObjectName(QStringLiteral("passwordInput"));
    rows->addWidget(labelledRow(QStringLiteral("用户名"), username));
    rows->addWidget(labelledRow(QStringLiteral("密码"), password));
    // Two rows do not fill the fixed 200 pixels of height; the stretch absorbs the rest and keeps
    // them at the top.
    rows->addStretch(1);
    // Built once both inputs exist. A further field has to be listed here too, or submit would
    // send the form without checking it.
    m_validator = FormValidator{username, password};
    content->addWidget(fields);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("buttonRole", QStringLiteral("grey"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Unlike the close button, cancel passes the form on, so the caller gets an object and can
        // keep the values.
        if (!m_saving)
            finish(m_form);
    });
    m_submit = new QPushButton(QStringLiteral("提交"));
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_submit->setProperty("buttonRole", QStringLiteral("primary"));
    connect(m_submit, &QPushButton::clicked, this, &AdminUserDialog::submit);
    buttons->addWidget(cancel);
    buttons->addWidget(m_submit);
    content->addLayout(buttons);
    column->addLayout(content);
}

QCoro::Task<> AdminUserDialog::submit()
{
    QPointer self(this);
    // The saving test comes first, so a repeated call during a request does not even run the
    // checks, which have access to m_form. If a check fails, nothing is sent and the dialog stays
    // open.
    if (m_saving || !m_validator.validate())
        co_return;
    // No busy overlay during a save: the button waits instead.
    m_saving = true;
    m_submit->setEnabled(false);
    const BackendReply reply = co_await AdminUsers::saveUser(m_form);
    // The dialog may have been destroyed during the request, for example along with its parent;
    // the flag and the button are touched only after this test.
    if (!self)
        co_return;
    m_saving = false;
    m_submit->setEnabled(true);
    if (!reply.ok())
        showErrorToast(reply.msg());
    finish(m_form);
}

QCoro::Task<std::optional<QJsonObject>> openAdminUserDialog(QObject *context, QJsonObject form)
{
    auto *dialog = new AdminUserDialog(std::move(form));
    // If the opening screen is destroyed first, the dialog finishes without a form and the wait
    // below can end. The dialog is also the connection's receiver, so once it is gone the lambda
    // can no longer run on a dead pointer.
    if (context)
        QObject::connect(context, &QObject::destroyed, dialog, [dialog] { dialog->finish(); });
    const QJsonValue closed = co_await showDialog(dialog);
    // Only an object counts as a returned form. Any other value becomes nullopt, which addUser
    // takes as leaving its stored form alone; an empty object would still be passed on.
    if (!closed.isObject())
        co_return std::nullopt;
    co_return closed.toObject();
}
