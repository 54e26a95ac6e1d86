/*
 * Keeps the listed websites in step with the back-end through three kinds of reply: pages, a
 * repeated refresh of page 1, and a refetch of single sites by id. A page load runs beginPageLoad,
 * pageSearch, applyPage. A refresh runs beginRefresh, refreshSearch, applyRefresh, then
 * refetchSearch and applyRefetch for the ids returned, and ends with endRefresh. Tickets carry the
 * list's generation, so a reply meant for an earlier list changes no rows.
 */
#include "sites/website_list_model.h"

#include "base/json_read.h"
#include "sites/website_card_state.h"

#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>

namespace {
const QString kTaskTab = QStringLiteral("task");
const QString kTipTab = QStringLiteral("tip");

// Empty when the record has no readable id. The code below dereferences the result unchecked only
// for records that passed through replyWebsites, which drops those without one.
std::optional<qint64> idOf(const QJsonObject &record)
{
    return JsonRead::integer(record.value(QStringLiteral("id")));
}

bool carriesMessage(const QJsonObject &record)
{
    return !JsonRead::text(record.value(QStringLiteral("msg"))).isEmpty();
}

// The reply's websites that have an id, each id once (the first kept), in reply order.
QList<QJsonObject> replyWebsites(const BackendReply &reply)
{
    QList<QJsonObject> out;
    QSet<qint64> seen;
    for (const QJsonValue &value : reply.records(QStringLiteral("web_list"))) {
        const QJsonObject record = value.toObject();
        const auto id = idOf(record);
        if (!id || seen.contains(*id))
            continue;
        seen.insert(*id);
        out.append(record);
    }
    return out;
}
} // namespace

QString WebsiteListModel::orderBy()
{
    return QStringLiteral("web.up_time desc");
}

WebsiteListModel::WebsiteListModel(QObject *parent) : ListRows(SelectionState::DisplayRule::Websites, parent) {}

QString WebsiteListModel::displayText(const QJsonObject &record) const
{
    return WebsiteCardState::headingOf(record);
}

QHash<int, QByteArray> WebsiteListModel::roleNames() const
{
    QHash<int, QByteArray> names = ListRows::roleNames();
    names.insert(RecordRole, "record");
    names.insert(IdRole, "websiteId");
    names.insert(TickedRole, "ticked");
    return names;
}

// Only stores the filter: rows and tickets already given out stay as they are. Load page 1 next,
// which empties the list and starts a new generation.
void WebsiteListModel::setFilter(const WebsiteFilter &filter)
{
    m_filter = filter;
}

bool WebsiteListModel::isTaskTab() const
{
    return m_filter.tap.value_or(QString()) == kTaskTab;
}

QString WebsiteListModel::countText() const
{
    return QStringLiteral("共发现 ") + QString::number(size()) + u'/' + QString::number(m_total) +
           QStringLiteral(" 个网站");
}

QString WebsiteListModel::emptyText() const
{
    const QString tab = m_filter.tap.value_or(QString());
    if (tab == kTaskTab)
        return QStringLiteral("暂无执行任务");
    if (tab == kTipTab)
        return QStringLiteral("暂无消息");
    return QStringLiteral("暂无网站，点击右上角 + 开始建站。");
}

std::optional<WebsiteListModel::Ticket> WebsiteListModel::beginPageLoad(std::optional<qint64> page)
{
    // An explicit page 1 is granted even during a load, because the new generation makes the
    // earlier ticket stale. Every other request gets nothing while a load runs. An explicit later
    // page skips the canLoadMore test; without a page the next one is taken, if there is one.
    if (page && *page == 1) {
        resetForPageOne();
    } else if (m_loading) {
        return std::nullopt;
    } else if (page) {
        m_nextPage = qMax<qint64>(*page, 1);
    } else if (m_nextPage == 1) {
        resetForPageOne();
    } else if (!canLoadMore()) {
        return std::nullopt;
    }
    // Set before the signal, so a handler that asks for the next page is turned away instead of
    // starting a second load.
    m_loading = true;
    m_loadingPage = m_nextPage;
    emit loadingChanged(true);
    return issueTicket(m_nextPage);
}

void WebsiteListModel::resetForPageOne()
{
    // The generation changes before the rows go, so replies still on their way no longer match.
    // The total stays until the next reply brings one, and a running refresh still has to be
    // closed by endRefresh.
    startGeneration();
    m_nextPage = 1;
    m_lastPageFull = false;
    m_pageOneFailed = false;
    m_emptied = false;
    m_messageIds.clear();
    m_awaitingRefetch.clear();
    m_refetchAsked.clear();
    m_withMessage.clear();
    resetTo({});
    setSelection(SelectionState{});
}

