#pragma once

#include "common/dialogs/dialog_layer.h"
#include "common/forms/form_validator.h"

#include <QCoroTask>
#include <QJsonObject>

class PasswordRecovery;
class QPushButton;
class TextInput;

// "忘记密码": the user name, the code sent by e-mail (with its button and 60-second countdown)
// and the new password; "取消" closes with false, "重设密码" resets the password and closes
// after a success ("取消" waits while the reset runs). The countdown stops when the dialog closes.
class ForgotPasswordDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ForgotPasswordDialog)

public:
    // admin: the administrator of admin.get (only its name is kept).
    explicit ForgotPasswordDialog(const QJsonObject &admin, QWidget *parent = nullptr);

    PasswordRecovery *recovery() const { return m_recovery; }
    QPushButton *codeButton() const { return m_codeButton; }

    QCoro::Task<> sendForgetCode();
    QCoro::Task<> submitPasswordReset();

private:
    void showCountdown();

    PasswordRecovery *m_recovery = nullptr;
    FormValidator m_validator;
    TextInput *m_username = nullptr;
    TextInput *m_code = nullptr;
    TextInput *m_password = nullptr;
    QPushButton *m_codeButton = nullptr;
    QPushButton *m_reset = nullptr;
    bool m_resetting = false;
};
