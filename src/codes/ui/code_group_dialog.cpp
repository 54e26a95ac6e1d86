#include "codes/ui/code_group_dialog.h"

#include "base/json_read.h"
#include "codes/code_library_requests.h"
#include "common/busy_request.h"
#include "common/common_actions.h"
#include "common/dialog_parts.h"
#include "common/form_validator.h"
#include "common/overlay.h"
#include "common/record_list.h"
#include "common/text_input.h"
#include "common/text_label.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 320;
} // namespace

CodeGroupDialog::CodeGroupDialog(const QJsonObject &group, QWidget *parent)
    : DialogLayer(parent), m_edit(RecordList::idOf(group) > 0),
      m_form{{QStringLiteral("id"), RecordList::idOf(group)},
             {QStringLiteral("name"), JsonRead::text(group.value(QStringLiteral("name")))}}
{
    setObjectName(QStringLiteral("codeGroupDialog"));
    QVBoxLayout *column =
        DialogParts::titledColumn(this, m_edit ? QStringLiteral("修改分组") : QStringLiteral("创建分组"),
                                  QStringLiteral("codeGroupContent"), kContentWidth);
    column->setSpacing(8);
    column->addWidget(DialogParts::fieldLabel(QStringLiteral("分组名称")));
    m_name = new TextInput({
        .hint = QStringLiteral("分组名称"),
        .initialText = JsonRead::text(m_form.value(QStringLiteral("name"))),
        .valueCheck = [this](const QString &text) -> std::optional<QString> {
            if (text.isEmpty())
                return QStringLiteral("请输入分组名称");
            m_form.insert(QStringLiteral("name"), text);
            return std::nullopt;
        },
    });
    m_name->setObjectName(QStringLiteral("groupNameInput"));
    column->addWidget(m_name);
    column->addSpacing(12);

    column->addWidget(DialogParts::deleteOrCancelRow(
        this, m_edit, [this] { removeGroup(); }, [this] { submit(); }));
}

QCoro::Task<> CodeGroupDialog::submit()
{
    QPointer self(this);
    if (!FormValidator{m_name}.validate())
        co_return;
    showStatusToast(QStringLiteral("正在保存分组"));
    const qint64 id = JsonRead::integer(m_form.value(QStringLiteral("id")), 0);
    const QString name = JsonRead::text(m_form.value(QStringLiteral("name")));
    const BackendReply reply = co_await saveCodeGroup(id, name);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    QJsonObject saved = reply.object(QStringLiteral("group"));
    if (m_edit && RecordList::idOf(saved) <= 0) {
        // Saved, but answered without the record: the rename as it was sent.
        saved = m_form;
    }
    finish(saved);
}

QCoro::Task<> CodeGroupDialog::removeGroup()
{
    QPointer self(this);
    const bool confirmed = co_await confirmPermanentDelete(this, QStringLiteral("分组及该分组下的所有代码"));
    if (!self || !confirmed)
        co_return;
    const qint64 id = JsonRead::integer(m_form.value(QStringLiteral("id")), 0);
    const std::optional<BackendReply> reply = co_await awaitWithBusy(this, deleteCodeGroup(id));
    if (!self || !reply)
        co_return;
    finish(QJsonObject{{QStringLiteral("is_del"), true}});
}
