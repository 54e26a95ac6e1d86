#include "sites/website_list_model.h"

#include "base/json_read.h"
#include "sites/website_card_state.h"

#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>

namespace {
const QString kTaskTab = QStringLiteral("task");
const QString kTipTab = QStringLiteral("tip");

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

WebsiteListModel::WebsiteListModel(QObject *parent) : QAbstractListModel(parent) {}

int WebsiteListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_sites.size());
}

QVariant WebsiteListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_sites.size())
        return {};
    const QJsonObject &record = m_sites.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return WebsiteCardState::headingOf(record);
    case RecordRole:
        return QVariant::fromValue(record);
    case IdRole:
        return m_ids.at(index.row());
    case TickedRole:
        return isTicked(m_ids.at(index.row()));
    default:
        return {};
    }
}

QHash<int, QByteArray> WebsiteListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(RecordRole, "record");
    names.insert(IdRole, "websiteId");
    names.insert(TickedRole, "ticked");
    return names;
}

void WebsiteListModel::setFilter(const WebsiteFilter &filter)
{
    m_filter = filter;
}

bool WebsiteListModel::isTaskTab() const
{
    return m_filter.tap.value_or(QString()) == kTaskTab;
}

int WebsiteListModel::rowOf(qint64 id) const
{
    return m_rowById.value(id, -1);
}

QJsonObject WebsiteListModel::website(qint64 id) const
{
    const int row = rowOf(id);
    return row < 0 ? QJsonObject() : m_sites.at(row);
}

QString WebsiteListModel::countText() const
{
    return QStringLiteral("共发现 ") + QString::number(m_sites.size()) + u'/' + QString::number(m_total) +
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
    m_loading = true;
    m_loadingPage = m_nextPage;
    emit loadingChanged(true);
    return Ticket{m_generation, ++m_loadSerial, m_nextPage};
}

void WebsiteListModel::resetForPageOne()
{
    ++m_generation;
    m_nextPage = 1;
    m_lastPageFull = false;
    m_emptied = false;
    m_messageIds.clear();
    m_awaitingRefetch.clear();
    m_refetchAsked.clear();
    m_selection = SelectionState{};
    beginResetModel();
    m_sites.clear();
    m_ids.clear();
    m_rowById.clear();
    m_withMessage.clear();
    endResetModel();
    emit selectionChanged();
}

bool WebsiteListModel::canLoadMore() const
{
    return !m_loading && !m_emptied && !m_replacing && m_nextPage > 1 && m_lastPageFull &&
           m_sites.size() < m_total;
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
    if (!m_loading || ticket.serial != m_loadSerial || ticket.generation != m_generation)
        return Outcome::Dropped;
    m_loading = false;
    emit loadingChanged(false);
    if (!reply.ok())
        return Outcome::Failed;

    const QJsonArray page = reply.records(QStringLiteral("web_list"));
    m_nextPage = ticket.page + 1;
    m_lastPageFull = page.size() >= pageSize;
    QList<QJsonObject> fresh;
    for (const QJsonObject &record : replyWebsites(reply)) {
        if (!m_rowById.contains(*idOf(record)))
            fresh.append(record);
    }
    if (!fresh.isEmpty()) {
        const int first = int(m_sites.size());
        beginInsertRows({}, first, first + int(fresh.size()) - 1);
        for (const QJsonObject &record : fresh) {
            const qint64 id = *idOf(record);
            m_rowById.insert(id, int(m_sites.size()));
            m_sites.append(record);
            m_ids.append(id);
            track(id, record);
        }
        endInsertRows();
        for (const QJsonObject &record : fresh) {
            if (carriesMessage(record))
                noteMessage(*idOf(record));
        }
    }
    setTotal(reply.integer(QStringLiteral("total")));
    return Outcome::Applied;
}

std::optional<WebsiteListModel::Ticket> WebsiteListModel::beginRefresh()
{
    if (m_refreshing)
        return std::nullopt;
    m_refreshing = true;
    return Ticket{m_generation, 0, 1};
}

