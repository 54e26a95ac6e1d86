/*
 * Keeps the websites in memory as entries, each a JSON record plus lookup fields that index()
 * copies out of it, with a map from id to row that must be rebuilt when rows shift. Searches and
 * lookups read these. Edits go through changed(), which starts a short timer, and flush() then
 * writes the whole area back. A task lives inside its website's record and its id in m_active;
 * advance(), reached from the clock or called before data is read, refreshes the running messages
 * and applies the results of tasks whose time is up.
 */
#include "site_store.h"

#include "area_records.h"
#include "standin_service.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

// Names the stored area and also the clock that startTask() wakes.
const QString kArea = QStringLiteral("sites");
const QString kTask = QStringLiteral("task");
const QString kMsg = QStringLiteral("msg");
const QString kTip = QStringLiteral("tip");
const QString kId = QStringLiteral("id");
// Written back this long after the first change.
constexpr int kFlushDelayMs = 1000;
// The length of the tasks made by seedMany(), long enough to keep them running through a
// measurement.
constexpr qint64 kDayMs = 24LL * 3600 * 1000;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString timeText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Keeps the stored case; index() and findByDomain() lower it themselves before comparing.
QStringList domainsOf(const QJsonObject &record)
{
    QStringList out;
    for (const QJsonValue &value : record.value(QStringLiteral("domain")).toArray())
        out.append(value.toString());
    return out;
}

QJsonArray textArray(const QStringList &texts)
{
    QJsonArray out;
    for (const QString &text : texts)
        out.append(text);
    return out;
}

// The two values of a server that are copied into its websites' records.
struct DemoHost
{
    qint64 id;
    QString name;
};

// Keeps the order of the host records, because seedDemo() gives out websites by a server's
// position.
QList<DemoHost> serversOf(StandinService &service)
{
    QList<DemoHost> out;
    for (const QJsonValue &value : hostRecords(service).all()) {
        const QJsonObject host = value.toObject();
        out.append(DemoHost{RecordRead::id(host.value(kId)), host.value(QStringLiteral("name")).toString()});
    }
    return out;
}

// Builds a record without an id; the caller has to insert one before index() reads it. The first
// domain also forms the mail address and the folder.
QJsonObject website(const QStringList &domains, const QString &title, const QString &base, qint64 gid,
                    const DemoHost &host, qint64 upMs)
{
    const QString main = domains.value(0);
    return QJsonObject{
        {QStringLiteral("domain"), textArray(domains)},
        {QStringLiteral("title"), title},
        {QStringLiteral("image"), QString()},
        {QStringLiteral("app_base"), base},
        {QStringLiteral("gid"), gid},
        {QStringLiteral("host_id"), host.id},
        {QStringLiteral("host_name"), host.name},
        {kTip, QString()},
        {kMsg, QString()},
        {QStringLiteral("status"), 1},
        {QStringLiteral("ssl"), false},
        {QStringLiteral("ssl_auto"), 0},
        {QStringLiteral("a_user"), QStringLiteral("admin")},
        {QStringLiteral("a_pwd"), QStringLiteral("Demo-Admin-2025")},
        {QStringLiteral("a_email"), QString(QStringLiteral("admin@") + main)},
        {QStringLiteral("path"), QString(QStringLiteral("/www/wwwroot/") + main)},
        {QStringLiteral("article_remain"), 0},
        {QStringLiteral("create_time"), timeText(upMs)},
        {QStringLiteral("up_time"), timeText(upMs)},
    };
}

// The record with one value changed, built anew. A text value replaced in place stays in the
// record's storage beside the new one until Qt compacts it, after about a thousand
// replacements: some 70 KiB a record, for each website whose running message changes every
// second.
QJsonObject withValue(const QJsonObject &record, const QString &key, const QJsonValue &value)
{
    QJsonObject fresh;
    for (auto it = record.begin(); it != record.end(); ++it)
        fresh.insert(it.key(), it.key() == key ? value : it.value());
    // The loop replaces a key that exists; a new one is added here.
    if (!record.contains(key))
        fresh.insert(key, value);
    return fresh;
}

} // namespace

