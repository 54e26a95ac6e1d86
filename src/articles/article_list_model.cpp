#include "articles/article_list_model.h"

#include "base/json_read.h"

#include <QJsonArray>

#include <algorithm>

namespace {
const QString kId = QStringLiteral("id");
const QString kStatus = QStringLiteral("status");
const QString kMsg = QStringLiteral("msg");
const QString kTitle = QStringLiteral("title");

qint64 idOf(const QJsonObject &article)
{
    return JsonRead::integer(article.value(kId), 0);
}

// A record without a readable status counts as a draft, not as a running task.
qint64 statusOf(const QJsonObject &article)
{
    return JsonRead::integer(article.value(kStatus), 1);
}
} // namespace

int ArticleListModel::rowOf(qint64 id) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (idOf(m_rows.at(i)) == id)
            return i;
    }
    return -1;
}

QJsonObject ArticleListModel::row(qint64 id) const
{
    const int index = rowOf(id);
    return index < 0 ? QJsonObject() : m_rows.at(index);
}

QString ArticleListModel::countText() const
{
    return QStringLiteral("共发现 ") + QString::number(m_rows.size()) + u'/' + QString::number(m_total) +
           (isTaskTab() ? QStringLiteral(" 个任务") : QStringLiteral(" 篇文章"));
}

ArticleListModel::Footer ArticleListModel::footer() const
{
    if (m_rows.size() >= m_total)
        return Footer::Nothing;
    if (isTaskTab())
        return Footer::TaskCap;
    return m_lastPageBrought ? Footer::Loading : Footer::Nothing;
}

QString ArticleListModel::footerText() const
{
    switch (footer()) {
    case Footer::Loading:
        return QStringLiteral("正在努力加载中...");
    case Footer::TaskCap:
        return QStringLiteral("最多显示1000个任务 共有 ") + QString::number(m_total) + QStringLiteral(" 个任务正在执行");
    case Footer::Nothing:
        break;
    }
    return {};
}

QString ArticleListModel::emptyText()
{
    return QStringLiteral("暂无文章，点击右上角写文章。");
}

void ArticleListModel::resetForPageOne()
{
    ++m_generation;
    m_rows.clear();
    m_running.clear();
    m_selection = {};
    m_nextPage = 1;
    m_lastPageBrought = true;
    m_prepended = false;
}

qint64 ArticleListModel::nextPage() const
{
    return m_prepended ? m_rows.size() / pageSize + 1 : m_nextPage;
}

std::optional<ArticleListModel::Ticket> ArticleListModel::beginPageLoad(std::optional<qint64> page,
                                                                        std::optional<int> tab)
{
    const qint64 wanted = page.value_or(nextPage());
    if (wanted <= 1 && page) {
        if (tab)
            m_filter.tab = *tab;
        resetForPageOne();
    } else if (m_loading || !canLoadMore()) {
        return std::nullopt;
    }
    m_loading = true;
    m_loadSerial = ++m_serial;
    return Ticket{m_generation, m_loadSerial, std::max<qint64>(wanted, 1)};
}

bool ArticleListModel::canLoadMore() const
{
    return !m_loading && footer() == Footer::Loading;
}

ArticleSearch ArticleListModel::pageSearch(const Ticket &ticket) const
{
    return ArticleSearch{
        .page = ticket.page,
        .keyword_id = m_filter.keyword_id,
        .cate_id = m_filter.cate_id,
        .status = m_filter.searchStatus(),
        .keywords = m_filter.keywords,
    };
}

QJsonObject ArticleListModel::normalised(QJsonObject article)
{
    if (!article.value(kMsg).isString())
        article.insert(kMsg, JsonRead::text(article.value(kMsg)));
    return article;
}

bool ArticleListModel::runs(const QJsonObject &article)
{
    return statusOf(article) == 0 || !JsonRead::text(article.value(kMsg)).isEmpty();
}

ArticleListModel::Outcome ArticleListModel::applyPage(const Ticket &ticket, const BackendReply &reply)
{
    if (ticket.serial == m_loadSerial)
        m_loading = false;
    if (ticket.generation != m_generation || ticket.serial != m_loadSerial)
        return Outcome::Dropped;
    if (!reply.ok())
        return Outcome::Failed;
    QList<QJsonObject> running;
    QList<QJsonObject> ordinary;
    QList<qint64> seen;
    const QJsonArray list = reply.records(QStringLiteral("article_list"));
    for (const QJsonValue &value : list) {
        const QJsonObject article = normalised(value.toObject());
        const qint64 id = idOf(article);
        if (rowOf(id) >= 0 || seen.contains(id))
            continue;
        seen.append(id);
        if (runs(article) && !m_running.contains(id)) {
            m_running.append(id);
            running.append(article);
        } else {
            ordinary.append(article);
        }
    }
    m_nextPage = ticket.page + 1;
    m_lastPageBrought = !seen.isEmpty();
    m_rows.append(running);
    m_rows.append(ordinary);
    m_total = reply.integer(QStringLiteral("total"), 0);
    return Outcome::Applied;
}

