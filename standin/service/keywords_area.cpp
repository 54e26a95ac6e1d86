// Keyword libraries and their keywords: article.keyword.group.search/save/delete/task and
// article.keyword.search/add/delete/articles/write. Libraries live in the "keyword_groups" area
// (library 1 is the default one), keywords with their library's gid in "keywords".
//
// Scheduled writing runs as a simulation on the service's clock, with minutes read as seconds: a
// library switched on writes one keyword every `every` seconds of its publishing schedule until
// today's count reaches the schedule's max; each keyword becomes an article queued for a few
// seconds (stamped with the keyword's id) that the library's publishing setup publishes once it
// is written. A save whose publishing setup names websites that no longer exist is refused with
// a message asking to reset it.
#include "keywords_area.h"

#include "area_records.h"
#include "article_categories_area.h"
#include "articles_area.h"
#include "bulk_seed.h"
#include "core/reply_json.h"
#include "site_store.h"
#include "sites_area.h"
#include "standin_service.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {
const QString kGroups = QStringLiteral("keyword_groups");
const QString kKeywords = QStringLiteral("keywords");
// The library's own keys, never sent back.
const QString kNextWrite = QStringLiteral("next_write_at"); // ms since the epoch
const QString kDay = QStringLiteral("written_day");          // the day day_written counts
const QString kCursor = QStringLiteral("write_cursor");      // the keyword written last
// How long a written article stays queued. advanceWriting shortens it for articles it is late
// with, and writeArticles starts its staggering from it.
constexpr qint64 kWriteRunMs = 4000;
constexpr qint64 kPageLimitCap = 1000;
// Form values arrive as text. These keys must be stored as numbers, since toInteger on a JSON
// string gives its default: a day_total kept as "5" would read as 0 and the library would never
// write.
const QStringList kIntegerKeys{QStringLiteral("id"), QStringLiteral("api_id"), QStringLiteral("day_total"),
                               QStringLiteral("day_written")};
// Stored as real booleans for the same reason: toBool on a JSON string is false.
const QStringList kFlagKeys{QStringLiteral("auto_write"), QStringLiteral("clear_cache")};

// Every key a client sees, but neither the id nor the service's own keys. Their readers supply
// defaults instead: no write time means now, no cursor means the first keyword.
QJsonObject blankGroup(const QString &name)
{
    return QJsonObject{{QStringLiteral("name"), name},        {QStringLiteral("script"), QString()},
                       {QStringLiteral("cate_keys"), QJsonArray()}, {QStringLiteral("publish"), QString()},
                       {QStringLiteral("day_total"), 0},      {QStringLiteral("auto_write"), false},
                       {QStringLiteral("day_written"), 0},    {QStringLiteral("msg"), QString()},
                       {QStringLiteral("clear_cache"), false}};
}

// The starting libraries. Their order matters: the first is the default library, and the sample
// keywords go to the second.
AreaRecords groupRecords(StandinService &service)
{
    return AreaRecords(service, kGroups, [] {
        return QJsonArray{blankGroup(QStringLiteral("默认关键词库")), blankGroup(QStringLiteral("建站教程"))};
    });
}

AreaRecords keywordRecords(StandinService &service)
{
    // Opens the libraries from inside the seed, so they exist before keywords point at them. With
    // a single library left the samples fall back to library 1. The names use both the full-width
    // and the plain bar, and every reader of names has to accept both.
    return AreaRecords(service, kKeywords, [&service] {
        const QJsonArray groups = groupRecords(service).all();
        const qint64 second = groups.size() > 1 ? RecordRead::id(groups.at(1).toObject().value(QStringLiteral("id"))) : 1;
        QJsonArray list;
        for (const char *name : {"Wordpress｜Wordpress教程", "网站搭建", "服务器选购", "SEO优化|搜索引擎优化"}) {
            list.append(QJsonObject{{QStringLiteral("gid"), second},
                                    {QStringLiteral("name"), QString::fromUtf8(name)},
                                    {QStringLiteral("articles"), 0}});
        }
        return list;
    });
}

