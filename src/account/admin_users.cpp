/*
 * Prepares user records for the user dialog and sends the finished form to the back end. The
 * form's id steers both the title and the request: above 0 it is an existing user to update,
 * otherwise a new one to add. saveUser sends the password as the form holds it, so a listed record
 * has to go through openPasswordForEdit before it is edited.
 */
#include "account/admin_users.h"

#include "account/account_requests.h"
#include "base/json_read.h"
#include "base/local_cipher.h"

namespace AdminUsers {

QJsonObject newUserForm()
{
    return QJsonObject{{QStringLiteral("id"), 0},
                       {QStringLiteral("username"), QString()},
                       {QStringLiteral("password"), QString()}};
}

QJsonArray userList(const BackendReply &reply)
{
    return reply.records(QStringLiteral("admin_list"));
}

void openPasswordForEdit(QJsonObject &record)
{
    const QString sealed = JsonRead::text(record.value(QStringLiteral("password")));
    // The true selects the session key, so that key must be set before a record is opened.
    const QString plain = localCipher(sealed, true);
    // localCipher hands back its input when it cannot decipher.
    record.insert(QStringLiteral("password"), plain == sealed ? QString() : plain);
}

QString dialogTitle(const QJsonObject &form)
{
    // A missing id falls back to 0 and so reads as a new user.
    return JsonRead::integer(form.value(QStringLiteral("id")), 0) > 0 ? QStringLiteral("编辑用户")
                                                                      : QStringLiteral("添加用户");
}

QCoro::Task<BackendReply> saveUser(QJsonObject form)
{
    const qint64 id = JsonRead::integer(form.value(QStringLiteral("id")), 0);
    const QString username = JsonRead::text(form.value(QStringLiteral("username")));
    const QString password = JsonRead::text(form.value(QStringLiteral("password")));
    if (id > 0) {
        const QString email = JsonRead::text(form.value(QStringLiteral("email")));
        const BackendReply updated = co_await updateAdmin(id, username, password, email);
        co_return updated;
    }
    // The form's email is not read when adding; the request carries an empty one.
    const BackendReply added = co_await addAdmin(username, password, QString());
    co_return added;
}

} // namespace AdminUsers
