/*
 * Keeps the article rows in step with back-end replies: pages are appended, a poll refreshes rows
 * with running tasks, and the user's actions change rows locally. A begin method hands out a
 * ticket, and the matching apply method takes the reply only while the ticket's generation and
 * serial are still current. Going back to page one raises the generation, which outdates earlier
 * tickets. m_running keeps the followed ids in order and m_followed the same ids for lookup, so
 * both must change together. Large batches of dropped records wait in m_leaving until a timer
 * frees them.
 */
#include "articles/article_list_model.h"

#include "base/json_read.h"

#include <QJsonArray>

#include <algorithm>

namespace {
const QString kId = QStringLiteral("id");
const QString kStatus = QStringLiteral("status");
const QString kMsg = QStringLiteral("msg");
const QString kTitle = QStringLiteral("title");

qint64 articleId(const QJsonObject &article)
{
    return JsonRead::integer(article.value(kId), 0);
}

// A record without a readable status counts as a draft, not as a running task.
qint64 statusOf(const QJsonObject &article)
{
    return JsonRead::integer(article.value(kStatus), 1);
}
} // namespace

ArticleListModel::ArticleListModel(QObject *parent) : ListRows(SelectionState::DisplayRule::Websites, parent)
{
    // With interval 0 the timer fires from the event loop, after the running call has returned.
    m_letGo.setSingleShot(true);
    m_letGo.setInterval(0);
    connect(&m_letGo, &QTimer::timeout, this, [this] {
        // A page on its way is drawn first; its reply starts the timer again.
        if (!m_loading)
            m_leaving.clear();
    });
}

void ArticleListModel::letGoLater(QList<QJsonObject> records)
{
    // A page's worth is let go at once.
    if (records.size() <= pageSize)
        return;
    // Records may still be waiting from an earlier batch; they are kept and freed together with
    // the new ones.
    if (m_leaving.isEmpty())
        m_leaving = std::move(records);
    else
        m_leaving.append(std::move(records));
    m_letGo.start();
}

void ArticleListModel::loadEnded()
{
    m_loading = false;
    // The timer may have fired during the load and freed nothing, so it has to be started again
    // here.
    if (!m_leaving.isEmpty())
        m_letGo.start();
}

QString ArticleListModel::countText() const
{
    return QStringLiteral("共发现 ") + QString::number(size()) + u'/' + QString::number(m_total) +
           (isTaskTab() ? QStringLiteral(" 个任务") : QStringLiteral(" 篇文章"));
}

ArticleListModel::Footer ArticleListModel::footer() const
{
    // The order of the tests matters: a complete list has no footer in any tab, and the task tab
    // never reaches Loading, so canLoadMore refuses further pages there.
    if (size() >= m_total)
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
    // Outdates the tickets of loads and polls still in flight. m_polling is left alone: the poll's
    // serial has not changed, so its endPoll still clears the flag.
    ++m_generation;
    // The records are taken before clear, which would otherwise free them all at once.
    letGoLater(records());
    clear();
    m_running.clear();
    m_followed.clear();
    setSelection({});
    m_nextPage = 1;
    m_lastPageBrought = true;
    m_prepended = false;
    m_rowsLeft = false;
    m_emptySteps = 0;
}

qint64 ArticleListModel::nextPage() const
{
    // The page holding the first row not held yet (rows held already are dropped from it), or the
    // one after it once that page brought nothing new.
    return m_prepended || m_rowsLeft ? size() / pageSize + 1 + m_emptySteps : m_nextPage;
}

// An explicit page of 1 or less starts the list afresh, even during another load, whose ticket it
// outdates. Anything else is refused while a load runs or when the footer is not Loading; a given
// tab is then ignored.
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
    // Loads and polls draw from the same counter, so no two tickets share a serial.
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
    // Rows marked by markQueued have status -1 and count as running through their msg.
    return statusOf(article) == 0 || !JsonRead::text(article.value(kMsg)).isEmpty();
}