// Generated keywords, all in the default library; every tenth names a pair of synonyms.
QJsonArray generatedKeywords(int count)
{
    // Index 9 gives "批量关键词10|同义词10", index 10 plain "批量关键词11". arg() fills both places of %1 with
    // the same number.
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        const QString name = i % 10 == 9 ? QStringLiteral("批量关键词%1|同义词%1").arg(i + 1)
                                         : QStringLiteral("批量关键词%1").arg(i + 1);
        list.append(QJsonObject{{QStringLiteral("gid"), 1}, {QStringLiteral("name"), name}, {QStringLiteral("articles"), 0}});
    }
    return list;
}

// Works on its own copy of the library, so removing the keys does not touch the stored record.
QJsonObject groupForReply(QJsonObject group)
{
    group.remove(kNextWrite);
    group.remove(kDay);
    group.remove(kCursor);
    return group;
}

// The setup is kept as JSON text. Empty text, broken JSON or JSON that is not an object all give
// an empty object, which callers test with isEmpty().
QJsonObject decodedSetup(const QJsonObject &group)
{
    return QJsonDocument::fromJson(group.value(QStringLiteral("publish")).toString().toUtf8()).object();
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Keeps the stored order, which matters because write_cursor is an index into this list and not a
// keyword id.
QList<QJsonObject> keywordsOf(const AreaRecords &keywords, qint64 gid)
{
    QList<QJsonObject> found;
    for (const QJsonValue &value : keywords.all()) {
        const QJsonObject keyword = value.toObject();
        if (RecordRead::id(keyword.value(QStringLiteral("gid"))) == gid)
            found.append(keyword);
    }
    return found;
}

// The categories of a list of keys, for the articles written.
QJsonArray categoriesOf(StandinService &service, const QJsonArray &keys)
{
    // Follows the order of the keys; a key whose category no longer exists is left out without an
    // error.
    QJsonArray list;
    const QHash<qint64, QJsonObject> categories = articleCategoriesById(service);
    for (const QJsonValue &key : keys) {
        for (const QJsonObject &category : categories) {
            if (category.value(QStringLiteral("uni_key")).toString() == key.toString())
                list.append(category);
        }
    }
    return list;
}

// Queues the article of one keyword.
void writeFrom(StandinService &service, const QJsonObject &keyword, const QJsonArray &cateKeys,
               const QJsonObject &publishSetup, qint64 runMs)
{
    // Only the first synonym becomes the topic. The full-width bar is turned into the plain one
    // first so that one split serves both: "Wordpress｜Wordpress教程" gives "Wordpress".
    QString topic = keyword.value(QStringLiteral("name")).toString();
    topic.replace(u'｜', u'|');
    topic = topic.section(u'|', 0, 0);
    // The keyword_id stored here is what countArticles later tallies by, so an article without it
    // would not count for its keyword.
    QJsonObject article{
        {QStringLiteral("title"), QString(topic + QStringLiteral("：从入门到精通"))},
        {QStringLiteral("content"), QStringLiteral("<p>本文围绕“%1”展开，介绍常见做法与注意事项。</p>").arg(topic)},
        {QStringLiteral("description"), QStringLiteral("关于%1的实用指南。").arg(topic)},
        {QStringLiteral("keywords"), QJsonArray{topic}},
        {QStringLiteral("msg"), QStringLiteral("正在AI写作")},
        {QStringLiteral("keyword_id"), RecordRead::id(keyword.value(QStringLiteral("id")))},
        {QStringLiteral("album_id"), 0},
        {QStringLiteral("cate_keys"), cateKeys},
        {QStringLiteral("cate_list"), categoriesOf(service, cateKeys)},
    };
    addQueuedArticle(service, article, runMs, publishSetup);
}

// The start of tomorrow, when today's counts go back to 0.
qint64 nextMidnightMs()
{
    // Local time, like the currentDate() that stamps written_day, so the wake-up and the change of
    // day agree. Adding a calendar day instead of 24 hours keeps it at midnight when the clocks
    // change.
    return QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
}

// The clock's step: runs every switched-on library's writing up to now; answers when a library
// writes next (or its count of the day goes back to 0).
qint64 advanceWriting(StandinService &service, qint64 now)
{
    AreaRecords groups = groupRecords(service);
    // Opened by the first switched-on library and shared by the rest, so a step with none switched
    // on never loads the keywords.
    std::optional<AreaRecords> keywords;
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Stays idle unless a library below asks for an earlier moment; each one can only bring it
    // forward.
    qint64 due = StandinService::clockIdle;
    bool changed = false;
    // Libraries are edited in place through this reference and saved once after the loop.
    QJsonArray &all = groups.records();
    for (qsizetype i = 0; i < all.size(); ++i) {
        // Kept for comparison, so that a step that changes nothing causes no save.
        const QJsonObject before = all.at(i).toObject();
        QJsonObject group = before;
        // A count from another day goes back to 0, also for libraries that are switched off. A
        // count that is already 0 needs no new stamp here.
        if (group.value(kDay).toString() != today && group.value(QStringLiteral("day_written")).toInteger() != 0) {
            group.insert(QStringLiteral("day_written"), 0);
            group.insert(kDay, today);
        }
        // Tested after the reset, so what is left is today's count, and the clock must come back
        // at midnight to clear it.
        if (group.value(QStringLiteral("day_written")).toInteger() != 0)
            due = std::min(due, nextMidnightMs());
        // A switched-off library has no more to do than the reset above, which still has to be
        // stored.
        if (!group.value(QStringLiteral("auto_write")).toBool()) {
            if (group != before) {
                all.replace(i, group);
                changed = true;
            }
            continue;
        }
        if (!keywords)
            keywords.emplace(keywordRecords(service));
        const qint64 gid = RecordRead::id(group.value(QStringLiteral("id")));
        const QList<QJsonObject> own = keywordsOf(*keywords, gid);
        const QJsonObject setup = decodedSetup(group);
        const QJsonObject cron = setup.value(QStringLiteral("cron")).toObject();
        // Defaults to 3 seconds and is at least 1. With 0 the time would not move in the loop
        // below, and one step would write the rest of the day's count.
        const qint64 everyMs = std::max<qint64>(cron.value(QStringLiteral("every")).toInteger(3), 1) * 1000;
        // A negative total counts as 0, which makes the day full from the start.
        const qint64 max = std::max<qint64>(group.value(QStringLiteral("day_total")).toInteger(), 0);
        qint64 next = group.value(kNextWrite).toInteger(now);
        qint64 written = group.value(QStringLiteral("day_written")).toInteger();
        // The -1 makes the first increment land on index 0.
        qint64 cursor = group.value(kCursor).toInteger(-1);
        QString msg = group.value(QStringLiteral("msg")).toString();
        // Catches up on all writes that fell due since the last step. With 3 seconds between
        // writes and the time 7000 ms behind, it writes for -7000, -4000 and -1000 and ends at now
        // + 2000. With only two left of the day's total it stops after the second, at now - 1000.
        while (next <= now && written < max && !own.isEmpty()) {
            // The remainder wraps round to the first keyword and also brings the cursor back into
            // range when the library has shrunk: cursor 7 with 3 keywords gives 8 % 3 = 2.
            cursor = (cursor + 1) % own.size();
            QJsonObject keyword = own.at(cursor);
            // The time the write is late comes off the queueing time, as if the article had
            // started when due: 1500 ms late leaves 2500. The cap leaves at least 1 ms however
            // late the step is.
            writeFrom(service, keyword, group.value(QStringLiteral("cate_keys")).toArray(), setup,
                      kWriteRunMs - std::min(now - next, kWriteRunMs - 1));
            keyword.insert(QStringLiteral("articles"), keyword.value(QStringLiteral("articles")).toInteger() + 1);
            keywords->replace(keyword);
            ++written;
            next += everyMs;
            msg = QStringLiteral("正在写作：") + keyword.value(QStringLiteral("name")).toString();
        }
        // These replace the message set in the loop, so the article that fills the day's count
        // already shows the day as done. An empty library is tested first, so it says so even with
        // a total of 0.
        if (own.isEmpty())
            msg = QStringLiteral("关键词库为空，等待添加关键词");
        else if (written >= max)
            msg = QStringLiteral("今日写作任务已完成");
        // The loop can stop with the time still in the past, when the library is empty or the day
        // is full. From here on it lies after now, so the clock is never asked for the moment it
        // is already at.
        if (next <= now)
            next = now + everyMs;
        // An empty library waits for its keywords, a full day for tomorrow.
        if (!own.isEmpty() && written < max)
            due = std::min(due, next);
        else
            due = std::min(due, nextMidnightMs());
        group.insert(kNextWrite, next);
        group.insert(kCursor, cursor);
        // Stamped on every step of a switched-on library, written or not, so that the count stored
        // next to it is known to be today's.
        group.insert(kDay, today);
        group.insert(QStringLiteral("day_written"), written);
        group.insert(QStringLiteral("msg"), msg);
        // A new message alone is enough to store the library, since groupTasks reads it from the
        // record.
        if (group != before) {
            all.replace(i, group);
            changed = true;
        }
    }
    if (changed)
        groups.save();
    return due;
}

QByteArray searchGroups(StandinService &service, const FormData &)
{
    QJsonArray list;
    for (const QJsonValue &group : groupRecords(service).all())
        list.append(groupForReply(group.toObject()));
    return okReply({{QStringLiteral("group_list"), list}});
}

// The library map the client sent: every field of the form but the method and the token, its
// numbers and flags read back as such, cate_keys as a list.
QJsonObject sentGroup(const FormData &form)
{
    // Builds a library from the form without checking it against the stored one; saveGroup decides
    // which keys to take over. A field sent twice keeps its last value, apart from cate_keys,
    // which gathers all of them.
    QJsonObject group;
    QJsonArray cateKeys;
    for (const FormPart &part : form.parts()) {
        // Files, the method and the token belong to the request; without this test the access
        // token would be stored in the library.
        if (part.isFile || part.name == QLatin1String("method") || part.name == QLatin1String("access_token"))
            continue;
        const QString value = QString::fromUtf8(part.value);
        if (part.name == QLatin1String("cate_keys")) {
            cateKeys.append(value);
        } else if (kIntegerKeys.contains(part.name)) {
            // Text that is not a number becomes 0, which for the id means a new library.
            group.insert(part.name, value.toLongLong());
        } else if (kFlagKeys.contains(part.name)) {
            group.insert(part.name, value == QLatin1String("true") || value == QLatin1String("1"));
        } else if (!part.name.contains(u'[')) {
            // Names with a bracket are dropped, so they do not end up as keys of the library.
            group.insert(part.name, value);
        }
    }
    // Set even when the form has none, so a save without categories clears the stored ones.
    group.insert(QStringLiteral("cate_keys"), cateKeys);
    return group;
}

// Whether a publishing setup still reaches a website.
bool setupReachesWebsites(StandinService &service, const QJsonObject &setup)
{
    // "All websites" passes without looking at any. Otherwise one surviving website is enough: ids
    // 3 and 8 pass when only 8 still exists, while an empty list does not.
    const QJsonObject web = setup.value(QStringLiteral("web")).toObject();
    if (web.value(QStringLiteral("check_all")).toBool())
        return true;
    SiteStore &store = SiteStore::of(service);
    const QJsonArray ids = web.value(QStringLiteral("check_ids")).toArray();
    return std::any_of(ids.cbegin(), ids.cend(), [&store](const QJsonValue &id) { return store.find(RecordRead::id(id)).has_value(); });
}

QByteArray saveGroup(StandinService &service, const FormData &form)
{
    QJsonObject sent = sentGroup(form);
    const QString name = sent.value(QStringLiteral("name")).toString().trimmed();
    if (name.isEmpty())
        return replyJson(1, QStringLiteral("请输入分组名称"));
    // Read from the form and not from the stored library, so the checks below judge the setup as
    // sent.
    const QJsonObject setup = decodedSetup(sent);
    // No setup at all is allowed here. Text that does not decode names no website and is refused
    // with the same message.
    if (!sent.value(QStringLiteral("publish")).toString().isEmpty() && !setupReachesWebsites(service, setup))
        return replyJson(1, QStringLiteral("发布设置中的网站已不存在，请重置发布设置"));
    AreaRecords groups = groupRecords(service);
    const qint64 id = RecordRead::id(sent.value(QStringLiteral("id")));
    // A new library starts from the blank one, a known one from its stored record, so keys the
    // form leaves out keep their values, the cursor and the next write time among them.
    QJsonObject group = blankGroup(name);
    if (id > 0) {
        const auto stored = groups.find(id);
        if (!stored)
            return replyJson(1, QStringLiteral("分组不存在"));
        group = *stored;
    }
    // Read before the merge overwrites it; afterwards there would be no telling a library just
    // switched on from one already running.
    const bool wasOn = group.value(QStringLiteral("auto_write")).toBool();
    for (auto it = sent.constBegin(); it != sent.constEnd(); ++it) {
        // The id, today's count and the message belong to the service. A client's older copy of
        // them must not undo what the clock has written since.
        if (it.key() != QLatin1String("id") && it.key() != QLatin1String("day_written") && it.key() != QLatin1String("msg"))
            group.insert(it.key(), it.value());
    }
    // The merge has just put in the name as typed, so the trimmed one goes in after it.
    group.insert(QStringLiteral("name"), name);
    const bool on = group.value(QStringLiteral("auto_write")).toBool();
    // The script may come from the stored library, but the setup must be in the form. Returning
    // here leaves the stored record as it was, since only a copy has been changed.
    if (on && (group.value(QStringLiteral("script")).toString().isEmpty() || setup.isEmpty()))
        return replyJson(1, QStringLiteral("请先完成写作设置和发布设置"));
    // Only the change from off to on sets a start, one second ahead. Saving a library that is
    // already running keeps its rhythm and its message.
    if (on && !wasOn) {
        group.insert(kNextWrite, nowMs() + 1000);
        group.insert(QStringLiteral("msg"), QStringLiteral("等待执行任务"));
    } else if (!on) {
        // Without a write time the library starts afresh when it is switched on again, instead of
        // catching up on the time it was off.
        group.remove(kNextWrite);
        group.insert(QStringLiteral("msg"), QString());
        // Today's count is cleared only while the library is off; a running one keeps it.
        if (group.value(QStringLiteral("clear_cache")).toBool())
            group.insert(QStringLiteral("day_written"), 0);
    }
    // The flag is a request for this one save. Left true, it would clear the count again on later
    // saves.
    group.insert(QStringLiteral("clear_cache"), false);
    if (id > 0)
        groups.replace(group);
    else
        group = groups.add(group);
    // After an add, group holds the record that add() returned, so the client learns the new
    // library from the reply.
    return okReply({{QStringLiteral("group"), groupForReply(group)}});
}

QByteArray deleteGroup(StandinService &service, const FormData &form)
{
    const qint64 id = form.integer(QStringLiteral("id"));
    // Keywords fall back to library 1 when seeded, so it has to stay.
    if (id == 1)
        return replyJson(1, QStringLiteral("默认分组不能删除"));
    // Opened before the library goes, because the keyword seed looks up the second library. Seeded
    // after library 2 was deleted, the samples would land in library 1.
    AreaRecords keywords = keywordRecords(service);
    if (!groupRecords(service).remove(id))
        return replyJson(1, QStringLiteral("分组不存在"));
    QJsonArray &all = keywords.records();
    // Backwards, because removeAt shifts the later entries down and a forward loop would step over
    // the one after each removal.
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        if (RecordRead::id(all.at(i).toObject().value(QStringLiteral("gid"))) == id)
            all.removeAt(i);
    }
    keywords.save();
    return okReply();
}

