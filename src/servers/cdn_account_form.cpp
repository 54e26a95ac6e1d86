/*
 * Checks the two typed fields and reads or writes them inside a record's nested api map, always
 * going through apiMap so that both forms of it work.
 */
#include "servers/cdn_account_form.h"

#include "base/json_read.h"

namespace CdnAccountForm {

namespace {
const QString kApi = QStringLiteral("api");

// The api map; a record that carries it as JSON text is read the same.
QJsonObject apiMap(const QJsonObject &record)
{
    return JsonText::object(record.value(kApi));
}
} // namespace

QList<FieldRefusal> check(const QString &account, const QString &key)
{
    QList<FieldRefusal> refusals;
    // Both fields are checked independently, so an empty form yields two refusals, the account
    // first.
    if (account.isEmpty())
        refusals.append({QStringLiteral("account"), QStringLiteral("请输入Cloudflare邮箱账号")});
    if (key.isEmpty())
        refusals.append({QStringLiteral("key"), QStringLiteral("请输入API令牌")});
    return refusals;
}

QString account(const QJsonObject &record)
{
    return JsonRead::text(apiMap(record).value(QStringLiteral("account")));
}

QString key(const QJsonObject &record)
{
    return JsonRead::text(apiMap(record).value(QStringLiteral("key")));
}

QJsonObject withApi(QJsonObject record, const QString &account, const QString &key)
{
    // Starts from the existing map so its other keys survive. The record is a copy, and its api
    // comes back as a map even if it arrived as text.
    QJsonObject api = apiMap(record);
    api.insert(QStringLiteral("account"), account);
    api.insert(QStringLiteral("key"), key);
    record.insert(kApi, api);
    return record;
}

} // namespace CdnAccountForm
