#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QJsonObject>

class CategoryChips;
class ToggleTabs;

// "设置文章分类": whether the chosen categories replace the articles' own ("重置分类") or are added
// to them ("在原分类上增加"), and the categories as chips. "提交" closes with the form
// {reset, cate_keys, cate_list} as it stands (an empty choice too); every opening starts anew.
class CategoryPickerDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryPickerDialog)

public:
    explicit CategoryPickerDialog(QWidget *parent = nullptr);

    const QJsonObject &form() const { return m_form; }
    CategoryChips *chips() const { return m_chips; }
    ToggleTabs *resetTabs() const { return m_reset; }

    // The form of a new opening: reset on, nothing chosen.
    static QJsonObject newForm();

private:
    void setReset(bool reset);

    QJsonObject m_form;
    ToggleTabs *m_reset = nullptr;
    CategoryChips *m_chips = nullptr;
};