// Finds the store by its object name among the service's direct children, so a service has one
// store, made and loaded on first use. The constructor sets parent and name, so a call made during
// load() already finds it.
SiteStore &SiteStore::of(StandinService &service)
{
    if (auto *store = service.findChild<SiteStore *>(QStringLiteral("siteStore"), Qt::FindDirectChildrenOnly))
        return *store;
    auto *store = new SiteStore(service);
    store->load();
    return *store;
}

SiteStore::SiteStore(StandinService &service)
    : QObject(&service), m_service(service), m_flushTimer(new QTimer(this))
{
    // Must be the same name that of() searches for, or a new store would be made on each call.
    setObjectName(QStringLiteral("siteStore"));
    m_flushTimer->setSingleShot(true);
    m_flushTimer->setInterval(kFlushDelayMs);
    connect(m_flushTimer, &QTimer::timeout, this, &SiteStore::flush);
    // The hook is held by the service and may outlast the store; the guarded pointer is then null
    // and the hook does nothing.
    QPointer<SiteStore> self(this);
    service.addShutdownHook([self] {
        // A running timer means there are changes not yet written.
        if (self && self->m_flushTimer->isActive())
            self->flush();
    });
}

void SiteStore::load()
{
    const QJsonObject stored = m_service.area(kArea);
    // The flag, not an empty list, decides about the demo data, so it does not come back after a
    // user has removed all websites.
    if (!stored.value(QStringLiteral("seeded")).toBool()) {
        seedDemo();
    } else {
        // The lower bound of 1 keeps ids positive when the counter is absent or damaged; 0 stands
        // for "any" in queries.
        m_nextId = qMax<qint64>(stored.value(QStringLiteral("next_id")).toInteger(1), 1);
        m_nextGroupId = qMax<qint64>(stored.value(QStringLiteral("next_group_id")).toInteger(1), 1);
        m_groups = stored.value(QStringLiteral("groups")).toArray();
        m_runs = stored.value(QStringLiteral("runs")).toObject();
        const QJsonArray records = stored.value(QStringLiteral("records")).toArray();
        m_entries.reserve(records.size());
        for (const QJsonValue &value : records) {
            Entry entry;
            entry.record = value.toObject();
            index(entry);
            // Task times are absolute, so a task that was running at the last save goes on, and
            // one that is overdue ends at the next advance().
            if (entry.record.contains(kTask))
                m_active.insert(entry.id);
            m_entries.push_back(std::move(entry));
        }
        rebuildRows();
    }
    // The benchmarks' switch: many generated websites in place of the stored ones.
    bool ok = false;
    const int many = qEnvironmentVariableIntValue("BRIVELLO_STANDIN_SITES", &ok);
    // Remembers the number generated last, so a restart with the same setting keeps the websites
    // and a different number makes them anew.
    if (ok && many > 0 && stored.value(QStringLiteral("seeded_count")).toInteger(-1) != many) {
        seedMany(many, qMax(qEnvironmentVariableIntValue("BRIVELLO_STANDIN_SITE_TASKS"), 0));
        // Has to be in the area before flush() saves it.
        m_service.area(kArea).insert(QStringLiteral("seeded_count"), many);
        flush();
    }
}

