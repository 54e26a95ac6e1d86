#pragma once

#include "common/dialogs/alert_dialog.h"
#include "common/forms/form_validator.h"

#include <QCoroTask>
#include <QJsonObject>

class QPushButton;
class TextInput;

// "设置管理员": the first administrator of a back-end that has none. Four fields (name,
// password, the password again, e-mail), "取消" (closes with false) and "保存" (creates the
// administrator and, on success, takes the client back to the home screen, which closes the
// dialog). A refusal shows msg in the error toast and keeps the dialog with its values.
class FirstAdminDialog final : public AlertDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FirstAdminDialog)

public:
    explicit FirstAdminDialog(QWidget *parent = nullptr);

    const QJsonObject &form() const { return m_form; }

private:
    QCoro::Task<> saveFirstAdmin();

    QJsonObject m_form;
    FormValidator m_validator;
    QPushButton *m_save = nullptr;
};