QByteArray groupTasks(StandinService &service, const FormData &)
{
    // A light reply for polling: just the message and the count, keyed by the library's id as
    // text, since JSON keys are strings.
    QJsonObject tasks;
    for (const QJsonValue &value : groupRecords(service).all()) {
        const QJsonObject group = value.toObject();
        tasks.insert(QString::number(RecordRead::id(group.value(QStringLiteral("id")))),
                     QJsonObject{{QStringLiteral("msg"), group.value(QStringLiteral("msg"))},
                                 {QStringLiteral("day_written"), group.value(QStringLiteral("day_written"))}});
    }
    return okReply({{QStringLiteral("task_list"), tasks}});
}

// The keywords of a library (gid 0: every library) found by every search word, newest first.
QList<QJsonObject> foundKeywords(const AreaRecords &keywords, const FormData &form)
{
    const qint64 gid = form.integer(QStringLiteral("gid"));
    // Blank words are dropped; with none left, the test below holds for every keyword.
    QStringList words;
    for (const QString &word : form.texts(QStringLiteral("keywords"))) {
        if (!word.trimmed().isEmpty())
            words.append(word.trimmed());
    }
    QList<QJsonObject> found;
    // New keywords are appended, so reading from the end gives the newest first.
    for (qsizetype i = keywords.all().size() - 1; i >= 0; --i) {
        const QJsonObject keyword = keywords.all().at(i).toObject();
        if (gid > 0 && RecordRead::id(keyword.value(QStringLiteral("gid"))) != gid)
            continue;
        const QString name = keyword.value(QStringLiteral("name")).toString();
        // The words are looked for in the whole name, synonyms included, and all must be there:
        // "seo" and "引擎" together find "SEO优化|搜索引擎优化".
        if (std::all_of(words.cbegin(), words.cend(),
                        [&name](const QString &word) { return name.contains(word, Qt::CaseInsensitive); }))
            found.append(keyword);
    }
    return found;
}

