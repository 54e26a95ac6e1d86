/*
 * Builds the requests that list, save, generate and delete SSH key pairs, and returns each reply
 * unchanged, failures included, so callers must check it. Saving chooses between update and add by
 * the form's id and can answer without sending anything. No state is kept between calls.
 */
#include "servers/ssh_key_requests.h"

#include "base/backend_link.h"
#include "base/json_read.h"
#include "servers/request_fields.h"

namespace {
// Has the shape of a back-end reply, so callers handle local and remote refusals by one path.
BackendReply localRefusal(const QString &msg)
{
    // The code is the text "-1", as the back-end's own refusals of this form come.
    return BackendReply(
        QJsonObject{{QStringLiteral("code"), QStringLiteral("-1")}, {QStringLiteral("msg"), msg}});
}

const QStringList kFieldOrder{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("private_key"),
                              QStringLiteral("public_key"), QStringLiteral("create_time")};
} // namespace

QCoro::Task<BackendReply> searchSshKeys()
{
    Request request{{"method", "ssh.search"}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> saveSshKey(QJsonObject form)
{
    // A missing id counts as 0 and leads to ssh.add; id 7 gives ssh.update with ssh_id 7. Only the
    // add branch checks name and key.
    const qint64 id = JsonRead::integer(form.value(QStringLiteral("id")), 0);
    Request request;
    if (id > 0) {
        request.set("method", "ssh.update");
        RequestFields::appendRecord(request, form, kFieldOrder);
        request.set("ssh_id", id);
    } else {
        if (JsonRead::text(form.value(QStringLiteral("name"))).isEmpty())
            co_return localRefusal(QStringLiteral("请输入密钥对名称"));
        if (JsonRead::text(form.value(QStringLiteral("private_key"))).isEmpty())
            co_return localRefusal(QStringLiteral("RSA私钥不正确"));
        request.set("method", "ssh.add");
        RequestFields::appendRecord(request, form, kFieldOrder);
    }
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> makeRsaKeyPair()
{
    Request request{{"method", "rsa.make"}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> deleteSshKey(qint64 sshId)
{
    Request request{{"method", "ssh.delete"}, {"ssh_id", sshId}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}
