#pragma once

#include "common/dialogs/name_form_dialog.h"

// Creates ("创建分组") or renames ("修改分组") a code library group. It works on its own copy of
// the group, so a rename that is refused or abandoned changes nothing outside it. Closes with
// the saved group (the reply's group), with {"is_del": true} after deleting the group and its
// snippets, or with nothing.
class CodeGroupDialog final : public NameFormDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CodeGroupDialog)

public:
    // group: the CodeGroup to rename; empty (or id 0) for a new group.
    explicit CodeGroupDialog(const QJsonObject &group = {}, QWidget *parent = nullptr);
};