// Fills an empty store with two groups and, given three servers, 20 + 2 + 12 = 34 websites whose
// states vary with the running number n.
void SiteStore::seedDemo()
{
    m_groups = QJsonArray{
        QJsonObject{{kId, 1}, {QStringLiteral("name"), QStringLiteral("默认分组")}},
        QJsonObject{{kId, 2}, {QStringLiteral("name"), QStringLiteral("演示分组")}},
    };
    // Ids 1 and 2 are taken by the groups above.
    m_nextGroupId = 3;

    struct Theme
    {
        const char *name;
        const char *title;
    };
    static const Theme themes[] = {
        {"blog", "技术博客-分享编程心得"}, {"travel", "旅游攻略-出行好帮手"},
        {"food", "美食天地-家常菜谱大全"}, {"tech", "数码资讯-新品评测"},
        {"health", "健康生活-养生知识"},   {"car", "汽车之家-选车用车"},
        {"edu", "学习园地-考试资料下载"},  {"game", "游戏攻略-新手入门"},
        {"home", "家居装修-设计灵感"},     {"pet", "萌宠乐园-养宠经验"},
        {"film", "影视评论-好片推荐"},     {"shop", "好物推荐-省钱购物指南"},
    };
    static const char *bases[] = {"WordPress", "ZBlog", "EYouCms", "WordPress", "PbootCms"};
    static const char *zones[] = {"example.com", "example.net", "example.org"};
    const QList<DemoHost> servers = serversOf(m_service);
    // The ready server carries most sites; the server whose panel still installs two sites that
    // are not in service yet; the unbound one the rest.
    const int perServer[] = {20, 2, 12};
    const qint64 start = nowMs();
    int n = 0;
    // Stops at three servers because perServer and zones have three entries. n runs on across
    // servers, so names and ids do not start over.
    for (qsizetype h = 0; h < servers.size() && h < 3; ++h) {
        for (int i = 0; i < perServer[h]; ++i, ++n) {
            const Theme &theme = themes[n % 12];
            // n = 0 gives blog01.example.com; n = 20, the first on the second server, gives
            // home21.example.net.
            const QString main = QString::fromLatin1(theme.name) +
                                 QStringLiteral("%1.").arg(n + 1, 2, 10, QChar(u'0')) +
                                 QLatin1String(zones[h]);
            // The fourth website of every four has no www domain, so records with a single domain
            // occur too.
            const QStringList domains =
                n % 4 == 3 ? QStringList{main} : QStringList{main, QStringLiteral("www.") + main};
            // Times step back an hour per website, which makes the first one the newest, in
            // keeping with add() putting new websites in front.
            QJsonObject record = website(domains, QString::fromUtf8(theme.title), QLatin1String(bases[n % 5]),
                                         n % 3 == 2 ? 2 : 1, servers.at(h), start - qint64(n) * 3600 * 1000);
            record.insert(kId, m_nextId++);
            record.insert(QStringLiteral("article_remain"), (n * 7) % 40);
            record.insert(
                QStringLiteral("tdk"),
                QJsonObject{{QStringLiteral("keywords"), QString::fromUtf8(theme.title).section(u'-', 0, 0)},
                            {QStringLiteral("description"), QString::fromUtf8(theme.title)}});
            if (h == 1)
                record.insert(QStringLiteral("status"), 0);
            // HTTPS in every state a card can show: on by each source, chosen but not on, off.
            switch (n % 6) {
            case 0:
                record.insert(QStringLiteral("ssl"), true);
                record.insert(QStringLiteral("ssl_auto"), -1);
                break;
            case 1:
                record.insert(QStringLiteral("ssl"), true);
                record.insert(QStringLiteral("ssl_auto"), -2);
                break;
            case 2:
                record.insert(QStringLiteral("ssl"), true);
                record.insert(QStringLiteral("ssl_auto"), -3);
                break;
            // Leaves ssl at false, as website() set it: a source is chosen but HTTPS is not on.
            case 3:
                record.insert(QStringLiteral("ssl_auto"), -2);
                break;
            default:
                break;
            }
            // One failure and one success, so the list of websites with a tip has both kinds.
            if (n == 4)
                record.insert(kTip, QStringLiteral("SSL证书申请失败：域名未解析到当前服务器，请解析后重试"));
            if (n == 9)
                record.insert(kTip, QStringLiteral("TDK设置完成"));
            Entry entry;
            entry.record = record;
            index(entry);
            m_entries.push_back(std::move(entry));
        }
    }
    // Has to run before startTask(), which looks the website up by row and does nothing when the
    // id is not in the map.
    rebuildRows();
    // One site is busy for the first half minute, to show a running task.
    if (m_entries.size() > 1)
        startTask(m_entries.at(1).id,
                  Task{QStringLiteral("正在同步网站文件"), QStringLiteral("网站文件同步完成"), {}, 30000});
    // Set before flush() so that it is saved along with the records.
    m_service.area(kArea).insert(QStringLiteral("seeded"), true);
    flush();
}