// The keywords a selection chooses among those of its filter.
QList<QJsonObject> chosenKeywords(const AreaRecords &keywords, const FormData &form)
{
    QList<QJsonObject> chosen;
    // Ticking everything covers all pages of the search, not just the one shown, so the filter is
    // run again and the unticked ids are taken out.
    if (SiteFields::flag(form, QStringLiteral("check_all"))) {
        const QList<qint64> unticked = SiteFields::ids(form, QStringLiteral("uncheck_ids"));
        for (const QJsonObject &keyword : foundKeywords(keywords, form)) {
            if (!unticked.contains(RecordRead::id(keyword.value(QStringLiteral("id")))))
                chosen.append(keyword);
        }
        return chosen;
    }
    // Ids ticked one by one are taken whatever the filter says, in the order sent. Those deleted
    // meanwhile are skipped, so the result can be empty, which callers have to check.
    for (const qint64 id : SiteFields::ids(form, QStringLiteral("check_ids"))) {
        if (const auto keyword = keywords.find(id))
            chosen.append(*keyword);
    }
    return chosen;
}

QByteArray searchKeywords(StandinService &service, const FormData &form)
{
    const QList<QJsonObject> found = foundKeywords(keywordRecords(service), form);
    // 100 a page by default, held between 1 and 1000.
    const qint64 limit = std::clamp<qint64>(form.integer(QStringLiteral("limit"), 100), 1, kPageLimitCap);
    const qint64 page = std::max<qint64>(form.integer(QStringLiteral("page"), 1), 1);
    QJsonArray list;
    // With 250 found and 100 a page, page 3 holds indexes 200 to 249. Page 4 starts past the end
    // and comes back empty, still with the full total.
    for (qint64 i = (page - 1) * limit; i < qMin<qint64>(found.size(), page * limit); ++i)
        list.append(found.at(i));
    return okReply({{QStringLiteral("keyword_list"), list}, {QStringLiteral("total"), qint64(found.size())}});
}

