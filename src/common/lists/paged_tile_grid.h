#pragma once

#include "base/backend_reply.h"
#include "base/pending_result.h"
#include "base/selection_state.h"
#include "common/overlay/failure_toast.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class ListRows;
class QScrollArea;
class RecycledCardGrid;

// What the owner gives a PagedTileGrid.
struct PagedTileGridOptions
{
    int maxTileWidth = 200;
    int tileHeight = 200;
    // Width / height of every tile; above 0 it decides the height in place of tileHeight.
    double aspectRatio = 0;
    int spacing = 10;
    // The key of the reply's rows ("app_list"); the reply's total says how many there are.
    QString listKey;
    // The rows of a full page; 0 when the back-end decides: then the longest page of the
    // generation tells it.
    int pageSize = 0;
    // Sends the request of one page (1, 2, ...) and returns its decoded reply.
    std::function<QCoro::Task<BackendReply>(int page)> fetchPage;
    // The cards: a new card, not bound to a row yet (its signals connected by the owner), and
    // what shows a row of store() on a card. Only the cards in or near view exist and are
    // rebound as the person scrolls; a card keeps nothing of a row it leaves (what is typed or
    // ticked on it goes into the row's drafts in store()). Both are required.
    std::function<QWidget *()> makeCard;
    std::function<void(QWidget *card, int row)> bind;
    // Where the failure of a page the grid loads by itself shows.
    FailureToast failureToast = FailureToast::Error;
    // The text of the load-more cell while more rows are to come.
    QString loadingText = QStringLiteral("正在努力加载中...");
};

// A responsive grid of recycled cards (RecycledCardGrid) over a paged list, with one more cell
// after the cards: while the list holds fewer rows than the reply's total it shows a small
// loading card, and when that card comes into view inside the scroll area around the grid the
// next page is loaded and appended. When all rows are held the last cell is empty.
//
// - One page request runs at a time; a load asked for meanwhile starts nothing.
// - reset() starts a new generation: page 1 replaces the list and the list shows from its top. A reset while a page is loading
//   waits for that page, drops it (it belongs to the old generation) and then loads page 1, so
//   the list never mixes two filters.
// - A failed page leaves the list as it was and the next attempt asks for the same page: a
//   refused page 1 of a new generation leaves the old rows shown, and the next load is page 1
//   again (never a later page of a list that never came). The grid retries only on the user's
//   next scroll (or wheel) in the scroll area, never on a repaint or a layout pass. Pages the
//   grid loads by itself show their failure in the toast the options name (the error toast
//   unless told); reset() leaves that to its caller.
// - Rows are kept as data in a ListRows (found by id through its index) and edited in place by
//   their id, without a reload: prepend() (the total goes up), remove() (the total goes down by
//   1) and replace(). What a card holds of its row lives in the row's drafts, so what was typed
//   into a card stays with its row through these edits and through later pages. A later page
//   never adds a row whose id is held already or was removed in this generation, and a later page
//   that brings no new row ends the paging (the back-end's total can no longer be reached).
//   Rows prepended or removed shift the back-end's pages: once there are any in this generation
//   (and its page 1 has come), the next page is the one holding the first row not held yet
//   (rows held / page size + 1, page 1 too), appended without the rows held already; when such
//   a page brings no new row while the total says more exist, the following page is asked for
//   once, and a second page without a new row ends the paging.
class PagedTileGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PagedTileGrid)

