/*
 * Builds an account form from the fields its provider's kind asks for, then runs the save and
 * delete requests as coroutines. Everything works on m_record: a drop-down writes its choice there
 * at once, while typed text stays in the inputs until submit() has validated them. After a request
 * has been awaited, a QPointer tells whether the dialog still exists and isFinished() whether it
 * has already closed, and only then does finish() hand over the result.
 */
#include "writing/ui/api_account_dialog.h"

#include "base/json_read.h"
#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/common_actions.h"
#include "common/dialogs/dialog_parts.h"
#include "common/forms/dropdown_select.h"
#include "common/forms/form_validator.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "writing/api_account_requests.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 400;
constexpr int kLabelWidth = 80;
constexpr QMargins kFieldPadding{12, 9, 12, 9};

using Field = ApiAccountForm::Field;

QString text(const QJsonObject &record, const QString &key)
{
    return JsonRead::text(record.value(key));
}
} // namespace

// The kind is settled once, from the account's name. The form height, the fields, the delete
// button and the alias rule in submit() all follow it, so it has to be set before the body runs.
ApiAccountDialog::ApiAccountDialog(const QJsonObject &account, DialogLauncher::ApiAccountOptions options,
                                   QWidget *parent)
    : DialogLayer(parent), m_options(options), m_record(ApiAccountForm::workingCopy(account, options.addMode)),
      m_kind(ApiProviders::formKind(text(account, QStringLiteral("name"))))
{
    setObjectName(QStringLiteral("apiAccountDialog"));
    setClosesOnOutsideClick(true);
    const QString name = text(m_record, QStringLiteral("name"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    TextLabel *console = UiHelpers::smallWrapText(
        QStringLiteral("没有API？去申请"), [this] { openConsole(); }, 1, Style::indigoAccent);
    console->setObjectName(QStringLiteral("consoleLink"));
    outer->addWidget(DialogParts::titleRow(this, ApiAccountForm::title(name, options.addMode), console));

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("apiAccountContent"));
    const QMargins padding = UiHelpers::dialogContentPadding;
    // The form's height is the least it takes; rows are never squeezed below their own height.
    content->setFixedWidth(kContentWidth + padding.left() + padding.right());
    content->setMinimumHeight(ApiAccountForm::formHeight(m_kind));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(padding);
    column->setSpacing(10);
    outer->addWidget(content);

    // The loop order matters twice: it is the order on screen and, because makeField() registers
    // each control, the order in which submit() hands them to the validator.
    const QList<Field> fields = ApiAccountForm::fields(m_kind, ApiAccountForm::api(m_record));
    for (const Field &field : fields)
        column->addWidget(DialogParts::fieldRow(field.label, makeField(field), kLabelWidth));
    column->addStretch(1);

    const bool deletes = ApiAccountForm::offersDelete(m_kind, options.addMode, options.allowDelete,
                                                      JsonRead::integer(m_record.value(QStringLiteral("status")), 0));
    column->addWidget(DialogParts::deleteOrCancelRow(
        this, deletes, [this] { remove(); }, [this] { submit(); }));
}

// Makes the control for one field and registers it. Both kinds go to m_fields for validation, but
// only text inputs go to m_texts, because a drop-down has already stored its value through
// onChange by the time submit() runs.
QWidget *ApiAccountDialog::makeField(const Field &field)
{
    const QJsonObject api = ApiAccountForm::api(m_record);
    if (field.control == Field::Control::Choice) {
        // The callback needs its own copy of the key: the field belongs to a list local to the
        // constructor, which is gone when the user picks something.
        const QString key = field.key;
        // Only the "BASE" field has its own list. Any other choice field offers the models for the
        // record's name and type.
        const QJsonArray entries = key == u"BASE"
                                       ? ApiProviders::baseChoices()
                                       : ApiProviders::models(text(m_record, QStringLiteral("name")),
                                                              text(m_record, QStringLiteral("type")));
        auto *choice = new DropdownSelect({
            .hint = field.hint,
            .selectedValue = JsonRead::text(api.value(key)),
            .entries = entries,
            .onChange = [this, key](const QString &value) { ApiAccountForm::storeChoice(m_record, key, value); },
        });
        // The object name comes from the key, so "BASE" gives "baseChoice".
        choice->setObjectName(key.toLower() + QStringLiteral("Choice"));
        m_fields.append(choice);
        return choice;
    }
    // The value check captures the whole field by value, for the same lifetime reason as the key
    // above.
    auto *input = new TextInput({
        .hint = field.hint,
        .initialText = ApiAccountForm::initialText(m_record, field, m_options.addMode),
        .hiddenText = field.secret,
        .valueCheck = [field](const QString &typed) { return ApiAccountForm::refusal(field, typed); },
        .padding = kFieldPadding,
    });
    input->setObjectName(field.key.toLower() + QStringLiteral("Input"));
    m_texts.append({field, input});
    m_fields.append(input);
    return input;
}

void ApiAccountDialog::openConsole()
{
    const QString page = ApiProviders::consolePage(text(m_record, QStringLiteral("name")));
    if (page.isEmpty()) {
        showInfoToast(QStringLiteral("请根据不同的平台自行申请，也可以对接自部署模型！"));
        return;
    }
    if (openInBrowser(page))
        showSuccessToast(QStringLiteral("已在浏览器打开"));
}

// Leaves the dialog open with its input intact when a field is refused, the request fails or the
// reply holds no account, so the user can press the button again. A retry stores the texts anew,
// overwriting those of the previous attempt.
QCoro::Task<> ApiAccountDialog::submit()
{
    QPointer self(this);
    FormValidator validator;
    for (FormField *field : std::as_const(m_fields))
        validator.addField(field);
    if (!validator.validate())
        co_return;
    // Runs only after every field has passed, so a refused form leaves the record's texts as they
    // were.
    for (const auto &[field, input] : std::as_const(m_texts))
        ApiAccountForm::store(m_record, field, input->text());

    showStatusToastFor(this, QStringLiteral("正在保存API"));
    // The translation form has no alias: it goes out empty.
    const QString alias =
        m_kind == ApiProviders::FormKind::Translation ? QString() : text(m_record, ApiAccountForm::aliasKey);
    // Has to be read after the loop above: the object is a copy, and an earlier one would miss
    // what store() has just written.
    const QJsonObject api = ApiAccountForm::api(m_record);
    const BackendReply reply =
        co_await saveApiAccount(text(m_record, QStringLiteral("name")), text(m_record, QStringLiteral("type")), api,
                                JsonRead::integer(m_record.value(QStringLiteral("id")), 0), alias);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    const QJsonObject saved = reply.object(QStringLiteral("account"));
    if (saved.isEmpty()) {
        // Nothing the screens could show as set up: the dialog stays for another try.
        showErrorToast(QStringLiteral("保存失败"));
        co_return;
    }
    dismissStatusToast();
    // A click outside may have closed the dialog while the request ran, with the object still
    // alive; it must not finish a second time.
    if (!isFinished())
        finish(saved);
}

// Only asks the question. The request runs in deleteConfirmed(), which the confirm button starts
// while the confirmation is still open, so that a failure can leave it there.
QCoro::Task<> ApiAccountDialog::remove()
{
    QPointer self(this);
    const QString name = text(m_record, QStringLiteral("name"));
    ConfirmDialogOptions options{
        .title = QStringLiteral("删除API"),
        .message = QStringLiteral("是否删除API ") + name + QStringLiteral(" ，删除后将无法找回。"),
        .confirmText = QStringLiteral("确定删除"),
        .onConfirm = [this](AlertDialog *alert) { deleteConfirmed(QPointer<AlertDialog>(alert)); },
    };
    co_await showConfirmDialog(this, std::move(options));
    if (!self)
        co_return;
}

// The confirmation is passed as a QPointer because it can be closed and destroyed while the
// request is under way.
QCoro::Task<> ApiAccountDialog::deleteConfirmed(QPointer<AlertDialog> alert)
{
    QPointer self(this);
    // The confirmation stays open during the request, so its button can be pressed again; the flag
    // keeps that press from sending a second delete.
    if (m_deleting)
        co_return;
    m_deleting = true;
    showStatusToastFor(this, QStringLiteral("正在删除API"));
    const BackendReply reply = co_await deleteApiAccount(JsonRead::integer(m_record.value(QStringLiteral("id")), 0));
    if (!self)
        co_return;
    // Cleared before the reply is examined, or a refused delete would block the next try. It is a
    // member, so the check on self has to come first.
    m_deleting = false;
    if (!reply.ok()) {
        // The confirmation stays open for another try.
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    if (alert)
        alert->finish(true);
    // A marker takes the place of an account here. ApiAccountsPage tests for the presence of this
    // key, not for its value.
    if (!isFinished())
        finish(QJsonObject{{QStringLiteral("is_del"), true}});
}
