/*
 * Sends the sign-in, password recovery and user management calls to the back end. Each coroutine
 * builds a Request from a method name and its fields, awaits requestBackend and returns the reply.
 * The replies of admin.auth and admin.login also pass through openSignInReply, which swaps the
 * outer reply for the object enciphered in its data; the others come back as received, failure
 * codes included. Nothing is stored here, and the version sent is read from globals() at each
 * call.
 */
#include "account/account_requests.h"

#include "base/app_globals.h"
#include "base/backend_link.h"
#include "base/local_cipher.h"

#include <QJsonDocument>

namespace AccountReplies {

// Works as a chain of checks that fall through to the single failure reply at the end, so on outer
// code 0 a caller gets either a complete inner object or failureCode. For example, {"code": 0,
// "data": "abc"} whose data comes back from localCipher as "abc" ends with code -101 when
// authAdmin asked.
BackendReply openSignInReply(const BackendReply &outer, qint64 failureCode, const QString &failureMsg)
{
    if (outer.code() != 0)
        return outer;
    const QJsonValue data = outer.value(QStringLiteral("data"));
    if (data.isString()) {
        const QString sealed = data.toString();
        const QString plain = localCipher(sealed);
        // localCipher hands back its input when it cannot decipher: the peer always enciphers
        // data, so a text that comes back as it went in is refused.
        if (plain != sealed) {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(plain.toUtf8(), &error);
            // Text that deciphers may still be malformed, or valid JSON of another kind such as an
            // array, so both conditions are tested.
            if (error.error == QJsonParseError::NoError && document.isObject()) {
                QJsonObject real = document.object();
                // Callers decide by code, and the inner object may carry none; insert also
                // overwrites one that is there.
                real.insert(QStringLiteral("code"), 0);
                return BackendReply(real);
            }
        }
    }
    // Starting from the outer object keeps its other fields; only code and msg are replaced.
    QJsonObject failed = outer.json();
    failed.insert(QStringLiteral("code"), failureCode);
    failed.insert(QStringLiteral("msg"), failureMsg);
    return BackendReply(failed);
}

} // namespace AccountReplies

QCoro::Task<BackendReply> authAdmin()
{
    Request request{{"method", "admin.auth"}, {"version", globals().appVersion}};
    const BackendReply reply = co_await requestBackend(std::move(request));
    co_return AccountReplies::openSignInReply(reply, AccountReplies::authFailureCode,
                                              AccountReplies::authFailureText);
}

QCoro::Task<BackendReply> getAdminRole()
{
    Request request{{"method", "admin.role.get"}};
    const BackendReply reply = co_await requestBackend(std::move(request));
    co_return reply;
}

// Both strings are taken by value, so the coroutine owns them while the request is pending,
// whatever becomes of the caller's copies.
QCoro::Task<BackendReply> loginAdmin(QString username, QString password)
{
    Request request{{"method", "admin.login"},
                    {"username", username},
                    {"password", password},
                    {"version", globals().appVersion}};
    const BackendReply reply = co_await requestBackend(std::move(request));
    co_return AccountReplies::openSignInReply(reply, AccountReplies::loginFailureCode,
                                              AccountReplies::loginFailureText);
}

QCoro::Task<BackendReply> getAdmin()
{
    Request request{{"method", "admin.get"}};
    const BackendReply reply = co_await requestBackend(std::move(request));
    co_return reply;
}

// The first step of recovery: the code sent out here is the one resetAdminPassword passes on.
QCoro::Task<BackendReply> requestForgetCode(QString username)
{
    Request request{{"method", "captcha.forget.send"}, {"username", username}};
    const BackendReply reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> resetAdminPassword(QString username, QString password, QString code)
{
    Request request{
        {"method", "admin.forget"}, {"username", username}, {"password", password}, {"code", code}};
    const BackendReply reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> addAdmin(QString username, QString password, QString email)
{
    Request request{
        {"method", "admin.add"}, {"username", username}, {"password", password}, {"email", email}};
    const BackendReply reply = co_await requestBackend(std::move(request));
    co_return reply;
}

// The passwords in the listed records are still enciphered; AdminUsers::openPasswordForEdit opens
// one when its record is edited.
QCoro::Task<BackendReply> searchAdmins()
{
    Request request{{"method", "admin.search"}};
    const BackendReply reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> updateAdmin(qint64 adminId, QString username, QString password, QString email)
{
    // All four values are sent whatever they hold, so an empty email goes out as an empty string
    // and is not left out.
    Request request{{"method", "admin.update"},
                    {"admin_id", adminId},
                    {"username", username},
                    {"password", password},
                    {"email", email}};
    const BackendReply reply = co_await requestBackend(std::move(request));
    co_return reply;
}
