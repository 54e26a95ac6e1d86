// The article library: article.search (states, a category with its subtree, a keyword library,
// search words, or only given ids), article.task.search, article.delete (a selection with its
// filter), article.get (id 0: a blank article) and article.save (id 0: a new article, its
// parent_id kept). The demo articles include some with a running task, which ends a few seconds
// after the articles were first used: the article then stands as a draft.
#include "articles_area.h"
#include "article_categories_area.h"
#include "area_records.h"
#include "core/reply_json.h"
#include "publish_tasks_area.h"
#include "sites_area.h"
#include "standin_service.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace {
const QString kArea = QStringLiteral("articles");
const QString kTaskUntil = QStringLiteral("task_until"); // ms since the epoch; the task runs until then
const QString kTaskThen = QStringLiteral("task_then");   // the status once the task has ended
const QString kPublishThen = QStringLiteral("publish_then"); // a publishing setup applied when the task ends
constexpr int kDemoCount = 36;
constexpr qint64 kTaskListCap = 1000;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QJsonObject demoCategory(const QHash<qint64, QJsonObject> &categories, qint64 id)
{
    return categories.value(id);
}

QJsonArray demoArticles(StandinService &service)
{
    const QHash<qint64, QJsonObject> categories = articleCategoriesById(service);
    const QStringList topics{QStringLiteral("建站"), QStringLiteral("服务器"), QStringLiteral("SEO"),
                             QStringLiteral("内容运营"), QStringLiteral("外贸"), QStringLiteral("安全")};
    const QStringList tasks{QStringLiteral("正在配图"), QStringLiteral("正在改写"), QStringLiteral("正在人性化")};
    QJsonArray list;
    const qint64 now = nowMs();
    for (int n = 1; n <= kDemoCount; ++n) {
        const QString topic = topics.at(n % topics.size());
        const qint64 cateId = 1 + n % 7;
        const QJsonObject cate = demoCategory(categories, cateId);
        QJsonObject article{
            {QStringLiteral("title"), QStringLiteral("%1入门指南（第%2篇）").arg(topic).arg(n)},
            {QStringLiteral("content"), QStringLiteral("<p>这是一篇关于%1的演示文章，第%2篇。</p>").arg(topic).arg(n)},
            {QStringLiteral("description"),
             QStringLiteral("本文介绍%1的基本做法与常见问题，帮助你快速上手，并给出一些实用的建议与步骤。").arg(topic)},
            {QStringLiteral("keywords"), QJsonArray{topic, QStringLiteral("教程")}},
            {QStringLiteral("thumbnail"),
             n % 3 == 0 ? QString() : QStringLiteral("/standin/picture/article%1.png").arg(n)},
            {QStringLiteral("status"), n % 4 == 0 ? 2 : 1},
            {QStringLiteral("msg"), QString()},
            {QStringLiteral("keyword_id"), n % 5 == 0 ? 1 : 0},
            {QStringLiteral("album_id"), 0},
            {QStringLiteral("cate_keys"), cate.isEmpty() ? QJsonArray() : QJsonArray{cate.value(QStringLiteral("uni_key"))}},
            {QStringLiteral("cate_list"), cate.isEmpty() ? QJsonArray() : QJsonArray{cate}},
        };
        // The newest few carry a running task, the newest of all waits in the task list.
        if (n > kDemoCount - 3) {
            article.insert(QStringLiteral("status"), 0);
            article.insert(QStringLiteral("msg"), tasks.at(n % tasks.size()));
            article.insert(kTaskUntil, now + 3000 + 2000 * (kDemoCount - n));
            article.insert(kTaskThen, 1);
        } else if (n > kDemoCount - 6) {
            article.insert(QStringLiteral("status"), 3);
            article.insert(QStringLiteral("msg"), QStringLiteral("排队等待写作"));
            article.insert(kTaskUntil, now + 8000 + 2000 * (kDemoCount - n));
            article.insert(kTaskThen, 1);
        }
        list.append(article);
    }
    return list;
}

AreaRecords articleRecords(StandinService &service)
{
    return AreaRecords(service, kArea, [&service] { return demoArticles(service); });
}

