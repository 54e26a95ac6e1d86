#pragma once

#include "common/dialogs/dialog_layer.h"
#include "common/forms/form_validator.h"

#include <QCoroTask>
#include <QJsonObject>

#include <optional>

class QPushButton;
class TextInput;

// "添加用户" / "编辑用户": a user's name and password. "取消" closes with the form, "提交" saves
// (admin.update for a user with an id above 0, admin.add otherwise) and closes with the form
// whether the save succeeded or not (a refusal shows msg in the error toast); the close cross
// closes with nothing. Neither closes it while the save runs.
class AdminUserDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdminUserDialog)

public:
    explicit AdminUserDialog(QJsonObject form, QWidget *parent = nullptr);

    // The form as the field checks have written it.
    const QJsonObject &form() const { return m_form; }

    QCoro::Task<> submit();

private:
    QJsonObject m_form;
    FormValidator m_validator;
    QPushButton *m_submit = nullptr;
    bool m_saving = false;
};

// Opens the user dialog on form and completes when it has closed: the form after "取消" or
// "提交", nothing after the close cross (or when context goes).
QCoro::Task<std::optional<QJsonObject>> openAdminUserDialog(QObject *context, QJsonObject form);
