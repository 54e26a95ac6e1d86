// The publishing tasks: created from a publishing setup for the articles it was given, one per
// article and target website, due one after another as the setup's schedule spaces them.
// Publishing runs as a simulation on the service's clock: once a task is due it goes through a few
// steps of a couple of seconds each, each step's message in the publishing log (cron_msg, keyed
// as the client keys it), and then stands published, its article with it, or (every seventh
// task on its first try) failed with an error message. article.publish.search/log/retry/delete
// serve the publishing tasks page.
#include "publish_tasks_area.h"

#include "articles_area.h"
#include "bulk_seed.h"
#include "core/reply_json.h"
#include "site_store.h"
#include "sites_area.h"
#include "standin_service.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {
const QString kArea = QStringLiteral("publish_tasks");
// The publishing log kept beside the tasks: key -> latest message.
const QString kLogArea = QStringLiteral("publish_log");
const QString kRetried = QStringLiteral("retried");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
constexpr qint64 kDefaultEveryMinutes = 3;
constexpr qint64 kStepMs = 2000;
constexpr int kFailEvery = 7;
constexpr qint64 kPageLimitCap = 1000;

// When a send time comes, in ms since the epoch (none: not a time). Read in local time, which asks
// the C library for the time zone at every call (a look at /etc/localtime each): a clock step
// looks at every waiting task, thousands of them, so each text is read once.
std::optional<qint64> dueMsOf(const QString &sendTime)
{
    thread_local QHash<QString, std::optional<qint64>> read;
    if (const auto known = read.constFind(sendTime); known != read.constEnd())
        return *known;
    if (read.size() > 100000)
        read.clear();
    const QDateTime due = QDateTime::fromString(sendTime, kTimeFormat);
    const std::optional<qint64> ms = due.isValid() ? std::optional(due.toMSecsSinceEpoch()) : std::nullopt;
    read.insert(sendTime, ms);
    return ms;
}

const QStringList &publishSteps()
{
    static const QStringList steps{QStringLiteral("正在连接网站"), QStringLiteral("正在处理文章内容"),
                                   QStringLiteral("正在发布文章到网站")};
    return steps;
}

QList<qint64> idList(const QJsonValue &value)
{
    QList<qint64> ids;
    for (const QJsonValue &item : value.toArray())
        ids.append(RecordRead::id(item));
    return ids;
}

// The websites a setup's web map chose, in list order.
QList<QJsonObject> chosenWebsites(StandinService &service, const QJsonObject &web)
{
    SiteStore &store = SiteStore::of(service);
    SiteStore::Query query;
    SiteStore::Selection selection;
    selection.all = web.value(QStringLiteral("check_all")).toBool();
    selection.checkIds = idList(web.value(QStringLiteral("check_ids")));
    selection.uncheckIds = idList(web.value(QStringLiteral("uncheck_ids")));
    if (selection.all) {
        query.gid = RecordRead::id(web.value(QStringLiteral("gid")));
        query.keywords = web.value(QStringLiteral("keyword")).toString().split(u' ', Qt::SkipEmptyParts);
    }
    QList<QJsonObject> websites;
    for (const qint64 id : store.resolve(query, selection)) {
        if (const auto website = store.find(id))
            websites.append(*website);
    }
    return websites;
}

// The key of a task in the publishing log, as the client reads it.
QString logKey(const QJsonObject &task)
{
    const QString text = QString::number(RecordRead::id(task.value(QStringLiteral("id")))) + u'_' +
                         task.value(QStringLiteral("title")).toString() + u'_' +
                         QString::number(RecordRead::id(task.value(QStringLiteral("article_id"))));
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().left(16));
}

QJsonObject &publishLog(StandinService &service)
{
    QJsonObject &area = service.area(kLogArea);
    return area;
}

QJsonObject logMessages(StandinService &service)
{
    return publishLog(service).value(QStringLiteral("cron_msg")).toObject();
}

void setLogMessages(StandinService &service, const QJsonObject &messages)
{
    publishLog(service).insert(QStringLiteral("cron_msg"), messages);
    service.markChanged(kLogArea);
}

