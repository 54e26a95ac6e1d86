#pragma once

#include "articles/article_filter.h"
#include "articles/article_requests.h"
#include "base/backend_reply.h"
#include "base/list_rows.h"
#include "base/selection_state.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimer>

#include <optional>

// The article list's state: the Article records in display order (the rows of a ListRows, found
// by id through its index) with total and paging, the ids of the rows whose task the poll
// follows (the running ids), and the selection. The page sends the requests the model describes
// and hands the replies back with the ticket it was given; a view binds to it as to any list
// model, and every change below is one signal per run of rows (a page appended, rows removed,
// a row moved or changed in place), so the view redraws once per batch.
//
// Every load of page 1 (opening, a tab, a search, the task tab) starts a new generation: it
// supersedes a load in flight, resets the selection at once, and replies of older generations
// (page loads and polls) are dropped. The loading flag keeps one next-page load in flight; the
// polling flag keeps one poll in flight; both are independent.
class ArticleListModel final : public ListRows
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArticleListModel)

public:
    static constexpr int pageSize = 20;
    static constexpr int pollLimit = 100;
    enum Tab { Drafts = 0, Published = 1, Tasks = 2 };

    struct Ticket
    {
        quint64 generation = 0;
        quint64 serial = 0;
        qint64 page = 1;
    };
    enum class Outcome {
        Applied,
        Failed, // the reply's code was not 0
        Dropped // an older generation's reply, or one that no longer applies: nothing changed
    };

    explicit ArticleListModel(QObject *parent = nullptr);

    void setFilter(const ArticleFilter &filter) { m_filter = filter; }
    const ArticleFilter &filter() const { return m_filter; }
    int tab() const { return m_filter.tab; }
    bool isTaskTab() const { return m_filter.tab == Tasks; }

    const QList<QJsonObject> &rows() const { return records(); }
    QJsonObject row(qint64 id) const { return record(id); }
    qint64 total() const { return m_total; }
    // The page the next load asks for: once rows were put at the top or left the list in this
    // generation (both shift the back-end's pages), the one holding the first row not held
    // (rows held / pageSize + 1, page 1 too, appended); after such a page brought no new row
    // while total says more exist, the one after it, once.
    qint64 nextPage() const;
    bool isLoading() const { return m_loading; }
    bool isPolling() const { return m_polling; }
    const QList<qint64> &runningIds() const { return m_running; }

    // "共发现 " + rows + "/" + total + " 篇文章" (" 个任务" on the task tab).
    QString countText() const;
    // What the row after the last one shows.
    enum class Footer {
        Nothing,
        Loading, // "正在努力加载中...": the next page is due
        TaskCap  // the task tab lists less than total and loads no further page
    };
    Footer footer() const;
    QString footerText() const;
    // Every row held left the list while the back-end holds more: the footer asks for them, and
    // the list does not show its empty notice meanwhile.
    bool refillsEmptied() const { return isEmpty() && m_rowsLeft && footer() == Footer::Loading; }
    static QString emptyText();

    // A page load. With a page of 1 (and optionally a tab): a new generation with empty rows,
    // running ids and selection, granted even while a load runs. Without a page: the next one,
    // refused while a load runs or unless canLoadMore().
    std::optional<Ticket> beginPageLoad(std::optional<qint64> page = std::nullopt, std::optional<int> tab = std::nullopt);
    // Another page is due: fewer rows than total on the drafts or published tab, no load runs,
    // and the last page brought rows.
    bool canLoadMore() const;
    // What to send for the ticket's page: limit pageSize, the filter's categories, keyword
    // library, search text and states.
    ArticleSearch pageSearch(const Ticket &ticket) const;
    // Sorts the reply's articles into running rows (status 0 or a message, not yet followed:
    // their ids join the running ids) and ordinary rows and appends both groups in that order;
    // an article already listed is left out. A failure leaves rows, page and total unchanged.
    Outcome applyPage(const Ticket &ticket, const BackendReply &reply);

    // The task tab chosen: tab 2 at once and a new generation, as a page-1 load; its rows come
    // from article.task.search.
    Ticket beginTaskTab();
    // The task tab's reply: rows and total taken whole.
    Outcome applyTaskTab(const Ticket &ticket, const BackendReply &reply);

    // One poll tick: none while the previous one runs, nor on the drafts and published tabs
    // when no row is followed. On the task tab send article.task.search, else pollSearch().
    std::optional<Ticket> beginPoll();
    bool pollsTasks(const Ticket &ticket) const;
    // Only the running ids (limit pollLimit), page 1, no category, keyword library or search
    // text, status [0, 1, 2]. A reply holds at most pollLimit articles, so with more rows running
    // each poll asks for the next pollLimit of them in turn.
    ArticleSearch pollSearch() const;
    // Task tab: rows and total taken whole while no row is ticked one by one. Other tabs, per
    // returned article and the listed row of its id: a row of status 0 whose task ended moves
    // below the rows still followed and is followed no more; a row above 0 is followed no more
    // and kept as it is; any other row is replaced by the returned article. Failures change
    // nothing.
    Outcome applyPoll(const Ticket &ticket, const BackendReply &reply);
    void endPoll(const Ticket &ticket);
    // A new poll generation (a stop of tasks): the poll in flight no longer holds the polling
    // flag and its reply is dropped, so that rows it listed before the stop never come back.
    void startPollGeneration();

    // Selection: the store's selection(), isTicked() and isAllTicked(), with the websites'
    // display rule; changed only through the calls below, which hold the refusals.
    // A tick is refused for a row whose task runs (its message is not empty) unless the task
    // tab shows: "正在执行任务".
    enum class Tick { Changed, RefusedRunning };
    Tick setTicked(qint64 id, bool ticked);
    // Select-all is refused on the drafts and published tabs while rows are followed:
    // "正在执行任务不支持全选"; select-all goes off and the unticked ids empty (ticked ones stay).
    enum class SelectAll { Changed, RefusedRunning };
    SelectAll setAllTicked(bool on);
    static QString tickRefusalText();
    static QString selectAllRefusalText();
    // The listed rows the selection covers: with select-all every row not unticked, otherwise
    // the rows ticked one by one.
    QList<qint64> selectedIds() const;
    void clearSelection() { setSelection({}); }

    // A task queued on the listed rows of ids: each gets status -1 and message "准备" + task,
    // and its id joins the running ids.
    void markQueued(const QList<qint64> &ids, const QString &task);
    // Articles a task started on: each id joins the running ids and the article goes to the
    // top (the last one first); total grows by their number.
    void addRunning(const QList<QJsonObject> &articles);
    // Takes the listed rows of ids out (total drops by one for each) and out of the selection.
    void removeRows(const QList<qint64> &ids);
    // Each article replaces the listed row of its id; rows not given stay.
    void replaceRows(const QJsonArray &articles);
    // Select-all off; the rows unticked under it are no longer kept either, the ticked ones stay.
    void dropSelectAll();
    // The rows of ids were published or exported: on the drafts tab they leave the list and the
    // selection empties; on the other tabs they stay and select-all goes off (dropSelectAll).
    void handedOff(const QList<qint64> &ids);
    // A task was queued on the rows of ids: they get its mark (markQueued), the selection empties.
    void queuedTask(const QList<qint64> &ids, const QString &task);
    // The rows an export takes off the drafts: with select-all every row not unticked, otherwise
    // the ticked rows whose title is not blank.
    QList<qint64> exportedIds() const;
    // The articles a code insertion changed: the ticked ids when there are any, else every
    // listed row not unticked.
    QList<qint64> codeInsertedIds() const;

    // What the editor returned for the row of rowId: the saved article replaces the row, one
    // saved as new goes to the top; a delete ({"is_delete", "id"}) removes the row of the id it
    // names, and only that one (after a save as new that is not the row opened). Total follows
    // the two last, so the list does not page for rows that are not there.
    enum class EditorResult {
        Ignored,
        Applied,
        ReloadDrafts // a draft came back while the published tab shows: load the drafts' page 1
    };
    EditorResult applyEditorResult(qint64 rowId, const QJsonObject &result);