// Ends the tasks whose time has come and creates the publishing tasks they were queued with;
// saves when one ended.
void advanceTasks(StandinService &service, AreaRecords &records)
{
    const qint64 now = nowMs();
    bool changed = false;
    QList<std::pair<QJsonObject, QJsonObject>> published; // setup, article
    QJsonArray &all = records.records();
    for (qsizetype i = 0; i < all.size(); ++i) {
        QJsonObject article = all.at(i).toObject();
        const qint64 until = article.value(kTaskUntil).toInteger(0);
        if (until > 0 && until <= now) {
            article.insert(QStringLiteral("status"), article.value(kTaskThen).toInteger(1));
            article.insert(QStringLiteral("msg"), QString());
            article.remove(kTaskUntil);
            article.remove(kTaskThen);
            const QJsonObject setup = article.take(kPublishThen).toObject();
            if (!setup.isEmpty())
                published.append({setup, article});
            all.replace(i, article);
            changed = true;
        }
    }
    if (!changed)
        return;
    records.save();
    for (const auto &[setup, article] : std::as_const(published)) {
        addPublishTasks(service, setup,
                        QJsonArray{QJsonObject{{QStringLiteral("id"), article.value(QStringLiteral("id"))},
                                               {QStringLiteral("title"), article.value(QStringLiteral("title"))}}});
    }
}

AreaRecords advancedRecords(StandinService &service)
{
    AreaRecords records = articleRecords(service);
    advanceTasks(service, records);
    return records;
}

// The article's categories as they stand now (renamed ones with their new name and key,
// deleted ones left out), each with the names of its ancestors as path.
QJsonObject withCurrentCategories(QJsonObject article, const QHash<qint64, QJsonObject> &categories)
{
    QHash<QString, QString> nameByKey;
    for (const QJsonObject &record : categories)
        nameByKey.insert(record.value(QStringLiteral("uni_key")).toString(), record.value(QStringLiteral("name")).toString());
    QJsonArray keys;
    QJsonArray list;
    for (const QJsonValue &value : article.value(QStringLiteral("cate_list")).toArray()) {
        const qint64 id = RecordRead::id(value.toObject().value(QStringLiteral("id")));
        if (!categories.contains(id))
            continue;
        QJsonObject record = categories.value(id);
        const QString key = record.value(QStringLiteral("uni_key")).toString();
        QJsonArray path;
        for (qsizetype length = 6; length < key.size(); length += 6) {
            const QString name = nameByKey.value(key.left(length));
            if (!name.isEmpty())
                path.append(name);
        }
        if (!path.isEmpty())
            record.insert(QStringLiteral("path"), path);
        keys.append(key);
        list.append(record);
    }
    article.insert(QStringLiteral("cate_keys"), keys);
    article.insert(QStringLiteral("cate_list"), list);
    return article;
}

QJsonObject forReply(QJsonObject article, const QHash<qint64, QJsonObject> &categories, bool withContent)
{
    article.remove(kTaskUntil);
    article.remove(kTaskThen);
    article.remove(kPublishThen);
    if (!withContent)
        article.remove(QStringLiteral("content"));
    return withCurrentCategories(article, categories);
}

// Whether the article belongs to the category with that key or to one of its subtree.
bool inCategory(const QJsonObject &article, const QString &key, const QHash<qint64, QJsonObject> &categories)
{
    for (const QJsonValue &value : article.value(QStringLiteral("cate_list")).toArray()) {
        const qint64 id = RecordRead::id(value.toObject().value(QStringLiteral("id")));
        if (categories.value(id).value(QStringLiteral("uni_key")).toString().startsWith(key))
            return true;
    }
    return false;
}

struct Filter
{
    QList<qint64> statuses;
    qint64 cateId = 0;
    qint64 keywordId = 0;
    QStringList words;
};

Filter filterOf(const FormData &form)
{
    Filter filter;
    filter.cateId = form.integer(QStringLiteral("cate_id"));
    filter.keywordId = form.integer(QStringLiteral("keyword_id"));
    filter.words = form.texts(QStringLiteral("keywords"));
    filter.words.removeAll(QString());
    return filter;
}