// Replaces all websites with generated ones. The groups stay, and ids continue from m_nextId, so
// those of the replaced websites are not used again.
void SiteStore::seedMany(int count, int withTasks)
{
    QList<DemoHost> servers = serversOf(m_service);
    // An empty list would make the remainder by servers.size() below a division by zero.
    if (servers.isEmpty())
        servers.append(DemoHost{1, QStringLiteral("127.0.0.1")});
    static const char *bases[] = {"WordPress", "ZBlog", "EYouCms"};
    m_entries.clear();
    // The websites these ids belonged to have just been dropped.
    m_active.clear();
    m_entries.reserve(count);
    const qint64 start = nowMs();
    for (int i = 0; i < count; ++i) {
        const QString main = QStringLiteral("site%1.example.com").arg(i + 1, 5, 10, QChar(u'0'));
        // Spreads the websites over servers and groups in turn: i = 0 is site00001.example.com in
        // group 1 on the first server, i = 1 goes to group 2.
        QJsonObject record = website(
            {main, QStringLiteral("www.") + main}, QStringLiteral("批量站点%1-演示副标题").arg(i + 1),
            QLatin1String(bases[i % 3]), i % 2 + 1, servers.at(i % servers.size()), start - qint64(i) * 1000);
        record.insert(kId, m_nextId++);
        Entry entry;
        entry.record = record;
        index(entry);
        m_entries.push_back(std::move(entry));
    }
    rebuildRows();
    // The tasks go to the first websites, at most as many as were generated.
    for (int i = 0; i < withTasks && i < count; ++i)
        startTask(m_entries.at(std::size_t(i)).id,
                  Task{QStringLiteral("正在执行演示任务"), QStringLiteral("演示任务完成"), {}, kDayMs});
    changed();
}

// Fills the fields that matches() and the lookups use. It must run again after a change to the id,
// group, server, status, message, tip, domains or title, or searches would go by old values.
void SiteStore::index(Entry &entry)
{
    const QJsonObject &record = entry.record;
    entry.id = RecordRead::id(record.value(kId));
    entry.gid = RecordRead::id(record.value(QStringLiteral("gid")));
    entry.hostId = RecordRead::id(record.value(QStringLiteral("host_id")));
    entry.status = record.value(QStringLiteral("status")).toInteger();
    entry.hasMsg = !record.value(kMsg).toString().isEmpty();
    entry.hasTip = !record.value(kTip).toString().isEmpty();
    entry.haystack =
        (domainsOf(record).join(u'\n') + u'\n' + record.value(QStringLiteral("title")).toString()).toLower();
}

// Needed after every insertion, removal or move in m_entries, since those shift the rows behind
// them.
void SiteStore::rebuildRows()
{
    m_rowById.clear();
    m_rowById.reserve(qsizetype(m_entries.size()));
    for (std::size_t row = 0; row < m_entries.size(); ++row)
        m_rowById.insert(m_entries[row].id, qsizetype(row));
}

// A running timer is not restarted, so steady changes cannot put off the write: changes at 0 and
// 900 ms both go out at 1000 ms.
void SiteStore::changed()
{
    if (!m_flushTimer->isActive())
        m_flushTimer->start();
}