// A few tasks to show on first start: published, failed and waiting ones.
QJsonArray demoTasks()
{
    const QDateTime now = QDateTime::currentDateTime();
    const auto task = [&now](qint64 article, const QString &title, const QString &domain, qint64 dueSecs, int status,
                             const QString &msg) {
        return QJsonObject{
            {QStringLiteral("gid"), 1700000000000000LL}, {QStringLiteral("title"), QStringLiteral("任务_5208")},
            {QStringLiteral("article_id"), article},     {QStringLiteral("article_title"), title},
            {QStringLiteral("web_id"), 1},                {QStringLiteral("web_domain"), domain},
            {QStringLiteral("send_time"), now.addSecs(dueSecs).toString(kTimeFormat)},
            {QStringLiteral("status"), status},           {QStringLiteral("msg"), msg},
            {QStringLiteral("trans_name"), QString()},    {QStringLiteral("img_every"), article % 2 == 0 ? 3 : 0},
            {QStringLiteral("img_replace"), false},       {QStringLiteral("code_every"), article % 3 == 0 ? 2 : 0},
            {kRetried, true},
        };
    };
    return QJsonArray{
        task(1, QStringLiteral("建站入门指南（第1篇）"), QStringLiteral("demo1.example.com"), -3600, 1, QStringLiteral("发布完成")),
        task(2, QStringLiteral("服务器入门指南（第2篇）"), QStringLiteral("demo2.example.com"), -1800, 1, QStringLiteral("发布完成")),
        task(3, QStringLiteral("SEO入门指南（第3篇）"), QStringLiteral("demo1.example.com"), -600, -1,
             QStringLiteral("error: 网站接口返回 502，请检查网站是否可以访问")),
        task(4, QStringLiteral("内容运营入门指南（第4篇）"), QStringLiteral("demo2.example.com"), 20, 0, QString()),
        task(5, QStringLiteral("外贸入门指南（第5篇）"), QStringLiteral("demo1.example.com"), 600, 0, QString()),
    };
}

// Generated tasks of one publishing run, oldest first, most of them in the pending list as the
// tasks page opens on it: every fourth failed with an error in the log, every tenth published,
// one in a hundred due a little after the start (it then runs its steps, its log changing), the
// rest waiting for tomorrow.
QJsonArray generatedTasks(int count)
{
    const QDateTime now = QDateTime::currentDateTime();
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        int status = 0;
        QString msg;
        QDateTime due = now.addDays(1).addSecs(i);
        if (i % 100 == 50) {
            due = now.addSecs(30 + qint64(i / 100) * 10);
        } else if (i % 10 == 5) {
            status = 1;
            msg = QStringLiteral("发布完成");
            due = now.addSecs(qint64(i) - count);
        } else if (i % 4 == 3) {
            status = -1;
            msg = QStringLiteral("error: 网站接口返回 502，请检查网站是否可以访问");
            due = now.addSecs(qint64(i) - count);
        }
        list.append(QJsonObject{
            {QStringLiteral("gid"), 1700000000000001LL},
            {QStringLiteral("title"), QStringLiteral("批量发布任务")},
            {QStringLiteral("article_id"), i + 1},
            {QStringLiteral("article_title"), QStringLiteral("批量文章%1：演示标题").arg(i + 1)},
            {QStringLiteral("web_id"), 1 + i % 20},
            {QStringLiteral("web_domain"), QStringLiteral("site%1.example.com").arg(1 + i % 20, 5, 10, QChar(u'0'))},
            {QStringLiteral("send_time"), due.toString(kTimeFormat)},
            {QStringLiteral("status"), status},
            {QStringLiteral("msg"), msg},
            {QStringLiteral("trans_name"), QString()},
            {QStringLiteral("img_every"), i % 2 == 0 ? 3 : 0},
            {QStringLiteral("img_replace"), false},
            {QStringLiteral("code_every"), i % 3 == 0 ? 2 : 0},
            {kRetried, status == -1},
        });
    }
    return list;
}

AreaRecords rawTaskRecords(StandinService &service)
{
    return AreaRecords(service, kArea, demoTasks);
}