QByteArray addKeywords(StandinService &service, const FormData &form)
{
    const qint64 gid = form.integer(QStringLiteral("gid"));
    if (!groupRecords(service).find(gid))
        return replyJson(1, QStringLiteral("分组不存在"));
    AreaRecords keywords = keywordRecords(service);
    // The lines, each once, less those the library holds already.
    QStringList names;
    // The names still to be added. A set has no order, so names keeps the order of the lines and
    // this one answers whether a name is new.
    QSet<QString> fresh;
    for (const QString &line : form.texts(QStringLiteral("keywords"))) {
        const QString name = line.trimmed();
        if (!name.isEmpty() && !fresh.contains(name)) {
            fresh.insert(name);
            names.append(name);
        }
    }
    // Only this library's keywords count, so the same name may stand in several libraries. Lines
    // A, B, A with B already held leave just A to add.
    for (const QJsonValue &value : keywords.all()) {
        const QJsonObject keyword = value.toObject();
        if (RecordRead::id(keyword.value(QStringLiteral("gid"))) == gid)
            fresh.remove(keyword.value(QStringLiteral("name")).toString());
    }
    int added = 0;
    for (const QString &name : std::as_const(names)) {
        if (!fresh.contains(name))
            continue;
        // Appended without ids, which follow in one pass below, so a long list needs only one
        // save.
        keywords.records().append(QJsonObject{{QStringLiteral("gid"), gid}, {QStringLiteral("name"), name},
                                              {QStringLiteral("articles"), 0}});
        ++added;
    }
    // Nothing has been appended at this point, so the refusal leaves the area as it was.
    if (added == 0)
        return replyJson(1, QStringLiteral("没有可添加的新关键词"));
    // New ids in the order added.
    QJsonArray &all = keywords.records();
    QJsonObject &area = service.area(kKeywords);
    qint64 next = area.value(QStringLiteral("next_id")).toInteger(1);
    // Just the entries appended above, at the end of the list. With next_id at 5 and three added
    // they get 5, 6 and 7.
    for (qsizetype i = all.size() - added; i < all.size(); ++i) {
        QJsonObject keyword = all.at(i).toObject();
        keyword.insert(QStringLiteral("id"), next++);
        all.replace(i, keyword);
    }
    // Written back before the save, so that it is stored with the keywords; otherwise the next
    // ones added would get the same ids.
    area.insert(QStringLiteral("next_id"), next);
    keywords.save();
    return okReply();
}

