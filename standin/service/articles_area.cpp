// The article library: article.search (states, a category with its subtree, a keyword library,
// search words, or only given ids), article.task.search, article.delete (a selection with its
// filter), article.get (id 0: a blank article) and article.save (id 0: a new article, its
// parent_id kept). The demo articles include some with a running task, which ends a few seconds
// after the articles were first used: the article then stands as a draft.
//
// The bulk work on a selection: publishing (tasks per website), export to a txt or Excel file
// in the data folder, categories, image, rewrite and humanising tasks that end a few seconds
// later with their change visible, stopping tasks, and code insertion. The editor's helpers
// answer from the text they are given: a title, a summary, keywords of the local word list, a
// written body, a translation and the body with pictures or code snippets inserted.
#include "articles_area.h"
#include "article_categories_area.h"
#include "area_records.h"
#include "images_area.h"
#include "bulk_seed.h"
#include "code_library_area.h"
#include "core/reply_json.h"
#include "keywords_area.h"
#include "publish_tasks_area.h"
#include "sites_area.h"
#include "standin_service.h"
#include "xlsx_sheet.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QHash>
#include <QJsonArray>
#include <QMap>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <limits>

namespace {
// The name under which the article records live. The record accessor, the clock step registration,
// the save after bulk seeding and the picture counters in withTaskPictures all use it, so they
// work on one and the same area object.
const QString kArea = QStringLiteral("articles");
const QString kTaskUntil = QStringLiteral("task_until"); // ms since the epoch; the task runs until then
const QString kTaskThen = QStringLiteral("task_then");   // the status once the task has ended
const QString kPublishThen = QStringLiteral("publish_then"); // a publishing setup applied when the task ends
const QString kTaskName = QStringLiteral("task_name"); // a bulk task's name; its change is made when it ends
const QString kTaskArg = QStringLiteral("task_arg");   // the bulk task's settings as JSON text
const QString kTaskRun = QStringLiteral("task_run");   // when the bulk run was started (ms), shared by its articles
// advanceTasks compares a finished task's name with this text to choose withTaskPictures over
// withTaskDone. addTask checks the requested name against a literal of its own, so the two texts
// have to stay equal.
const QString kPictureTask = QStringLiteral("配图");
// The run whose articles last took pictures, and how many it has placed: the next article of
// that run goes on with the picture after them.
const QString kPictureRun = QStringLiteral("picture_run");
const QString kPicturesPlaced = QStringLiteral("pictures_placed");
const QString kWriting = QStringLiteral("写作");        // the task name of an article the AI writes
constexpr qint64 kTaskRunMs = 4000;                    // a bulk task's run; each further article 1.5 s later
constexpr int kDemoCount = 36;
// Limits the articles listed by searchTasks, not its total: with 1200 waiting articles the reply
// says 1200 and carries 1000 of them.
constexpr qint64 kTaskListCap = 1000;

// Epoch milliseconds do not depend on the time zone, so a stored task_until can be compared
// directly with the clock's time.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// An id without a category gives an empty object, not an error. demoArticles tests for that and
// then leaves both category fields of the article empty.
QJsonObject demoCategory(const QHash<qint64, QJsonObject> &categories, qint64 id)
{
    return categories.value(id);
}

// Builds the records oldest first, because the readers of the library walk or reverse it to show
// the newest on top. The objects carry no id here. The remainders of n spread topics, categories,
// covers and states, so the same n gives the same article apart from its task times.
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
        // Gives the ids 1 to 7 in turn: n = 6 gives 7 and n = 7 gives 1 again.
        const qint64 cateId = 1 + n % 7;
        const QJsonObject cate = demoCategory(categories, cateId);
        // An article holds its categories twice, as keys in cate_keys and as records in cate_list,
        // and both are filled from the same category so that they agree. Every third article has
        // no cover, every fourth is published (status 2) and every fifth belongs to keyword
        // library 1.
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
            // Overrides the status set above, so n = 36, published by the rule of four, runs a
            // task and ends as a draft. The end times are staggered with the newest first: n = 36
            // ends after 3 seconds, 35 after 5 and 34 after 7. No task name is stored, so ending
            // the task changes nothing but the state.
            article.insert(QStringLiteral("status"), 0);
            article.insert(QStringLiteral("msg"), tasks.at(n % tasks.size()));
            article.insert(kTaskUntil, now + 3000 + 2000 * (kDemoCount - n));
            article.insert(kTaskThen, 1);
        } else if (n > kDemoCount - 6) {
            // These are n = 31 to 33, waiting with status 3. Their times follow those of the
            // running ones: 33 ends after 8000 + 2000 * 3 = 14 seconds, 31 after 18. They too
            // become drafts then.
            article.insert(QStringLiteral("status"), 3);
            article.insert(QStringLiteral("msg"), QStringLiteral("排队等待写作"));
            article.insert(kTaskUntil, now + 8000 + 2000 * (kDemoCount - n));
            article.insert(kTaskThen, 1);
        }
        list.append(article);
    }
    return list;
}

// Generated drafts, newest last: a category each, a cover (one of a few shared pictures) on two
// of three, and a task running for a day on one of fifty.
QJsonArray generatedArticles(StandinService &service, int count)
{
    const QHash<qint64, QJsonObject> categories = articleCategoriesById(service);
    // The product is worked out in int and gives 86,400,000, well inside its range. A span of 25
    // days or more written in this way would overflow before it is widened to qint64.
    const qint64 until = nowMs() + 24 * 3600 * 1000;
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        // Categories 1 to 7 in turn. If one of them does not exist the lookup gives an empty
        // object, and the article gets empty category lists.
        const QJsonObject cate = categories.value(1 + i % 7);
        QJsonObject article{
            {QStringLiteral("title"), QStringLiteral("批量文章%1：演示标题").arg(i + 1)},
            {QStringLiteral("content"), QStringLiteral("<p>这是第%1篇批量生成的演示文章。</p>").arg(i + 1)},
            {QStringLiteral("description"), QStringLiteral("批量生成的第%1篇文章的摘要，用于列表的演示。").arg(i + 1)},
            {QStringLiteral("keywords"), QJsonArray{QStringLiteral("批量"), QStringLiteral("演示")}},
            {QStringLiteral("thumbnail"),
             i % 3 == 2 ? QString()
                        : QStringLiteral("/standin/picture/article%1.png").arg(1 + i % BulkSeed::sharedPictures)},
            {QStringLiteral("status"), 1},
            {QStringLiteral("msg"), QString()},
            {QStringLiteral("keyword_id"), 0},
            {QStringLiteral("album_id"), 0},
            {QStringLiteral("cate_keys"), cate.isEmpty() ? QJsonArray() : QJsonArray{cate.value(QStringLiteral("uni_key"))}},
            {QStringLiteral("cate_list"), cate.isEmpty() ? QJsonArray() : QJsonArray{cate}},
        };
        // Hits i = 0, 50, 100 and so on. Without a task name the end of the task only turns the
        // article into a draft; no pictures are placed despite the message shown.
        if (i % 50 == 0) {
            article.insert(QStringLiteral("status"), 0);
            article.insert(QStringLiteral("msg"), QStringLiteral("正在配图"));
            article.insert(kTaskUntil, until);
            article.insert(kTaskThen, 1);
        }
        list.append(article);
    }
    return list;
}

