/*
 * Decides what the home screen does with an authAdmin reply and which texts it shows along the
 * way. attemptOverlayText covers the moment before the request, handleAuthReply maps the reply
 * code to an AuthStep, and retryStatusTexts supplies the texts when that step is Retry. Shared
 * state lives in globals() and is changed only on code 0. roleSignsOut judges the separate role
 * reply that follows a successful start.
 */
#include "account/authorisation.h"

#include "base/app_globals.h"
#include "base/json_read.h"
#include "base/local_cipher.h"
#include "base/session_token.h"

namespace {
const QString kAccessToken = QStringLiteral("access_token");

// Whether this run sends a token.
bool tokenHeld()
{
    // An absent token and an empty one both count as none.
    return !globals().accessToken.value_or(QString()).isEmpty();
}
} // namespace

std::optional<QString> attemptOverlayText(AuthAttempt attempt)
{
    if (attempt.startedBefore)
        return QString();
    if (attempt.attemptCount == 0)
        return QStringLiteral("准备启动");
    return std::nullopt;
}

QCoro::Task<AuthOutcome> handleAuthReply(BackendReply reply, AuthAttempt attempt)
{
    const qint64 code = reply.code();
    if (code == 0) {
        // Stored before status is tested, so versionToastText has the version even when the answer
        // leads to the login screen.
        globals().latestVersion = reply.text(QStringLiteral("version"));
        if (reply.integer(QStringLiteral("status")) == 0)
            co_return AuthOutcome{AuthStep::OpenLogin, {}, {}};

        // The token serves this run also when the settings refuse it: they then keep none, so
        // the next start asks for a sign-in.
        co_await keepSessionToken(reply.text(kAccessToken));
        // On failure adminInfo is left untouched, while the version and token handled above stay
        // as set.
        if (!setSessionKey(reply.text(QStringLiteral("uni_key"))))
            co_return AuthOutcome{AuthStep::SessionKeyFailed, QStringLiteral("系统初始化错误01"), {}};
        const QJsonObject admin = reply.object(QStringLiteral("admin"));
        // An admin map without an id falls back to 0 and does not replace the adminInfo already
        // held.
        if (JsonRead::integer(admin.value(QStringLiteral("id")), 0) > 0)
            globals().setAdminInfo(admin);
        co_return AuthOutcome{AuthStep::Proceed, {}, {}};
    }
    if (code == -2) {
        // Signing out leads to another authorisation at once; without a token that would only
        // repeat the same answer, so the login screen follows instead.
        co_return AuthOutcome{tokenHeld() ? AuthStep::SignOut : AuthStep::SignOutToLogin, {}, {}};
    }
    if (code == -12)
        co_return AuthOutcome{AuthStep::ForcedUpdate, reply.msg(), {}};
    if (code == -7 || code == -13)
        co_return AuthOutcome{AuthStep::Stop, reply.msg() + QStringLiteral("，请联系客服。"), {}};
    // Every code not handled above ends here, including the -101 that openSignInReply gives for
    // unreadable data.
    co_return AuthOutcome{AuthStep::Retry, {}, retryStatusTexts(reply, attempt, globals().startupError)};
}

QStringList retryStatusTexts(const BackendReply &reply, AuthAttempt attempt, const QString &startupError)
{
    const qint64 code = reply.code();
    QString msg = reply.msg();
    QStringList texts;
    if (attempt.startedBefore) {
        // The two counts differ by one: with attemptCount 2, a transport failure announces
        // connection 3 while another code announces repair 2.
        if (code == BackendReply::transportFailureCode)
            texts.append(msg + QStringLiteral("，重新连接第") + QString::number(attempt.attemptCount + 1) +
                         QStringLiteral("次。"));
        else
            texts.append(msg + QStringLiteral("，尝试第") + QString::number(attempt.attemptCount) +
                         QStringLiteral("次修复。"));
    }
    // msg is reworded only after the counted text was built, so that text keeps the original
    // message. The test for -3 comes last and wins when both apply.
    if (msg.contains(QLatin1String("admin.auth")))
        msg = QStringLiteral("正在启动");
    if (code == -3)
        msg = QStringLiteral("即将开启");
    texts.append(msg);
    if (!startupError.isEmpty())
        texts.append(startupError);
    return texts;
}

bool roleSignsOut(const BackendReply &roleReply)
{
    // A failed role request says nothing about the role, so it does not sign the user out.
    if (!roleReply.ok())
        return false;
    const QJsonValue opened = roleReply.object(QStringLiteral("role")).value(QStringLiteral("opened"));
    return JsonRead::boolean(opened) == false;
}
