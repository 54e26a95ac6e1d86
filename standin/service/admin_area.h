#pragma once

class StandinService;

// Sign-in, authorisation, password recovery and the users: admin.auth, admin.login, admin.get,
// admin.role.get, captcha.forget.send, admin.forget, admin.add, admin.search, admin.update.
//
// The users live in the area "admin", seeded on first start from the demo-data file (the
// built-in demo/admins.json, or the file BRIVELLO_STANDIN_DEMO names; "none" starts with no
// administrator). Passwords are kept as salted hashes, plus a sealed copy for the replies that
// carry them; tokens and session keys are kept sealed, so a restart keeps the user signed in.
// No mail is sent: a recovery code is written to recovery_code.txt in the data folder.
void registerAdminArea(StandinService &service);

namespace AdminArea {
// The file the recovery code is written to, in the service's data folder.
inline constexpr char recoveryCodeFileName[] = "recovery_code.txt";
// How many tokens are kept; the oldest goes first.
inline constexpr int maxTokens = 50;
// How long a recovery code holds, and how many wrong tries it takes.
inline constexpr int recoveryCodeSeconds = 600;
inline constexpr int recoveryCodeTries = 5;
// A new code for a name only this long after the last one (the client's own countdown).
inline constexpr int recoveryCodeIntervalSeconds = 60;
// After this many codes for a name within the window without a reset, none for a pause.
inline constexpr int recoveryCodesPerWindow = 3;
inline constexpr int recoveryWindowSeconds = 15 * 60;
inline constexpr int recoveryPauseSeconds = 15 * 60;
// After this many failed sign-ins for a name, known or not, each further try is refused at once
// for a while: the first lock lasts signInLockSeconds, each failure after it twice as long, up to
// signInLockMaxSeconds. A success, or a quiet of signInLockMaxSeconds, forgets the failures.
inline constexpr int signInFailuresAllowed = 5;
inline constexpr int signInLockSeconds = 30;
inline constexpr int signInLockMaxSeconds = 15 * 60;
} // namespace AdminArea
