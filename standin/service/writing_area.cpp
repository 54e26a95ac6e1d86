// What the AI writing screens ask of the back-end: the AI and translation accounts (one per
// provider, 智谱清言 for text and for images, one refused by its provider and the "web" account
// of AI site building), the languages a model writes in, the languages of a translation
// interface and the history of writing instruction sets; the titles and keywords a model makes,
// the queued writing of articles and the start of their publishing.
#include "area_records.h"
#include "articles_area.h"
#include "core/reply_json.h"
#include "standin_service.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// Names the area both for reading the records and for sealing their settings in
// registerWritingArea(); the two uses must agree.
const QString kAccounts = QStringLiteral("api_accounts");
const QString kScripts = QStringLiteral("article_scripts");
// The number of sets left after a save, the new one included.
constexpr int kScriptHistoryLimit = 30;
// How long a queued article waits for its writing before it stands as a draft.
constexpr qint64 kWritingMs = 3000;
// Upper bound on what makeTitles() returns, whatever number the instruction asks for.
constexpr qint64 kMostTitles = 20;
// The widest id range one publishing start may name.
constexpr qint64 kMostPublishIds = 100000;

// Builds one account record without an id. The status is 0 while a required setting is blank, 1
// when the account can be used and -1 when its provider refused it; modelRefusal() accepts 1
// alone, and deleteAccount() turns down 0.
QJsonObject account(const QString &name, const QString &type, int status, const QJsonObject &api,
                    const QString &alias = {})
{
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("type"), type},
                       {QStringLiteral("alias"), alias}, {QStringLiteral("status"), status},
                       {QStringLiteral("sort"), 0},      {QStringLiteral("api"), api}};
}

// The settings shape of the providers that need just a key. MODEL is stored too, but
// requiredFields() asks for it only with OpenApi.
QJsonObject keyAndModel(const QString &key, const QString &model)
{
    return QJsonObject{{QStringLiteral("API_KEY"), key}, {QStringLiteral("MODEL"), model}};
}

// The statuses are written by hand and agree with what statusOf() would give, except for DeepSeek:
// its -1 can't come from statusOf(), which returns 0 or 1. Saving that account again with a key
// therefore turns it into 1. 智谱清言 appears twice, so a name alone does not identify an account; its
// type or id is needed as well.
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

// The handlers below reach the accounts through here, so they agree on the area and on its
// starting records. demoAccounts is passed as a function, not as a finished list.
AreaRecords accounts(StandinService &service)
{
    return AreaRecords(service, kAccounts, demoAccounts);
}

// The fields a provider needs before it can be used.
QStringList requiredFields(const QString &name, const QJsonObject &api)
{
    // These names must match the ones in demoAccounts() exactly. A provider that is not listed
    // here falls through to needing API_KEY alone.
    if (name == u"讯飞星火")
        return {QStringLiteral("APPID"), QStringLiteral("APISecret"), QStringLiteral("APIKey"), QStringLiteral("APIUrl")};
    if (name == u"百度翻译")
        return {QStringLiteral("APPID"), QStringLiteral("APISecret")};
    QStringList fields{QStringLiteral("API_KEY")};
    if (name == u"OpenApi") {
        fields.append(QStringLiteral("MODEL"));
        // Required only if the settings carry the key at all. Settings with API_KEY and MODEL but
        // no THREAD entry are complete, while the same settings with a blank THREAD are not.
        for (const QString &key : {QStringLiteral("BASE_URL"), QStringLiteral("THREAD")}) {
            if (api.contains(key))
                fields.append(key);
        }
    }
    return fields;
}

// Gives 1 when each required field holds text and 0 otherwise. A missing field, one made of spaces
// and one that is not a JSON string all read as empty here, so THREAD has to be "3" and not the
// number 3.
int statusOf(const QString &name, const QJsonObject &api)
{
    for (const QString &field : requiredFields(name, api)) {
        if (api.value(field).toString().trimmed().isEmpty())
            return 0;
    }
    return 1;
}

// An empty type lists the accounts of all types; otherwise the type must match exactly, and an
// unknown one gives an empty list rather than an error.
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