bool WebsiteListModel::canLoadMore() const
{
    if (m_loading || m_emptied || m_replacing)
        return false;
    // A failed page 1 is asked again as a failed later page is.
    return m_pageOneFailed || (m_nextPage > 1 && m_lastPageFull && size() < m_total);
}

WebsiteSearch WebsiteListModel::pageSearch(const Ticket &ticket) const
{
    WebsiteSearch search;
    search.page = ticket.page;
    search.tap = m_filter.tap.value_or(QString());
    search.gid = m_filter.gid;
    search.host_id = m_filter.host_id;
    search.keyword = m_filter.keyword;
    search.order_by = orderBy();
    return search;
}

WebsiteListModel::Outcome WebsiteListModel::applyPage(const Ticket &ticket, const BackendReply &reply)
{
    // A stale reply leaves m_loading alone, since the flag may by now belong to a newer load.
    if (!m_loading || !isCurrent(ticket))
        return Outcome::Dropped;
    m_loading = false;
    emit loadingChanged(false);
    if (!reply.ok()) {
        if (ticket.page == 1)
            m_pageOneFailed = true;
        return Outcome::Failed;
    }

    const QJsonArray page = reply.records(QStringLiteral("web_list"));
    // Moves on only after a successful reply, so a failed page is asked for again under the same
    // number.
    m_nextPage = ticket.page + 1;
    // Counts the raw records, before repeats are dropped: a full page with 3 sites already listed
    // adds 3 fewer rows but still counts as full, so paging doesn't stop early.
    m_lastPageFull = page.size() >= pageSize;
    QList<QJsonObject> fresh;
    for (const QJsonObject &record : replyWebsites(reply)) {
        // Sites added at the top push older ones onto later pages, so a page can repeat rows that
        // are already listed.
        if (!contains(*idOf(record)))
            fresh.append(record);
    }
    append(fresh);
    for (const QJsonObject &record : std::as_const(fresh)) {
        if (carriesMessage(record))
            noteMessage(*idOf(record));
    }
    setTotal(reply.integer(QStringLiteral("total")));
    return Outcome::Applied;
}

std::optional<WebsiteListModel::Ticket> WebsiteListModel::beginRefresh()
{
    // One refresh at a time. Each ticket given out must be followed by endRefresh, also after a
    // failure, or later ticks get nothing.
    if (m_refreshing)
        return std::nullopt;
    m_refreshing = true;
    return Ticket{generation(), 0, 1};
}

WebsiteSearch WebsiteListModel::refreshSearch() const
{
    return pageSearch(Ticket{generation(), 0, 1});
}