WebsiteSearch WebsiteListModel::refreshSearch() const
{
    return pageSearch(Ticket{m_generation, 0, 1});
}

QList<qint64> WebsiteListModel::applyRefresh(const Ticket &ticket, const BackendReply &reply)
{
    if (ticket.generation != m_generation || !reply.ok())
        return {};
    const QList<QJsonObject> records = replyWebsites(reply);
    if (isTaskTab()) {
        replaceAll(records);
        // The list holds the back-end's page again: paging may go on from it.
        m_emptied = false;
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
        if (!m_rowById.contains(id))
            fresh.prepend(record);
    }
    if (!fresh.isEmpty()) {
        beginInsertRows({}, 0, int(fresh.size()) - 1);
        for (qsizetype i = fresh.size() - 1; i >= 0; --i) {
            m_sites.prepend(fresh.at(i));
            m_ids.prepend(*idOf(fresh.at(i)));
            track(m_ids.first(), fresh.at(i));
        }
        rebuildRows();
        endInsertRows();
    }
    setTotal(reply.integer(QStringLiteral("total")));

    // The listed sites with a message or a task just started, from the top.
    QList<int> rows;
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
        refetch.append(m_ids.at(rows.at(i)));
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
    if (ticket.generation != m_generation)
        return Outcome::Dropped;
    if (!reply.ok())
        return Outcome::Failed;
    // A task started here has been asked after once: from now on its record says whether it
    // runs.
    for (qint64 id : std::as_const(m_refetchAsked))
        m_awaitingRefetch.remove(id);
    m_refetchAsked.clear();
    for (const QJsonObject &record : replyWebsites(reply))
        replaceWebsite(record);
    return Outcome::Applied;
}

void WebsiteListModel::endRefresh(const Ticket &)
{
    m_refreshing = false;
    m_refetchAsked.clear();
}

bool WebsiteListModel::isAllTicked() const
{
    return m_selection.showsAllTicked();
}

bool WebsiteListModel::isTicked(qint64 id) const
{
    return m_selection.showsTicked(id, SelectionState::DisplayRule::Websites);
}

void WebsiteListModel::setTicked(qint64 id, bool ticked)
{
    m_selection.setTicked(id, ticked);
    tickedChanged();
}

WebsiteListModel::SelectAll WebsiteListModel::setAllTicked(bool on)
{
    if (m_total == 0)
        return SelectAll::RefusedEmpty;
    if (!m_messageIds.isEmpty()) {
        m_selection.check_all = false;
        m_selection.uncheck_ids.clear();
        tickedChanged();
        return SelectAll::RefusedTasks;
    }
    m_selection.selectAll(on);
    tickedChanged();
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
    const auto id = idOf(website);
    if (!id)
        return false;
    const int row = rowOf(*id);
    if (row < 0)
        return false;
    setRecord(row, website);
    return true;
}

bool WebsiteListModel::changeWebsite(qint64 id, const QJsonObject &changes)
{
    const int row = rowOf(id);
    if (row < 0)
        return false;
    QJsonObject record = m_sites.at(row);
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.key() != u"id")
            record.insert(it.key(), it.value());
    }
    setRecord(row, record);
    return true;
}

bool WebsiteListModel::removeWebsite(qint64 id, bool fromTotal)
{
    const int row = rowOf(id);
    if (row < 0)
        return false;
    beginRemoveRows({}, row, row);
    m_sites.removeAt(row);
    m_ids.removeAt(row);
    m_rowById.remove(id);
    m_withMessage.remove(id);
    m_awaitingRefetch.remove(id);
    reindexFrom(row);
    endRemoveRows();
    if (fromTotal)
        setTotal(qMax<qint64>(m_total - 1, 0));
    return true;
}

void WebsiteListModel::noteTask(qint64 id)
{
    noteMessage(id);
    m_awaitingRefetch.insert(id);
}

