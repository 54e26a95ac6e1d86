#pragma once

#include "base/backend_reply.h"
#include "base/list_rows.h"
#include "base/selection_state.h"
#include "base/website_filter.h"
#include "sites/site_requests.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>

#include <optional>

// The websites screen's list: the Website records (the rows of a ListRows) with total, paging,
// the selection and the ids of sites that carried a task message, kept up to date by page
// loads, the one-second refresh and the cards' actions. A view binds to it as to any list model
// (rows inserted, removed, moved and changed in place, so selection, scroll position and hover
// survive a refresh); the screen sends the requests the model describes and hands the replies
// back with the ticket it was given.
//
// Every load of page 1 (start, tab change, search) starts a new generation: it supersedes a
// load in flight, and replies of older generations (page loads, refresh ticks, re-fetches) are
// dropped.
class WebsiteListModel final : public ListRows
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebsiteListModel)

public:
    static constexpr int pageSize = 20;
    static constexpr int refetchLimit = 100;
    // The list's order: "web.up_time desc".
    static QString orderBy();

    // What a reply belongs to; the model applies it only while the ticket is current.
    using Ticket = ListRows::Ticket;
    enum class Outcome {
        Applied,
        Failed, // the reply's code was not 0: show its msg (page loads) or stay silent (refresh)
        Dropped // an older generation's or superseded reply: nothing changed
    };

    explicit WebsiteListModel(QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;

    // The filter the requests carry (the screen's argument map); set it before a page-1 load.
    void setFilter(const WebsiteFilter &filter);
    const WebsiteFilter &filter() const { return m_filter; }
    bool isTaskTab() const;

    const QList<QJsonObject> &websites() const { return records(); }
    // The listed record with that id (empty when not listed).
    QJsonObject website(qint64 id) const { return record(id); }
    qint64 total() const { return m_total; }
    qint64 nextPage() const { return m_nextPage; }
    bool isLoading() const { return m_loading; }
    bool isRefreshing() const { return m_refreshing; }
    // The task tab's rows are being put in the place of page 1 (the list passes through
    // states it will not keep).
    bool isReplacing() const { return m_replacing; }
    // Ids of listed websites that carried a task message since the last load of page 1, each
    // once, in the order first seen. It decides the select-all refusal.
    const QList<qint64> &messageIds() const { return m_messageIds; }
    // "共发现 " + listed + "/" + total + " 个网站".
    QString countText() const;
    // The empty list's title for the current tab.
    QString emptyText() const;

    // Page loads. With a page: that page (page 1 resets the list, the selection and messageIds
    // and supersedes a load in flight; another page is refused while a load runs). Without: the
    // next page, refused while a load runs and, after page 1, unless canLoadMore().
    std::optional<Ticket> beginPageLoad(std::optional<qint64> page = std::nullopt);
    // Another page is due: fewer sites listed than total, the last page was full, no load runs,
    // and the list is not emptied or being replaced; or the last page 1 asked for failed (it is
    // asked again, as a failed later page is).
    bool canLoadMore() const;
    // What to send for the ticket's page: limit pageSize with these options.
    WebsiteSearch pageSearch(const Ticket &ticket) const;
    // Appends the reply's websites whose id is not listed (a listed one is not updated),
    // advances the page and takes total; a failure leaves list, page and total unchanged.
    Outcome applyPage(const Ticket &ticket, const BackendReply &reply);

    // One refresh tick: none while the previous tick runs (the tick is skipped). Send
    // refreshSearch() (limit pageSize), hand the reply to applyRefresh, send refetchSearch(ids)
    // (limit refetchLimit) for the ids it answers, if any, hand that reply to applyRefetch, and
    // always end with endRefresh.
    std::optional<Ticket> beginRefresh();
    WebsiteSearch refreshSearch() const;
    // On the task tab, and after a failed page 1, the list becomes page 1 (rows changed in
    // place, gone ones removed, no re-fetch) and the next page is 2, a later page on its way
    // dropped; otherwise new websites go to the top (several of one tick in reverse
    // reply order), listed ones stay, and the ids to re-fetch come back: the listed sites that
    // carry a task message now (in the list or in this reply), up to refetchLimit, from the top.
    QList<qint64> applyRefresh(const Ticket &ticket, const BackendReply &reply);
    // Only the ids, no other filter, no order.
    static WebsiteSearch refetchSearch(const QList<qint64> &ids);
    // Each website of the reply replaces the listed one with its id (others are ignored).
    Outcome applyRefetch(const Ticket &ticket, const BackendReply &reply);
    void endRefresh(const Ticket &ticket);

    // Selection.
    enum class SelectAll {
        Changed,
        RefusedEmpty, // total is 0: "暂无网站，不支持全选。"
        RefusedTasks  // a site carried a task message: "任务执行中 不支持全选"; check_all goes off
                      // and uncheck_ids empties (sites ticked one by one stay ticked)
    };
    SelectAll setAllTicked(bool on);
    static QString refusalText(SelectAll result);

    // The cards' actions.
    // Puts the record in the place of the listed website with its id; false when not listed.
    bool replaceWebsite(const QJsonObject &website);
    // Writes the keys of changes into the listed website; false when not listed.
    bool changeWebsite(qint64 id, const QJsonObject &changes);
    // Takes the website out of the list; with fromTotal total drops by one.
    bool removeWebsite(qint64 id, bool fromTotal = false);
    // A task started on the website: its id joins messageIds, and the refresh re-fetches the
    // website (wherever it is listed, with a message or not) until one re-fetch reply has come.
    void noteTask(qint64 id);
    // Empties the list in place (total unchanged): after stopping every task. No further page
    // is loaded onto the empty list (one on its way is dropped) until a refresh tick has
    // brought the back-end's list.
    void clearWebsites();

signals:
    void totalChanged(qint64 total);
    void loadingChanged(bool loading);

protected:
    void recordStored(qint64 id, const QJsonObject &record) override;
    void rowLeft(qint64 id) override;
    QString displayText(const QJsonObject &record) const override;

private:
    void resetForPageOne();
    void setTotal(qint64 total);
    void noteMessage(qint64 id);

    WebsiteFilter m_filter;
    qint64 m_total = 0;
    qint64 m_nextPage = 1;
    bool m_lastPageFull = false;
    bool m_pageOneFailed = false; // the last page 1 asked for failed: no page of this list came
    bool m_emptied = false;   // cleared in place, no refresh tick since
    bool m_replacing = false; // the task tab's rows are being put in the place of page 1
    bool m_loading = false;
    qint64 m_loadingPage = 0; // the page of the load in flight
    bool m_refreshing = false;
    QList<qint64> m_messageIds;
    QSet<qint64> m_withMessage; // listed websites whose record carries a message
    QSet<qint64> m_awaitingRefetch; // tasks started by the cards, not yet re-fetched
    QList<qint64> m_refetchAsked;   // the ids of the running tick's re-fetch
};