QByteArray deleteKeywords(StandinService &service, const FormData &form)
{
    AreaRecords keywords = keywordRecords(service);
    // Copies, so removing keywords from the area in the loop does not disturb the list being
    // walked.
    const QList<QJsonObject> chosen = chosenKeywords(keywords, form);
    if (chosen.isEmpty())
        return replyJson(1, QStringLiteral("请选择关键词"));
    for (const QJsonObject &keyword : chosen)
        keywords.remove(RecordRead::id(keyword.value(QStringLiteral("id"))));
    return okReply();
}

QByteArray countArticles(StandinService &service, const FormData &form)
{
    AreaRecords keywords = keywordRecords(service);
    const QList<QJsonObject> chosen = chosenKeywords(keywords, form);
    if (chosen.isEmpty())
        return replyJson(1, QStringLiteral("请选择关键词"));
    // One pass over the articles serves all chosen keywords. Articles that carry no keyword_id
    // gather under 0.
    QHash<qint64, qint64> counts;
    for (const QJsonValue &article : articleLibrary(service).all())
        ++counts[article.toObject().value(QStringLiteral("keyword_id")).toInteger()];
    qint64 total = 0;
    for (QJsonObject keyword : chosen) {
        // A keyword without articles gives 0. The result replaces the stored number, which writing
        // raises when an article is queued and which does not follow articles deleted later.
        const qint64 count = counts.value(RecordRead::id(keyword.value(QStringLiteral("id"))));
        keyword.insert(QStringLiteral("articles"), count);
        keywords.replace(keyword);
        total += count;
    }
    return okReply({{QStringLiteral("total"), total}});
}

