#pragma once

#include "common/forms/form_validator.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QWidget>

class PageFrame;
class QPushButton;
class TextInput;
class TextLabel;

// The login screen ("/login"): user name and password, "忘记密码?" and "登 录", in the page
// frame without a header. A good sign-in keeps the token and the session key and goes back to
// the home screen, which authorises with them.
class LoginPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginPage)

public:
    explicit LoginPage(QWidget *parent = nullptr);

    // The login form map (username, password), written by the field checks.
    const QJsonObject &form() const { return m_form; }
    PageFrame *frame() const { return m_frame; }

    // "登 录": validates the form, shows "登录" on the busy overlay and signs in.
    QCoro::Task<> submitLogin();
    // "忘记密码?" in its dialog form: the administrator's name from admin.get, then the recovery
    // dialog while this screen is still open.
    QCoro::Task<> openForgotPassword();
    // "忘记密码?" in its web form: the site's password page in the browser.
    void openForgotPasswordPage();

private:
    QJsonObject m_form;
    FormValidator m_validator;
    PageFrame *m_frame = nullptr;
    TextInput *m_username = nullptr;
    TextInput *m_password = nullptr;
    TextLabel *m_forgotLink = nullptr;
    QPushButton *m_submit = nullptr;
    bool m_busy = false;
};

// Shows the recovery dialog for the administrator (of admin.get; only its name is kept) and
// completes once it has closed, answering true; its countdown stops with it.
QCoro::Task<bool> showForgotPasswordDialog(QObject *context, QJsonObject admin);