private:
    void resetForPageOne();
    // Rows that leave in a large batch (a select-all delete, page 1 after paging far) are let go
    // once the list has been drawn without them and no page is on its way: freeing thousands of
    // records takes longer than drawing what is left, and done at once it would hold up the
    // request of the page that follows.
    void letGoLater(QList<QJsonObject> records);
    // The load in flight came back (applied or not).
    void loadEnded();
    // A row of this id is listed (ids below 1 never are: rows without one are never matched).
    bool listed(qint64 id) const { return id > 0 && contains(id); }
    // The id the row's record carries (0 when it has none), read from the index where it can be.
    qint64 idAt(int row) const;
    void follow(qint64 id);
    void unfollow(const QSet<qint64> &ids);
    // The selection without the ids (rows that left the list).
    void forget(const QSet<qint64> &ids);
    // The task list's rows and total taken whole from a reply.
    void takeWhole(const BackendReply &reply);
    static QJsonObject normalised(QJsonObject article);
    static bool runs(const QJsonObject &article);

    ArticleFilter m_filter;
    qint64 m_total = 0;
    qint64 m_nextPage = 1;
    bool m_lastPageBrought = true;
    bool m_prepended = false;
    // Rows left the list in this generation (deleted, handed off).
    bool m_rowsLeft = false;
    // Pages asked for past the one holding the first row not held, after it brought no new row.
    int m_emptySteps = 0;
    bool m_loading = false;
    bool m_polling = false;
    quint64 m_generation = 0;
    quint64 m_serial = 0;
    quint64 m_loadSerial = 0; // the load in flight
    quint64 m_pollSerial = 0; // the poll in flight
    QList<qint64> m_running;
    QSet<qint64> m_followed; // the running ids, for lookups
    qsizetype m_pollFrom = 0; // where in m_running the poll in flight asks from
    qsizetype m_pollNext = 0; // and the next poll

    // The records of rows gone, until letGoLater lets them go.
    QList<QJsonObject> m_leaving;
    QTimer m_letGo;
};