// The one way to the article records for the methods here; only seedManyArticles builds its own
// AreaRecords, with other seed articles. The callback holds the service by reference, so the
// returned object must not outlive the service.
AreaRecords articleRecords(StandinService &service)
{
    return AreaRecords(service, kArea, [&service] { return demoArticles(service); });
}

QString plainText(const QString &html);
// Declared ahead because withTaskPictures calls it before its definition. The default for placed
// stands here alone, since C++ does not allow a default argument to be repeated at the definition.
QString withPictures(const QString &content, const QStringList &pictures, qint64 every, bool replace,
                     const QString &align, qint64 *placed = nullptr);

// The change a bulk task makes when it ends: a cover and a picture in the body, a rewritten or
// humanised summary.
QJsonObject withTaskDone(QJsonObject article)
{
    // take reads and removes in one step, so the finished record no longer carries the task's name
    // and settings, whichever branch follows. An article without a task name, such as a demo one,
    // matches no branch and is returned with its text unchanged.
    const QString name = article.take(kTaskName).toString();
    const QString arg = article.take(kTaskArg).toString();
    const QString description = article.value(QStringLiteral("description")).toString();
    if (name == QStringLiteral("改写")) {
        // The explicit QString gives the concatenation a type that QJsonValue accepts, also in
        // builds where + on strings yields an expression object. The mark goes in front of the
        // existing summary, so a second run of the task adds a second mark.
        article.insert(QStringLiteral("description"), QString(QStringLiteral("（已改写）") + description));
    } else if (name == QStringLiteral("人性化")) {
        article.insert(QStringLiteral("description"), QString(QStringLiteral("（已人性化）") + description));
    } else if (name == kWriting) {
        // The body of an article the AI writes is made here, at the end of its task, from the
        // title and keywords it has by then. Edits saved while the task ran therefore count.
        QStringList keywords;
        for (const QJsonValue &keyword : article.value(QStringLiteral("keywords")).toArray())
            keywords.append(keyword.toString());
        // Text that is not JSON gives an empty object, and the body is then written without the
        // lines for role and style.
        const QJsonObject script = QJsonDocument::fromJson(arg.toUtf8()).object();
        article.insert(QStringLiteral("content"),
                       writtenBody(article.value(QStringLiteral("title")).toString(), keywords, script));
    }
    return article;
}

// The change the bulk picture task makes when it ends: the pictures of the albums its settings
// chose, one at each insertion point, going on from where the run's previous article left off
// (after the last, again from the first), the first of them as the cover. A drawn picture of
// the article stands in while the albums hold none.
QJsonObject withTaskPictures(StandinService &service, QJsonObject article)
{
    // The task fields are removed from the article before anything else, since advanceTasks stores
    // whatever this method returns. The settings are read from the JSON text that addTask stored;
    // missing or broken settings leave album and keyword lists empty, with every at 0 and replace
    // off.
    article.remove(kTaskName);
    const QJsonObject options = QJsonDocument::fromJson(article.take(kTaskArg).toString().toUtf8()).object();
    const qint64 run = article.take(kTaskRun).toInteger();
    QList<qint64> albums;
    for (const QJsonValue &id : options.value(QStringLiteral("album_ids")).toArray())
        albums.append(RecordRead::id(id));
    QStringList keywords;
    for (const QJsonValue &keyword : options.value(QStringLiteral("keywords")).toArray())
        keywords.append(keyword.toString());
    QStringList pictures = albumPictures(service, albums, keywords);
    // The position within a run is kept in the area object beside the records, not in an article,
    // because the articles of one run end at different times and in separate clock steps.
    QJsonObject &area = service.area(kArea);
    qint64 done = 0;
    if (pictures.isEmpty()) {
        pictures.append(
            QStringLiteral("/standin/picture/article%1.png").arg(RecordRead::id(article.value(QStringLiteral("id")))));
    } else if (area.value(kPictureRun).toInteger() == run) {
        // Puts the next unused picture in front. With five pictures and three placed per article,
        // the second article starts at the fourth picture and places 4, 5 and 1; the count is then
        // 6, and 6 % 5 = 1 makes the third article start at the second picture. The list is not
        // empty in this branch, so the remainder is defined.
        done = area.value(kPicturesPlaced).toInteger();
        std::rotate(pictures.begin(), pictures.begin() + done % pictures.size(), pictures.end());
    }
    // Filled in by withPictures. As the list holds a picture and the limit passed on is at least
    // 1, it comes back as 1 or more, even for an empty body.
    qint64 placed = 0;
    article.insert(QStringLiteral("content"),
                   withPictures(article.value(QStringLiteral("content")).toString(), pictures,
                                options.value(QStringLiteral("every")).toInteger(0),
                                options.value(QStringLiteral("replace")).toBool(false),
                                options.value(QStringLiteral("align")).toString(), &placed));
    // Taken after the rotation, so the cover is the first picture this article received in its
    // body. It replaces a cover the article already had.
    article.insert(QStringLiteral("thumbnail"), pictures.first());
    // Only the latest run is remembered. An article whose run differs from the stored one begins
    // with the first picture, and its own count then replaces the old one.
    area.insert(kPictureRun, run);
    area.insert(kPicturesPlaced, done + placed);
    return article;
}

// The clock's step: ends the tasks whose time has come and creates the publishing tasks they
// were queued with. Answers when the next running task ends.
qint64 advanceTasks(StandinService &service, qint64 now)
{
    AreaRecords records = articleRecords(service);
    // Answered as it stands when no task is left running; otherwise it is lowered to the earliest
    // end time found in the loop.
    qint64 next = StandinService::clockIdle;
    bool changed = false;
    QList<std::pair<QJsonObject, QJsonObject>> published; // setup, article
    // A copy of the list, so replacing records inside the loop does not disturb the iteration.
    const QJsonArray all = records.all();
    for (const QJsonValue &value : all) {
        QJsonObject article = value.toObject();
        // An article without a task reads as 0 and falls through both branches. A task whose time
        // equals now counts as ended.
        const qint64 until = article.value(kTaskUntil).toInteger(0);
        if (until > now) {
            next = std::min(next, until);
        } else if (until > 0) {
            // The state is restored from task_then before the field is removed. Both time fields
            // must go before the record is stored: the other methods take the presence of
            // task_until as the sign of a running task, and the next clock step would end the task
            // again.
            article.insert(QStringLiteral("status"), article.value(kTaskThen).toInteger(1));
            article.insert(QStringLiteral("msg"), QString());
            article.remove(kTaskUntil);
            article.remove(kTaskThen);
            article = article.value(kTaskName).toString() == kPictureTask ? withTaskPictures(service, article)
                                                                          : withTaskDone(article);
            // Taken out before the record is stored, so the setup is used once. The article is
            // noted together with its setup because the publishing tasks are created after the
            // loop, when all ended articles are already stored.
            const QJsonObject setup = article.take(kPublishThen).toObject();
            if (!setup.isEmpty())
                published.append({setup, article});
            records.replace(article);
            changed = true;
        }
    }
    if (!changed)
        return next;
    // One call per article, as each may have been queued with a different setup. The publishing
    // tasks receive just the id and the title of the finished article.
    for (const auto &[setup, article] : std::as_const(published)) {
        addPublishTasks(service, setup,
                        QJsonArray{QJsonObject{{QStringLiteral("id"), article.value(QStringLiteral("id"))},
                                               {QStringLiteral("title"), article.value(QStringLiteral("title"))}}});
    }
    return next;
}