// Adds an account or changes one, depending on the id. The status is worked out from the settings
// in both cases, so the caller can't set it. All checks on the form come before the records are
// opened, and a refused request changes nothing.
QByteArray saveAccount(StandinService &service, const FormData &form)
{
    const QString name = form.text(QStringLiteral("name")).trimmed();
    const QString type = form.text(QStringLiteral("type")).trimmed();
    if (name.isEmpty() || type.isEmpty())
        return replyJson(-1, QStringLiteral("API类型不正确"));
    // The settings arrive as JSON text inside a form field. Text that does not parse, or that
    // holds an array, gives a document that is not an object and is refused.
    const QJsonDocument document = QJsonDocument::fromJson(form.text(QStringLiteral("api")).toUtf8());
    if (!document.isObject())
        return replyJson(-1, QStringLiteral("API配置格式不正确"));
    QJsonObject api;
    const QJsonObject given = document.object();
    // Strings lose the spaces around them, as a pasted key may bring some along; values of other
    // types are kept as given. Only the top level is trimmed, not strings inside nested values.
    for (auto it = given.begin(); it != given.end(); ++it)
        api.insert(it.key(), it.value().isString() ? QJsonValue(it.value().toString().trimmed()) : it.value());
    const QString alias = form.text(QStringLiteral("alias")).trimmed();

    AreaRecords records = accounts(service);
    const qint64 id = form.integer(QStringLiteral("id"));
    // An id of zero or less means a new account. It gets the name and type from the form.
    if (id <= 0) {
        const QJsonObject saved = records.add(account(name, type, statusOf(name, api), api, alias));
        return okReply({{QStringLiteral("account"), saved}});
    }
    std::optional<QJsonObject> record = records.find(id);
    if (!record)
        return replyJson(-1, QStringLiteral("API不存在或已被删除"));
    // Only the alias, settings and status change. The stored name and type stay, even when the
    // form sends others, which is why the status is worked out with the stored name: the required
    // fields depend on it. The settings are replaced as a whole, so a key left out of the form is
    // gone afterwards.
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
    // An account that has not been set up stays in the list; one with status 1 or -1 can be
    // removed.
    if (record->value(QStringLiteral("status")).toInteger() == 0)
        return replyJson(-1, QStringLiteral("未配置的API不能删除"));
    records.remove(id);
    return okReply();
}

// Numbers the names from 1 in the order given, so an id means something only together with that
// order.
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
    // These two come first for each model, which keeps their ids at 1 and 2. With the six added
    // below the list runs to 8; DeepSeek stops at 2.
    QStringList names{QStringLiteral("中文"), QStringLiteral("英语")};
    if (model != u"DeepSeek")
        names << QStringLiteral("日语") << QStringLiteral("韩语") << QStringLiteral("法语") << QStringLiteral("德语")
              << QStringLiteral("西班牙语") << QStringLiteral("俄语");
    return okReply({{QStringLiteral("lan_list"), languages(names)}});
}

// Answers for one translation interface only. Its ids are language codes in text form, unlike the
// numbers searchLanguages() gives.
QByteArray translationLanguages(StandinService &, const FormData &form)
{
    if (form.text(QStringLiteral("name")) != u"百度翻译")
        return replyJson(-1, QStringLiteral("暂不支持该翻译接口"));
    const QString isFrom = form.text(QStringLiteral("is_from"));
    QJsonArray list;
    // Detection makes sense only for the language translated from, so the target list goes without
    // it. The flag is accepted as "true" or "1"; other text counts as no.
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
    // Only the text "01" is the simple mode; a missing mode or any other value is named as the
    // professional one.
    const bool simple = script.value(QStringLiteral("mode")).toString() == u"01";
    QString name = simple ? QStringLiteral("简单") : QStringLiteral("专业");
    const QString language = script.value(QStringLiteral("language")).toString();
    if (!language.isEmpty())
        name += QStringLiteral(" · ") + language;
    const QString role = script.value(QStringLiteral("role")).toString().trimmed();
    // Cut to 12 characters to keep the name short. Mode "01" with the language 中文 and the role 编辑
    // gives "简单 · 中文 · 编辑 · " followed by the time.
    if (!role.isEmpty())
        name += QStringLiteral(" · ") + role.left(12);
    return name + QStringLiteral(" · ") + RecordRead::nowText();
}

// Walks the stored list from its end, so the set saved last is listed first.
QByteArray searchScripts(StandinService &service, const FormData &)
{
    QJsonArray list;
    const QJsonArray all = scripts(service).all();
    for (qsizetype i = all.size() - 1; i >= 0; --i)
        list.append(all.at(i));
    return okReply({{QStringLiteral("script_list"), list}});
}

// Stores a set at most once and keeps the history within its limit. The equal set goes first and
// the trimming follows: with 30 sets stored, one of them used again, the removal leaves 29,
// nothing else has to go, and the add brings it back to 30.
QByteArray saveScript(StandinService &service, const FormData &form)
{
    const QJsonDocument document = QJsonDocument::fromJson(form.text(QStringLiteral("script")).toUtf8());
    if (!document.isObject())
        return replyJson(-1, QStringLiteral("写作指令格式不正确"));
    AreaRecords records = scripts(service);
    const QJsonObject content = document.object();
    // The same set used again moves to the top instead of repeating.
    for (const QJsonValue &value : records.all()) {
        // Compares the content alone, since the name holds a time and would differ at each use.
        // JSON objects compare by keys and values, so the order of the keys in the request does
        // not matter.
        if (value.toObject().value(QStringLiteral("content")).toObject() == content) {
            records.remove(RecordRead::id(value.toObject().value(QStringLiteral("id"))));
            break;
        }
    }
    // Makes room before the add by dropping records from the front of the list until at most 29
    // are left. The list is fetched again on each turn because the removal changes it.
    while (records.all().size() >= kScriptHistoryLimit)
        records.remove(RecordRead::id(records.all().first().toObject().value(QStringLiteral("id"))));
    const QJsonObject saved =
        records.add(QJsonObject{{QStringLiteral("name"), scriptName(content)}, {QStringLiteral("content"), content}});
    return okReply({{QStringLiteral("script"), saved}});
}