bool matches(const QJsonObject &article, const Filter &filter, const QString &cateKey,
             const QHash<qint64, QJsonObject> &categories)
{
    if (!filter.statuses.isEmpty() &&
        !filter.statuses.contains(article.value(QStringLiteral("status")).toInteger(1)))
        return false;
    if (filter.cateId > 0 && (cateKey.isEmpty() || !inCategory(article, cateKey, categories)))
        return false;
    if (filter.keywordId > 0 && article.value(QStringLiteral("keyword_id")).toInteger(0) != filter.keywordId)
        return false;
    const QString title = article.value(QStringLiteral("title")).toString();
    return std::all_of(filter.words.cbegin(), filter.words.cend(),
                       [&title](const QString &word) { return title.contains(word, Qt::CaseInsensitive); });
}

// The articles of a filter, newest first.
QList<QJsonObject> filtered(const AreaRecords &records, const Filter &filter,
                            const QHash<qint64, QJsonObject> &categories)
{
    const QString cateKey = categories.value(filter.cateId).value(QStringLiteral("uni_key")).toString();
    QList<QJsonObject> found;
    for (const QJsonValue &value : records.all()) {
        const QJsonObject article = value.toObject();
        if (matches(article, filter, cateKey, categories))
            found.append(article);
    }
    std::reverse(found.begin(), found.end());
    return found;
}

QByteArray searchArticles(StandinService &service, const FormData &form)
{
    AreaRecords records = advancedRecords(service);
    const QHash<qint64, QJsonObject> categories = articleCategoriesById(service);
    const QList<qint64> ids = SiteFields::ids(form, QStringLiteral("ids"));
    QList<QJsonObject> found;
    if (!ids.isEmpty()) {
        for (const qint64 id : ids) {
            if (const auto article = records.find(id))
                found.append(*article);
        }
    } else {
        Filter filter = filterOf(form);
        filter.statuses = SiteFields::ids(form, QStringLiteral("status"));
        found = filtered(records, filter, categories);
    }
    const qint64 limit = std::clamp<qint64>(form.integer(QStringLiteral("limit"), 20), 1, 1000);
    const qint64 page = std::max<qint64>(form.integer(QStringLiteral("page"), 1), 1);
    QJsonArray list;
    for (qint64 i = (page - 1) * limit; i < qMin<qint64>(found.size(), page * limit); ++i)
        list.append(forReply(found.at(i), categories, false));
    return okReply({{QStringLiteral("total"), qint64(found.size())}, {QStringLiteral("article_list"), list}});
}

QByteArray searchTasks(StandinService &service, const FormData &)
{
    AreaRecords records = advancedRecords(service);
    const QHash<qint64, QJsonObject> categories = articleCategoriesById(service);
    QJsonArray list;
    qint64 total = 0;
    for (qsizetype i = records.all().size() - 1; i >= 0; --i) {
        const QJsonObject article = records.all().at(i).toObject();
        const qint64 status = article.value(QStringLiteral("status")).toInteger(1);
        if (status != 3 && status > 0)
            continue;
        ++total;
        if (list.size() < kTaskListCap)
            list.append(forReply(article, categories, false));
    }
    return okReply({{QStringLiteral("total"), total}, {QStringLiteral("article_list"), list}});
}

QByteArray deleteArticles(StandinService &service, const FormData &form)
{
    AreaRecords records = advancedRecords(service);
    QList<qint64> ids;
    if (SiteFields::flag(form, QStringLiteral("check_all"))) {
        Filter filter = filterOf(form);
        switch (form.integer(QStringLiteral("status"))) {
        case 1:
            filter.statuses = {-1, 0, 1};
            break;
        case 2:
            filter.statuses = {2};
            break;
        case 3:
            filter.statuses = {3};
            break;
        default:
            break;
        }
        const QList<qint64> unticked = SiteFields::ids(form, QStringLiteral("uncheck_ids"));
        for (const QJsonObject &article : filtered(records, filter, articleCategoriesById(service))) {
            const qint64 id = RecordRead::id(article.value(QStringLiteral("id")));
            if (!unticked.contains(id))
                ids.append(id);
        }
    } else {
        ids = SiteFields::ids(form, QStringLiteral("check_ids"));
    }
    for (const qint64 id : std::as_const(ids))
        records.remove(id);
    return okReply();
}