// The clock's step: moves every due task on, a step's message into the log, then its end.
// Answers when the next step of a waiting or running task comes.
qint64 advanceTasks(StandinService &service, qint64 now)
{
    AreaRecords records = rawTaskRecords(service);
    QJsonObject messages = logMessages(service);
    QList<qint64> published;
    bool changed = false;
    qint64 next = StandinService::clockIdle;
    const QJsonArray all = records.all();
    for (const QJsonValue &value : all) {
        QJsonObject task = value.toObject();
        if (task.value(QStringLiteral("status")).toInteger() != 0)
            continue;
        const std::optional<qint64> due = dueMsOf(task.value(QStringLiteral("send_time")).toString());
        if (!due)
            continue;
        const qint64 dueMs = *due;
        if (dueMs > now) {
            next = std::min(next, dueMs);
            continue;
        }
        const qint64 step = (now - dueMs) / kStepMs;
        const QString key = logKey(task);
        QString message;
        if (step < publishSteps().size()) {
            message = publishSteps().at(step);
            next = std::min(next, dueMs + (step + 1) * kStepMs);
        } else if (RecordRead::id(task.value(QStringLiteral("id"))) % kFailEvery == 0 &&
                   !task.value(kRetried).toBool()) {
            task.insert(QStringLiteral("status"), -1);
            message = QStringLiteral("error: 网站接口返回 500，发布失败");
        } else {
            task.insert(QStringLiteral("status"), 1);
            message = QStringLiteral("发布完成");
            published.append(RecordRead::id(task.value(QStringLiteral("article_id"))));
        }
        if (task.value(QStringLiteral("msg")).toString() != message ||
            task.value(QStringLiteral("status")).toInteger() != 0) {
            task.insert(QStringLiteral("msg"), message);
            records.replace(task);
            changed = true;
        }
        if (messages.value(key).toString() != message) {
            messages.insert(key, message);
            changed = true;
        }
    }
    if (!changed)
        return next;
    setLogMessages(service, messages);
    if (published.isEmpty())
        return next;
    // A published task's article stands published.
    AreaRecords articles = articleLibrary(service);
    for (const qint64 id : std::as_const(published)) {
        if (auto article = articles.find(id)) {
            article->insert(QStringLiteral("status"), 2);
            articles.replace(*article);
        }
    }
    return next;
}

QJsonObject forReply(QJsonObject task)
{
    task.remove(kRetried);
    return task;
}

struct TaskFilter
{
    qint64 gid = 0;
    QList<qint64> statuses;
    QStringList words;
};

TaskFilter filterOf(const FormData &form)
{
    TaskFilter filter;
    filter.gid = form.integer(QStringLiteral("gid"));
    filter.statuses = SiteFields::ids(form, QStringLiteral("status"));
    for (const QString &word : form.texts(QStringLiteral("keywords"))) {
        if (!word.trimmed().isEmpty())
            filter.words.append(word.trimmed());
    }
    return filter;
}

bool matches(const QJsonObject &task, const TaskFilter &filter)
{
    if (filter.gid != 0 && task.value(QStringLiteral("gid")).toInteger() != filter.gid)
        return false;
    if (!filter.statuses.isEmpty() && !filter.statuses.contains(task.value(QStringLiteral("status")).toInteger()))
        return false;
    if (filter.words.isEmpty())
        return true;
    const QString haystack = task.value(QStringLiteral("article_title")).toString() + u' ' +
                             task.value(QStringLiteral("web_domain")).toString() + u' ' +
                             task.value(QStringLiteral("title")).toString();
    return std::all_of(filter.words.cbegin(), filter.words.cend(),
                       [&haystack](const QString &word) { return haystack.contains(word, Qt::CaseInsensitive); });
}

// The tasks of a filter, newest first.
QList<QJsonObject> filtered(const AreaRecords &records, const TaskFilter &filter)
{
    QList<QJsonObject> found;
    for (qsizetype i = records.all().size() - 1; i >= 0; --i) {
        const QJsonObject task = records.all().at(i).toObject();
        if (matches(task, filter))
            found.append(task);
    }
    return found;
}