ArticleListModel::Outcome ArticleListModel::applyPage(const Ticket &ticket, const BackendReply &reply)
{
    // Comes before the checks below, so that a failed reply also ends the loading state. An older
    // ticket must not end it, because the flag then belongs to a newer load.
    if (ticket.serial == m_loadSerial)
        loadEnded();
    if (ticket.generation != m_generation || ticket.serial != m_loadSerial)
        return Outcome::Dropped;
    // A failure leaves the rows, the total and the next page untouched, so the same page can be
    // asked for again.
    if (!reply.ok())
        return Outcome::Failed;
    QList<QJsonObject> running;
    QList<QJsonObject> ordinary;
    QSet<qint64> seen;
    const QJsonArray list = reply.records(QStringLiteral("article_list"));
    for (const QJsonValue &value : list) {
        const QJsonObject article = normalised(value.toObject());
        const qint64 id = articleId(article);
        // Pages overlap when rows have been added or removed since the last load, and a reply may
        // repeat an id; either way the row held first stays.
        if (listed(id) || seen.contains(id))
            continue;
        seen.insert(id);
        // Running articles go first within this page only; they are not lifted above the rows of
        // earlier pages.
        if (runs(article) && !m_followed.contains(id)) {
            follow(id);
            running.append(article);
        } else {
            ordinary.append(article);
        }
    }
    m_nextPage = ticket.page + 1;
    m_total = reply.integer(QStringLiteral("total"), 0);
    // A new row resets the extra step. One empty page after a local change lets nextPage move one
    // further; a second empty page sets m_lastPageBrought to false, which takes the footer away
    // and stops the loading.
    if (!seen.isEmpty()) {
        m_emptySteps = 0;
        m_lastPageBrought = true;
    } else if ((m_prepended || m_rowsLeft) && m_emptySteps == 0 && size() < m_total) {
        // The back-end changed beside this list: the following page is asked for once.
        m_emptySteps = 1;
        m_lastPageBrought = true;
    } else {
        m_lastPageBrought = false;
    }
    // The whole page at once: the view lays its rows out once.
    append(running + ordinary);
    return Outcome::Applied;
}

ArticleListModel::Ticket ArticleListModel::beginTaskTab()
{
    m_filter.tab = Tasks;
    resetForPageOne();
    // Unlike beginPageLoad, this never refuses: the new serial simply outdates a load in flight.
    m_loading = true;
    m_loadSerial = ++m_serial;
    return Ticket{m_generation, m_loadSerial, 1};
}

ArticleListModel::Outcome ArticleListModel::applyTaskTab(const Ticket &ticket, const BackendReply &reply)
{
    if (ticket.serial == m_loadSerial)
        loadEnded();
    if (ticket.generation != m_generation || ticket.serial != m_loadSerial)
        return Outcome::Dropped;
    if (!reply.ok())
        return Outcome::Failed;
    takeWhole(reply);
    m_nextPage = 2;
    return Outcome::Applied;
}

// Follows no ids, because a poll of the task tab brings the whole list again rather than single
// rows.
void ArticleListModel::takeWhole(const BackendReply &reply)
{
    QList<QJsonObject> articles;
    const QJsonArray list = reply.records(QStringLiteral("article_list"));
    articles.reserve(list.size());
    for (const QJsonValue &value : list)
        articles.append(normalised(value.toObject()));
    m_total = reply.integer(QStringLiteral("total"), 0);
    // Into an empty list in one go; over a shown one in place, so that the rows a poll brings
    // again keep their cards.
    if (isEmpty())
        append(articles);
    else
        replaceAll(articles);
}

std::optional<ArticleListModel::Ticket> ArticleListModel::beginPoll()
{
    if (m_polling)
        return std::nullopt;
    if (!isTaskTab() && m_running.isEmpty())
        return std::nullopt;
    m_polling = true;
    m_pollSerial = ++m_serial;
    // The polls take turns through m_running, pollLimit ids at a time. With two and a half times
    // pollLimit ids they start at 0, pollLimit and twice pollLimit, then at 0 again.
    m_pollFrom = m_pollNext < m_running.size() ? m_pollNext : 0;
    m_pollNext = m_pollFrom + pollLimit;
    return Ticket{m_generation, m_pollSerial, 1};
}

bool ArticleListModel::pollsTasks(const Ticket &ticket) const
{
    return ticket.generation == m_generation && isTaskTab();
}

ArticleSearch ArticleListModel::pollSearch() const
{
    // Rows may have been unfollowed since beginPoll. A start beyond the end would give an empty id
    // list, so the search falls back to the beginning.
    const qsizetype from = m_pollFrom < m_running.size() ? m_pollFrom : 0;
    return ArticleSearch{.page = 1, .status = {0, 1, 2}, .keywords = std::nullopt, .ids = m_running.mid(from, pollLimit)};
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
        // While single rows are ticked the task list stays as it is, so the ticked rows are not
        // replaced under the user.
        if (!selection().check_ids.isEmpty())
            return Outcome::Dropped;
        takeWhole(reply);
        return Outcome::Applied;
    }
    bool changed = false;
    // The rows whose task ended go just below the rows still followed, each in turn above the
    // ones that ended before it in the reply: in one move once all are known.
    QList<qint64> ended;
    for (const QJsonValue &value : list) {
        const QJsonObject article = normalised(value.toObject());
        const qint64 id = articleId(article);
        // Rows removed while the poll was in flight are no longer listed and are passed over.
        const int index = listed(id) ? rowOf(id) : -1;
        if (index < 0)
            continue;
        // The status held before the reply decides the case, so it is read before replace. From 0
        // to another value the task has ended. Above 0 it had ended already, and the row is just
        // unfollowed. A queued row (-1) takes the new record and stays followed: if the reply says
        // 1, the next poll finds 1 and unfollows it.
        const qint64 was = statusOf(at(index));
        if (was == 0 && statusOf(article) != 0) {
            unfollow({id});
            replace(id, article);
            // If 5 ends and then 8, the list is 8, 5.
            if (!ended.contains(id))
                ended.prepend(id);
        } else if (was > 0) {
            unfollow({id});
        } else {
            replace(id, article);
        }
        changed = true;
    }
    // The ended ids have left m_running by now, so its size is the number of ids still followed
    // and serves as the position to move to.
    if (!ended.isEmpty())
        moveAll(ended, int(m_running.size()));
    return changed ? Outcome::Applied : Outcome::Dropped;
}

