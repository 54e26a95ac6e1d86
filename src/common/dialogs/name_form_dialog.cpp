/*
 * Builds a one-field form from its options and runs the save and the delete as coroutines. The
 * field's check copies each accepted text into m_form, and submit() reads the id and the name from
 * there, so validation has to run before the save. Either coroutine may resume after the dialog is
 * gone, so each holds a QPointer to it and stops when that is null. A completed save or delete
 * ends in finish().
 */
#include "common/dialogs/name_form_dialog.h"

#include "base/json_read.h"
#include "common/overlay/busy_request.h"
#include "common/dialogs/common_actions.h"
#include "common/dialogs/dialog_parts.h"
#include "common/forms/form_validator.h"
#include "common/overlay/overlay.h"
#include "common/lists/record_list.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 320;
} // namespace

// Only the id and the name are copied, so other keys of the record never reach m_form. An id of 7
// makes this a rename, an id of 0 a creation.
NameFormDialog::NameFormDialog(NameFormDialogOptions options, const QJsonObject &record, QWidget *parent)
    : DialogLayer(parent), m_options(std::move(options)), m_edit(RecordList::idOf(record) > 0),
      m_form{{QStringLiteral("id"), RecordList::idOf(record)},
             {QStringLiteral("name"), JsonRead::text(record.value(QStringLiteral("name")))}}
{
    setObjectName(m_options.objectName);
    QVBoxLayout *column = DialogParts::titledColumn(this, m_edit ? m_options.editTitle : m_options.createTitle,
                                                    m_options.objectName + QStringLiteral("Content"), kContentWidth);
    column->setSpacing(8);
    column->addWidget(DialogParts::fieldLabel(m_options.label));
    m_name = new TextInput({
        .hint = m_options.hint,
        .initialText = JsonRead::text(m_form.value(QStringLiteral("name"))),
        .valueCheck = [this](const QString &text) -> std::optional<QString> {
            // An empty text returns before the insert, so m_form keeps the last name that was
            // accepted.
            if (text.isEmpty())
                return m_options.emptyMessage;
            m_form.insert(QStringLiteral("name"), text);
            return std::nullopt;
        },
    });
    m_name->setObjectName(m_options.inputName);
    column->addWidget(m_name);
    column->addSpacing(12);

    // The tasks returned here are dropped; the coroutines carry on by themselves after their first
    // wait.
    column->addWidget(DialogParts::deleteOrCancelRow(
        this, m_edit, [this] { removeRecord(); }, [this] { submit(); }));
}

QCoro::Task<> NameFormDialog::submit()
{
    QPointer self(this);
    if (!FormValidator{m_name}.validate())
        co_return;
    showStatusToast(m_options.savingText);
    const qint64 id = JsonRead::integer(m_form.value(QStringLiteral("id")), 0);
    const QString name = JsonRead::text(m_form.value(QStringLiteral("name")));
    const BackendReply reply = co_await m_options.save(id, name);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    // An id above 0 is the sign that the record came back. Renaming record 7 to "B" with no record
    // in the reply closes with {"id": 7, "name": "B"}.
    QJsonObject saved = reply.object(m_options.replyKey);
    if (RecordList::idOf(saved) <= 0) {
        if (!m_edit) {
            // A new record answered without it has nothing the screen could show or open.
            showErrorToast(QStringLiteral("保存失败"));
            co_return;
        }
        // Saved, but answered without the record: the rename as it was sent.
        saved = m_form;
    }
    dismissStatusToast();
    finish(saved);
}

QCoro::Task<> NameFormDialog::removeRecord()
{
    QPointer self(this);
    const bool confirmed = co_await confirmPermanentDelete(this, m_options.deleteSubject);
    if (!self || !confirmed)
        co_return;
    const qint64 id = JsonRead::integer(m_form.value(QStringLiteral("id")), 0);
    const std::optional<BackendReply> reply = co_await awaitWithBusy(this, m_options.remove(id));
    // Without a reply the dialog stays open, and the record can still be renamed or deleted.
    if (!self || !reply)
        co_return;
    finish(QJsonObject{{QStringLiteral("is_del"), true}});
}