// Writes everything at once, whether called by the timer, the shutdown hook or the seeding.
void SiteStore::flush()
{
    // A direct call also covers the pending write, so the timer must not fire for it again.
    m_flushTimer->stop();
    QJsonArray records;
    for (const Entry &entry : m_entries)
        records.append(entry.record);
    // Works on the area in place, which leaves other keys such as seeded and seeded_count as they
    // are.
    QJsonObject &stored = m_service.area(kArea);
    stored.insert(QStringLiteral("records"), records);
    stored.insert(QStringLiteral("next_id"), m_nextId);
    stored.insert(QStringLiteral("groups"), m_groups);
    stored.insert(QStringLiteral("next_group_id"), m_nextGroupId);
    stored.insert(QStringLiteral("runs"), m_runs);
    m_service.saveArea(kArea);
}

// Brings running tasks up to the present and returns the time in milliseconds at which the next
// message or task end is due, or clockIdle when none is running.
qint64 SiteStore::advance()
{
    if (m_active.isEmpty())
        return StandinService::clockIdle;
    const qint64 now = nowMs();
    qint64 next = StandinService::clockIdle;
    // A copy, because the loop removes ids from m_active.
    const QList<qint64> running(m_active.begin(), m_active.end());
    for (qint64 id : running) {
        const auto row = m_rowById.find(id);
        if (row == m_rowById.end()) {
            m_active.remove(id);
            continue;
        }
        Entry &entry = m_entries[std::size_t(*row)];
        const QJsonObject task = entry.record.value(kTask).toObject();
        const qint64 doneAt = task.value(QStringLiteral("done_at")).toInteger();
        // The values in then go in first, and the message and tip are set after them, so a task's
        // then cannot override those two. index() follows once the record is complete.
        if (now >= doneAt) {
            const QJsonObject then = task.value(QStringLiteral("then")).toObject();
            for (auto it = then.begin(); it != then.end(); ++it)
                entry.record.insert(it.key(), it.value());
            entry.record.remove(kTask);
            entry.record.insert(kMsg, QString());
            entry.record.insert(kTip, task.value(kTip).toString());
            m_active.remove(id);
            index(entry);
            changed();
            continue;
        }
        const qint64 startedAt = task.value(QStringLiteral("started_at")).toInteger();
        const qint64 seconds = (now - startedAt) / 1000;
        // The next second or the task's end, whichever is sooner. Started at 10000 and now 12300,
        // the message says 2 seconds and changes again at 13000.
        next = std::min({next, doneAt, startedAt + (seconds + 1) * 1000});
        const QString msg = task.value(kMsg).toString() + QStringLiteral("（已运行") +
                            QString::number(seconds) + QStringLiteral("秒）");
        // Several calls within one second give the same text and leave the record alone.
        if (entry.record.value(kMsg).toString() != msg) {
            // The running message is shown, not kept: no write-back for it.
            entry.record = withValue(entry.record, kMsg, msg);
            // Set directly instead of through index(): the other lookup fields do not depend on
            // the message.
            entry.hasMsg = true;
        }
    }
    return next;
}

// Gives the clock a static function to call. The time argument is ignored, as advance() reads the
// clock itself.
qint64 SiteStore::clockStep(StandinService &service, qint64)
{
    return of(service).advance();
}

// All conditions must hold; a zero id or an empty list sets no limit. Keywords must already be in
// lower case, which search() and resolve() see to.
bool SiteStore::matches(const Entry &entry, const Query &query) const
{
    // Goes by the message, not by m_active, so a record with a message of another origin is listed
    // too.
    if (query.tap == u"task" && !entry.hasMsg)
        return false;
    if (query.tap == u"tip" && !entry.hasTip)
        return false;
    if (query.gid > 0 && entry.gid != query.gid)
        return false;
    if (query.hostId > 0 && entry.hostId != query.hostId)
        return false;
    if (!query.ids.isEmpty() && !query.ids.contains(entry.id))
        return false;
    if (!query.statuses.isEmpty() && !query.statuses.contains(entry.status))
        return false;
    // Every keyword has to occur, in any domain or the title; empty ones are passed over.
    for (const QString &keyword : query.keywords) {
        if (!keyword.isEmpty() && !entry.haystack.contains(keyword))
            return false;
    }
    return query.keyword.isEmpty() || entry.haystack.contains(query.keyword);
}

