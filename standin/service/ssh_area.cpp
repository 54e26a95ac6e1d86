// SSH key pairs: listed, imported, generated, renamed and deleted. Private keys go out
// enciphered with the session key once there is one.
#include "area_records.h"
#include "core/reply_json.h"
#include "rsa_keys.h"
#include "standin_cipher.h"
#include "standin_service.h"

namespace {

const QString kArea = QStringLiteral("ssh");

QJsonArray demoKeys()
{
    const auto pair = RsaKeys::generate();
    if (!pair)
        return {};
    return QJsonArray{QJsonObject{
        {QStringLiteral("name"), QStringLiteral("演示密钥")},
        {QStringLiteral("private_key"), pair->privateKey},
        {QStringLiteral("public_key"), pair->publicKey},
        {QStringLiteral("create_time"), RecordRead::nowText()},
    }};
}

QJsonObject forReply(const StandinService &service, QJsonObject pair)
{
    pair.insert(
        QStringLiteral("private_key"),
        StandinCipher::forReply(pair.value(QStringLiteral("private_key")).toString(), service.sessionKey));
    return pair;
}

bool looksLikePrivateKey(const QString &text)
{
    return text.contains(QLatin1String("-----BEGIN")) && text.contains(QLatin1String("PRIVATE KEY-----"));
}

QByteArray search(StandinService &service, const FormData &)
{
    const AreaRecords records = sshKeyRecords(service);
    QJsonArray list;
    for (const QJsonValue &value : records.all())
        list.append(forReply(service, value.toObject()));
    return okReply({{QStringLiteral("ssh_list"), list}});
}

QByteArray add(StandinService &service, const FormData &form)
{
    const QString name = form.text(QStringLiteral("name")).trimmed();
    // A generated key comes back as it was sent: enciphered.
    const QString privateKey =
        StandinCipher::fromRequest(form.text(QStringLiteral("private_key")), service.sessionKey).trimmed();
    if (name.isEmpty())
        return replyJson(-1, QStringLiteral("请输入密钥对名称"));
    if (!looksLikePrivateKey(privateKey))
        return replyJson(-1, QStringLiteral("RSA私钥不正确"));
    QString publicKey = form.text(QStringLiteral("public_key")).trimmed();
    if (const auto derived = RsaKeys::publicKeyOf(privateKey))
        publicKey = *derived;
    AreaRecords records = sshKeyRecords(service);
    const QJsonObject saved = records.add(QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("private_key"), QString(privateKey + u'\n')},
        {QStringLiteral("public_key"), publicKey},
        {QStringLiteral("create_time"), RecordRead::nowText()},
    });
    return okReply({{QStringLiteral("ssh"), forReply(service, saved)}});
}

QByteArray update(StandinService &service, const FormData &form)
{
    AreaRecords records = sshKeyRecords(service);
    auto pair = records.find(form.integer(QStringLiteral("ssh_id")));
    if (!pair)
        return replyJson(-1, QStringLiteral("密钥对不存在"));
    const QString name = form.text(QStringLiteral("name")).trimmed();
    if (name.isEmpty())
        return replyJson(-1, QStringLiteral("请输入密钥对名称"));
    // Only the name changes; the keys of a pair stay as they were made.
    pair->insert(QStringLiteral("name"), name);
    records.replace(*pair);
    return okReply({{QStringLiteral("ssh"), forReply(service, *pair)}});
}

QByteArray removeKey(StandinService &service, const FormData &form)
{
    const qint64 id = form.integer(QStringLiteral("ssh_id"));
    AreaRecords records = sshKeyRecords(service);
    if (!records.find(id))
        return replyJson(-1, QStringLiteral("密钥对不存在"));
    // A server that logs in with this pair would be left without a login.
    const AreaRecords hosts = hostRecords(service);
    for (const QJsonValue &value : hosts.all()) {
        const QJsonObject host = value.toObject();
        if (RecordRead::id(host.value(QStringLiteral("ssh_id"))) == id)
            return replyJson(-1, QStringLiteral("该密钥对正在被服务器使用：") +
                                     host.value(QStringLiteral("name")).toString());
    }
    records.remove(id);
    return okReply();
}

QByteArray make(StandinService &service, const FormData &)
{
    const auto pair = RsaKeys::generate();
    if (!pair)
        return replyJson(-1, QStringLiteral("生成密钥对失败"));
    return okReply(
        {{QStringLiteral("private_key"), StandinCipher::forReply(pair->privateKey, service.sessionKey)},
         {QStringLiteral("public_key"), pair->publicKey}});
}

} // namespace

AreaRecords sshKeyRecords(StandinService &service)
{
    return AreaRecords(service, kArea, demoKeys);
}

void registerSshArea(StandinService &service)
{
    service.addSealedFields(kArea, {{QStringLiteral("records"), QStringLiteral("*"), QStringLiteral("private_key")}});
    service.registerMethod(QStringLiteral("ssh.search"), search);
    service.registerMethod(QStringLiteral("ssh.add"), add);
    service.registerMethod(QStringLiteral("ssh.update"), update);
    service.registerMethod(QStringLiteral("ssh.delete"), removeKey);
    service.registerMethod(QStringLiteral("rsa.make"), make);
}
