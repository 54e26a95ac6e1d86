#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QString>

// One request function per back-end method of sign-in, authorisation, password recovery and
// user management. Each sends through callBackend (which adds the session token as
// access_token) and answers the decoded reply.

// admin.auth with the client's version. On code 0 the answer is the real reply deciphered
// from data (its code set to 0); a data that is missing or does not decipher to a JSON object
// gives the outer reply with code -101 and msg "系统错误101". Other codes come back unchanged.
QCoro::Task<BackendReply> authAdmin();

// admin.role.get; the reply's role map carries opened.
QCoro::Task<BackendReply> getAdminRole();

// admin.login with username, password and the client's version. Deciphered as authAdmin does,
// with -102 "系统错误102" for a data that is missing or unreadable.
QCoro::Task<BackendReply> loginAdmin(QString username, QString password);

// admin.get; the reply's admin map.
QCoro::Task<BackendReply> getAdmin();

// captcha.forget.send with username; the reply's to names where the code went.
QCoro::Task<BackendReply> requestForgetCode(QString username);

// admin.forget with username, the new password and the code.
QCoro::Task<BackendReply> resetAdminPassword(QString username, QString password, QString code);

// admin.add with username, password and email.
QCoro::Task<BackendReply> addAdmin(QString username, QString password, QString email);

// admin.search; the reply's admin_list.
QCoro::Task<BackendReply> searchAdmins();

// admin.update with admin_id, username, password and email.
QCoro::Task<BackendReply> updateAdmin(qint64 adminId, QString username, QString password, QString email);

namespace AccountReplies {
inline constexpr qint64 authFailureCode = -101;
inline const QString authFailureText = QStringLiteral("系统错误101");
inline constexpr qint64 loginFailureCode = -102;
inline const QString loginFailureText = QStringLiteral("系统错误102");

// The real reply of a sign-in method: a reply of another code than 0 comes back unchanged; on
// code 0 its data is deciphered with the built-in key and read as a JSON object whose code
// becomes 0. A data that is absent, not enciphered or not a JSON object once deciphered gives
// the outer reply with failureCode and failureMsg.
BackendReply openSignInReply(const BackendReply &outer, qint64 failureCode, const QString &failureMsg);
} // namespace AccountReplies