ArticleListModel::Ticket ArticleListModel::beginTaskTab()
{
    m_filter.tab = Tasks;
    resetForPageOne();
    m_loading = true;
    m_loadSerial = ++m_serial;
    return Ticket{m_generation, m_loadSerial, 1};
}

ArticleListModel::Outcome ArticleListModel::applyTaskTab(const Ticket &ticket, const BackendReply &reply)
{
    if (ticket.serial == m_loadSerial)
        m_loading = false;
    if (ticket.generation != m_generation || ticket.serial != m_loadSerial)
        return Outcome::Dropped;
    if (!reply.ok())
        return Outcome::Failed;
    takeWhole(reply);
    m_nextPage = 2;
    return Outcome::Applied;
}

void ArticleListModel::takeWhole(const BackendReply &reply)
{
    m_rows.clear();
    const QJsonArray list = reply.records(QStringLiteral("article_list"));
    for (const QJsonValue &value : list)
        m_rows.append(normalised(value.toObject()));
    m_total = reply.integer(QStringLiteral("total"), 0);
}

std::optional<ArticleListModel::Ticket> ArticleListModel::beginPoll()
{
    if (m_polling)
        return std::nullopt;
    if (!isTaskTab() && m_running.isEmpty())
        return std::nullopt;
    m_polling = true;
    m_pollSerial = ++m_serial;
    return Ticket{m_generation, m_pollSerial, 1};
}

bool ArticleListModel::pollsTasks(const Ticket &ticket) const
{
    return ticket.generation == m_generation && isTaskTab();
}

ArticleSearch ArticleListModel::pollSearch() const
{
    return ArticleSearch{.page = 1, .status = {0, 1, 2}, .keywords = std::nullopt, .ids = m_running};
}

void ArticleListModel::startPollGeneration()
{
    // A serial no poll ticket holds: the poll in flight no longer counts, its reply is dropped.
    m_polling = false;
    m_pollSerial = ++m_serial;
}

ArticleListModel::Outcome ArticleListModel::applyPoll(const Ticket &ticket, const BackendReply &reply)
{
    if (ticket.generation != m_generation || ticket.serial != m_pollSerial)
        return Outcome::Dropped;
    if (!reply.ok())
        return Outcome::Failed;
    const QJsonArray list = reply.records(QStringLiteral("article_list"));
    if (isTaskTab()) {
        if (!m_selection.check_ids.isEmpty())
            return Outcome::Dropped;
        takeWhole(reply);
        return Outcome::Applied;
    }
    bool changed = false;
    for (const QJsonValue &value : list) {
        const QJsonObject article = normalised(value.toObject());
        const qint64 id = idOf(article);
        const int index = rowOf(id);
        if (index < 0)
            continue;
        const qint64 was = statusOf(m_rows.at(index));
        if (was == 0 && statusOf(article) != 0) {
            m_rows.removeAt(index);
            m_running.removeAll(id);
            const int place = std::min<int>(int(m_running.size()), int(m_rows.size()));
            m_rows.insert(place, article);
        } else if (was > 0) {
            m_running.removeAll(id);
        } else {
            m_rows.replace(index, article);
        }
        changed = true;
    }
    return changed ? Outcome::Applied : Outcome::Dropped;
}

void ArticleListModel::endPoll(const Ticket &ticket)
{
    if (ticket.serial == m_pollSerial)
        m_polling = false;
}

bool ArticleListModel::isTicked(qint64 id) const
{
    return m_selection.showsTicked(id, SelectionState::DisplayRule::Websites);
}

ArticleListModel::Tick ArticleListModel::setTicked(qint64 id, bool ticked)
{
    if (ticked && !isTaskTab() && !JsonRead::text(row(id).value(kMsg)).isEmpty())
        return Tick::RefusedRunning;
    m_selection.setTicked(id, ticked);
    return Tick::Changed;
}

ArticleListModel::SelectAll ArticleListModel::setAllTicked(bool on)
{
    if (!isTaskTab() && !m_running.isEmpty()) {
        m_selection.check_all = false;
        m_selection.uncheck_ids.clear();
        return SelectAll::RefusedRunning;
    }
    m_selection.selectAll(on);
    return SelectAll::Changed;
}