QByteArray searchTasks(StandinService &service, const FormData &form)
{
    AreaRecords records = rawTaskRecords(service);
    const QList<QJsonObject> found = filtered(records, filterOf(form));
    const qint64 limit = std::clamp<qint64>(form.integer(QStringLiteral("limit"), 20), 1, kPageLimitCap);
    const qint64 page = std::max<qint64>(form.integer(QStringLiteral("page"), 1), 1);
    QJsonArray list;
    for (qint64 i = (page - 1) * limit; i < qMin<qint64>(found.size(), page * limit); ++i)
        list.append(forReply(found.at(i)));
    return okReply({{QStringLiteral("total"), qint64(found.size())}, {QStringLiteral("publish_list"), list}});
}

QByteArray readLog(StandinService &service, const FormData &)
{
    rawTaskRecords(service); // the demo tasks from the first look on
    return okReply({{QStringLiteral("cron_msg"), logMessages(service)}});
}

QByteArray retryTasks(StandinService &service, const FormData &form)
{
    AreaRecords records = rawTaskRecords(service);
    const qint64 id = form.integer(QStringLiteral("publish_id"));
    QJsonObject messages = logMessages(service);
    const QString now = QDateTime::currentDateTime().toString(kTimeFormat);
    int retried = 0;
    QJsonArray &all = records.records();
    for (qsizetype i = 0; i < all.size(); ++i) {
        QJsonObject task = all.at(i).toObject();
        if (task.value(QStringLiteral("status")).toInteger() != -1)
            continue;
        if (id != 0 && RecordRead::id(task.value(QStringLiteral("id"))) != id)
            continue;
        messages.remove(logKey(task));
        task.insert(QStringLiteral("status"), 0);
        task.insert(QStringLiteral("msg"), QString());
        task.insert(QStringLiteral("send_time"), now);
        task.insert(kRetried, true);
        all.replace(i, task);
        ++retried;
    }
    if (id != 0 && retried == 0)
        return replyJson(1, QStringLiteral("任务不存在或未失败"));
    records.save();
    setLogMessages(service, messages);
    return okReply();
}

QByteArray deleteTasks(StandinService &service, const FormData &form)
{
    AreaRecords records = rawTaskRecords(service);
    const bool all = SiteFields::flag(form, QStringLiteral("check_all"));
    QList<QJsonObject> doomed;
    if (all) {
        const QList<qint64> uncheckIds = SiteFields::ids(form, QStringLiteral("uncheck_ids"));
        const QSet<qint64> unticked(uncheckIds.cbegin(), uncheckIds.cend());
        for (const QJsonObject &task : filtered(records, filterOf(form))) {
            if (!unticked.contains(RecordRead::id(task.value(QStringLiteral("id")))))
                doomed.append(task);
        }
    } else {
        const QList<qint64> ids = SiteFields::ids(form, QStringLiteral("check_ids"));
        if (ids.isEmpty())
            return replyJson(1, QStringLiteral("请选择任务"));
        for (const qint64 id : ids) {
            if (const auto task = records.find(id))
                doomed.append(*task);
        }
    }
    if (all && doomed.isEmpty())
        return replyJson(1, QStringLiteral("请选择任务"));
    const QJsonObject messages = logMessages(service);
    QSet<QString> goneKeys;
    QList<qint64> articleIds;
    for (const QJsonObject &task : std::as_const(doomed)) {
        const qint64 id = RecordRead::id(task.value(QStringLiteral("id")));
        if (!records.remove(id))
            continue;
        if (!messages.isEmpty())
            goneKeys.insert(logKey(task));
        articleIds.append(RecordRead::id(task.value(QStringLiteral("article_id"))));
    }
    // The log is written anew without the deleted tasks' entries: taking them out one by one
    // moves the rest of the log each time, thousands of times over for a select-all.
    QJsonObject kept;
    for (auto entry = messages.constBegin(); entry != messages.constEnd(); ++entry) {
        if (!goneKeys.contains(entry.key()))
            kept.insert(entry.key(), entry.value());
    }
    setLogMessages(service, kept);
    if (SiteFields::flag(form, QStringLiteral("draft"))) {
        AreaRecords articles = articleLibrary(service);
        for (const qint64 id : std::as_const(articleIds)) {
            if (auto article = articles.find(id)) {
                article->insert(QStringLiteral("status"), 1);
                articles.replace(*article);
            }
        }
    }
    return okReply();
}
} // namespace

