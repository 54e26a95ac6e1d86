#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>

class DropdownSelect;
class TextInput;

// What the categories screen gives its edit dialog.
struct CategoryEditDialogOptions
{
    // {id, name, parent_id (as text), uni_key}: the category edited, or the new one.
    QJsonObject form{};
    // The entries the parent choice offers (shown by name, valued by id).
    QJsonArray parentChoices{};
    // Editing an existing category ("修改分类") rather than creating one ("创建分类").
    bool isEdit = false;
    // The screen's selected category (empty for none): the red "删除" deletes it.
    QJsonObject selection{};
    // Run once the selected category was deleted, before the dialog closes.
    std::function<void()> onDeleted{};
};

// Creates or edits an article category: the parent ("上级分类") and the name ("分类名称").
// "提交" saves and closes with the whole reply (its cate is the saved category); a refusal
// leaves the dialog open with its form. While the screen has a selection the left button is a
// red "删除" for that selection (after the typed confirmation), else "取消".
class CategoryEditDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryEditDialog)

public:
    explicit CategoryEditDialog(CategoryEditDialogOptions options, QWidget *parent = nullptr);

    const QJsonObject &form() const { return m_options.form; }
    DropdownSelect *parentSelect() const { return m_parent; }
    TextInput *nameInput() const { return m_name; }

private:
    QCoro::Task<> submit();
    QCoro::Task<> deleteSelection();

    CategoryEditDialogOptions m_options;
    DropdownSelect *m_parent = nullptr;
    TextInput *m_name = nullptr;
};