QJsonObject blankArticle()
{
    return QJsonObject{
        {QStringLiteral("id"), 0},          {QStringLiteral("status"), 1},
        {QStringLiteral("title"), QString()}, {QStringLiteral("content"), QString()},
        {QStringLiteral("description"), QString()}, {QStringLiteral("keywords"), QJsonArray()},
        {QStringLiteral("thumbnail"), QString()}, {QStringLiteral("album_id"), 0},
        {QStringLiteral("cate_keys"), QJsonArray()}, {QStringLiteral("cate_list"), QJsonArray()},
    };
}

QByteArray getArticle(StandinService &service, const FormData &form)
{
    const qint64 id = form.integer(QStringLiteral("article_id"));
    if (id == 0)
        return okReply({{QStringLiteral("article"), blankArticle()}});
    AreaRecords records = advancedRecords(service);
    const auto article = records.find(id);
    if (!article)
        return replyJson(1, QStringLiteral("文章不存在"));
    return okReply({{QStringLiteral("article"), forReply(*article, articleCategoriesById(service), true)}});
}

// The fields of a form as a map: name[key] and name[0][key] become nested maps and lists, a
// repeated name a list. Lists of one item come as one value; listKeys names the keys that are
// lists whatever their count.
QJsonObject formMap(const FormData &form, const QStringList &listKeys)
{
    static const QRegularExpression bracket(QStringLiteral("\\[([^\\]]*)\\]"));
    // Every field by its path of names, values in order.
    QMap<QStringList, QStringList> values;
    QList<QStringList> order;
    for (const FormPart &part : form.parts()) {
        if (part.isFile)
            continue;
        const qsizetype open = part.name.indexOf(u'[');
        QStringList path{open < 0 ? part.name : part.name.left(open)};
        if (open >= 0) {
            auto it = bracket.globalMatch(part.name.mid(open));
            while (it.hasNext())
                path.append(it.next().captured(1));
        }
        if (!values.contains(path))
            order.append(path);
        values[path].append(QString::fromUtf8(part.value));
    }
    QJsonObject map;
    for (const QStringList &path : std::as_const(order)) {
        const QStringList items = values.value(path);
        const QJsonValue leaf = items.size() > 1 || listKeys.contains(path.last())
                                    ? QJsonValue(QJsonArray::fromStringList(items))
                                    : QJsonValue(items.value(0));
        if (path.size() == 1) {
            map.insert(path.at(0), leaf);
            continue;
        }
        // name[index][key]: an item of a list of maps; name[key]: a key of a nested map.
        const QString name = path.at(0);
        bool numbered = false;
        const int index = path.at(1).toInt(&numbered);
        if (numbered && path.size() >= 3) {
            QJsonArray list = map.value(name).toArray();
            while (list.size() <= index)
                list.append(QJsonObject());
            QJsonObject item = list.at(index).toObject();
            item.insert(path.at(2), leaf);
            list.replace(index, item);
            map.insert(name, list);
        } else {
            QJsonObject nested = map.value(name).toObject();
            nested.insert(path.at(1), leaf);
            map.insert(name, nested);
        }
    }
    return map;
}

qint64 integerField(const QJsonValue &value, qint64 fallback = 0)
{
    bool ok = false;
    const qint64 number = value.toString().toLongLong(&ok);
    return ok ? number : fallback;
}