// The article's categories as they stand now (renamed ones with their new name and key,
// deleted ones left out), each with the names of its ancestors as path.
QJsonObject withCurrentCategories(QJsonObject article, const QHash<qint64, QJsonObject> &categories)
{
    // Maps keys to names over the whole tree, because an ancestor has to be found by a part of the
    // key and the given hash is ordered by id.
    QHash<QString, QString> nameByKey;
    for (const QJsonObject &record : categories)
        nameByKey.insert(record.value(QStringLiteral("uni_key")).toString(), record.value(QStringLiteral("name")).toString());
    QJsonArray keys;
    QJsonArray list;
    for (const QJsonValue &value : article.value(QStringLiteral("cate_list")).toArray()) {
        // The stored entry is matched by its id alone, since name and key may have changed after
        // it was saved. The entry itself is then dropped in favour of the current category record.
        const qint64 id = RecordRead::id(value.toObject().value(QStringLiteral("id")));
        if (!categories.contains(id))
            continue;
        QJsonObject record = categories.value(id);
        const QString key = record.value(QStringLiteral("uni_key")).toString();
        QJsonArray path;
        // A key holds 6 characters per level. For a key of 18 characters the loop takes the
        // prefixes of 6 and 12, the two ancestors from the top down, and stops before the full
        // key, which is the category itself. A top-level key of 6 gives no step and so no path. An
        // ancestor without a name is left out of the path.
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
    // Both lists are rebuilt in the same order, so the key at a position belongs to the category
    // at that position. The article is a copy, which means the stored record keeps its old entries
    // until something saves it.
    article.insert(QStringLiteral("cate_keys"), keys);
    article.insert(QStringLiteral("cate_list"), list);
    return article;
}

// Prepares a record for a reply: the bookkeeping of tasks is taken out, while status and msg stay
// and tell the client that a task runs. Lists leave the content out; article.get, article.save and
// newly queued articles send it along.
QJsonObject forReply(QJsonObject article, const QHash<qint64, QJsonObject> &categories, bool withContent)
{
    article.remove(kTaskUntil);
    article.remove(kTaskThen);
    article.remove(kPublishThen);
    article.remove(kTaskName);
    article.remove(kTaskArg);
    article.remove(kTaskRun);
    if (!withContent)
        article.remove(QStringLiteral("content"));
    return withCurrentCategories(article, categories);
}

// Whether the article belongs to the category with that key or to one of its subtree.
bool inCategory(const QJsonObject &article, const QString &key, const QHash<qint64, QJsonObject> &categories)
{
    for (const QJsonValue &value : article.value(QStringLiteral("cate_list")).toArray()) {
        // The current key is looked up by id, as the stored cate_keys may be outdated. A deleted
        // category gives an empty text, which begins with no real key. With segments of fixed
        // length a shared beginning means the same category or one below it. The key passed in
        // must not be empty, since every text begins with an empty one; matches sees to that.
        const qint64 id = RecordRead::id(value.toObject().value(QStringLiteral("id")));
        if (categories.value(id).value(QStringLiteral("uni_key")).toString().startsWith(key))
            return true;
    }
    return false;
}

// The conditions of a search or of a bulk selection. An empty list or an id of 0 stands for no
// restriction, and the conditions that are set must all hold.
struct Filter
{
    QList<qint64> statuses;
    qint64 cateId = 0;
    qint64 keywordId = 0;
    QStringList words;
};

// Leaves statuses empty on purpose: a search takes them from the form as they are, while
// selectedArticles derives them from the state of the list that was open.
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
    // A record without a status counts as a draft (1) here.
    if (!filter.statuses.isEmpty() &&
        !filter.statuses.contains(article.value(QStringLiteral("status")).toInteger(1)))
        return false;
    // A category that was asked for but does not exist has an empty key and then matches no
    // article. Without the check on the empty key the prefix test would accept every article that
    // has a category.
    if (filter.cateId > 0 && (cateKey.isEmpty() || !inCategory(article, cateKey, categories)))
        return false;
    if (filter.keywordId > 0 && article.value(QStringLiteral("keyword_id")).toInteger(0) != filter.keywordId)
        return false;
    const QString title = article.value(QStringLiteral("title")).toString();
    // Every word has to occur in the title, in any order and letter case; summary and content are
    // not searched. Without words the test is true.
    return std::all_of(filter.words.cbegin(), filter.words.cend(),
                       [&title](const QString &word) { return title.contains(word, Qt::CaseInsensitive); });
}

// The articles of a filter, newest first.
QList<QJsonObject> filtered(const AreaRecords &records, const Filter &filter,
                            const QHash<qint64, QJsonObject> &categories)
{
    // Looked up once for the whole list instead of once per article. For cateId 0 the result does
    // not matter, since matches then skips the category test.
    const QString cateKey = categories.value(filter.cateId).value(QStringLiteral("uni_key")).toString();
    QList<QJsonObject> found;
    for (const QJsonValue &value : records.all()) {
        const QJsonObject article = value.toObject();
        if (matches(article, filter, cateKey, categories))
            found.append(article);
    }
    // Records are kept oldest first and new ones are added at the end, so turning the list round
    // gives the newest first.
    std::reverse(found.begin(), found.end());
    return found;
}

QByteArray searchArticles(StandinService &service, const FormData &form)
{
    AreaRecords records = articleRecords(service);
    const QHash<qint64, QJsonObject> categories = articleCategoriesById(service);
    const QList<qint64> ids = SiteFields::ids(form, QStringLiteral("ids"));
    QList<QJsonObject> found;
    // Given ids win over the filter: the other conditions are ignored, the articles come in the
    // order of the ids, and ids without an article are dropped and not counted in the total.
    // Paging still applies to them.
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
    // The limit is held between 1 and 1000 and the page starts at 1, so the first index below
    // cannot be negative. Page 3 with a limit of 20 covers the indexes 40 to 59; with 45 articles
    // found the loop ends after index 44. A page past the end gives an empty list with the full
    // total.
    const qint64 limit = std::clamp<qint64>(form.integer(QStringLiteral("limit"), 20), 1, 1000);
    const qint64 page = std::max<qint64>(form.integer(QStringLiteral("page"), 1), 1);
    QJsonArray list;
    for (qint64 i = (page - 1) * limit; i < qMin<qint64>(found.size(), page * limit); ++i)
        list.append(forReply(found.at(i), categories, false));
    return okReply({{QStringLiteral("total"), qint64(found.size())}, {QStringLiteral("article_list"), list}});
}