void ArticleListModel::endPoll(const Ticket &ticket)
{
    // Only the newest poll may clear the flag; otherwise the late end of an outdated poll would
    // allow a second one beside the current one. applyPoll never clears it, so endPoll has to
    // follow every outcome, or beginPoll keeps refusing.
    if (ticket.serial == m_pollSerial)
        m_polling = false;
}

ArticleListModel::Tick ArticleListModel::setTicked(qint64 id, bool ticked)
{
    // Only ticking is refused; a tick can be taken away at any time. In the task tab running rows
    // may be ticked.
    if (ticked && !isTaskTab() && !JsonRead::text(row(id).value(kMsg)).isEmpty())
        return Tick::RefusedRunning;
    ListRows::setTicked(id, ticked);
    return Tick::Changed;
}

ArticleListModel::SelectAll ArticleListModel::setAllTicked(bool on)
{
    // One followed row is enough to refuse, whether on is true or false, and a select-all already
    // in force is lifted too.
    if (!isTaskTab() && !m_running.isEmpty()) {
        dropSelectAll();
        return SelectAll::RefusedRunning;
    }
    selectAll(on);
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

qint64 ArticleListModel::idAt(int row) const
{
    // A row's key is its id whenever that is above 0; other rows read theirs as the record has it.
    const qint64 key = keyAt(row);
    return key > 0 ? key : articleId(at(row));
}

QList<qint64> ArticleListModel::selectedIds() const
{
    const SelectionState &chosen = selection();
    QList<qint64> ids;
    for (int row = 0; row < size(); ++row) {
        const qint64 id = idAt(row);
        // Under check_all the exceptions decide, otherwise the single ticks. Only rows held are
        // looked at, so articles not loaded yet are not among the ids.
        if (chosen.check_all ? !chosen.uncheck_ids.contains(id) : chosen.check_ids.contains(id))
            ids.append(id);
    }
    return ids;
}

void ArticleListModel::markQueued(const QList<qint64> &ids, const QString &task)
{
    // The text in msg makes setTicked refuse the row outside the task tab. Status -1 rather than 0
    // keeps applyPoll from taking the task as ended before the back-end has reported it running.
    const QJsonObject mark{{kStatus, -1}, {kMsg, QString(QStringLiteral("准备") + task)}};
    for (const qint64 id : ids) {
        if (!listed(id) || !change(id, mark))
            continue;
        if (!m_followed.contains(id))
            follow(id);
    }
}

void ArticleListModel::addRunning(const QList<QJsonObject> &articles)
{
    // Each one goes to the top in turn, so the last one ends first: the list takes them in
    // reverse order, in one insertion.
    QList<QJsonObject> top;
    QSet<qint64> present;
    top.reserve(articles.size());
    for (auto it = articles.crbegin(); it != articles.crend(); ++it) {
        const QJsonObject article = normalised(*it);
        top.append(article);
        if (listed(articleId(article)))
            present.insert(articleId(article));
    }
    // Ids are followed in the order given, although the rows are shown in reverse.
    for (const QJsonObject &article : articles) {
        const qint64 id = articleId(article);
        if (!m_followed.contains(id))
            follow(id);
    }
    // An article already listed loses its old row first, so it moves to the top instead of
    // appearing twice.
    removeAll(present);
    prepend(top);
    // Rows added at the top shift the paging, so nextPage now counts from the rows held instead of
    // using m_nextPage.
    m_prepended = m_prepended || !articles.isEmpty();
    m_total += articles.size();
}

void ArticleListModel::removeRows(const QList<qint64> &ids)
{
    QSet<qint64> present;
    present.reserve(ids.size());
    for (const qint64 id : ids) {
        if (listed(id))
            present.insert(id);
    }
    if (present.isEmpty())
        return;
    if (m_loading && m_loadSerial != 0) {
        // A page on its way may have been answered before or after these rows went: it is
        // dropped, and the next load asks again.
        m_loadSerial = ++m_serial;
        // The outdated reply will not clear the flag, as its serial no longer matches, so it is
        // done here.
        m_loading = false;
    }
    int removed = 0;
    // present holds listed ids only, without repeats, so equal sizes mean that every row goes.
    if (present.size() == size()) {
        // Every row goes (a select-all delete): the records are handed over whole.
        removed = int(size());
        letGoLater(records());
        clear();
    } else {
        QList<QJsonObject> leaving;
        leaving.reserve(present.size());
        // The records are collected before removeAll, while they can still be looked up by id.
        for (const qint64 id : std::as_const(present))
            leaving.append(record(id));
        removed = removeAll(present);
        letGoLater(std::move(leaving));
    }
    // Stops the polls from asking for the removed ids, and the next call takes them out of the
    // selection.
    unfollow(present);
    forget(present);
    // The rows behind move up, so m_nextPage would skip some. If 5 rows of a single full page go,
    // nextPage gives page 1 again, and applyPage skips the rows held and adds those that moved up.
    m_rowsLeft = true;
    m_total = std::max<qint64>(0, m_total - removed);
}

void ArticleListModel::replaceRows(const QJsonArray &articles)
{
    for (const QJsonValue &value : articles) {
        const QJsonObject article = JsonRead::object(value);
        if (!article.isEmpty() && listed(articleId(article)))
            replace(articleId(article), normalised(article));
    }
}

void ArticleListModel::dropSelectAll()
{
    // Single ticks in check_ids survive; only select-all and its exceptions go.
    SelectionState kept = selection();
    kept.check_all = false;
    kept.uncheck_ids.clear();
    setSelection(kept);
}

void ArticleListModel::handedOff(const QList<qint64> &ids)
{
    // Only in the drafts tab do the rows leave the list and the selection is emptied. Elsewhere
    // the rows and single ticks stay.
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
    // Select-all takes every chosen row held, while single ticks leave out articles whose title is
    // empty or blank.
    if (selection().check_all)
        return selectedIds();
    QList<qint64> ids;
    for (int row = 0; row < size(); ++row) {
        const qint64 id = idAt(row);
        if (selection().check_ids.contains(id) && !JsonRead::text(at(row).value(kTitle)).trimmed().isEmpty())
            ids.append(id);
    }
    return ids;
}

QList<qint64> ArticleListModel::codeInsertedIds() const
{
    // With no single ticks every row held counts except those unticked, so no selection at all
    // means all rows held.
    if (!selection().check_ids.isEmpty())
        return selection().check_ids;
    QList<qint64> ids;
    for (int row = 0; row < size(); ++row) {
        const qint64 id = idAt(row);
        if (!selection().uncheck_ids.contains(id))
            ids.append(id);
    }
    return ids;
}

ArticleListModel::EditorResult ArticleListModel::applyEditorResult(qint64 rowId, const QJsonObject &result)
{
    if (result.isEmpty())
        return EditorResult::Ignored;
    // statusOf answers 1 for a missing status, hence the contains test: a result without one must
    // not pass for a draft.
    if (statusOf(result) == 1 && result.contains(kStatus) && m_filter.tab == Published)
        return EditorResult::ReloadDrafts;
    if (result.contains(QStringLiteral("is_delete"))) {
        // The article deleted is the one the result names: after a save as new it is the new
        // one, and the row opened still exists.
        const std::optional<qint64> deleted = JsonRead::integer(result.value(kId));
        if (!deleted || !listed(*deleted))
            return EditorResult::Ignored;
        removeRows({*deleted});
        return EditorResult::Applied;
    }
    // A missing id reads as 0 and could match a rowId of 0, so its presence is tested first. A
    // different id means a new article, which goes to the top unless it is listed already.
    if (result.contains(kId) && articleId(result) == rowId) {
        if (!listed(rowId))
            return EditorResult::Ignored;
        replace(rowId, normalised(result));
    } else {
        if (listed(articleId(result)))
            return EditorResult::Ignored;
        m_prepended = true;
        ++m_total;
        prepend(QList<QJsonObject>{normalised(result)});
    }
    return EditorResult::Applied;
}

// Does not check for repeats: callers test m_followed first, or m_running would hold the id twice.
void ArticleListModel::follow(qint64 id)
{
    m_running.append(id);
    m_followed.insert(id);
}

void ArticleListModel::unfollow(const QSet<qint64> &ids)
{
    bool any = false;
    // remove has to stand before any: the other way round, the short circuit would skip the
    // removal of every id after the first one found.
    for (const qint64 id : ids)
        any = m_followed.remove(id) || any;
    if (any)
        m_running.removeIf([&ids](qint64 id) { return ids.contains(id); });
}

void ArticleListModel::forget(const QSet<qint64> &ids)
{
    SelectionState kept = selection();
    if (kept.forget(ids))
        setSelection(kept);
}
