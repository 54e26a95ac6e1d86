/*
 * Edits a category in a form object that the input fields write to themselves. Their value checks
 * both judge and store: submit() validates first, which fills m_options.form, and only then reads
 * the values to send. Saving and deleting are coroutines that outlive a closed dialog, so each
 * watches it through a QPointer and tests that after its waits.
 */
#include "articles/ui/category_edit_dialog.h"

#include "articles/article_category_requests.h"
#include "base/json_read.h"
#include "common/dialogs/common_actions.h"
#include "common/dialogs/dialog_parts.h"
#include "common/forms/dropdown_select.h"
#include "common/forms/form_validator.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 320;
constexpr int kContentHeight = 160;
constexpr int kLabelWidth = 70;

const QString kParentId = QStringLiteral("parent_id");
const QString kName = QStringLiteral("name");

// The new row has no parent; the column's addLayout() takes ownership of it.
QHBoxLayout *fieldRow(const QString &label, QWidget *field)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(DialogParts::fieldLabel(label, kLabelWidth));
    row->addWidget(field, 1);
    return row;
}
} // namespace

// The options are moved into m_options, so the body must read the member and not the emptied
// parameter.
CategoryEditDialog::CategoryEditDialog(CategoryEditDialogOptions options, QWidget *parent)
    : DialogLayer(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("categoryEditDialog"));
    QVBoxLayout *column = DialogParts::titledColumn(
        this, m_options.isEdit ? QStringLiteral("修改分类") : QStringLiteral("创建分类"),
        QStringLiteral("categoryEditContent"), kContentWidth, kContentHeight + UiHelpers::dialogContentPadding.bottom());
    column->setSpacing(10);

    m_parent = new DropdownSelect({
        .hint = QStringLiteral("请选择父级分类"),
        .selectedValue = JsonRead::text(m_options.form.value(kParentId), QStringLiteral("0")),
        .entries = m_options.parentChoices,
        .valueCheck = [this](const QString &value) -> std::optional<QString> {
            // Stores the choice as a number, so "12" goes into the form as 12. This check refuses
            // nothing; it is here for the write.
            m_options.form.insert(kParentId, JsonRead::integer(QJsonValue(value), 0));
            return std::nullopt;
        },
    });
    m_parent->setObjectName(QStringLiteral("parentSelect"));
    column->addLayout(fieldRow(QStringLiteral("上级分类"), m_parent));

    m_name = new TextInput({
        .hint = QStringLiteral("分类名称"),
        .initialText = JsonRead::text(m_options.form.value(kName)),
        .valueCheck = [this](const QString &text) -> std::optional<QString> {
            // A name of blanks only would be saved empty.
            if (text.trimmed().isEmpty())
                return QStringLiteral("请输入分类名称");
            // Stored trimmed: " News " is saved as "News".
            m_options.form.insert(kName, text.trimmed());
            return std::nullopt;
        },
    });
    m_name->setObjectName(QStringLiteral("nameInput"));
    column->addLayout(fieldRow(QStringLiteral("分类名称"), m_name));
    column->addStretch(1);

    // The returned tasks are dropped on purpose: a QCoro task starts at once and runs on without
    // its handle.
    column->addWidget(DialogParts::deleteOrCancelRow(
        this, !m_options.selection.isEmpty(), [this] { deleteSelection(); }, [this] { submit(); }));
}

QCoro::Task<> CategoryEditDialog::submit()
{
    QPointer self(this);
    if (!FormValidator{m_parent, m_name}.validate())
        co_return;
    // A reference into the dialog, valid only until the wait; the arguments are worked out before
    // the coroutine suspends.
    const QJsonObject &form = m_options.form;
    showStatusToastFor(this, QStringLiteral("正在保存分类"));
    const BackendReply reply = co_await saveArticleCategory(
        JsonRead::integer(form.value(QStringLiteral("id")), 0), JsonRead::text(form.value(kName)),
        JsonRead::integer(form.value(kParentId), 0));
    // The dialog may have been destroyed during the request, and from here on its members are
    // used.
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    // The dialog can still exist but be closed already, and then it must not finish a second time.
    if (!isFinished())
        finish(reply.json());
}

QCoro::Task<> CategoryEditDialog::deleteSelection()
{
    QPointer self(this);
    // Copied into the coroutine, like the callback below, so that neither depends on the dialog's
    // life during the waits.
    const QJsonObject selection = m_options.selection;
    // The screen learns of a delete that went through even when the dialog was closed meanwhile.
    const std::function<void()> onDeleted = m_options.onDeleted;
    const bool confirmed =
        co_await confirmPermanentDelete(this, QStringLiteral("分类") + JsonRead::text(selection.value(kName)));
    if (!self || !confirmed)
        co_return;
    showStatusToastFor(this);
    const BackendReply reply =
        co_await deleteArticleCategory(JsonRead::integer(selection.value(QStringLiteral("id")), 0));
    // A failed delete returns before onDeleted, so the screen keeps its category.
    if (!reply.ok()) {
        if (self)
            showErrorToast(reply.msg());
        co_return;
    }
    if (self)
        dismissStatusToast();
    if (onDeleted)
        onDeleted();
    // Tested anew, because the callback may itself have closed or destroyed the dialog.
    if (self && !isFinished())
        finish();
}