QByteArray searchTasks(StandinService &service, const FormData &)
{
    AreaRecords records = articleRecords(service);
    const QHash<qint64, QJsonObject> categories = articleCategoriesById(service);
    QJsonArray list;
    qint64 total = 0;
    // Walks backwards for newest first. The index is signed, so it can reach -1 and end the loop,
    // also when there are no records at all.
    for (qsizetype i = records.all().size() - 1; i >= 0; --i) {
        const QJsonObject article = records.all().at(i).toObject();
        const qint64 status = article.value(QStringLiteral("status")).toInteger(1);
        // Keeps running tasks (0), negative states and waiting articles (3). Drafts and published
        // articles, 1 and 2, are passed over.
        if (status != 3 && status > 0)
            continue;
        ++total;
        if (list.size() < kTaskListCap)
            list.append(forReply(article, categories, false));
    }
    return okReply({{QStringLiteral("total"), total}, {QStringLiteral("article_list"), list}});
}

// The articles a bulk request names: with check_all every article of its filter and state
// (1 drafts with those whose task runs, 2 published, 3 the task list; the task list too for a
// request without a state) but uncheck_ids, else check_ids that exist.
QList<qint64> selectedArticles(StandinService &service, const AreaRecords &records, const FormData &form)
{
    // Every id put in here belongs to an article found in records. The bulk methods rely on that
    // when they use the result of records.find(id) without testing it.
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
        default:
            filter.statuses = {-1, 0, 3};
            break;
        }
        // Articles unticked after everything was selected are taken out by id, so those on pages
        // the user never opened stay selected.
        const QList<qint64> unticked = SiteFields::ids(form, QStringLiteral("uncheck_ids"));
        for (const QJsonObject &article : filtered(records, filter, articleCategoriesById(service))) {
            const qint64 id = RecordRead::id(article.value(QStringLiteral("id")));
            if (!unticked.contains(id))
                ids.append(id);
        }
    } else {
        for (const qint64 id : SiteFields::ids(form, QStringLiteral("check_ids"))) {
            // A repeated id is taken once. Otherwise an article would be exported twice or get its
            // code snippets inserted twice.
            if (records.find(id) && !ids.contains(id))
                ids.append(id);
        }
    }
    return ids;
}

QByteArray deleteArticles(StandinService &service, const FormData &form)
{
    // The selection is complete before the first record is removed, so the removals cannot change
    // what it matches. An empty selection is answered with success, unlike in the other bulk
    // methods. A running task disappears with its article.
    AreaRecords records = articleRecords(service);
    const QList<qint64> ids = selectedArticles(service, records, form);
    for (const qint64 id : ids)
        records.remove(id);
    return okReply();
}

// The starting values for the editor. Nothing is stored; the id 0 is what saveArticle later takes
// as the sign of a new article.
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
    AreaRecords records = articleRecords(service);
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
    // Takes the text between each pair of brackets: cate_list[0][id] gives the path cate_list, 0,
    // id together with the part before the first bracket.
    static const QRegularExpression bracket(QStringLiteral("\\[([^\\]]*)\\]"));
    // Every field by its path of names, values in order.
    QMap<QStringList, QStringList> values;
    // The map above sorts its keys, so the order in which the names first appeared is kept
    // separately and used to build the result.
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
        // One value alone cannot show whether a list was meant, hence listKeys: a single keywords
        // field becomes a list of one, while a single title stays a plain text. The last name of
        // the path decides, so the rule also reaches into the items of cate_list.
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
        // Both a number and a further key are needed for a list item. A name with a number alone,
        // such as x[0], is kept as the key 0 of a nested map.
        const int index = path.at(1).toInt(&numbered);
        if (numbered && path.size() >= 3) {
            // The list is padded with empty objects up to the index, so the fields of item 2 may
            // come before those of item 0. List and item are copies, as JSON values are in Qt, and
            // both have to be written back or the new field is lost.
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

// Reads a number out of form text. It works on text alone: a value that is already a JSON number
// reads as an empty text and gives the fallback, so a field must not pass through here twice.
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
    // Title and content are trimmed for the test alone; they are stored as they were sent.
    if (article.value(QStringLiteral("title")).toString().trimmed().isEmpty())
        return replyJson(1, QStringLiteral("请输入文章标题"));
    if (article.value(QStringLiteral("content")).toString().trimmed().isEmpty())
        return replyJson(1, QStringLiteral("请输入文章内容"));
    const qint64 id = integerField(article.value(QStringLiteral("id")));
    // The form delivers text, while the readers of these fields use toInteger, which answers its
    // default for a text. Fields that were not sent stay absent, so saving does not reset the
    // stored value to 0.
    for (const QString &key : {QStringLiteral("status"), QStringLiteral("album_id"), QStringLiteral("parent_id"),
                               QStringLiteral("keyword_id")}) {
        if (article.contains(key))
            article.insert(key, integerField(article.value(key)));
    }
    // The ids inside the categories become numbers for the same reason, because categories are
    // later matched by id. A form without categories gives an empty list, which replaces the
    // stored one: saving without them clears them.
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

    AreaRecords records = articleRecords(service);
    const qint64 status = article.value(QStringLiteral("status")).toInteger(1);
    if (id > 0) {
        const auto stored = records.find(id);
        if (!stored)
            return replyJson(1, QStringLiteral("文章不存在"));
        // A running task keeps its state; everything else is the editor's.
        QJsonObject saved = *stored;
        const bool running = stored->contains(kTaskUntil);
        // The sent fields are laid over the stored record, so what the editor does not know, such
        // as the time and settings of a running task, is kept. While a task runs, status and msg
        // are left out because they show that task.
        for (auto it = article.constBegin(); it != article.constEnd(); ++it) {
            if (!running || (it.key() != QStringLiteral("status") && it.key() != QStringLiteral("msg")))
                saved.insert(it.key(), it.value());
        }
        if (!running && (status < 1 || status > 3))
            saved.insert(QStringLiteral("status"), 1);
        // The loop copied the id as the form's text; it is set back to a number before the record
        // is stored.
        saved.insert(QStringLiteral("id"), id);
        records.replace(saved);
        return okReply({{QStringLiteral("article"), forReply(saved, articleCategoriesById(service), true)}});
    }
    // The id of the form is not handed to add. The reply is built from the record that add
    // answers, so the client receives the article as it was stored.
    article.remove(QStringLiteral("id"));
    if (status < 1 || status > 3)
        article.insert(QStringLiteral("status"), 1);
    article.insert(QStringLiteral("msg"), QString());
    const QJsonObject added = records.add(article);
    return okReply({{QStringLiteral("article"), forReply(added, articleCategoriesById(service), true)}});
}