QByteArray saveArticle(StandinService &service, const FormData &form)
{
    QJsonObject article = formMap(form, {QStringLiteral("keywords"), QStringLiteral("cate_keys"), QStringLiteral("path")});
    article.remove(QStringLiteral("method"));
    article.remove(QStringLiteral("access_token"));
    if (article.value(QStringLiteral("title")).toString().trimmed().isEmpty())
        return replyJson(1, QStringLiteral("请输入文章标题"));
    if (article.value(QStringLiteral("content")).toString().trimmed().isEmpty())
        return replyJson(1, QStringLiteral("请输入文章内容"));
    const qint64 id = integerField(article.value(QStringLiteral("id")));
    for (const QString &key : {QStringLiteral("status"), QStringLiteral("album_id"), QStringLiteral("parent_id"),
                               QStringLiteral("keyword_id")}) {
        if (article.contains(key))
            article.insert(key, integerField(article.value(key)));
    }
    QJsonArray categories;
    for (const QJsonValue &value : article.value(QStringLiteral("cate_list")).toArray()) {
        QJsonObject item = value.toObject();
        item.insert(QStringLiteral("id"), integerField(item.value(QStringLiteral("id"))));
        item.insert(QStringLiteral("parent_id"), integerField(item.value(QStringLiteral("parent_id"))));
        categories.append(item);
    }
    article.insert(QStringLiteral("cate_list"), categories);
    if (!article.contains(QStringLiteral("keywords")))
        article.insert(QStringLiteral("keywords"), QJsonArray());

    AreaRecords records = advancedRecords(service);
    const qint64 status = article.value(QStringLiteral("status")).toInteger(1);
    if (id > 0) {
        const auto stored = records.find(id);
        if (!stored)
            return replyJson(1, QStringLiteral("文章不存在"));
        // A running task keeps its state; everything else is the editor's.
        QJsonObject saved = *stored;
        const bool running = stored->contains(kTaskUntil);
        for (auto it = article.constBegin(); it != article.constEnd(); ++it) {
            if (!running || (it.key() != QStringLiteral("status") && it.key() != QStringLiteral("msg")))
                saved.insert(it.key(), it.value());
        }
        if (!running && (status < 1 || status > 3))
            saved.insert(QStringLiteral("status"), 1);
        saved.insert(QStringLiteral("id"), id);
        records.replace(saved);
        return okReply({{QStringLiteral("article"), forReply(saved, articleCategoriesById(service), true)}});
    }
    article.remove(QStringLiteral("id"));
    if (status < 1 || status > 3)
        article.insert(QStringLiteral("status"), 1);
    article.insert(QStringLiteral("msg"), QString());
    const QJsonObject added = records.add(article);
    return okReply({{QStringLiteral("article"), forReply(added, articleCategoriesById(service), true)}});
}
} // namespace

AreaRecords articleLibrary(StandinService &service)
{
    return advancedRecords(service);
}

QJsonObject addQueuedArticle(StandinService &service, QJsonObject article, qint64 runMs,
                             const QJsonObject &publishSetup)
{
    AreaRecords records = advancedRecords(service);
    for (const QString &key : {QStringLiteral("title"), QStringLiteral("content"), QStringLiteral("description"),
                               QStringLiteral("thumbnail"), QStringLiteral("msg")}) {
        if (!article.contains(key))
            article.insert(key, QString());
    }
    for (const QString &key : {QStringLiteral("keywords"), QStringLiteral("cate_keys"), QStringLiteral("cate_list")}) {
        if (!article.contains(key))
            article.insert(key, QJsonArray());
    }
    article.insert(QStringLiteral("status"), 3);
    article.insert(kTaskUntil, nowMs() + std::max<qint64>(runMs, 0));
    article.insert(kTaskThen, 1);
    if (!publishSetup.isEmpty())
        article.insert(kPublishThen, publishSetup);
    return forReply(records.add(article), articleCategoriesById(service), true);
}

void publishWhenReady(StandinService &service, const QList<qint64> &ids, const QJsonObject &setup)
{
    AreaRecords records = advancedRecords(service);
    QJsonArray ready;
    for (const qint64 id : ids) {
        auto article = records.find(id);
        if (!article)
            continue;
        if (article->contains(kTaskUntil)) {
            article->insert(kPublishThen, setup);
            records.replace(*article);
        } else {
            ready.append(QJsonObject{{QStringLiteral("id"), id},
                                     {QStringLiteral("title"), article->value(QStringLiteral("title"))}});
        }
    }
    addPublishTasks(service, setup, ready);
}

void registerArticlesArea(StandinService &service)
{
    service.registerMethod(QStringLiteral("article.search"), searchArticles);
    service.registerMethod(QStringLiteral("article.task.search"), searchTasks);
    service.registerMethod(QStringLiteral("article.delete"), deleteArticles);
    service.registerMethod(QStringLiteral("article.get"), getArticle);
    service.registerMethod(QStringLiteral("article.save"), saveArticle);
}