void WebsiteListModel::clearWebsites()
{
    // Until the refresh brings the back-end's list again no page is appended to the empty list,
    // nor the one on its way (a first page on its way fills it, as any first page does).
    m_emptied = true;
    if (m_loading && m_loadingPage > 1) {
        ++m_loadSerial;
        m_loading = false;
        emit loadingChanged(false);
    }
    if (m_sites.isEmpty())
        return;
    beginRemoveRows({}, 0, int(m_sites.size()) - 1);
    m_sites.clear();
    m_ids.clear();
    m_rowById.clear();
    m_withMessage.clear();
    m_awaitingRefetch.clear();
    endRemoveRows();
}

void WebsiteListModel::setTotal(qint64 total)
{
    if (total == m_total)
        return;
    m_total = total;
    emit totalChanged(total);
}

void WebsiteListModel::rebuildRows()
{
    m_rowById.clear();
    m_rowById.reserve(m_ids.size());
    reindexFrom(0);
}

void WebsiteListModel::reindexFrom(qsizetype first, qsizetype last)
{
    if (last < 0 || last >= m_ids.size())
        last = m_ids.size() - 1;
    for (qsizetype row = first; row <= last; ++row)
        m_rowById.insert(m_ids.at(row), int(row));
}

void WebsiteListModel::track(qint64 id, const QJsonObject &record)
{
    if (carriesMessage(record))
        m_withMessage.insert(id);
    else
        m_withMessage.remove(id);
}

void WebsiteListModel::noteMessage(qint64 id)
{
    if (!m_messageIds.contains(id))
        m_messageIds.append(id);
}

void WebsiteListModel::tickedChanged()
{
    if (!m_sites.isEmpty())
        emit dataChanged(index(0), index(int(m_sites.size()) - 1), {TickedRole});
    emit selectionChanged();
}

bool WebsiteListModel::setRecord(int row, const QJsonObject &record)
{
    if (m_sites.at(row) == record)
        return false;
    m_sites[row] = record;
    track(m_ids.at(row), record);
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {Qt::DisplayRole, RecordRole});
    return true;
}

void WebsiteListModel::replaceAll(const QList<QJsonObject> &records)
{
    // The rows pass through shorter lists on their way; none of them asks for another page.
    const QScopedValueRollback replacing(m_replacing, true);
    QSet<qint64> wanted;
    for (const QJsonObject &record : records)
        wanted.insert(*idOf(record));

    // Rows that are gone, from the bottom, in runs.
    for (qsizetype row = m_sites.size() - 1; row >= 0;) {
        if (wanted.contains(m_ids.at(row))) {
            --row;
            continue;
        }
        qsizetype first = row;
        while (first > 0 && !wanted.contains(m_ids.at(first - 1)))
            --first;
        beginRemoveRows({}, int(first), int(row));
        for (qsizetype gone = first; gone <= row; ++gone) {
            m_rowById.remove(m_ids.at(gone));
            m_awaitingRefetch.remove(m_ids.at(gone));
        }
        m_sites.remove(first, row - first + 1);
        m_ids.remove(first, row - first + 1);
        reindexFrom(first);
        endRemoveRows();
        row = first - 1;
    }

    // Then each position in turn: kept in place, moved up from further down, or inserted.
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QJsonObject &record = records.at(i);
        const qint64 id = *idOf(record);
        if (i < m_ids.size() && m_ids.at(i) == id) {
            setRecord(int(i), record);
            continue;
        }
        const qsizetype from = m_ids.indexOf(id, i);
        if (from > i) {
            beginMoveRows({}, int(from), int(from), {}, int(i));
            m_sites.move(from, i);
            m_ids.move(from, i);
            reindexFrom(i, from);
            endMoveRows();
            setRecord(int(i), record);
            continue;
        }
        beginInsertRows({}, int(i), int(i));
        m_sites.insert(i, record);
        m_ids.insert(i, id);
        reindexFrom(i);
        endInsertRows();
    }
    m_withMessage.clear();
    for (qsizetype row = 0; row < m_sites.size(); ++row)
        track(m_ids.at(row), m_sites.at(row));
}