AreaRecords publishTaskRecords(StandinService &service)
{
    return rawTaskRecords(service);
}

void seedManyPublishTasks(StandinService &service, int count)
{
    if (service.area(kArea).value(QStringLiteral("seeded")).toBool())
        return; // a data folder in use keeps its tasks
    AreaRecords records(service, kArea, [count] { return generatedTasks(count); });
    // Every task that has run has its last message in the log.
    QJsonObject messages = logMessages(service);
    for (const QJsonValue &value : records.all()) {
        const QJsonObject task = value.toObject();
        if (task.value(QStringLiteral("status")).toInteger() != 0)
            messages.insert(logKey(task), task.value(QStringLiteral("msg")));
    }
    setLogMessages(service, messages);
    service.saveArea(kArea);
    service.saveArea(kLogArea);
}

void registerPublishTasksArea(StandinService &service)
{
    service.addClockStep({kArea}, advanceTasks);
    if (const int many = BulkSeed::count("BRIVELLO_STANDIN_PUBLISH_TASKS"))
        seedManyPublishTasks(service, many);
    service.registerMethod(QStringLiteral("article.publish.search"), searchTasks);
    service.registerMethod(QStringLiteral("article.publish.log"), readLog);
    service.registerMethod(QStringLiteral("article.publish.retry"), retryTasks);
    service.registerMethod(QStringLiteral("article.publish.delete"), deleteTasks);
}

void addPublishTasks(StandinService &service, const QJsonObject &setup, const QJsonArray &articles)
{
    const QList<QJsonObject> websites = chosenWebsites(service, setup.value(QStringLiteral("web")).toObject());
    if (websites.isEmpty() || articles.isEmpty())
        return;
    const QJsonObject cron = setup.value(QStringLiteral("cron")).toObject();
    const qint64 everyMinutes =
        cron.value(QStringLiteral("open")).toBool()
            ? std::max<qint64>(cron.value(QStringLiteral("every")).toInteger(kDefaultEveryMinutes), 1)
            : 0;
    const bool toEvery = setup.value(QStringLiteral("one2more")).toBool();
    const QJsonObject trans = setup.value(QStringLiteral("trans")).toObject();
    const QJsonObject images = setup.value(QStringLiteral("insert_img")).toObject();
    const QJsonObject codes = setup.value(QStringLiteral("insert_code")).toObject();

    AreaRecords records = publishTaskRecords(service);
    QDateTime due = QDateTime::currentDateTime();
    qsizetype turn = 0;
    for (const QJsonValue &value : articles) {
        const QJsonObject article = value.toObject();
        QList<QJsonObject> targets;
        if (toEvery)
            targets = websites;
        else
            targets.append(websites.at(turn++ % websites.size()));
        for (const QJsonObject &website : std::as_const(targets)) {
            const QJsonArray domains = website.value(QStringLiteral("domain")).toArray();
            records.add(QJsonObject{
                {QStringLiteral("gid"), setup.value(QStringLiteral("gid")).toInteger()},
                {QStringLiteral("title"), setup.value(QStringLiteral("title")).toString()},
                {QStringLiteral("article_id"), RecordRead::id(article.value(QStringLiteral("id")))},
                {QStringLiteral("article_title"), article.value(QStringLiteral("title")).toString()},
                {QStringLiteral("web_id"), RecordRead::id(website.value(QStringLiteral("id")))},
                {QStringLiteral("web_domain"), domains.isEmpty() ? QString() : domains.at(0).toString()},
                {QStringLiteral("send_time"), due.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                {QStringLiteral("status"), 0},
                {QStringLiteral("msg"), QString()},
                {QStringLiteral("trans_name"), trans.value(QStringLiteral("api_name")).toString()},
                {QStringLiteral("img_every"), images.value(QStringLiteral("every")).toInteger(0)},
                {QStringLiteral("img_replace"), images.value(QStringLiteral("replace")).toBool()},
                {QStringLiteral("code_every"), codes.value(QStringLiteral("every")).toInteger(0)},
            });
            due = due.addSecs(everyMinutes * 60);
        }
    }
}