// Returns one page of matching records along with the total of all matches, so the loop runs to
// the end even when the page is full.
SiteStore::Page SiteStore::search(const Query &given, qint64 page, qint64 limit, bool oldestFirst) const
{
    Query query = given;
    for (QString &keyword : query.keywords)
        keyword = keyword.toLower();
    query.keyword = query.keyword.trimmed().toLower();

    // The rows to look at, in list order.
    std::vector<qsizetype> rows;
    // With ids given, just their rows are visited. Sorting puts them in list order, whatever order
    // the ids came in; unknown ids drop out.
    if (!query.ids.isEmpty()) {
        for (qint64 id : query.ids) {
            const auto row = m_rowById.find(id);
            if (row != m_rowById.end())
                rows.push_back(*row);
        }
        std::sort(rows.begin(), rows.end());
    }
    const bool byIds = !query.ids.isEmpty();
    const qsizetype count = byIds ? qsizetype(rows.size()) : qsizetype(m_entries.size());
    // A page below 1 counts as 1. Page 3 with a limit of 20 skips 40 matches.
    const qint64 offset = (qMax<qint64>(page, 1) - 1) * limit;

    Page result;
    for (qsizetype i = 0; i < count; ++i) {
        // Walks from the end for oldest first, as new websites stand in front: with 5 rows, i = 0
        // looks at row 4.
        const qsizetype at = oldestFirst ? count - 1 - i : i;
        const Entry &entry = m_entries[std::size_t(byIds ? rows[std::size_t(at)] : at)];
        if (!matches(entry, query))
            continue;
        // Before it is raised below, total is the position of this match counted from 0, so an
        // offset of 20 passes over matches 0 to 19.
        if (result.total >= offset && result.records.size() < limit)
            result.records.append(entry.record);
        ++result.total;
    }
    return result;
}

// Turns a selection into ids in list order. With all set, it takes the matches on every page
// except the unticked ones; otherwise it takes the ticked ids and ignores the query.
QList<qint64> SiteStore::resolve(const Query &query, const Selection &selection) const
{
    QList<qint64> out;
    if (selection.all) {
        // The same lowering as in search(), so both pick the same websites.
        Query lower = query;
        for (QString &keyword : lower.keywords)
            keyword = keyword.toLower();
        lower.keyword = lower.keyword.trimmed().toLower();
        const QSet<qint64> unticked(selection.uncheckIds.begin(), selection.uncheckIds.end());
        for (const Entry &entry : m_entries) {
            if (!unticked.contains(entry.id) && matches(entry, lower))
                out.append(entry.id);
        }
        return out;
    }
    std::vector<qsizetype> rows;
    for (qint64 id : selection.checkIds) {
        const auto row = m_rowById.find(id);
        if (row != m_rowById.end())
            rows.push_back(*row);
    }
    // Sorting gives list order and brings repeated rows together, which std::unique needs to drop
    // them.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (qsizetype row : rows)
        out.append(m_entries[std::size_t(row)].id);
    return out;
}

// Returns a copy; changes to it reach the store through replace().
std::optional<QJsonObject> SiteStore::find(qint64 id) const
{
    const auto row = m_rowById.find(id);
    if (row == m_rowById.end())
        return std::nullopt;
    return m_entries[std::size_t(*row)].record;
}

// Finds the first website that shares any of the domains, ignoring case and outer blanks. Host 0
// searches all servers, and exceptId leaves one website out, so a record can be checked against
// the others.
std::optional<QJsonObject> SiteStore::findByDomain(qint64 hostId, const QStringList &domains,
                                                   qint64 exceptId) const
{
    QSet<QString> wanted;
    for (const QString &domain : domains) {
        if (!domain.trimmed().isEmpty())
            wanted.insert(domain.trimmed().toLower());
    }
    if (wanted.isEmpty())
        return std::nullopt;
    for (const Entry &entry : m_entries) {
        if (entry.id == exceptId || (hostId > 0 && entry.hostId != hostId))
            continue;
        for (const QString &domain : domainsOf(entry.record)) {
            if (wanted.contains(domain.toLower()))
                return entry.record;
        }
    }
    return std::nullopt;
}