QList<qint64> WebsiteListModel::applyRefresh(const Ticket &ticket, const BackendReply &reply)
{
    // A stale or failed reply leaves the rows untouched and gives no ids to refetch.
    if (!isOfGeneration(ticket) || !reply.ok())
        return {};
    const QList<QJsonObject> records = replyWebsites(reply);
    if (isTaskTab() || m_pageOneFailed) {
        // The rows become the back-end's page 1 (on the task tab a tick replaces the rows; after
        // a failed page 1 the refresh brings it): a later page on its way no longer fits under
        // them, and paging goes on from page 2.
        if (m_loading && m_loadingPage > 1) {
            dropTickets();
            m_loading = false;
            emit loadingChanged(false);
        }
        {
            // The rows pass through shorter lists on their way; none of them asks for another
            // page.
            const QScopedValueRollback replacing(m_replacing, true);
            replaceAll(records);
        }
        // Paging restarts from what this reply held, as the rows of later pages have just been
        // replaced.
        m_nextPage = 2;
        m_lastPageFull = reply.records(QStringLiteral("web_list")).size() >= pageSize;
        m_pageOneFailed = false;
        m_emptied = false;
        for (const QJsonObject &record : records) {
            if (carriesMessage(record))
                noteMessage(*idOf(record));
        }
        setTotal(reply.integer(QStringLiteral("total")));
        return {};
    }
    m_emptied = false;

    QSet<qint64> messageNow;
    QList<QJsonObject> fresh;
    for (const QJsonObject &record : records) {
        const qint64 id = *idOf(record);
        if (carriesMessage(record)) {
            noteMessage(id);
            messageNow.insert(id);
        }
        // Collected in reverse: new sites A, B in the reply stand as B, A in fresh. Sites already
        // listed aren't overwritten here; their records are renewed by the refetch.
        if (!contains(id))
            fresh.prepend(record);
    }
    prepend(fresh);
    setTotal(reply.integer(QStringLiteral("total")));

    // The listed sites with a message or a task just started, from the top.
    QList<int> rows;
    // The stored records add sites whose message is missing from this reply or which lie beyond
    // page 1, and the awaiting set adds tasks whose record may not show a message yet. The sets
    // overlap and have no order, hence the sort and unique: rows 7, 2 and 2 become 2, 7. Ids
    // without a row are skipped.
    for (const QSet<qint64> &ids : {m_withMessage, messageNow, m_awaitingRefetch}) {
        for (qint64 id : ids) {
            const int row = rowOf(id);
            if (row >= 0)
                rows.append(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<qint64> refetch;
    for (qsizetype i = 0; i < rows.size() && i < refetchLimit; ++i)
        refetch.append(keyAt(rows.at(i)));
    // Remembered so that applyRefetch knows which sites were asked about, including any its reply
    // leaves out.
    m_refetchAsked = refetch;
    return refetch;
}

WebsiteSearch WebsiteListModel::refetchSearch(const QList<qint64> &ids)
{
    WebsiteSearch search;
    search.ids = ids.mid(0, refetchLimit);
    return search;
}

WebsiteListModel::Outcome WebsiteListModel::applyRefetch(const Ticket &ticket, const BackendReply &reply)
{
    if (!isOfGeneration(ticket))
        return Outcome::Dropped;
    // On failure the awaiting ids stay, so the next refresh can ask for them again.
    if (!reply.ok())
        return Outcome::Failed;
    // A task started here has been asked after once: from now on its record says whether it
    // runs.
    for (qint64 id : std::as_const(m_refetchAsked))
        m_awaitingRefetch.remove(id);
    m_refetchAsked.clear();
    for (const QJsonObject &record : replyWebsites(reply))
        replace(record);
    return Outcome::Applied;
}

void WebsiteListModel::endRefresh(const Ticket &)
{
    m_refreshing = false;
    m_refetchAsked.clear();
}

WebsiteListModel::SelectAll WebsiteListModel::setAllTicked(bool on)
{
    if (m_total == 0)
        return SelectAll::RefusedEmpty;
    // Refuses while any task is noted, and takes back check_all with its exceptions while keeping
    // the rest of the selection.
    if (!m_messageIds.isEmpty()) {
        SelectionState kept = selection();
        kept.check_all = false;
        kept.uncheck_ids.clear();
        setSelection(kept);
        return SelectAll::RefusedTasks;
    }
    selectAll(on);
    return SelectAll::Changed;
}

QString WebsiteListModel::refusalText(SelectAll result)
{
    switch (result) {
    case SelectAll::RefusedEmpty:
        return QStringLiteral("暂无网站，不支持全选。");
    case SelectAll::RefusedTasks:
        return QStringLiteral("任务执行中 不支持全选");
    case SelectAll::Changed:
        break;
    }
    return {};
}

bool WebsiteListModel::replaceWebsite(const QJsonObject &website)
{
    return replace(website);
}

bool WebsiteListModel::changeWebsite(qint64 id, const QJsonObject &changes)
{
    return change(id, changes);
}

bool WebsiteListModel::removeWebsite(qint64 id, bool fromTotal)
{
    // The total drops only if a row was really removed, and never below 0.
    if (!remove(id))
        return false;
    if (fromTotal)
        setTotal(qMax<qint64>(m_total - 1, 0));
    return true;
}

void WebsiteListModel::noteTask(qint64 id)
{
    // Noting the message blocks select-all at once; the awaiting entry gets the site refetched
    // even before its record carries a message.
    noteMessage(id);
    m_awaitingRefetch.insert(id);
}

void WebsiteListModel::clearWebsites()
{
    // Until the refresh brings the back-end's list again no page is appended to the empty list,
    // nor the one on its way (a first page on its way fills it, as any first page does).
    m_emptied = true;
    if (m_loading && m_loadingPage > 1) {
        dropTickets();
        m_loading = false;
        emit loadingChanged(false);
    }
    clear();
}

void WebsiteListModel::setTotal(qint64 total)
{
    // Signals only a real change, so a refresh with the same total causes no update.
    if (total == m_total)
        return;
    m_total = total;
    emit totalChanged(total);
}

void WebsiteListModel::recordStored(qint64 id, const QJsonObject &record)
{
    // Follows the stored record, which lets applyRefresh find the sites with a message without
    // going through all rows.
    if (carriesMessage(record))
        m_withMessage.insert(id);
    else
        m_withMessage.remove(id);
}

void WebsiteListModel::rowLeft(qint64 id)
{
    m_withMessage.remove(id);
    m_awaitingRefetch.remove(id);
}

void WebsiteListModel::noteMessage(qint64 id)
{
    // Holds each id once. Ids stay after the message ends or the row leaves, until resetForPageOne
    // clears them, and setAllTicked refuses until then.
    if (!m_messageIds.contains(id))
        m_messageIds.append(id);
}
