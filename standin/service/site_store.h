#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QTimer;
class StandinService;

// The stand-in's websites and site groups, kept in memory in list order (newest first) with an
// index by id, so a page of web.search over many thousands of websites costs a scan of small
// entries rather than a sort. Written back into the "sites" area a moment after a change and
// when the service ends.
//
// A website's running task lives in its record under "task" (never sent): a message that
// shows how long it has run, and what to set when it ends (its notice, and other keys).
class SiteStore final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteStore)

public:
    // Which websites a request means.
    struct Query
    {
        QString tap;           // "installed" (or empty): all; "task": with a msg; "tip": with a tip
        qint64 gid = 0;        // 0: all groups
        qint64 hostId = 0;     // 0: all servers
        QStringList keywords;  // each non-empty one within a domain or the title
        QString keyword;       // the plain search text, within a domain or the title
        QSet<qint64> ids;      // only these (none: no limit)
        QSet<qint64> statuses; // only these states (none: no limit)
    };
    struct Selection
    {
        bool all = false;
        QList<qint64> checkIds;
        QList<qint64> uncheckIds;
        bool isEmpty() const { return !all && checkIds.isEmpty(); }
    };
    struct Page
    {
        qint64 total = 0;
        QList<QJsonObject> records;
    };
    // A task to start on a website.
    struct Task
    {
        QString msg;            // what the card shows while it runs
        QString tip;            // the notice it leaves ("" for none)
        QJsonObject then{};     // keys written into the website when it ends
        qint64 durationMs = -1; // -1: the store's task duration
    };

    // The store of a service, made (and seeded) on first use.
    static SiteStore &of(StandinService &service);

    // Ends the tasks whose time has come and moves the messages of the others on; answers when
    // a message or a task's end is next due (StandinService::clockIdle: none runs).
    qint64 advance();
    // The clock's step: the store's tasks.
    static qint64 clockStep(StandinService &service, qint64 nowMs);

    Page search(const Query &query, qint64 page, qint64 limit, bool oldestFirst = false) const;
    // The websites a batch request names: with all, every website of the query but uncheckIds;
    // otherwise the checkIds that exist. In list order.
    QList<qint64> resolve(const Query &query, const Selection &selection) const;
    std::optional<QJsonObject> find(qint64 id) const;
    // A website of the server holding one of the domains (compared in lower case).
    std::optional<QJsonObject> findByDomain(qint64 hostId, const QStringList &domains,
                                            qint64 exceptId = 0) const;
    qint64 count() const { return qint64(m_entries.size()); }

    // Adds a website at the top of the list with a new id; answers the stored record.
    QJsonObject add(QJsonObject record);
    // Replaces the website with the record's id; touch moves it to the top with a new up_time.
    bool replace(const QJsonObject &record, bool touch = false);
    int remove(const QList<qint64> &ids);
    // Moves the websites of a host, or of a group, elsewhere.
    int removeHost(qint64 hostId);
    void moveGroup(qint64 fromGid, qint64 toGid);

    void startTask(qint64 id, const Task &task);
    // Stops the task: its message goes, the notice "任务已停止" stays. False when none ran.
    bool stopTask(qint64 id);
    bool hasTask(qint64 id) const { return m_active.contains(id); }
    void setTaskDurationMs(qint64 ms) { m_taskMs = ms; }

    // Site groups with their total_web, in id order.
    QJsonArray groups() const;
    std::optional<QJsonObject> group(qint64 id) const;
    std::optional<QJsonObject> groupByName(const QString &name) const;
    QJsonObject addGroup(const QString &name);
    bool renameGroup(qint64 id, const QString &name);
    bool removeGroup(qint64 id);

    // What the SQL and TDK runs were given, newest last.
    void recordRun(const QString &kind, const QJsonObject &run);
    QJsonArray runs(const QString &kind) const;

    // Replaces every website with count generated ones over the servers, withTasks of them
    // running a task whose message changes every second for a day (the benchmarks' data).
    void seedMany(int count, int withTasks);

    // Writes the records back into the area and saves it.
    void flush();

private:
    struct Entry
    {
        qint64 id = 0;
        qint64 gid = 0;
        qint64 hostId = 0;
        qint64 status = 0;
        bool hasMsg = false;
        bool hasTip = false;
        QString haystack; // domains and title in lower case
        QJsonObject record;
    };

    explicit SiteStore(StandinService &service);
    void load();
    void seedDemo();
    static void index(Entry &entry);
    bool matches(const Entry &entry, const Query &query) const;
    void rebuildRows();
    void changed();

    StandinService &m_service;
    std::vector<Entry> m_entries;
    QHash<qint64, qsizetype> m_rowById;
    QSet<qint64> m_active;
    QJsonArray m_groups;
    QJsonObject m_runs;
    qint64 m_nextId = 1;
    qint64 m_nextGroupId = 1;
    qint64 m_taskMs = 4000;
    QTimer *m_flushTimer;
};
