#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QJsonObject>

class LabelledCheckbox;
class ToggleTabs;

// How the chosen articles are exported ("导出文章"): as txt with the fields in the order ticked
// ("标题", "关键词", "摘要", "内容"; a field ticked again goes to the end), an optional prefix and
// HTML removed, or as Excel with HTML removed. It exports nothing itself: "提交" stores the form
// (article_export_form), which the next opening starts from whole, and closes with it; "取消",
// the close button and a tap outside close with nothing and store nothing.
class ArticleExportDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArticleExportDialog)

public:
    static const QString formKey; // article_export_form

    explicit ArticleExportDialog(QWidget *parent = nullptr);

    const QJsonObject &form() const { return m_form; }

private:
    void submit();
    void redraw();

    QJsonObject m_form;
    ToggleTabs *m_format = nullptr;
    QWidget *m_fieldRow = nullptr;
    QList<std::pair<QString, LabelledCheckbox *>> m_fieldBoxes;
    LabelledCheckbox *m_prefix = nullptr;
    LabelledCheckbox *m_clearHtml = nullptr;
};
