/*
 * Moves the process between signed out and signed in by changing the shared globals and the kept
 * session token. signIn fills them step by step from one login reply, and resetSignInState undoes
 * them for both logout and createFirstAdmin. The remaining functions only read the globals to
 * decide what a screen offers.
 */
#include "account/sign_in.h"

#include "account/account_requests.h"
#include "base/app_globals.h"
#include "base/json_read.h"
#include "base/local_cipher.h"
#include "common/navigation/navigation.h"
#include "base/session_token.h"

namespace {
const QString kAccessToken = QStringLiteral("access_token");
} // namespace

QCoro::Task<SignInResult> signIn(QString username, QString password)
{
    const BackendReply reply = co_await loginAdmin(std::move(username), std::move(password));
    if (!reply.ok())
        co_return SignInResult{SignInStep::Refused, reply.msg()};

    // Signed in for this run also when the settings refuse the token: they then keep none, so
    // the next start asks for a sign-in.
    co_await keepSessionToken(reply.text(kAccessToken));
    // The administrator is set only after the key was accepted, so a failure here leaves adminInfo
    // as it was.
    if (!setSessionKey(reply.text(QStringLiteral("uni_key"))))
        co_return SignInResult{SignInStep::SessionKeyFailed, QStringLiteral("系统初始化错误02")};
    globals().setAdminInfo(reply.object(QStringLiteral("admin")));
    co_return SignInResult{SignInStep::SignedIn, {}};
}

QCoro::Task<> resetSignInState()
{
    // The id is written as an explicit 0, the value that stands for nobody being signed in.
    globals().setAdminInfo(QJsonObject{{QStringLiteral("id"), 0}});
    globals().storeSessionKey(QString());
    co_await dropSessionToken();
    globals().menuIndex = 0;
    globals().menuSubIndex = 0;
}

QCoro::Task<bool> logout()
{
    // Awaited before navigating, so the start route opens on cleared state and not on the old
    // session.
    co_await resetSignInState();
    resetToRoute(QStringLiteral("/"));
    co_return true;
}

QString signOutQuestion()
{
    return QStringLiteral("是否退出当前账号 ") +
           JsonRead::text(globals().adminInfo().value(QStringLiteral("username"))) + QStringLiteral(" ?");
}

bool mayOpenFirstAdminDialog()
{
    return !globals().sessionKey.isEmpty();
}

QJsonObject firstAdminForm()
{
    return QJsonObject{{QStringLiteral("username"), QString()},
                       {QStringLiteral("password"), QString()},
                       {QStringLiteral("email"), QString()}};
}

QCoro::Task<BackendReply> createFirstAdmin(QString username, QString password, QString email)
{
    const BackendReply reply = co_await addAdmin(std::move(username), std::move(password), std::move(email));
    // The session of the start without administrator ends with it: the new one signs in.
    if (reply.ok())
        co_await resetSignInState();
    co_return reply;
}

ForgotPasswordLink forgotPasswordLink()
{
    // With open_user_api off, site_url is not looked at and the dialog is used. With it on, an
    // empty site_url gives no link and a filled one gives the web page.
    if (!globals().configFlag(QStringLiteral("open_user_api")))
        return ForgotPasswordLink::Dialog;
    return globals().configText(QStringLiteral("site_url")).isEmpty() ? ForgotPasswordLink::None
                                                                      : ForgotPasswordLink::WebPage;
}

QString forgotPasswordPageUrl()
{
    return globals().configText(QStringLiteral("site_url")) + QStringLiteral("?pwd=forget");
}