QByteArray deleteScript(StandinService &service, const FormData &form)
{
    AreaRecords records = scripts(service);
    // The result of the removal tells whether the id existed, so no separate lookup is needed.
    if (!records.remove(form.integer(QStringLiteral("id"))))
        return replyJson(-1, QStringLiteral("历史指令不存在"));
    return okReply();
}

// The text model an AI request names: a configured text account, or the message why not.
std::optional<QByteArray> modelRefusal(StandinService &service, const FormData &form)
{
    const std::optional<QJsonObject> account = accounts(service).find(form.integer(QStringLiteral("api_id")));
    if (!account || account->value(QStringLiteral("type")).toString() != u"text")
        return replyJson(-1, QStringLiteral("请选择GPT模型"));
    if (account->value(QStringLiteral("status")).toInteger() != 1)
        return replyJson(-1, QStringLiteral("GPT接口未配置，请先配置接口"));
    return std::nullopt;
}

// Titles after the instruction: as many as it asks for ("生成10个"), 5 when it names none, about
// what it names between "根据" and "生成".
QByteArray makeTitles(StandinService &service, const FormData &form)
{
    if (const auto refusal = modelRefusal(service, form))
        return *refusal;
    // The instruction may come as several form values; joined with spaces, they are searched as
    // one text, so the topic and the count may stand in different ones.
    const QString ask = form.texts(QStringLiteral("ask")).join(u' ').trimmed();
    if (ask.isEmpty())
        return replyJson(-1, QStringLiteral("请输入指令"));
    static const QRegularExpression countPattern(QStringLiteral("(\\d+)\\s*个"));
    const QRegularExpressionMatch count = countPattern.match(ask);
    // The first number followed by 个 counts. Zero becomes 1 and 50 becomes 20; a number too long
    // for 64 bits converts to 0 and so also gives 1.
    const qint64 wanted = std::clamp<qint64>(count.hasMatch() ? count.captured(1).toLongLong() : 5, 1, kMostTitles);
    static const QRegularExpression topicPattern(QStringLiteral("根据(?:标题|关键词)?\\s*(.+?)\\s*生成"));
    const QRegularExpressionMatch topicMatch = topicPattern.match(ask);
    // "根据标题 手机 生成10个" gives the topic 手机. Without that pattern the instruction itself serves as
    // the topic, and either is cut to 24 characters.
    const QString topic = (topicMatch.hasMatch() ? topicMatch.captured(1) : ask).left(24);
    const QStringList angles{QStringLiteral("入门指南"), QStringLiteral("常见问题解答"), QStringLiteral("选购要点"),
                             QStringLiteral("十个实用技巧"), QStringLiteral("行业趋势分析")};
    QJsonArray titles;
    // Goes round the five angles and numbers them from the second round on, so that titles don't
    // repeat. For 手机, i = 0 gives "手机：入门指南", i = 5 gives "手机：入门指南2" and i = 19 gives "手机：行业趋势分析4".
    for (qint64 i = 0; i < wanted; ++i)
        titles.append(QString(topic + QStringLiteral("：") + angles.at(i % angles.size()) +
                              (i >= angles.size() ? QString::number(i / angles.size() + 1) : QString())));
    return okReply({{QStringLiteral("title_list"), titles}});
}

// The words of a title, up to three, none repeated.
QByteArray takeKeywords(StandinService &service, const FormData &form)
{
    if (const auto refusal = modelRefusal(service, form))
        return *refusal;
    const QString content = form.text(QStringLiteral("content")).trimmed();
    if (content.isEmpty())
        return replyJson(-1, QStringLiteral("请输入文章标题"));
    static const QRegularExpression separators(QStringLiteral("[\\s,，。、：:！!？?|｜]+"));
    QJsonArray keywords;
    QSet<QString> seen;
    for (const QString &word : content.split(separators, Qt::SkipEmptyParts)) {
        // Words of one character are passed over. Only words that are kept enter the set and count
        // towards the three.
        if (word.size() < 2 || seen.contains(word))
            continue;
        seen.insert(word);
        keywords.append(word);
        if (keywords.size() == 3)
            break;
    }
    // Reached when the content holds only single characters or separators; the reply then still
    // carries one keyword, the first 8 characters as typed.
    if (keywords.isEmpty())
        keywords.append(content.left(8));
    return okReply({{QStringLiteral("keywords"), keywords}});
}