// Writing on demand, apart from the schedule: it leaves the library's count of the day and its
// cursor alone, and works whether or not the library is switched on.
QByteArray writeArticles(StandinService &service, const FormData &form)
{
    if (form.integer(QStringLiteral("api_id")) <= 0)
        return replyJson(1, QStringLiteral("请选择GPT模型"));
    AreaRecords keywords = keywordRecords(service);
    const QList<QJsonObject> chosen = chosenKeywords(keywords, form);
    if (chosen.isEmpty())
        return replyJson(1, QStringLiteral("请选择关键词"));
    QJsonArray cateKeys;
    for (const QString &key : form.texts(QStringLiteral("cate_keys")))
        cateKeys.append(key);
    // Missing or broken text gives an empty setup, and the articles are queued all the same.
    const QJsonObject setup =
        QJsonDocument::fromJson(form.text(QStringLiteral("publish")).toUtf8()).object();
    // The articles finish one after another instead of together: three keywords take 4000, 5500
    // and 7000 ms.
    qint64 runMs = kWriteRunMs;
    for (QJsonObject keyword : chosen) {
        writeFrom(service, keyword, cateKeys, setup, runMs);
        runMs += 1500;
        // Counted when queued, before the article is written.
        keyword.insert(QStringLiteral("articles"), keyword.value(QStringLiteral("articles")).toInteger() + 1);
        keywords.replace(keyword);
    }
    return okReply({{QStringLiteral("total"), qint64(chosen.size())}});
}
} // namespace

