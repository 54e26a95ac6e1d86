/*
 * Shows a dialog for the website administrator's account and hands the entered values back to the
 * awaiting caller. The dialog's fields, check box and buttons work on one shared AccountForm,
 * which the coroutine keeps alive while it waits. Confirming first runs the field checks, which
 * also copy the texts into the form, then the password rules; only then does the dialog close with
 * true. After that the values are stored, if there is a settings store, and returned.
 */
#include "building/ui/site_admin_account.h"

#include "base/app_globals.h"
#include "base/json_read.h"
#include "base/settings_store.h"
#include "building/site_admin_config.h"
#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/common_actions.h"
#include "common/forms/form_validator.h"
#include "common/forms/labelled_checkbox.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QGridLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace {
// State shared between the coroutine and the dialog's callbacks. The coroutine holds the lasting
// reference; the callbacks hold weak ones and do nothing to the form once it is gone.
struct AccountForm
{
    QJsonObject values;
    FormValidator validator;
};

// Creates one input, prefilled from the form, and registers it with the validator. The value check
// doubles as the write-back: an accepted text is put into the form under key, so values is current
// only after validation.
TextInput *field(const std::shared_ptr<AccountForm> &form, const QString &key, const QString &hint,
                 const QString &emptyMessage, bool hidden, const QString &name)
{
    std::weak_ptr<AccountForm> weak = form;
    auto *input = new TextInput({
        .hint = hint,
        .initialText = JsonRead::text(form->values.value(key)),
        .hiddenText = hidden,
        .valueCheck = [weak, key, emptyMessage](const QString &text) -> std::optional<QString> {
            // The trimmed text is what gets stored: " admin " is kept as "admin", and blanks alone
            // count as empty.
            const QString trimmed = text.trimmed();
            if (trimmed.isEmpty())
                return emptyMessage;
            if (auto owner = weak.lock())
                owner->values.insert(key, trimmed);
            return std::nullopt;
        },
        .padding = QMargins(12, 9, 12, 9),
    });
    input->setObjectName(name);
    form->validator.addField(input);
    return input;
}
} // namespace

QCoro::Task<QJsonObject> askSiteAdminAccount(QObject *context)
{
    // Tells after the wait whether the context still exists.
    QPointer<QObject> guard(context);
    SettingsStore *store = globals().settings;
    auto form = std::make_shared<AccountForm>();
    // Without a settings store the dialog starts from an empty form, and nothing is saved at the
    // end.
    form->values = store ? SiteAdminConfig::load(*store) : SiteAdminConfig::emptyForm();

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("siteAdminForm"));
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(0, 12, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    const struct
    {
        QString label, key, hint, empty, name;
        bool hidden;
    } rows[] = {
        {QStringLiteral("账号"), QStringLiteral("a_user"), QStringLiteral("输入网站后台管理员账号"),
         QStringLiteral("请输入管理员账号"), QStringLiteral("adminUserInput"), false},
        {QStringLiteral("密码"), QStringLiteral("a_pwd"), QStringLiteral("输入网站后台管理员密码"),
         QStringLiteral("请输入管理员密码"), QStringLiteral("adminPasswordInput"), true},
        {QStringLiteral("邮箱"), QStringLiteral("a_email"), QStringLiteral("管理员邮箱"),
         QStringLiteral("请输入管理员邮箱"), QStringLiteral("adminEmailInput"), false},
    };
    int line = 0;
    for (const auto &row : rows) {
        grid->addWidget(UiHelpers::plainText(row.label, {}, 1, Style::text87), line, 0);
        grid->addWidget(field(form, row.key, row.hint, row.empty, row.hidden, row.name), line, 1);
        ++line;
    }
    std::weak_ptr<AccountForm> weak = form;
    // Ticked by default when the form has no usable a_cache value. A change is written to the form
    // at once, without waiting for validation as the inputs do.
    auto *keep = new LabelledCheckbox({
        .value = JsonRead::boolean(form->values.value(QStringLiteral("a_cache")), true),
        .label = UiHelpers::plainText(QStringLiteral("保留账号，下次自动填写。"), {}, 1, Style::text87),
        .onChange =
            [weak](bool value) {
                if (auto owner = weak.lock())
                    owner->values.insert(QStringLiteral("a_cache"), value);
            },
    });
    keep->setObjectName(QStringLiteral("keepAccountBox"));
    grid->addWidget(keep, line, 1);
    content->setMinimumWidth(380);

    ConfirmDialogOptions options{
        .title = QStringLiteral("设置网站后台账号"),
        .message = QStringLiteral("请设置网站后台管理员账号密码及邮箱"),
        .content = content,
        .cancelText = QStringLiteral("取消"),
        .confirmText = QStringLiteral("保存"),
        .onConfirm =
            [weak](AlertDialog *alert) {
                auto owner = weak.lock();
                // Must come before the values are read, since validating is what moves the texts
                // into the form. Each plain return here leaves the dialog open for correction.
                if (!owner || !owner->validator.validate())
                    return;
                const QString user = JsonRead::text(owner->values.value(QStringLiteral("a_user")));
                const QString password = JsonRead::text(owner->values.value(QStringLiteral("a_pwd")));
                // Compares the trimmed texts exactly, so "Admin" and "admin" count as different.
                if (user == password) {
                    showInfoToast(QStringLiteral("账号密码不要设置成一样的，不安全！"));
                    return;
                }
                // An empty answer means the password is accepted; otherwise the answer is the
                // message to show.
                const QString refusal = checkSiteAdminPassword(password);
                if (!refusal.isEmpty()) {
                    showInfoToast(refusal);
                    return;
                }
                alert->finish(true);
            },
        .onCancel =
            [weak](AlertDialog *alert) {
                // Drops the entered data, password included, before the dialog closes.
                if (auto owner = weak.lock())
                    owner->values = {};
                alert->finish(false);
            },
    };
    const QJsonValue closed = co_await showConfirmDialog(context, std::move(options));
    // Any result other than true, not just the cancel button's false, ends with an empty object
    // and leaves the settings as they were.
    if (!guard || closed != QJsonValue(true))
        co_return QJsonObject();
    // Where the password cannot be protected the account is used all the same and the person
    // is told; the one remembered before stays.
    if (store && !SiteAdminConfig::store(*store, form->values))
        tellNotKeptLocally();
    // The result holds the a_cache choice as well as the three texts.
    co_return form->values;
}
