// What the AI writing screens ask of the back-end: the AI and translation accounts (one per
// provider, 智谱清言 for text and for images, one refused by its provider and the "web" account
// of AI site building), the languages a model writes in, the languages of a translation
// interface and the history of writing instruction sets.
#include "area_records.h"
#include "core/reply_json.h"
#include "standin_service.h"

#include <QJsonDocument>

namespace {

const QString kAccounts = QStringLiteral("api_accounts");
const QString kScripts = QStringLiteral("article_scripts");
constexpr int kScriptHistoryLimit = 30;

QJsonObject account(const QString &name, const QString &type, int status, const QJsonObject &api,
                    const QString &alias = {})
{
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("type"), type},
                       {QStringLiteral("alias"), alias}, {QStringLiteral("status"), status},
                       {QStringLiteral("sort"), 0},      {QStringLiteral("api"), api}};
}

QJsonObject keyAndModel(const QString &key, const QString &model)
{
    return QJsonObject{{QStringLiteral("API_KEY"), key}, {QStringLiteral("MODEL"), model}};
}

QJsonArray demoAccounts()
{
    return QJsonArray{
        account(QStringLiteral("讯飞星火"), QStringLiteral("text"), 0,
                QJsonObject{{QStringLiteral("APPID"), QString()},
                            {QStringLiteral("APISecret"), QString()},
                            {QStringLiteral("APIKey"), QString()},
                            {QStringLiteral("APIUrl"), QString()}}),
        account(QStringLiteral("通义千问"), QStringLiteral("text"), 1,
                keyAndModel(QStringLiteral("sk-demo-qwen-20240601"), QStringLiteral("qwen-plus")),
                QStringLiteral("主账号")),
        account(QStringLiteral("智谱清言"), QStringLiteral("text"), 0, keyAndModel({}, QStringLiteral("glm-4-flash"))),
        account(QStringLiteral("智谱清言"), QStringLiteral("image"), 0,
                keyAndModel({}, QStringLiteral("cogview-3-flash"))),
        account(QStringLiteral("DeepSeek"), QStringLiteral("text"), -1,
                keyAndModel(QStringLiteral("sk-demo-deepseek-expired"), QStringLiteral("deepseek-chat"))),
        account(QStringLiteral("Kimi"), QStringLiteral("text"), 0, keyAndModel({}, QStringLiteral("moonshot-v1-auto"))),
        account(QStringLiteral("OpenApi"), QStringLiteral("text"), 0,
                QJsonObject{{QStringLiteral("BASE"), QStringLiteral("OpenAi")},
                            {QStringLiteral("API_KEY"), QString()},
                            {QStringLiteral("MODEL"), QString()},
                            {QStringLiteral("BASE_URL"), QString()},
                            {QStringLiteral("THREAD"), QStringLiteral("3")}}),
        account(QStringLiteral("百度翻译"), QStringLiteral("trans"), 1,
                QJsonObject{{QStringLiteral("APPID"), QStringLiteral("20240601000001")},
                            {QStringLiteral("APISecret"), QStringLiteral("demo-baidu-secret")}}),
        account(QStringLiteral("豆包"), QStringLiteral("web"), 1,
                keyAndModel(QStringLiteral("demo-key"), QStringLiteral("doubao-seed-1-6-251015"))),
    };
}

AreaRecords accounts(StandinService &service)
{
    return AreaRecords(service, kAccounts, demoAccounts);
}

// The fields a provider needs before it can be used.
QStringList requiredFields(const QString &name, const QJsonObject &api)
{
    if (name == u"讯飞星火")
        return {QStringLiteral("APPID"), QStringLiteral("APISecret"), QStringLiteral("APIKey"), QStringLiteral("APIUrl")};
    if (name == u"百度翻译")
        return {QStringLiteral("APPID"), QStringLiteral("APISecret")};
    QStringList fields{QStringLiteral("API_KEY")};
    if (name == u"OpenApi") {
        fields.append(QStringLiteral("MODEL"));
        for (const QString &key : {QStringLiteral("BASE_URL"), QStringLiteral("THREAD")}) {
            if (api.contains(key))
                fields.append(key);
        }
    }
    return fields;
}