// Puts the website at the front of the list and returns the record with its new id and times.
QJsonObject SiteStore::add(QJsonObject record)
{
    const qint64 now = nowMs();
    // Overwrites any id in the given record, so ids come from the counter alone.
    record.insert(kId, m_nextId++);
    record.insert(QStringLiteral("up_time"), timeText(now));
    if (!record.contains(QStringLiteral("create_time")))
        record.insert(QStringLiteral("create_time"), timeText(now));
    Entry entry;
    entry.record = record;
    index(entry);
    m_entries.insert(m_entries.begin(), std::move(entry));
    rebuildRows();
    changed();
    return record;
}

// Swaps the whole record, a running task included, so callers should start from what find()
// returned. With touch, the update time is renewed and the website moves to the front. An unknown
// id gives false.
bool SiteStore::replace(const QJsonObject &record, bool touch)
{
    const qint64 id = RecordRead::id(record.value(kId));
    const auto row = m_rowById.find(id);
    if (row == m_rowById.end())
        return false;
    Entry entry;
    entry.record = record;
    if (touch)
        entry.record.insert(QStringLiteral("up_time"), timeText(nowMs()));
    index(entry);
    // A website already in front needs no move, which saves rebuilding the map.
    if (touch && *row > 0) {
        m_entries.erase(m_entries.begin() + *row);
        m_entries.insert(m_entries.begin(), std::move(entry));
        rebuildRows();
    } else {
        m_entries[std::size_t(*row)] = std::move(entry);
    }
    changed();
    return true;
}

// Returns how many websites were really removed: unknown ids do not count and repeated ones count
// once.
int SiteStore::remove(const QList<qint64> &ids)
{
    const QSet<qint64> gone(ids.begin(), ids.end());
    const auto before = m_entries.size();
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&gone](const Entry &entry) { return gone.contains(entry.id); }),
                    m_entries.end());
    // Ends tracking of their tasks; stopTask() relies on active ids having a row.
    for (qint64 id : gone)
        m_active.remove(id);
    const int removed = int(before - m_entries.size());
    if (removed > 0) {
        rebuildRows();
        changed();
    }
    return removed;
}

int SiteStore::removeHost(qint64 hostId)
{
    // Collected first, because remove() changes the list being walked.
    QList<qint64> ids;
    for (const Entry &entry : m_entries) {
        if (entry.hostId == hostId)
            ids.append(entry.id);
    }
    return remove(ids);
}

// Updates the record and its lookup field together, which makes index() unnecessary. Group totals
// need no care, as groups() counts them afresh.
void SiteStore::moveGroup(qint64 fromGid, qint64 toGid)
{
    bool any = false;
    for (Entry &entry : m_entries) {
        if (entry.gid == fromGid) {
            entry.record.insert(QStringLiteral("gid"), toGid);
            entry.gid = toGid;
            any = true;
        }
    }
    if (any)
        changed();
}

// Starts a task or replaces the one running, whose then values are never applied. An unknown id is
// ignored.
void SiteStore::startTask(qint64 id, const Task &task)
{
    const auto row = m_rowById.find(id);
    if (row == m_rowById.end())
        return;
    Entry &entry = m_entries[std::size_t(*row)];
    const qint64 now = nowMs();
    // A negative duration means the store's default; 0 ends the task at the next advance().
    const qint64 duration = task.durationMs >= 0 ? task.durationMs : m_taskMs;
    // Kept in the record with absolute times, so the task is saved with it and load() can pick it
    // up.
    entry.record.insert(kTask, QJsonObject{
                                   {kMsg, task.msg},
                                   {kTip, task.tip},
                                   {QStringLiteral("then"), task.then},
                                   {QStringLiteral("started_at"), now},
                                   {QStringLiteral("done_at"), now + duration},
                               });
    entry.record.insert(kMsg, task.msg);
    // Clears the result of an earlier task while this one runs.
    entry.record.insert(kTip, QString());
    index(entry);
    m_active.insert(id);
    changed();
    // The last advance() may have reported idle or a later time, so the clock has to be told that
    // there is work.
    m_service.wakeClock(kArea);
}

