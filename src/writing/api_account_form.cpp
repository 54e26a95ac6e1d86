/*
 * Holds the logic of the account form on plain JSON. workingCopy() makes the map to edit, fields()
 * lists the rows for a form kind, initialText() fills them, refusal() checks what was typed and
 * store() writes it back. Values go into the nested api map, except the alias, which sits at the
 * account's top level. refusal() has to run before store(), because store() does not check for
 * missing values itself.
 */
#include "writing/api_account_form.h"

#include "base/json_read.h"

namespace ApiAccountForm {

namespace {
using Kind = ApiProviders::FormKind;
using Control = Field::Control;

const QString kApi = QStringLiteral("api");

Field aliasField()
{
    return {QStringLiteral("别名"), aliasKey, Control::Text, QStringLiteral("设置个别名便于区分，可为空"), {}, false};
}

Field appIdField()
{
    return {QStringLiteral("APPID"), QStringLiteral("APPID"), Control::Text, QStringLiteral("请输入申请到的APPID"),
            QStringLiteral("请输入APPID")};
}

// Field is filled by position: the last two values are secret and emptyWhenAdding, so the order of
// its members matters here.
Field apiKeyField()
{
    return {QStringLiteral("API_KEY"), QStringLiteral("API_KEY"), Control::Text,
            QStringLiteral("请输入申请到的API_KEY"), QStringLiteral("请输入API_KEY"), true, true};
}
} // namespace

QList<Field> fields(ApiProviders::FormKind kind, const QJsonObject &api)
{
    switch (kind) {
    case Kind::FourKey:
        return {appIdField(),
                {QStringLiteral("APISecret"), QStringLiteral("APISecret"), Control::Text,
                 QStringLiteral("请输入申请到的APISecret"), QStringLiteral("请输入APISecret"), true},
                {QStringLiteral("APIKey"), QStringLiteral("APIKey"), Control::Text,
                 QStringLiteral("请输入申请到的APIKey"), QStringLiteral("请输入APIKey"), true},
                {QStringLiteral("APIUrl"), QStringLiteral("APIUrl"), Control::Text, QStringLiteral("请输入APIUrl"),
                 QStringLiteral("请输入APIUrl")},
                aliasField()};
    case Kind::Translation:
        return {appIdField(),
                {QStringLiteral("密钥"), QStringLiteral("APISecret"), Control::Text, QStringLiteral("请输入申请到的密钥"),
                 QStringLiteral("请输入APISecret"), true}};
    case Kind::ModelList: {
        Field alias = aliasField();
        alias.emptyWhenAdding = true;
        return {apiKeyField(),
                {QStringLiteral("MODEL"), QStringLiteral("MODEL"), Control::Choice, QStringLiteral("请选择模型")},
                alias};
    }
    case Kind::CompatibleEndpoint: {
        QList<Field> rows{
            {QStringLiteral("BASE"), QStringLiteral("BASE"), Control::Choice, QStringLiteral("请选择GPT")},
            apiKeyField(),
            {QStringLiteral("MODEL"), QStringLiteral("MODEL"), Control::Text, QStringLiteral("请输入模型"),
             QStringLiteral("请输入模型"), false, true},
        };
        // The test is for the key, not its value: a BASE_URL holding an empty text still gets its
        // row, and THREAD below works the same way.
        if (api.contains(QStringLiteral("BASE_URL")))
            rows.append({QStringLiteral("POST_URL"), QStringLiteral("BASE_URL"), Control::Text,
                         QStringLiteral("请输入POST_URL"), QStringLiteral("请输入POST_URL")});
        if (api.contains(QStringLiteral("THREAD")))
            rows.append({QStringLiteral("并发数"), QStringLiteral("THREAD"), Control::Text, QStringLiteral("请输入并发数"),
                         QStringLiteral("请输入并发数")});
        Field alias = aliasField();
        alias.emptyWhenAdding = true;
        rows.append(alias);
        return rows;
    }
    }
    return {};
}

int formHeight(ApiProviders::FormKind kind)
{
    switch (kind) {
    case Kind::FourKey:
        return 360;
    case Kind::Translation:
        return 190;
    case Kind::ModelList:
        return 220;
    case Kind::CompatibleEndpoint:
        return 320;
    }
    return 220;
}

QJsonObject api(const QJsonObject &account)
{
    return JsonText::object(account.value(kApi));
}

QJsonObject workingCopy(const QJsonObject &account, bool addMode)
{
    QJsonObject copy = account;
    copy.insert(kApi, api(account));
    if (addMode) {
        // Id 0 is what saveApiAccount() sends for a new account; the copied id would name the
        // existing one.
        copy.insert(QStringLiteral("id"), 0);
        copy.insert(aliasKey, QString());
    }
    return copy;
}

QString initialText(const QJsonObject &account, const Field &field, bool addMode)
{
    // This comes before the lookups, so in add mode API_KEY starts empty even when the api map
    // holds one.
    if (addMode && field.emptyWhenAdding)
        return {};
    if (field.isAlias())
        return JsonRead::text(account.value(aliasKey));
    return JsonRead::text(api(account).value(field.key));
}

std::optional<QString> refusal(const Field &field, const QString &typed)
{
    // Rows without an emptyMessage, such as the alias and the choices, pass with any text.
    if (!field.emptyMessage.isEmpty() && typed.isEmpty())
        return field.emptyMessage;
    return std::nullopt;
}

void store(QJsonObject &account, const Field &field, const QString &typed)
{
    const QString value = typed.trimmed();
    if (field.isAlias()) {
        if (!typed.isEmpty())
            account.insert(aliasKey, value);
        // Returns even when nothing was stored, or the alias would also land in the api map.
        return;
    }
    storeChoice(account, field.key, value);
}

void storeChoice(QJsonObject &account, const QString &key, const QString &value)
{
    // QJsonObject is a value type, so the nested map is taken out, changed and inserted again;
    // changing map alone would leave the account as it was. The other api keys are kept.
    QJsonObject map = api(account);
    map.insert(key, value);
    account.insert(kApi, map);
}

// Adding, or a status of 0, rules the button out for any kind. Otherwise ModelList follows
// allowDelete, CompatibleEndpoint offers it regardless, and FourKey and Translation do not offer
// it.
bool offersDelete(ApiProviders::FormKind kind, bool addMode, bool allowDelete, qint64 status)
{
    if (addMode || status == 0)
        return false;
    if (kind == Kind::ModelList)
        return allowDelete;
    return kind == Kind::CompatibleEndpoint;
}

QString title(const QString &name, bool addMode)
{
    if (addMode)
        return QStringLiteral("新增 ") + name + QStringLiteral("API");
    return QStringLiteral("设置 ") + name + QStringLiteral(" 接口");
}

} // namespace ApiAccountForm
