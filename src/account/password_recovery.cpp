/*
 * Runs the forgotten-password flow without widgets: a form map, a timer and two coroutines whose
 * notices tell the dialog what to show. The running timer itself is the counting-down flag that
 * the button text, the refusal and the stop read. A code that was sent starts the countdown, and
 * tick lowers it until the state is idle again.
 */
#include "account/password_recovery.h"

#include "account/account_requests.h"
#include "base/json_read.h"

#include <QPointer>

PasswordRecovery::PasswordRecovery(const QJsonObject &admin, QObject *parent)
    : QObject(parent), m_form{{QStringLiteral("username"),
                               JsonRead::text(admin.value(QStringLiteral("username")))},
                              {QStringLiteral("password"), QString()},
                              {QStringLiteral("code"), QString()}}
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &PasswordRecovery::tick);
}

PasswordRecovery::~PasswordRecovery() = default;

QString PasswordRecovery::username() const
{
    return JsonRead::text(m_form.value(QStringLiteral("username")));
}

QString PasswordRecovery::codeButtonText() const
{
    if (!isCountingDown())
        return QStringLiteral("发送邮箱验证码");
    return QStringLiteral("重新获取(") + QString::number(m_countdown) + QStringLiteral("s)");
}

std::optional<QString> PasswordRecovery::sendRefusal() const
{
    // The wait comes before the name check, so emptying the username during a countdown still
    // gives the seconds left.
    if (isCountingDown())
        return QStringLiteral("请") + QString::number(m_countdown) + QStringLiteral("s后重试");
    if (username().isEmpty())
        return QStringLiteral("请输入用户名");
    return std::nullopt;
}

QCoro::Task<PasswordRecovery::Notice> PasswordRecovery::sendCode()
{
    QPointer self(this);
    // A press while a send is on its way sends nothing more.
    if (m_sending)
        co_return Notice{};
    if (const auto refusal = sendRefusal())
        co_return Notice{Notice::Kind::Error, *refusal, false};
    // Set before the first suspension: until the reply starts the timer, this flag is what holds
    // back a second press.
    m_sending = true;
    const BackendReply reply = co_await requestForgetCode(username());
    // The owner may delete the object while the request runs, so no member is touched before this
    // check.
    if (!self)
        co_return Notice{};
    m_sending = false;
    if (!reply.ok())
        co_return Notice{Notice::Kind::Error, reply.msg(), false};
    startCountdown();
    co_return Notice{Notice::Kind::Info,
                     QStringLiteral("验证码已发送至：") + reply.text(QStringLiteral("to")), false};
}

QCoro::Task<PasswordRecovery::Notice> PasswordRecovery::resetPassword()
{
    QPointer self(this);
    // The three values are read before the wait, so typing during the request changes nothing that
    // was sent.
    const QString name = username();
    const QString password = JsonRead::text(m_form.value(QStringLiteral("password")));
    const QString code = JsonRead::text(m_form.value(QStringLiteral("code")));
    const BackendReply reply = co_await resetAdminPassword(name, password, code);
    if (!self)
        co_return Notice{};
    if (!reply.ok())
        co_return Notice{Notice::Kind::Error, reply.msg(), false};
    co_return Notice{Notice::Kind::Success, QStringLiteral("密码重置成功"), true};
}

void PasswordRecovery::stopCountdown()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    m_countdown = countdownStart;
    emit countdownChanged();
}

void PasswordRecovery::startCountdown()
{
    if (m_timer.isActive())
        return;
    m_countdown = countdownStart;
    m_timer.start();
    emit countdownChanged();
}

void PasswordRecovery::tick()
{
    --m_countdown;
    // From 60, the sixtieth tick takes 1 to 0, stops the timer and restores 60, so listeners never
    // see 0. The signal comes last and finds the state already idle.
    if (m_countdown <= 0) {
        m_timer.stop();
        m_countdown = countdownStart;
    }
    emit countdownChanged();
}