QString nothingChosen()
{
    return QStringLiteral("请选择文章");
}

QByteArray addPublish(StandinService &service, const FormData &form)
{
    // The setup arrives as JSON text in one field. Text that cannot be parsed gives no object and
    // is refused with the same message as a setup without an object under web.
    const QJsonDocument document = QJsonDocument::fromJson(form.text(QStringLiteral("publish")).toUtf8());
    const QJsonObject setup = document.object();
    if (!document.isObject() || !setup.value(QStringLiteral("web")).isObject())
        return replyJson(1, QStringLiteral("请选择发布的网站"));
    AreaRecords records = articleRecords(service);
    const QList<qint64> ids = selectedArticles(service, records, form);
    if (ids.isEmpty())
        return replyJson(1, nothingChosen());
    // Drafts handed to publishing leave the drafts.
    for (const qint64 id : ids) {
        std::optional<QJsonObject> article = records.find(id);
        // An article with a running task is left as it is, since its status shows that task.
        // publishWhenReady keeps the setup with it until the task ends.
        if (article && !article->contains(kTaskUntil) && article->value(QStringLiteral("status")).toInteger() == 1) {
            article->insert(QStringLiteral("status"), 2);
            records.replace(*article);
        }
    }
    publishWhenReady(service, ids, setup);
    return okReply();
}

// Tags go first and entities are decoded afterwards, so a decoded < is not taken for the start of
// a tag. &amp; is decoded last: the text &amp;lt; becomes &lt; and is not decoded a second time.
// Tags leave no space behind, so two paragraphs without a line break between them run together.
QString plainText(const QString &html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = html;
    text.replace(tag, QString());
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text.trimmed();
}

// An export's columns: the fields asked for (known ones, in their order), all four when none.
const QList<std::pair<QString, QString>> &exportFields()
{
    static const QList<std::pair<QString, QString>> fields{{QStringLiteral("title"), QStringLiteral("标题")},
                                                           {QStringLiteral("keywords"), QStringLiteral("关键词")},
                                                           {QStringLiteral("description"), QStringLiteral("摘要")},
                                                           {QStringLiteral("content"), QStringLiteral("内容")}};
    return fields;
}

// Keywords are a list and are joined with commas; removing HTML does not apply to them. The other
// fields are texts, and a missing one exports as an empty text.
QString exportValue(const QJsonObject &article, const QString &field, bool clearHtml)
{
    if (field == QStringLiteral("keywords")) {
        QStringList words;
        for (const QJsonValue &word : article.value(field).toArray())
            words.append(word.toString());
        return words.join(u',');
    }
    const QString text = article.value(field).toString();
    return clearHtml ? plainText(text) : text;
}

QByteArray exportArticles(StandinService &service, const FormData &form, bool excel)
{
    AreaRecords records = articleRecords(service);
    QList<QJsonObject> chosen;
    for (const qint64 id : selectedArticles(service, records, form)) {
        const QJsonObject article = *records.find(id);
        // An article without a title is not exported.
        if (!article.value(QStringLiteral("title")).toString().trimmed().isEmpty())
            chosen.append(article);
    }
    if (chosen.isEmpty())
        return replyJson(1, QStringLiteral("没有可导出的文章"));
    // The columns follow the order in which the request names them. Unknown names are skipped and
    // a repeated name counts once. Without any column a text export is refused, while an Excel
    // export takes all four.
    QList<std::pair<QString, QString>> columns;
    const QStringList asked = form.texts(QStringLiteral("field"));
    for (const QString &name : asked) {
        for (const auto &field : exportFields()) {
            if (field.first == name && !columns.contains(field))
                columns.append(field);
        }
    }
    if (columns.isEmpty() && !excel)
        return replyJson(1, QStringLiteral("请选择导出的字段"));
    if (columns.isEmpty())
        columns = exportFields();
    const bool clearHtml = SiteFields::flag(form, QStringLiteral("clear_html"));
    const bool prefix = SiteFields::flag(form, QStringLiteral("prefix"));

    const QDir folder(service.dataFolder() + QStringLiteral("/export"));
    if (!StandinService::makeOwnFolder(folder.path()))
        return replyJson(1, QStringLiteral("无法创建导出目录"));
    // The time down to the millisecond keeps a later export from writing over an earlier one.
    const QString path = folder.absoluteFilePath(
        QStringLiteral("articles_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz")) +
        (excel ? QStringLiteral(".xlsx") : QStringLiteral(".txt")));
    bool written = false;
    if (excel) {
        XlsxSheet::Rows rows;
        QStringList header;
        for (const auto &column : std::as_const(columns))
            header.append(column.second);
        rows.append(header);
        for (const QJsonObject &article : std::as_const(chosen)) {
            QStringList row;
            for (const auto &column : std::as_const(columns))
                row.append(exportValue(article, column.first, clearHtml));
            rows.append(row);
        }
        written = XlsxSheet::write(path, rows, QStringLiteral("文章"));
    } else {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QTextStream out(&file);
            for (const QJsonObject &article : std::as_const(chosen)) {
                // Each field starts a line of its own and an empty line closes the article. A
                // content with line breaks of its own takes several lines.
                for (const auto &column : std::as_const(columns)) {
                    if (prefix)
                        out << column.second << QStringLiteral("：");
                    out << exportValue(article, column.first, clearHtml) << '\n';
                }
                out << '\n';
            }
            // The stream holds text back in a buffer, so a failed write, on a full disk for
            // instance, shows in file.error() only after the flush.
            out.flush();
            written = file.error() == QFileDevice::NoError;
        }
    }
    if (!written)
        return replyJson(1, QStringLiteral("导出文件写入失败"));
    // Exported drafts leave the drafts.
    for (QJsonObject article : std::as_const(chosen)) {
        // Reached only when the file was written, so a failed export leaves the drafts where they
        // were. Articles with a running task keep their state, which the end of the task sets.
        if (!article.contains(kTaskUntil) && article.value(QStringLiteral("status")).toInteger() == 1) {
            article.insert(QStringLiteral("status"), 2);
            records.replace(article);
        }
    }
    return okReply({{QStringLiteral("export_path"), QDir::toNativeSeparators(path)}});
}

QByteArray exportTxt(StandinService &service, const FormData &form)
{
    return exportArticles(service, form, false);
}

QByteArray exportExcel(StandinService &service, const FormData &form)
{
    return exportArticles(service, form, true);
}

