// Cloudflare accounts: listed, saved (created or changed), looked up and deleted.
#include "area_records.h"
#include "core/reply_json.h"
#include "standin_service.h"

#include <QJsonDocument>

namespace {

const QString kArea = QStringLiteral("cdn");

QJsonArray demoAccounts()
{
    return QJsonArray{QJsonObject{
        {QStringLiteral("base"), QStringLiteral("Cloudflare")},
        {QStringLiteral("name"), QStringLiteral("demo@example.com")},
        {QStringLiteral("api"), QJsonObject{{QStringLiteral("account"), QStringLiteral("demo@example.com")},
                                            {QStringLiteral("key"), QStringLiteral("demo-global-api-key")}}},
        {QStringLiteral("create_time"), RecordRead::nowText()},
    }};
}

AreaRecords accounts(StandinService &service)
{
    // The demo accounts are handed over as a function rather than a built array, so their
    // create_time is the moment the function runs.
    return AreaRecords(service, kArea, demoAccounts);
}

// Lists the accounts in stored order. An empty base lists them all; otherwise base must match
// exactly, including case.
QByteArray search(StandinService &service, const FormData &form)
{
    const QString base = form.text(QStringLiteral("base"));
    QJsonArray list;
    for (const QJsonValue &value : accounts(service).all()) {
        if (base.isEmpty() || value.toObject().value(QStringLiteral("base")).toString() == base)
            list.append(value);
    }
    return okReply({{QStringLiteral("account_list"), list}});
}

QByteArray save(StandinService &service, const FormData &form)
{
    // The credentials arrive as JSON text inside one form field. Text that does not parse gives an
    // empty object, so account comes out empty and the request ends at the first message below.
    const QJsonDocument apiDocument = QJsonDocument::fromJson(form.text(QStringLiteral("api")).toUtf8());
    const QJsonObject api = apiDocument.object();
    const QString account = api.value(QStringLiteral("account")).toString().trimmed();
    const QString key = api.value(QStringLiteral("key")).toString().trimmed();
    if (account.isEmpty())
        return replyJson(-1, QStringLiteral("请输入Cloudflare邮箱账号"));
    if (key.isEmpty())
        return replyJson(-1, QStringLiteral("请输入API令牌"));
    QString base = form.text(QStringLiteral("base")).trimmed();
    if (base.isEmpty())
        base = QStringLiteral("Cloudflare");
    const QString name = form.text(QStringLiteral("name")).trimmed();

    AreaRecords records = accounts(service);
    const qint64 id = form.integer(QStringLiteral("id"));
    const QJsonObject credentials{{QStringLiteral("account"), account}, {QStringLiteral("key"), key}};
    // An id of 0 or below creates an account; a positive id must name a stored one.
    if (id <= 0) {
        // The reply carries what add() returns rather than the object built here, because the new
        // id is in the returned record.
        const QJsonObject saved = records.add(QJsonObject{
            {QStringLiteral("base"), base},
            // The back-end names an account after its e-mail when the client gives no name.
            {QStringLiteral("name"), name.isEmpty() ? account : name},
            {QStringLiteral("api"), credentials},
            {QStringLiteral("create_time"), RecordRead::nowText()},
        });
        return okReply({{QStringLiteral("account"), saved}});
    }
    // find() gives a copy, so the changes below reach the store through replace(). Fields that are
    // not inserted again, such as create_time and the id, keep their stored values.
    auto record = records.find(id);
    if (!record)
        return replyJson(-1, QStringLiteral("Cloudflare账号不存在"));
    record->insert(QStringLiteral("base"), base);
    // Clearing the name on a change puts the account's e-mail back in its place, the same rule as
    // on creation.
    record->insert(QStringLiteral("name"), name.isEmpty() ? account : name);
    record->insert(QStringLiteral("api"), credentials);
    records.replace(*record);
    return okReply({{QStringLiteral("account"), *record}});
}

QByteArray get(StandinService &service, const FormData &form)
{
    const auto record = accounts(service).find(form.integer(QStringLiteral("id")));
    if (!record)
        return replyJson(-1, QStringLiteral("Cloudflare账号不存在"));
    return okReply({{QStringLiteral("account"), *record}});
}

QByteArray removeAccount(StandinService &service, const FormData &form)
{
    AreaRecords records = accounts(service);
    // The result of remove() doubles as the existence check, so no lookup is needed first.
    if (!records.remove(form.integer(QStringLiteral("id"))))
        return replyJson(-1, QStringLiteral("Cloudflare账号不存在"));
    return okReply();
}

} // namespace

void registerCdnArea(StandinService &service)
{
    // The path follows the shape that save() writes: records, each record, api, key. If a field on
    // that path is renamed or moved in save(), it has to change here too.
    service.addSealedFields(
        kArea, {{QStringLiteral("records"), QStringLiteral("*"), QStringLiteral("api"), QStringLiteral("key")}});
    service.registerMethod(QStringLiteral("cdn.account.search"), search);
    service.registerMethod(QStringLiteral("cdn.account.save"), save);
    service.registerMethod(QStringLiteral("cdn.account.get"), get);
    service.registerMethod(QStringLiteral("cdn.account.delete"), removeAccount);
}
