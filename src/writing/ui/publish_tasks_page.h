#pragma once

#include "base/backend_reply.h"
#include "base/selection_state.h"
#include "writing/publish_task_requests.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QDateTime>
#include <QHash>
#include <QMultiHash>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <map>
#include <optional>

class EmptyStateView;
class HeaderSearch;
class LabelledCheckbox;
class PagedTileGrid;
class PublishTaskCard;
class QScrollArea;
class TapArea;
class TextLabel;
class ToggleTabs;

// The publishing tasks ("/article/publish" with gid, title and hide_back_button): the tasks
// the back-end keeps for one group (0: all), pending ("待发布") or published ("已发布"), 20 a
// page with the next page loaded as the list is scrolled to its end, searched by the header. A
// 2-second poll reads the publishing log and shows each task's latest message in its card.
// From here the user retries failed tasks (one or all), deletes tasks or their log entries,
// puts their articles back to the drafts, opens an article in the editor and opens the tasks
// of one group.
//
// A tab change or a search empties the selection at once; the page that may still be loading
// then is dropped and page 1 loads after it.
class PublishTasksPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PublishTasksPage)

public:
    static constexpr int logIntervalMs = 2000;

    explicit PublishTasksPage(const QJsonObject &arguments = {}, QWidget *parent = nullptr);
    ~PublishTasksPage() override;

    PagedTileGrid *grid() const { return m_grid; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The card of a loaded task while it is in or near view, or none.
    PublishTaskCard *cardOf(qint64 id) const;
    const SelectionState &selection() const { return m_selection; }
    const QJsonObject &publishLog() const { return m_log; }
    PublishTab tab() const { return m_tab; }
    bool isLogPollRunning() const { return m_logTimer.isActive(); }
    // One tick of the log poll (skipped while the previous read runs).
    QCoro::Task<> pollLog();

private:
    QCoro::Task<> start();
    QCoro::Task<BackendReply> firstLogRead();
    QCoro::Task<BackendReply> fetchPage(int page);
    QCoro::Task<> reload();
    QCoro::Task<> changeTab(PublishTab tab);
    QCoro::Task<> search();
    QCoro::Task<> deleteSelected(bool draft);
    QCoro::Task<> removeConfirmed(PublishTaskDeletion deletion);
    QCoro::Task<> retry(qint64 id);
    QCoro::Task<> removeOne(qint64 id, bool draft);
    QCoro::Task<> retryAll();
    QWidget *makeCard();
    void bindCard(PublishTaskCard *card, int row);
    QWidget *makeBottomBar();
    void tick(qint64 id, bool ticked);
    void openArticle(qint64 id);
    void openGroup(qint64 id);
    // Works out every task's status line (keeping what it finds in the loaded tasks), the cards'
    // ticks and the counts.
    void redraw();
    // Keeps each loaded task's msg as the status line works it out: every task of a new list,
    // else only the tasks whose message may have changed since the last pass (added, their row
    // changed, their log entry changed, their send time passed).
    void storeMessages(const QDateTime &now);
    void placeCount();

    qint64 m_gid = 0;
    QString m_typed;
    // The text the list was searched with.
    QString m_search;
    PublishTab m_tab = PublishTab::Pending;
    SelectionState m_selection;
    QJsonObject m_log;
    bool m_logInFlight = false;
    // Goes up at every retry: log reads sent before it are dropped when they are answered.
    quint64 m_logGeneration = 0;
    int m_scrollOffset = 0;
    QTimer m_logTimer;

    // What a task's status line reads of it beside the log, worked out once per task (an MD5
    // and a date read, too slow for thousands of tasks at every redraw).
    struct TaskFacts
    {
        QString title;
        qint64 articleId = 0;
        QString sendTime;
        QString logKey;
        QDateTime due;
        // due in ms since the epoch (none: not a time).
        std::optional<qint64> dueMs;
    };
    const TaskFacts &factsOf(qint64 key, const QJsonObject &task);
    // Works out one row's message; collects the row when it changed and, while it waits for its
    // send time, puts it among the waiting tasks.
    void passRow(int row, const QDateTime &now, QList<QJsonObject> &changed);
    QHash<qint64, TaskFacts> m_facts;
    // The tasks of each log key (a key names one task, but a hostile list may repeat one).
    QMultiHash<QString, qint64> m_tasksOfLogKey;
    // Since the last pass over the tasks: the log it applied, whether every row is to be passed
    // (a new list), the rows changed (other than by the pass itself) and the rows added.
    QJsonObject m_passLog;
    bool m_everyRow = true;
    bool m_storing = false;
    QSet<qint64> m_changedRows;
    QList<qint64> m_added;
    // The tasks without a message whose send time is still to come, by that time (ms since the
    // epoch): when it passes they, and only they, are passed again. An entry whose task changed
    // since is passed again harmlessly; waitingDue tells which time each task waits for.
    std::multimap<qint64, qint64> m_waiting;
    QHash<qint64, qint64> m_waitingDue;

    HeaderSearch *m_searchBox = nullptr;
    ToggleTabs *m_tabs = nullptr;
    TextLabel *m_count = nullptr;
    EmptyStateView *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    PagedTileGrid *m_grid = nullptr;
    LabelledCheckbox *m_selectAll = nullptr;
    TapArea *m_deleteLink = nullptr;
    TextLabel *m_deleteText = nullptr;
    TapArea *m_retryAll = nullptr;
};
