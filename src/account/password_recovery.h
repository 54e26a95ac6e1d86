#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

// The state of the forgot-password dialog: its form map, the 60-second countdown after a code
// was sent, and the two requests. The dialog owns it, so the countdown stops when the dialog
// goes; one countdown runs at a time.
class PasswordRecovery final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PasswordRecovery)

public:
    static constexpr int countdownStart = 60;

    // A toast the dialog shows after a request (None: show nothing, e.g. the dialog went away).
    struct Notice
    {
        enum class Kind { None, Info, Error, Success };
        Kind kind = Kind::None;
        QString text;
        // Whether the dialog closes (after a successful reset).
        bool closeDialog = false;
    };

    // admin: the reply's administrator of getAdmin; only its username is kept.
    explicit PasswordRecovery(const QJsonObject &admin, QObject *parent = nullptr);
    ~PasswordRecovery() override;

    // The form map {username, password, code}; the dialog's validators write into it.
    QJsonObject &form() { return m_form; }
    const QJsonObject &form() const { return m_form; }
    QString username() const;

    // The seconds left; 60 while idle.
    int countdown() const { return m_countdown; }
    // From a sent code until the countdown reaches 0 (or stops).
    bool isCountingDown() const { return m_timer.isActive(); }
    // "发送邮箱验证码" while idle, "重新获取(" + countdown + "s)" while counting down (from 60).
    QString codeButtonText() const;

    // Why a press on the code button sends nothing: "请" + countdown + "s后重试" while counting
    // down, "请输入用户名" without a username; none when the code may be sent. The dialog shows
    // it in the error toast; otherwise it shows the overlay "正在发送验证码" and calls sendCode.
    std::optional<QString> sendRefusal() const;
    // requestForgetCode with the username. On code 0 the countdown starts and the notice is the
    // info toast "验证码已发送至：" + to; otherwise the error toast with msg.
    QCoro::Task<Notice> sendCode();
    // resetAdminPassword with the form's username, password and code (no busy overlay). On code
    // 0 the success toast "密码重置成功" and the dialog closes; otherwise the error toast with
    // msg and the dialog stays.
    QCoro::Task<Notice> resetPassword();

    // Ends a running countdown (the button is idle again).
    void stopCountdown();
    // The countdown's tick (1000 ms; tests shorten it).
    void setTickInterval(int ms) { m_timer.setInterval(ms); }

signals:
    // The countdown changed: the dialog redraws the code button.
    void countdownChanged();

private:
    void startCountdown();
    void tick();

    QJsonObject m_form;
    int m_countdown = countdownStart;
    QTimer m_timer;
    bool m_sending = false;
};