QString ArticleListModel::tickRefusalText()
{
    return QStringLiteral("正在执行任务");
}

QString ArticleListModel::selectAllRefusalText()
{
    return QStringLiteral("正在执行任务不支持全选");
}

QList<qint64> ArticleListModel::selectedIds() const
{
    QList<qint64> ids;
    for (const QJsonObject &article : m_rows) {
        const qint64 id = idOf(article);
        if (m_selection.check_all ? !m_selection.uncheck_ids.contains(id) : m_selection.check_ids.contains(id))
            ids.append(id);
    }
    return ids;
}

void ArticleListModel::markQueued(const QList<qint64> &ids, const QString &task)
{
    for (const qint64 id : ids) {
        const int index = rowOf(id);
        if (index < 0)
            continue;
        QJsonObject article = m_rows.at(index);
        article.insert(kStatus, -1);
        article.insert(kMsg, QString(QStringLiteral("准备") + task));
        m_rows.replace(index, article);
        if (!m_running.contains(id))
            m_running.append(id);
    }
}

void ArticleListModel::addRunning(const QList<QJsonObject> &articles)
{
    for (const QJsonObject &value : articles) {
        const QJsonObject article = normalised(value);
        const qint64 id = idOf(article);
        const int index = rowOf(id);
        if (index >= 0)
            m_rows.removeAt(index);
        if (!m_running.contains(id))
            m_running.append(id);
        m_rows.prepend(article);
        m_prepended = true;
    }
    m_total += articles.size();
}

void ArticleListModel::removeRows(const QList<qint64> &ids)
{
    for (const qint64 id : ids) {
        const int index = rowOf(id);
        if (index < 0)
            continue;
        m_rows.removeAt(index);
        m_running.removeAll(id);
        m_selection.check_ids.removeAll(id);
        m_selection.uncheck_ids.removeAll(id);
        m_total = std::max<qint64>(0, m_total - 1);
    }
}

void ArticleListModel::replaceRows(const QJsonArray &articles)
{
    for (const QJsonValue &value : articles) {
        const QJsonObject article = JsonRead::object(value);
        const int index = rowOf(idOf(article));
        if (!article.isEmpty() && index >= 0)
            m_rows.replace(index, normalised(article));
    }
}

void ArticleListModel::dropSelectAll()
{
    m_selection.check_all = false;
    m_selection.uncheck_ids.clear();
}

void ArticleListModel::handedOff(const QList<qint64> &ids)
{
    if (m_filter.tab != Drafts) {
        dropSelectAll();
        return;
    }
    removeRows(ids);
    clearSelection();
}

void ArticleListModel::queuedTask(const QList<qint64> &ids, const QString &task)
{
    markQueued(ids, task);
    clearSelection();
}

QList<qint64> ArticleListModel::exportedIds() const
{
    if (m_selection.check_all)
        return selectedIds();
    QList<qint64> ids;
    for (const QJsonObject &article : m_rows) {
        const qint64 id = idOf(article);
        if (m_selection.check_ids.contains(id) && !JsonRead::text(article.value(kTitle)).trimmed().isEmpty())
            ids.append(id);
    }
    return ids;
}

QList<qint64> ArticleListModel::codeInsertedIds() const
{
    if (!m_selection.check_ids.isEmpty())
        return m_selection.check_ids;
    QList<qint64> ids;
    for (const QJsonObject &article : m_rows) {
        const qint64 id = idOf(article);
        if (!m_selection.uncheck_ids.contains(id))
            ids.append(id);
    }
    return ids;
}

ArticleListModel::EditorResult ArticleListModel::applyEditorResult(qint64 rowId, const QJsonObject &result)
{
    if (result.isEmpty())
        return EditorResult::Ignored;
    if (statusOf(result) == 1 && result.contains(kStatus) && m_filter.tab == Published)
        return EditorResult::ReloadDrafts;
    if (result.contains(QStringLiteral("is_delete"))) {
        // The article deleted is the one the result names: after a save as new it is the new
        // one, and the row opened still exists.
        const std::optional<qint64> deleted = JsonRead::integer(result.value(kId));
        if (!deleted || rowOf(*deleted) < 0)
            return EditorResult::Ignored;
        removeRows({*deleted});
        return EditorResult::Applied;
    }
    const int index = rowOf(rowId);
    if (result.contains(kId) && idOf(result) == rowId) {
        if (index < 0)
            return EditorResult::Ignored;
        m_rows.replace(index, normalised(result));
    } else {
        if (rowOf(idOf(result)) >= 0)
            return EditorResult::Ignored;
        m_rows.prepend(normalised(result));
        m_prepended = true;
        ++m_total;
    }
    return EditorResult::Applied;
}