// Drops the task without applying its then values, so the fields it was to change stay as they
// were. False when no task is running.
bool SiteStore::stopTask(qint64 id)
{
    if (!m_active.contains(id))
        return false;
    Entry &entry = m_entries[std::size_t(m_rowById.value(id))];
    entry.record.remove(kTask);
    entry.record.insert(kMsg, QString());
    entry.record.insert(kTip, QStringLiteral("任务已停止"));
    index(entry);
    m_active.remove(id);
    changed();
    return true;
}

// Totals are counted on each call and never stored; a group without websites gets 0.
QJsonArray SiteStore::groups() const
{
    QHash<qint64, qint64> totals;
    for (const Entry &entry : m_entries)
        ++totals[entry.gid];
    QJsonArray out;
    for (const QJsonValue &value : m_groups) {
        QJsonObject group = value.toObject();
        group.insert(QStringLiteral("total_web"), totals.value(RecordRead::id(group.value(kId))));
        out.append(group);
    }
    return out;
}

// Goes through groups(), so the result includes total_web.
std::optional<QJsonObject> SiteStore::group(qint64 id) const
{
    for (const QJsonValue &value : groups()) {
        if (RecordRead::id(value.toObject().value(kId)) == id)
            return value.toObject();
    }
    return std::nullopt;
}

// Compares the name exactly, case included.
std::optional<QJsonObject> SiteStore::groupByName(const QString &name) const
{
    for (const QJsonValue &value : groups()) {
        if (value.toObject().value(QStringLiteral("name")).toString() == name)
            return value.toObject();
    }
    return std::nullopt;
}

// The total of 0 is added to the returned copy, not to the stored group. Names are not compared
// here; groupByName() can tell beforehand whether one is taken.
QJsonObject SiteStore::addGroup(const QString &name)
{
    const QJsonObject group{{kId, m_nextGroupId++}, {QStringLiteral("name"), name}};
    m_groups.append(group);
    changed();
    QJsonObject shown = group;
    shown.insert(QStringLiteral("total_web"), 0);
    return shown;
}

bool SiteStore::renameGroup(qint64 id, const QString &name)
{
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        QJsonObject group = m_groups.at(i).toObject();
        if (RecordRead::id(group.value(kId)) == id) {
            group.insert(QStringLiteral("name"), name);
            // The group above is a copy, so it has to be put back.
            m_groups.replace(i, group);
            changed();
            return true;
        }
    }
    return false;
}

// Websites keep their group id; moveGroup() is what shifts them to another group.
bool SiteStore::removeGroup(qint64 id)
{
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        if (RecordRead::id(m_groups.at(i).toObject().value(kId)) == id) {
            m_groups.removeAt(i);
            changed();
            return true;
        }
    }
    return false;
}

// Adds a run to the list of its kind and stamps it with the current time. The 51st run of a kind
// pushes out its oldest; other kinds are unaffected.
void SiteStore::recordRun(const QString &kind, const QJsonObject &run)
{
    QJsonArray list = m_runs.value(kind).toArray();
    QJsonObject kept = run;
    kept.insert(QStringLiteral("time"), RecordRead::nowText());
    list.append(kept);
    // Only the latest runs are kept.
    while (list.size() > 50)
        list.removeFirst();
    // The list above is a copy and must be stored again.
    m_runs.insert(kind, list);
    changed();
}

// Oldest first; a kind with no runs gives an empty array.
QJsonArray SiteStore::runs(const QString &kind) const
{
    return m_runs.value(kind).toArray();
}
