/*
 * Supplies the shared name form with the texts and requests for code groups, and leaves the flow
 * to the base class. Creating and renaming share one save function, which receives the id and the
 * name, while deletion needs just the id.
 */
#include "codes/ui/code_group_dialog.h"

#include "codes/code_library_requests.h"

CodeGroupDialog::CodeGroupDialog(const QJsonObject &group, QWidget *parent)
    : NameFormDialog(
          {
              .objectName = QStringLiteral("codeGroupDialog"),
              .createTitle = QStringLiteral("创建分组"),
              .editTitle = QStringLiteral("修改分组"),
              .label = QStringLiteral("分组名称"),
              .hint = QStringLiteral("分组名称"),
              .inputName = QStringLiteral("groupNameInput"),
              .emptyMessage = QStringLiteral("请输入分组名称"),
              .savingText = QStringLiteral("正在保存分组"),
              .deleteSubject = QStringLiteral("分组及该分组下的所有代码"),
              .replyKey = QStringLiteral("group"),
              .save = [](qint64 id, QString name) { return saveCodeGroup(id, std::move(name)); },
              .remove = [](qint64 id) { return deleteCodeGroup(id); },
          },
          group, parent)
{
}