int statusOf(const QString &name, const QJsonObject &api)
{
    for (const QString &field : requiredFields(name, api)) {
        if (api.value(field).toString().trimmed().isEmpty())
            return 0;
    }
    return 1;
}

QByteArray searchAccounts(StandinService &service, const FormData &form)
{
    const QString type = form.text(QStringLiteral("type"));
    QJsonArray list;
    for (const QJsonValue &value : accounts(service).all()) {
        if (type.isEmpty() || value.toObject().value(QStringLiteral("type")).toString() == type)
            list.append(value);
    }
    return okReply({{QStringLiteral("account_list"), list}});
}

QByteArray saveAccount(StandinService &service, const FormData &form)
{
    const QString name = form.text(QStringLiteral("name")).trimmed();
    const QString type = form.text(QStringLiteral("type")).trimmed();
    if (name.isEmpty() || type.isEmpty())
        return replyJson(-1, QStringLiteral("API类型不正确"));
    const QJsonDocument document = QJsonDocument::fromJson(form.text(QStringLiteral("api")).toUtf8());
    if (!document.isObject())
        return replyJson(-1, QStringLiteral("API配置格式不正确"));
    QJsonObject api;
    const QJsonObject given = document.object();
    for (auto it = given.begin(); it != given.end(); ++it)
        api.insert(it.key(), it.value().isString() ? QJsonValue(it.value().toString().trimmed()) : it.value());
    const QString alias = form.text(QStringLiteral("alias")).trimmed();

    AreaRecords records = accounts(service);
    const qint64 id = form.integer(QStringLiteral("id"));
    if (id <= 0) {
        const QJsonObject saved = records.add(account(name, type, statusOf(name, api), api, alias));
        return okReply({{QStringLiteral("account"), saved}});
    }
    std::optional<QJsonObject> record = records.find(id);
    if (!record)
        return replyJson(-1, QStringLiteral("API不存在或已被删除"));
    record->insert(QStringLiteral("alias"), alias);
    record->insert(QStringLiteral("api"), api);
    record->insert(QStringLiteral("status"), statusOf(record->value(QStringLiteral("name")).toString(), api));
    records.replace(*record);
    return okReply({{QStringLiteral("account"), *record}});
}

QByteArray deleteAccount(StandinService &service, const FormData &form)
{
    AreaRecords records = accounts(service);
    const qint64 id = form.integer(QStringLiteral("id"));
    const std::optional<QJsonObject> record = records.find(id);
    if (!record)
        return replyJson(-1, QStringLiteral("API不存在或已被删除"));
    if (record->value(QStringLiteral("status")).toInteger() == 0)
        return replyJson(-1, QStringLiteral("未配置的API不能删除"));
    records.remove(id);
    return okReply();
}

QJsonArray languages(const QStringList &names)
{
    QJsonArray list;
    int id = 1;
    for (const QString &name : names)
        list.append(QJsonObject{{QStringLiteral("id"), id++}, {QStringLiteral("name"), name}});
    return list;
}

// Every model writes Chinese and English; the larger ones more.
QByteArray searchLanguages(StandinService &, const FormData &form)
{
    const QString model = form.text(QStringLiteral("g_name"));
    QStringList names{QStringLiteral("中文"), QStringLiteral("英语")};
    if (model != u"DeepSeek")
        names << QStringLiteral("日语") << QStringLiteral("韩语") << QStringLiteral("法语") << QStringLiteral("德语")
              << QStringLiteral("西班牙语") << QStringLiteral("俄语");
    return okReply({{QStringLiteral("lan_list"), languages(names)}});
}