QByteArray setCategories(StandinService &service, const FormData &form)
{
    const QHash<qint64, QJsonObject> categories = articleCategoriesById(service);
    // The request names categories by key while they are stored by id, hence this second index.
    // Keys without a category are dropped from the choice.
    QHash<QString, QJsonObject> byKey;
    for (const QJsonObject &record : categories)
        byKey.insert(record.value(QStringLiteral("uni_key")).toString(), record);
    QJsonArray chosen;
    for (const QString &key : form.texts(QStringLiteral("cate_keys"))) {
        if (byKey.contains(key))
            chosen.append(byKey.value(key));
    }
    const bool reset = SiteFields::flag(form, QStringLiteral("reset"));
    // Without reset an empty choice would change nothing and is refused. With reset it is a valid
    // request that removes all categories from the selected articles.
    if (chosen.isEmpty() && !reset)
        return replyJson(1, QStringLiteral("请选择分类"));
    AreaRecords records = articleRecords(service);
    const QList<qint64> ids = selectedArticles(service, records, form);
    if (ids.isEmpty())
        return replyJson(1, nothingChosen());
    for (const qint64 id : ids) {
        QJsonObject article = *records.find(id);
        // With reset the list starts empty and the choice replaces it; otherwise the chosen
        // categories are added to those the article has.
        QJsonArray list = reset ? QJsonArray() : article.value(QStringLiteral("cate_list")).toArray();
        for (const QJsonValue &value : std::as_const(chosen)) {
            const qint64 cateId = RecordRead::id(value.toObject().value(QStringLiteral("id")));
            // Compared by id, so a category that was renamed or got a new key since it was stored
            // is not added twice.
            const bool held = std::any_of(list.cbegin(), list.cend(), [cateId](const QJsonValue &item) {
                return RecordRead::id(item.toObject().value(QStringLiteral("id"))) == cateId;
            });
            if (!held)
                list.append(value);
        }
        // The keys are built again from the finished list and not extended, which keeps cate_keys
        // and cate_list in step.
        QJsonArray keys;
        for (const QJsonValue &item : std::as_const(list))
            keys.append(item.toObject().value(QStringLiteral("uni_key")));
        article.insert(QStringLiteral("cate_list"), list);
        article.insert(QStringLiteral("cate_keys"), keys);
        records.replace(article);
    }
    return okReply();
}

QByteArray addTask(StandinService &service, const FormData &form)
{
    const QString name = form.text(QStringLiteral("name"));
    if (name != QStringLiteral("人性化") && name != QStringLiteral("改写") && name != QStringLiteral("配图"))
        return replyJson(1, QStringLiteral("不支持的任务"));
    AreaRecords records = articleRecords(service);
    const QList<qint64> ids = selectedArticles(service, records, form);
    if (ids.isEmpty())
        return replyJson(1, nothingChosen());
    // Read once for the whole request: it is the base of all end times and also the mark of the
    // run, by which withTaskPictures recognises articles started together.
    const qint64 now = nowMs();
    qint64 queued = 0;
    for (const qint64 id : ids) {
        QJsonObject article = *records.find(id);
        if (article.contains(kTaskUntil))
            continue; // its task runs already
        // Keeps the status from before the task, so a published article is published again
        // afterwards. It must be read before the status is set to 0 further down.
        article.insert(kTaskThen, article.value(QStringLiteral("status")).toInteger(1));
        // The counter rises only for articles that get a task, so skipped ones leave no gap: the
        // first ends after 4 seconds, the second after 5.5 and the third after 7.
        article.insert(kTaskUntil, now + kTaskRunMs + 1500 * queued++);
        article.insert(kTaskName, name);
        // Kept as unparsed text; it is read as JSON when a picture task ends. The rewrite and
        // humanising tasks take it out without using it.
        article.insert(kTaskArg, form.text(QStringLiteral("arg")));
        article.insert(kTaskRun, now);
        article.insert(QStringLiteral("status"), 0);
        article.insert(QStringLiteral("msg"), QString(QStringLiteral("正在") + name));
        records.replace(article);
    }
    if (queued == 0)
        return replyJson(1, QStringLiteral("所选文章正在执行任务"));
    return okReply();
}

// Stops the tasks of the task list's selection: each article stands as it stood before its task
// (a queued article as a draft), without the task's change.
QByteArray stopTasks(StandinService &service, const FormData &form)
{
    AreaRecords records = articleRecords(service);
    const QList<qint64> ids = selectedArticles(service, records, form);
    if (ids.isEmpty())
        return replyJson(1, QStringLiteral("请选择任务"));
    for (const qint64 id : ids) {
        QJsonObject article = *records.find(id);
        if (!article.contains(kTaskUntil))
            continue;
        // task_then is read here, before the loop below removes it. That loop also removes a
        // waiting publishing setup, so stopping the task cancels the publishing queued behind it.
        // Articles without a task were skipped and keep their state.
        article.insert(QStringLiteral("status"), article.value(kTaskThen).toInteger(1));
        article.insert(QStringLiteral("msg"), QString());
        for (const QString &key : {kTaskUntil, kTaskThen, kTaskName, kTaskArg, kTaskRun, kPublishThen})
            article.remove(key);
        records.replace(article);
    }
    return okReply();
}

// Where a body's blocks end: after each closing paragraph, heading, div or line break, or after
// each line of a text without markup.
QList<qsizetype> blockEnds(const QString &content)
{
    static const QRegularExpression end(QStringLiteral("</(p|h[1-6]|div|li)>|<br\\s*/?>|\\n"),
                                        QRegularExpression::CaseInsensitiveOption);
    QList<qsizetype> ends;
    auto it = end.globalMatch(content);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        ends.append(match.capturedEnd());
    }
    // Text behind the last closing tag forms a block of its own: a paragraph of 8 characters
    // followed by 4 more gives the ends 8 and 12. An empty body gives the single end 0, so the
    // list is never empty.
    if (ends.isEmpty() || ends.last() < content.size())
        ends.append(content.size());
    return ends;
}

// Inserts the snippets after the blocks where at least every characters of text have passed since
// the last one (every of 0 or less: one after the first block), at most max of them in
// turn; a body of one block gets its snippet at the end.
QString withInserts(const QString &content, const QStringList &inserts, qint64 every, qint64 max,
                    qint64 *placedCount = nullptr)
{
    // Set before the early return, so the caller reads 0 and not an old value when nothing is
    // inserted.
    if (placedCount)
        *placedCount = 0;
    if (inserts.isEmpty() || max <= 0)
        return content;
    QString out;
    qsizetype from = 0;
    qint64 sinceLast = 0;
    qint64 placed = 0;
    for (const qsizetype end : blockEnds(content)) {
        const QString block = content.mid(from, end - from);
        out += block;
        // Counts the characters of the text without its markup, so long tags do not bring a
        // snippet forward. With every at 100 and blocks of 60, 50, 30 and 120 characters, the sums
        // are 60 and 110, then 30 and 150 after the reset: snippets follow the second and the
        // fourth block.
        sinceLast += plainText(block).size();
        from = end;
        if (placed < max && (every <= 0 ? placed == 0 : sinceLast >= every)) {
            // The remainder starts again from the first snippet when more places than snippets are
            // found: with two snippets the third place gets the first one.
            out += inserts.at(placed % inserts.size());
            ++placed;
            sinceLast = 0;
        }
    }
    // A body too short to reach the distance still gets one snippet, at its end. Once past the
    // early return at least one is therefore placed.
    if (placed == 0) {
        out += inserts.first();
        placed = 1;
    }
    if (placedCount)
        *placedCount = placed;
    return out;
}

