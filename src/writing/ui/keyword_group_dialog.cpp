/*
 * Runs the name form that creates, renames or deletes a keyword library. The field's check writes
 * the typed name into the form as a side effect of validation, so a submit first refreshes the
 * form, then validates, then sends it. Save and delete are coroutines that check after their waits
 * whether the dialog still exists before touching it.
 */
#include "writing/ui/keyword_group_dialog.h"

#include "base/json_read.h"
#include "common/overlay/busy_request.h"
#include "common/dialogs/common_actions.h"
#include "common/dialogs/dialog_parts.h"
#include "common/forms/form_validator.h"
#include "common/overlay/overlay.h"
#include "common/lists/record_list.h"
#include "common/forms/text_input.h"
#include "writing/keyword_requests.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 360;
} // namespace

// An id above 0 makes this an edit; otherwise the form starts from id 0 and an empty name,
// whatever else the given map held. m_edit has to stay declared ahead of m_form, whose initializer
// reads it.
KeywordGroupDialog::KeywordGroupDialog(const QJsonObject &group, CurrentGroup current, QWidget *parent)
    : DialogLayer(parent), m_edit(RecordList::idOf(group) > 0),
      m_form(m_edit ? group : QJsonObject{{QStringLiteral("id"), 0}, {QStringLiteral("name"), QString()}}),
      m_current(std::move(current))
{
    setObjectName(QStringLiteral("keywordGroupDialog"));
    QVBoxLayout *column =
        DialogParts::titledColumn(this, m_edit ? QStringLiteral("修改分组") : QStringLiteral("创建分组"),
                                  QStringLiteral("keywordGroupContent"), kContentWidth);
    column->setSpacing(12);
    m_name = new TextInput({
        .hint = QStringLiteral("分组名称"),
        .initialText = JsonRead::text(m_form.value(QStringLiteral("name"))),
        .valueCheck = [this](const QString &text) -> std::optional<QString> {
            if (text.isEmpty())
                return QStringLiteral("请输入分组名称");
            // Reached only for a non-empty text, so a failed check leaves the name in the form
            // unchanged.
            m_form.insert(QStringLiteral("name"), text);
            return std::nullopt;
        },
    });
    m_name->setObjectName(QStringLiteral("groupNameInput"));
    column->addWidget(DialogParts::fieldRow(QStringLiteral("分组名称"), m_name));
    column->addSpacing(8);
    column->addWidget(DialogParts::deleteOrCancelRow(
        this, m_edit, [this] { removeGroup(); }, [this] { submit(); }));
}

QCoro::Task<> KeywordGroupDialog::submit()
{
    QPointer self(this);
    if (m_edit && m_current) {
        // The field's check puts the typed name into it.
        const QJsonObject current = m_current();
        // A library with another id is ignored and the form stays as it was.
        if (RecordList::idOf(current) == RecordList::idOf(m_form))
            m_form = current;
    }
    if (!FormValidator{m_name}.validate())
        co_return;
    showStatusToast(QStringLiteral("正在保存分组"));
    m_form.insert(QStringLiteral("method"), QStringLiteral("article.keyword.group.save"));
    const BackendReply reply = co_await saveKeywordGroup(m_form);
    if (!self)
        co_return;
    // A refusal leaves the dialog open with the typed name, ready for another submit.
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    QJsonObject saved = reply.object(QStringLiteral("group"));
    // Saved, but answered without the record: the library as it was sent.
    if (RecordList::idOf(saved) <= 0)
        saved = m_form;
    // Comes after the fallback above, so the key is dropped from either source.
    saved.remove(QStringLiteral("access_token"));
    finish(saved);
}

QCoro::Task<> KeywordGroupDialog::removeGroup()
{
    QPointer self(this);
    const bool confirmed = co_await confirmPermanentDelete(this, QStringLiteral("分组及该分组下的所有关键词"));
    if (!self || !confirmed)
        co_return;
    const qint64 id = RecordList::idOf(m_form);
    const std::optional<BackendReply> reply = co_await awaitWithBusy(this, deleteKeywordGroup(id));
    if (!self || !reply)
        co_return;
    // The result carries no id: the opener removes the library by the id it kept.
    finish(QJsonObject{{QStringLiteral("is_del"), true}});
}