QByteArray translationLanguages(StandinService &, const FormData &form)
{
    if (form.text(QStringLiteral("name")) != u"百度翻译")
        return replyJson(-1, QStringLiteral("暂不支持该翻译接口"));
    const QString isFrom = form.text(QStringLiteral("is_from"));
    QJsonArray list;
    if (isFrom == u"true" || isFrom == u"1")
        list.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("auto")}, {QStringLiteral("name"), QStringLiteral("自动检测")}});
    const QList<std::pair<QString, QString>> known{
        {QStringLiteral("zh"), QStringLiteral("中文")},  {QStringLiteral("en"), QStringLiteral("英语")},
        {QStringLiteral("jp"), QStringLiteral("日语")},  {QStringLiteral("kor"), QStringLiteral("韩语")},
        {QStringLiteral("fra"), QStringLiteral("法语")}, {QStringLiteral("de"), QStringLiteral("德语")},
    };
    for (const auto &[id, name] : known)
        list.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}});
    return okReply({{QStringLiteral("lan_list"), list}});
}

AreaRecords scripts(StandinService &service)
{
    return AreaRecords(service, kScripts);
}

// The name the history shows: the mode and language, then when the set was used.
QString scriptName(const QJsonObject &script)
{
    const bool simple = script.value(QStringLiteral("mode")).toString() == u"01";
    QString name = simple ? QStringLiteral("简单") : QStringLiteral("专业");
    const QString language = script.value(QStringLiteral("language")).toString();
    if (!language.isEmpty())
        name += QStringLiteral(" · ") + language;
    const QString role = script.value(QStringLiteral("role")).toString().trimmed();
    if (!role.isEmpty())
        name += QStringLiteral(" · ") + role.left(12);
    return name + QStringLiteral(" · ") + RecordRead::nowText();
}

QByteArray searchScripts(StandinService &service, const FormData &)
{
    QJsonArray list;
    const QJsonArray all = scripts(service).all();
    for (qsizetype i = all.size() - 1; i >= 0; --i)
        list.append(all.at(i));
    return okReply({{QStringLiteral("script_list"), list}});
}

QByteArray saveScript(StandinService &service, const FormData &form)
{
    const QJsonDocument document = QJsonDocument::fromJson(form.text(QStringLiteral("script")).toUtf8());
    if (!document.isObject())
        return replyJson(-1, QStringLiteral("写作指令格式不正确"));
    AreaRecords records = scripts(service);
    const QJsonObject content = document.object();
    // The same set used again moves to the top instead of repeating.
    for (const QJsonValue &value : records.all()) {
        if (value.toObject().value(QStringLiteral("content")).toObject() == content) {
            records.remove(RecordRead::id(value.toObject().value(QStringLiteral("id"))));
            break;
        }
    }
    while (records.all().size() >= kScriptHistoryLimit)
        records.remove(RecordRead::id(records.all().first().toObject().value(QStringLiteral("id"))));
    const QJsonObject saved =
        records.add(QJsonObject{{QStringLiteral("name"), scriptName(content)}, {QStringLiteral("content"), content}});
    return okReply({{QStringLiteral("script"), saved}});
}

QByteArray deleteScript(StandinService &service, const FormData &form)
{
    AreaRecords records = scripts(service);
    if (!records.remove(form.integer(QStringLiteral("id"))))
        return replyJson(-1, QStringLiteral("历史指令不存在"));
    return okReply();
}

} // namespace

void registerWritingArea(StandinService &service)
{
    service.registerMethod(QStringLiteral("api.account.search"), searchAccounts);
    service.registerMethod(QStringLiteral("api.account.save"), saveAccount);
    service.registerMethod(QStringLiteral("api.account.delete"), deleteAccount);
    service.registerMethod(QStringLiteral("lan.search"), searchLanguages);
    service.registerMethod(QStringLiteral("ai.trans.lan"), translationLanguages);
    service.registerMethod(QStringLiteral("article.script.search"), searchScripts);
    service.registerMethod(QStringLiteral("article.script.save"), saveScript);
    service.registerMethod(QStringLiteral("article.script.delete"), deleteScript);
}