public:
    explicit PagedTileGrid(PagedTileGridOptions options, QWidget *parent = nullptr);
    ~PagedTileGrid() override;

    // A new generation from page 1; completes with the reply of the page-1 load that applied
    // (after any page that was loading has ended).
    QCoro::Task<BackendReply> reset();
    // After the back-end deleted what the selection covers: the loaded rows it covers go (and
    // their ticks from the store's selection); with
    // every row selected (rows not loaded went too) page 1 comes again, its failure shown in the
    // error toast. False when that reload failed.
    QCoro::Task<bool> removeSelected(SelectionState selection);
    // The next page, appended; while a page loads, a success reply at once without a request.
    QCoro::Task<BackendReply> loadNextPage();

    // The rows held, in order.
    QJsonArray rows() const;
    ListRows *store() const { return m_store; }
    qsizetype rowCount() const;
    qint64 total() const { return m_total; }
    // The page the next load asks for.
    int nextPage() const;
    bool isLoading() const { return m_loading; }
    quint64 generation() const { return m_generation; }
    // Whether the last page asked for failed (and waits for the user's next scroll).
    bool hasFailedPage() const { return m_failed; }
    bool hasMore() const { return !m_exhausted && rowCount() < m_total; }
    // Nothing to list: no row held and none more to come (while rows remain on the back-end the
    // list stays, its load cell asking for them).
    bool showsNothing() const { return rowCount() == 0 && !hasMore(); }

    // Row edits by id (rows without a readable id are never matched). Each redraws the grid.
    // Inserts these rows, in their order, before the held ones; the total grows by their number.
    void prepend(const QJsonArray &rows);
    void prepend(const QJsonObject &row) { prepend(QJsonArray{row}); }
    // Takes the row out (its drafts and its tick with it); the total goes down by 1. False when
    // no row has that id.
    bool remove(qint64 id);
    // Puts this row in place of the one with that id (same position, same drafts); its card
    // shows it at once. False when no row has that id.
    bool replace(qint64 id, const QJsonObject &row);
    // The row with that id, or the empty map; its card while it is in or near view, or none.
    QJsonObject row(qint64 id) const;
    QWidget *tileOf(qint64 id) const;

    // The grid of the cards.
    RecycledCardGrid *cardGrid() const { return m_cards; }
    // The extra last cell (the loading card shows inside it while more rows are to come).
    QWidget *loadMoreCell() const { return m_moreCell; }
    // The scroll area whose scrolling brings the last cell into view (found among the
    // ancestors when not set).
    void setScrollArea(QScrollArea *area);
    // Puts the grid at the top of a holder (holderName) in a new vertical scroll area
    // (scrollName) that it pages by, bottomMargin below its last row; returns the scroll area.
    QScrollArea *placeInScroll(const QString &holderName, const QString &scrollName, int bottomMargin = 0);

signals:
    // After every page request has ended (also a dropped one), and after each redraw.
    void pageSettled(int page, bool ok);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // firstPage: the page starts the generation's rows (a reset's page 1, or the page asked
    // again after it failed); otherwise its rows are appended.
    QCoro::Task<BackendReply> runLoad(int page, quint64 generation, bool firstPage);
    QCoro::Task<> loadFromCell();
    void redraw();
    void scheduleCheck();
    void checkLastCell();
    bool lastCellInView() const;
    QScrollArea *scrollArea() const;
    void onUserScroll();
    void takeRows(const QJsonArray &rows, bool firstPage);
    // Rows that left: none of them stays ticked in the store's selection.
    void forgetSelected(const QSet<qint64> &ids);

    PagedTileGridOptions m_options;
    ListRows *m_store = nullptr;
    RecycledCardGrid *m_cards = nullptr;
    QWidget *m_moreCell = nullptr;
    QPointer<QScrollArea> m_scrollArea;
    QPointer<QObject> m_viewport; // the scroll area's viewport, whose wheel and resizes count
    qint64 m_total = 0;
    int m_nextPage = 1;
    bool m_loading = false;
    bool m_failed = false;
    bool m_scrollingBack = false;
    // A later page brought no new row (after the one step past it, where that applies).
    bool m_exhausted = false;
    // Rows were prepended in this generation.
    bool m_prepended = false;
    // Rows left the loaded range in this generation (removed here).
    bool m_rowsLeft = false;
    // Pages asked for past the one holding the first row not held, after it brought no new row.
    int m_emptySteps = 0;
    // The longest page of this generation (the page size when the options give none).
    int m_longestPage = 0;
    // Rows removed in this generation, kept out of later pages.
    QSet<qint64> m_removed;
    quint64 m_generation = 0;
    // Waiters of a reset asked for while a page was loading.
    std::optional<PendingResult> m_resetWaiters;
    QTimer m_check;
};