// One article queued for writing; it stands as a draft holding the body written once its
// writing ends.
QByteArray addWriting(StandinService &service, const FormData &form)
{
    const QString title = form.text(QStringLiteral("title")).trimmed();
    QStringList keywords = form.texts(QStringLiteral("keywords"));
    // Drops empty entries, so a form with a blank keyword field and no title is refused below
    // rather than queued without a name.
    keywords.removeAll(QString());
    if (title.isEmpty() && keywords.isEmpty())
        return replyJson(-1, QStringLiteral("文章标题、关键词请至少填写1项"));
    if (const auto refusal = modelRefusal(service, form))
        return *refusal;
    const QJsonDocument script = QJsonDocument::fromJson(form.text(QStringLiteral("script")).toUtf8());
    if (!script.isObject())
        return replyJson(-1, QStringLiteral("写作指令格式不正确"));
    // With no title the keywords stand in for it: 手机 and 选购 give "手机、选购". The keywords are stored
    // separately in either case.
    QJsonObject article{
        {QStringLiteral("title"), title.isEmpty() ? keywords.join(QStringLiteral("、")) : title},
        {QStringLiteral("keywords"), QJsonArray::fromStringList(keywords)},
        {QStringLiteral("cate_keys"), QJsonArray::fromStringList(form.texts(QStringLiteral("cate_keys")))},
        {QStringLiteral("msg"), QStringLiteral("排队等待GPT辅写文章")},
    };
    // Everything has been checked by now, so a refused request queues no article. The script goes
    // along as its own argument and is not part of the article's fields here.
    return okReply({{QStringLiteral("article"), addWritingArticle(service, article, script.object(), kWritingMs)}});
}

// Publishing for the articles from min_id to max_id but exclude_ids, once each is written.
QByteArray startPublishing(StandinService &service, const FormData &form)
{
    const QJsonDocument setup = QJsonDocument::fromJson(form.text(QStringLiteral("publish")).toUtf8());
    if (!setup.isObject() || setup.object().isEmpty())
        return replyJson(-1, QStringLiteral("发布设置不正确"));
    const qint64 minId = form.integer(QStringLiteral("min_id"));
    const qint64 maxId = form.integer(QStringLiteral("max_id"));
    // The order of these tests matters: once minId is above 0 and maxId is not below it, the
    // difference can't overflow. Ids 1 to 100000 differ by 99999 and pass, which is exactly 100000
    // ids; one more is refused.
    if (minId <= 0 || maxId < minId || maxId - minId >= kMostPublishIds)
        return replyJson(-1, QStringLiteral("文章不存在"));
    QSet<qint64> excluded;
    // Text that is not a number becomes 0, which excludes nothing because the range starts at 1 or
    // above.
    for (const QString &id : form.texts(QStringLiteral("exclude_ids")))
        excluded.insert(id.toLongLong());
    QList<qint64> ids;
    for (qint64 id = minId; id <= maxId; ++id) {
        if (!excluded.contains(id))
            ids.append(id);
    }
    // The ids come from counting through the range, not from looking articles up, so the list may
    // hold ids with no article behind them.
    publishWhenReady(service, ids, setup.object());
    return okReply();
}

} // namespace

// Ties the method names of requests to the handlers above. The sealed path reads as the records
// list, each record in it, its api object and each value there; name, alias, type and status lie
// outside it.
void registerWritingArea(StandinService &service)
{
    // Every value of an account's settings may be a key or a secret of its provider.
    service.addSealedFields(
        kAccounts, {{QStringLiteral("records"), QStringLiteral("*"), QStringLiteral("api"), QStringLiteral("*")}});
    service.registerMethod(QStringLiteral("api.account.search"), searchAccounts);
    service.registerMethod(QStringLiteral("api.account.save"), saveAccount);
    service.registerMethod(QStringLiteral("api.account.delete"), deleteAccount);
    service.registerMethod(QStringLiteral("lan.search"), searchLanguages);
    service.registerMethod(QStringLiteral("ai.trans.lan"), translationLanguages);
    service.registerMethod(QStringLiteral("article.script.search"), searchScripts);
    service.registerMethod(QStringLiteral("article.script.save"), saveScript);
    service.registerMethod(QStringLiteral("article.script.delete"), deleteScript);
    service.registerMethod(QStringLiteral("article.title.make"), makeTitles);
    service.registerMethod(QStringLiteral("article.keywords.take"), takeKeywords);
    service.registerMethod(QStringLiteral("article.write.add"), addWriting);
    service.registerMethod(QStringLiteral("article.publish.start"), startPublishing);
}
