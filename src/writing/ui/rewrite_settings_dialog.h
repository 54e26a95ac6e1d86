#pragma once

#include "common/dialogs/dialog_launcher.h"
#include "common/dialogs/dialog_layer.h"
#include "writing/rewrite_settings.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

class CategoryChips;
class LabelledCheckbox;
class QPushButton;
class WritingInstructionsPanel;

// The settings of an AI writing or rewriting run, by its caller's title: the model and the
// writing instructions, and as the title says the parts to rewrite, the categories and a
// publishing setup. Closes on "提交" with the form {api_id, script, publish, rewrite, cate_keys,
// cate_list}; it starts nothing itself.
class RewriteSettingsDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RewriteSettingsDialog)

public:
    explicit RewriteSettingsDialog(const QString &title, DialogLauncher::RewriteSettingsOptions options = {},
                                   QWidget *parent = nullptr);

    const QJsonObject &form() const { return m_form; }
    WritingInstructionsPanel *panel() const { return m_panel; }

private:
    QCoro::Task<> load();
    void toggleRewrite(const QString &part);
    void submit();
    void redraw();

    DialogLauncher::RewriteSettingsOptions m_options;
    RewriteSettings::Layout m_layout;
    QJsonObject m_form;
    QJsonObject m_publish;
    WritingInstructionsPanel *m_panel = nullptr;
    QList<std::pair<QString, LabelledCheckbox *>> m_parts;
    CategoryChips *m_chips = nullptr;
};