QStringList localKeywordWords(StandinService &service)
{
    // Both bars separate synonyms here too, so "SEO优化|搜索引擎优化" gives two words. Repeats across
    // libraries are dropped and the first place of each word is kept.
    static const QRegularExpression separators(QStringLiteral("[|｜]"));
    QStringList words;
    QSet<QString> seen;
    for (const QJsonValue &value : keywordRecords(service).all()) {
        for (const QString &part : value.toObject().value(QStringLiteral("name")).toString().split(separators)) {
            const QString word = part.trimmed();
            if (word.isEmpty() || seen.contains(word))
                continue;
            seen.insert(word);
            words.append(word);
        }
    }
    return words;
}

void seedManyKeywords(StandinService &service, int count)
{
    // Called for its effect: it sets up the libraries, so the generated keywords have library 1 to
    // belong to.
    groupRecords(service);
    // This seed takes the place of the samples of keywordRecords, so it has to come before
    // anything opens the keywords the usual way.
    AreaRecords(service, kKeywords, [count] { return generatedKeywords(count); });
    service.saveArea(kGroups);
    service.saveArea(kKeywords);
}

void registerKeywordsArea(StandinService &service)
{
    // Names both areas, since a step changes libraries and keywords alike.
    service.addClockStep({kGroups, kKeywords}, advanceWriting);
    // A count of 0 skips this and leaves the sample keywords to be seeded as usual.
    if (const int many = BulkSeed::count("BRIVELLO_STANDIN_KEYWORDS"))
        seedManyKeywords(service, many);
    service.registerMethod(QStringLiteral("article.keyword.group.search"), searchGroups);
    service.registerMethod(QStringLiteral("article.keyword.group.save"), saveGroup);
    service.registerMethod(QStringLiteral("article.keyword.group.delete"), deleteGroup);
    service.registerMethod(QStringLiteral("article.keyword.group.task"), groupTasks);
    service.registerMethod(QStringLiteral("article.keyword.search"), searchKeywords);
    service.registerMethod(QStringLiteral("article.keyword.add"), addKeywords);
    service.registerMethod(QStringLiteral("article.keyword.delete"), deleteKeywords);
    service.registerMethod(QStringLiteral("article.keyword.articles"), countArticles);
    service.registerMethod(QStringLiteral("article.keyword.write"), writeArticles);
}
