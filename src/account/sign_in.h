#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

// Signing in and out: the login screen's sign-in, the sign-out every screen offers, and the
// first administrator of a back-end that has none yet.

// What the login screen does after signIn.
enum class SignInStep {
    Refused,          // the info toast with message (the form keeps its values)
    SessionKeyFailed, // the error toast with message ("系统初始化错误02"); the screen stays
    SignedIn          // resetToRoute("/") without arguments
};

struct SignInResult
{
    SignInStep step = SignInStep::Refused;
    QString message;
};

// The login after its form validated and its busy overlay shows: loginAdmin; on success makes
// access_token the run's session token and keeps it in the settings (keepSessionToken, awaiting
// the write; refused there, it still serves this run), derives the session key from uni_key and, when that
// succeeds, makes the reply's admin the adminInfo. The caller dismisses the busy overlay first
// when the step is not Refused (a Refused toast replaces it).
QCoro::Task<SignInResult> signIn(QString username, QString password);

// The state half of logout: adminInfo becomes {"id": 0}, the session key empty, the session
// token is dropped from the run and the settings (awaiting the write), menuIndex and menuSubIndex become 0.
QCoro::Task<> resetSignInState();

// resetSignInState, then resetToRoute("/") without arguments; answers true. The home screen
// then authorises again.
QCoro::Task<bool> logout();

// The question of the sign-out confirmations: "是否退出当前账号 " + the signed-in
// administrator's username + " ?".
QString signOutQuestion();

// The first-administrator dialog opens only once the authorisation gave a session key.
bool mayOpenFirstAdminDialog();
// Its form at start: username, password and email empty.
QJsonObject firstAdminForm();
// The dialog's save after its form validated and the overlay shows "设置管理员": addAdmin with
// the three values; on code 0 the sign-in state is reset (resetSignInState, awaited): the
// session of the start without administrator ends, and the new administrator signs in.
// The caller shows msg in the error toast on failure (the dialog stays), else dismisses the
// overlay and runs resetToRoute("/") (which closes the dialog).
QCoro::Task<BackendReply> createFirstAdmin(QString username, QString password, QString email);

// What the login screen's "忘记密码?" does, decided from the configuration when it is built.
enum class ForgotPasswordLink {
    None,    // open_user_api on and site_url empty: no link at all
    WebPage, // open_user_api on: openInBrowser(forgotPasswordPageUrl())
    Dialog   // otherwise: getAdmin, then the recovery dialog (PasswordRecovery)
};
ForgotPasswordLink forgotPasswordLink();
// site_url + "?pwd=forget".
QString forgotPasswordPageUrl();