QString withPictures(const QString &content, const QStringList &pictures, qint64 every, bool replace,
                     const QString &align, qint64 *placed)
{
    static const QRegularExpression image(QStringLiteral("<img[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    QString body = content;
    // Removes the image tags alone; the elements around them stay. An image carries no text of its
    // own, so this does not change the distances counted in withInserts.
    if (replace)
        body.replace(image, QString());
    QStringList inserts;
    const QString style = align.isEmpty() ? QString() : QStringLiteral(" style=\"text-align:%1\"").arg(align);
    for (const QString &picture : pictures)
        inserts.append(QStringLiteral("<p%1><img src=\"%2\" alt=\"\"></p>").arg(style, picture));
    // Without a distance one picture is placed, after the first block. With a distance there is no
    // upper limit, and the pictures repeat in turn until the body ends.
    return withInserts(body, inserts, every, every <= 0 ? 1 : std::numeric_limits<qint64>::max(), placed);
}

QList<qint64> numbers(const FormData &form, const QString &name)
{
    return SiteFields::ids(form, name);
}

QByteArray insertCodesAll(StandinService &service, const FormData &form)
{
    // The snippets are fetched once for all articles, and groups without code are refused before
    // an article is touched. Every article starts again from the first snippet, unlike the
    // pictures of a run, which go on from article to article.
    const QStringList codes = codeSnippetsOfGroups(service, numbers(form, QStringLiteral("gid_list")));
    if (codes.isEmpty())
        return replyJson(1, QStringLiteral("所选分组中没有代码"));
    AreaRecords records = articleRecords(service);
    const QList<qint64> ids = selectedArticles(service, records, form);
    if (ids.isEmpty())
        return replyJson(1, nothingChosen());
    // Without settings one snippet is placed after 100 characters of text. A max of 0 or less
    // leaves the bodies unchanged and still answers success.
    const qint64 every = form.integer(QStringLiteral("every"), 100);
    const qint64 max = form.integer(QStringLiteral("max"), 1);
    for (const qint64 id : ids) {
        QJsonObject article = *records.find(id);
        article.insert(QStringLiteral("content"),
                       withInserts(article.value(QStringLiteral("content")).toString(), codes, every, max));
        records.replace(article);
    }
    return okReply();
}

// The editor's helpers.

std::optional<QByteArray> refusedAccount(const FormData &form)
{
    if (form.integer(QStringLiteral("api_id")) <= 0)
        return replyJson(1, QStringLiteral("请选择AI接口"));
    return std::nullopt;
}

QByteArray takeTitle(StandinService &, const FormData &form)
{
    if (const auto refused = refusedAccount(form))
        return *refused;
    const QString text = plainText(form.text(QStringLiteral("content")));
    if (text.isEmpty())
        return replyJson(1, QStringLiteral("文章内容为空，无法生成标题"));
    static const QRegularExpression stop(QStringLiteral("[。！？!?\\n]"));
    // Takes the first sentence, ended by a full-width stop, an exclamation or question mark or a
    // line break, and at most 30 characters of it. A plain dot does not end it. A text that begins
    // with such a mark has an empty first part, and then its first 30 characters serve as the
    // title.
    QString title = text.section(stop, 0, 0).trimmed().left(30);
    if (title.isEmpty())
        title = text.left(30);
    return okReply({{QStringLiteral("title"), title}});
}

QByteArray takeDescription(StandinService &, const FormData &form)
{
    if (const auto refused = refusedAccount(form))
        return *refused;
    // Runs of spaces and line breaks become single spaces, so the 80 characters of the summary are
    // not spent on gaps and stay on one line.
    const QString text = plainText(form.text(QStringLiteral("content"))).simplified();
    if (text.isEmpty())
        return replyJson(1, QStringLiteral("文章内容为空，无法生成摘要"));
    return okReply({{QStringLiteral("desc"), text.left(80)}});
}

// The keywords of the local libraries found in the text, in the libraries' order; the
// built-in words stand in for them while the libraries hold no keyword at all.
QByteArray takeLocalKeywords(StandinService &service, const FormData &form)
{
    static const QStringList demoWords{QStringLiteral("建站"),     QStringLiteral("服务器"), QStringLiteral("SEO"),
                                       QStringLiteral("内容运营"), QStringLiteral("外贸"),   QStringLiteral("安全"),
                                       QStringLiteral("教程"),     QStringLiteral("网站"),   QStringLiteral("域名")};
    QStringList words = localKeywordWords(service);
    if (words.isEmpty())
        words = demoWords;
    const QString text = plainText(form.text(QStringLiteral("content")));
    QJsonArray found;
    for (const QString &word : std::as_const(words)) {
        // A word counts as found wherever its characters occur, inside a longer word too, and in
        // any letter case.
        if (text.contains(word, Qt::CaseInsensitive))
            found.append(word);
    }
    if (found.isEmpty())
        return replyJson(1, QStringLiteral("本地词库中没有与文章匹配的关键词"));
    return okReply({{QStringLiteral("keywords"), found}});
}

// Answers the body at once and stores nothing. An article written in the background takes the
// other way, through addWritingArticle, and gets its body from the same writtenBody when its task
// ends.
QByteArray writeBody(StandinService &, const FormData &form)
{
    if (const auto refused = refusedAccount(form))
        return *refused;
    const QString title = form.text(QStringLiteral("title")).trimmed();
    if (title.isEmpty())
        return replyJson(1, QStringLiteral("请输入文章标题"));
    QStringList keywords = form.texts(QStringLiteral("keywords"));
    keywords.removeAll(QString());
    return okReply({{QStringLiteral("content"), writtenBody(title, keywords)}});
}

QByteArray translate(StandinService &, const FormData &form)
{
    if (form.text(QStringLiteral("trans_name")).isEmpty())
        return replyJson(1, QStringLiteral("请选择翻译接口"));
    const QString to = form.text(QStringLiteral("to"));
    if (to.isEmpty())
        return replyJson(1, QStringLiteral("请选择目标语言"));
    const QString query = form.text(QStringLiteral("query"));
    // Marks the text with the target language instead of translating it: for the target en the
    // query abc comes back as [en] abc. An empty query gives an empty result without the mark.
    return okReply({{QStringLiteral("res"), query.isEmpty() ? QString() : QStringLiteral("[%1] %2").arg(to, query)}});
}

QByteArray insertImages(StandinService &service, const FormData &form)
{
    const QList<qint64> albums = numbers(form, QStringLiteral("album_ids"));
    QStringList keywords = form.texts(QStringLiteral("keywords"));
    keywords.removeAll(QString());
    QStringList pictures = albumPictures(service, albums, keywords);
    // Drawn pictures stand in while the albums hold no image.
    if (pictures.isEmpty()) {
        for (const qint64 album : albums)
            pictures.append(QStringLiteral("/standin/picture/album%1.png").arg(album));
    }
    if (pictures.isEmpty())
        pictures.append(QStringLiteral("/standin/picture/article0.png"));
    return okReply({{QStringLiteral("res"),
                     withPictures(form.text(QStringLiteral("content")), pictures, form.integer(QStringLiteral("every")),
                                  SiteFields::flag(form, QStringLiteral("replace")), form.text(QStringLiteral("align")))}});
}

QByteArray insertCodes(StandinService &service, const FormData &form)
{
    const QStringList codes = codeSnippetsOfGroups(service, numbers(form, QStringLiteral("gid_list")));
    if (codes.isEmpty())
        return replyJson(1, QStringLiteral("所选分组中没有代码"));
    // The same defaults as insertCodesAll, so the editor and the bulk action place snippets alike.
    // This one works on the text in the form and leaves the stored article alone.
    return okReply({{QStringLiteral("res"), withInserts(form.text(QStringLiteral("content")), codes,
                                                      form.integer(QStringLiteral("every"), 100),
                                                      form.integer(QStringLiteral("max"), 1))}});
}
} // namespace

AreaRecords articleLibrary(StandinService &service)
{
    return articleRecords(service);
}

// Adds an article that starts with a running task. Missing fields are filled with empty texts and
// lists, while a status the caller set is overwritten. advanceTasks ends the task after runMs and
// turns the article into a draft; a publishing setup, if there is one, takes effect at that
// moment.
QJsonObject addQueuedArticle(StandinService &service, QJsonObject article, qint64 runMs,
                             const QJsonObject &publishSetup)
{
    AreaRecords records = articleRecords(service);
    for (const QString &key : {QStringLiteral("title"), QStringLiteral("content"), QStringLiteral("description"),
                               QStringLiteral("thumbnail"), QStringLiteral("msg")}) {
        if (!article.contains(key))
            article.insert(key, QString());
    }
    for (const QString &key : {QStringLiteral("keywords"), QStringLiteral("cate_keys"), QStringLiteral("cate_list")}) {
        if (!article.contains(key))
            article.insert(key, QJsonArray());
    }
    // A task runs on it (status 0) until it stands as a draft.
    article.insert(QStringLiteral("status"), 0);
    // A negative duration counts as 0; the task then ends at the first clock step that follows.
    article.insert(kTaskUntil, nowMs() + std::max<qint64>(runMs, 0));
    article.insert(kTaskThen, 1);
    if (!publishSetup.isEmpty())
        article.insert(kPublishThen, publishSetup);
    // The answer comes from the stored record, with its content but without the task fields, so
    // callers cannot see when the task will end.
    return forReply(records.add(article), articleCategoriesById(service), true);
}

// The script travels as JSON text in the task's settings and is read again by withTaskDone, which
// then replaces the article's content with the written body. The task name has to be set before
// the article is queued, as it selects that change.
QJsonObject addWritingArticle(StandinService &service, QJsonObject article, const QJsonObject &script, qint64 runMs)
{
    article.insert(kTaskName, kWriting);
    article.insert(kTaskArg, QString::fromUtf8(QJsonDocument(script).toJson(QJsonDocument::Compact)));
    return addQueuedArticle(service, std::move(article), runMs);
}

// Builds a body from fixed sentences; title, keywords, role and style are escaped because they are
// plain text placed into HTML. Keywords, role and style give a paragraph each, left out when empty
// or, for role and style, blank.
QString writtenBody(const QString &title, const QStringList &keywords, const QJsonObject &script)
{
    const QString topic = title.toHtmlEscaped();
    QString content = QStringLiteral("<h2>%1</h2>\n<p>本文围绕“%1”展开，先说明背景，再给出做法与注意事项。</p>\n").arg(topic);
    if (!keywords.isEmpty())
        content += QStringLiteral("<p>文中涉及的要点：%1。</p>\n").arg(keywords.join(QStringLiteral("、")).toHtmlEscaped());
    const QString role = script.value(QStringLiteral("role")).toString().trimmed();
    if (!role.isEmpty())
        content += QStringLiteral("<p>本文的作者角色：%1。</p>\n").arg(role.toHtmlEscaped());
    const QString style = script.value(QStringLiteral("style")).toString().trimmed();
    if (!style.isEmpty())
        content += QStringLiteral("<p>写作风格：%1。</p>\n").arg(style.toHtmlEscaped());
    content += QStringLiteral("<p>最后总结：按步骤实践，并根据实际情况调整。</p>");
    return content;
}

// Splits the articles by whether a task runs on them. A busy one stores the setup, replacing an
// earlier one, and advanceTasks publishes it when its task ends. The others go to publishing
// together in one call, which is also made when none is ready. Ids without an article are passed
// over.
void publishWhenReady(StandinService &service, const QList<qint64> &ids, const QJsonObject &setup)
{
    AreaRecords records = articleRecords(service);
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

void seedManyArticles(StandinService &service, int count)
{
    AreaRecords(service, kArea, [&service, count] { return generatedArticles(service, count); });
    service.saveArea(kArea);
}

void registerArticlesArea(StandinService &service)
{
    // Ties advanceTasks to the article area, so that tasks end with the service's clock and not
    // inside the methods registered below, which just read the state they find.
    service.addClockStep({kArea}, advanceTasks);
    // A count of 0 skips the bulk articles, and the demo articles of articleRecords serve as the
    // seed.
    if (const int many = BulkSeed::count("BRIVELLO_STANDIN_ARTICLES"))
        seedManyArticles(service, many);
    service.registerMethod(QStringLiteral("article.search"), searchArticles);
    service.registerMethod(QStringLiteral("article.task.search"), searchTasks);
    service.registerMethod(QStringLiteral("article.delete"), deleteArticles);
    service.registerMethod(QStringLiteral("article.get"), getArticle);
    service.registerMethod(QStringLiteral("article.save"), saveArticle);
    service.registerMethod(QStringLiteral("article.publish.add"), addPublish);
    service.registerMethod(QStringLiteral("article.export.txt"), exportTxt);
    service.registerMethod(QStringLiteral("article.export.excel"), exportExcel);
    service.registerMethod(QStringLiteral("article.cate.set"), setCategories);
    service.registerMethod(QStringLiteral("article.task.add"), addTask);
    service.registerMethod(QStringLiteral("article.task.stop"), stopTasks);
    service.registerMethod(QStringLiteral("article.code.insert.all"), insertCodesAll);
    service.registerMethod(QStringLiteral("article.title.take"), takeTitle);
    service.registerMethod(QStringLiteral("article.desc.take"), takeDescription);
    service.registerMethod(QStringLiteral("article.keyword.take"), takeLocalKeywords);
    service.registerMethod(QStringLiteral("article.write"), writeBody);
    service.registerMethod(QStringLiteral("ai.trans"), translate);
    service.registerMethod(QStringLiteral("article.img.insert"), insertImages);
    service.registerMethod(QStringLiteral("article.code.insert"), insertCodes);
}
