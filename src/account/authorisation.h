#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// The home screen's start-up authorisation: what one attempt shows and what its reply leads
// to. The screen keeps the attempt state and acts on the outcome.

// The attempt state a home screen keeps: startedBefore is homeStartState.status as read when
// the screen was created; attemptCount starts at 0, rises by 1 for every retried reply and is
// set to 0 again by the update step.
struct AuthAttempt
{
    bool startedBefore = false;
    int attemptCount = 0;
};

// What the home screen does with an authorisation reply.
enum class AuthStep {
    OpenLogin,        // resetSignInState(), dismiss the overlay, replaceRoute("/login")
    Proceed,          // dismiss the overlay, send getAdminRole without waiting (roleSignsOut), run
                      // the home start sequence
    SessionKeyFailed, // the error toast with text ("系统初始化错误01"); no retry
    SignOut,          // logout()
    SignOutToLogin,   // -2 while the run holds no token: resetSignInState(), then replaceRoute("/login")
    ForcedUpdate,     // dismiss the overlay, the update notice with text, forced; no retry
    Stop,             // showStatusToast(text) with the white icon in place of the spinner; no retry
    Retry             // showStatusToast with each of statusTexts in turn (the last one stays), raise
                      // attemptCount by 1, call startApp again 3 seconds later (unless the screen
                      // is gone by then)
};

struct AuthOutcome
{
    AuthStep step = AuthStep::Retry;
    QString text;
    QStringList statusTexts;
};

// The overlay at the start of an attempt: an empty text (the busy overlay without text) when
// the process started a home screen before, "准备启动" at the first attempt of the first one,
// none otherwise (the overlay of the previous attempt stays).
std::optional<QString> attemptOverlayText(AuthAttempt attempt);

// Handles the reply of authAdmin. On code 0 it stores version as latestVersion and, when status
// is not 0, makes access_token the run's session token and keeps it in the settings
// (keepSessionToken, awaiting the write; refused there, it still serves this run), derives the
// session key from uni_key and keeps admin as adminInfo when its id is above 0. Other codes
// change no state.
QCoro::Task<AuthOutcome> handleAuthReply(BackendReply reply, AuthAttempt attempt);

// The status texts of a retried reply, in the order they are shown (each replaces the one
// before): with startedBefore the counted text (msg + "，重新连接第N次。" for the transport failure
// 101, msg + "，尝试第N次修复。" for the others); then msg, read as "正在启动" when it names
// admin.auth and "即将开启" for code -3; then startupError when it is not empty.
QStringList retryStatusTexts(const BackendReply &reply, AuthAttempt attempt, const QString &startupError);

// Whether a getAdminRole reply signs the user out: code 0 and role.opened false. The home
// screen calls logout() then, but only while it is still shown.
bool roleSignsOut(const BackendReply &roleReply);

// The delay before the next attempt.
inline constexpr int authRetryDelayMs = 3000;
