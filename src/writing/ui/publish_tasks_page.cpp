/*
 * Builds a page of publishing tasks and keeps its cards in step with a paged list, a selection and
 * a polled log. Rows arrive through the grid's fetchPage callback and messages through
 * firstLogRead() and pollLog(); redraw() then writes the worked-out messages into the stored rows
 * and paints the visible cards from them. Signals of the grid's store note which rows changed, so
 * a pass over the messages can skip the rest. User actions send their request first and touch
 * rows, log and selection only after a good reply. Coroutines that use the page after a wait hold
 * a QPointer to it and stop when it is gone.
 */
#include "writing/ui/publish_tasks_page.h"

#include "base/json_read.h"
#include "base/list_rows.h"
#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/common_actions.h"
#include "common/lists/empty_state_view.h"
#include "common/overlay/first_loads.h"
#include "common/forms/header_search.h"
#include "common/pictures/icons.h"
#include "common/forms/labelled_checkbox.h"
#include "common/navigation/navigation.h"
#include "common/overlay/overlay.h"
#include "common/lists/paged_tile_grid.h"
#include "common/lists/recycled_card_grid.h"
#include "common/lists/record_list.h"
#include "common/lists/selection_bar.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/forms/toggle_tabs.h"
#include "common/style/ui_helpers.h"
#include "frame/page_frame.h"
#include "writing/publish_task_status.h"
#include "writing/ui/publish_task_card.h"
#include "writing/ui/writing_icons.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <vector>

namespace {
constexpr int kCardMaxWidth = 800;
constexpr int kCardHeight = 96;
constexpr int kBottomBarHeight = 55;
// The count shows while the list is scrolled less than this from its top.
constexpr int kCountShownBelow = 10;

// These texts are the keys of the two toggle entries built in the constructor, and the toggle's
// callback compares against "1", so the three places must change together.
QString tabValue(PublishTab tab)
{
    return tab == PublishTab::Published ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

// Builds the widgets first and calls redraw() and start() last: redraw() uses the grid, the empty
// view, the count and the bottom bar's controls without testing them for null.
PublishTasksPage::PublishTasksPage(const QJsonObject &arguments, QWidget *parent)
    : QWidget(parent), m_gid(JsonRead::integer(arguments.value(QStringLiteral("gid")), 0))
{
    setObjectName(QStringLiteral("publishTasksPage"));
    // Typing only fills m_typed. The list keeps using m_search until search() copies the text
    // over, so pages loaded while the user types still belong to the old query.
    m_searchBox = new HeaderSearch({
        .hint = QStringLiteral("输入关键词、域名..."),
        .width = 270,
        .onChange = [this](const QString &text) { m_typed = text; },
        .onSearch = [this] { search(); },
    });

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("publishTasksBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(15);
    m_tabs = new ToggleTabs({{QStringLiteral("0"), QStringLiteral("待发布")}, {QStringLiteral("1"), QStringLiteral("已发布")}},
                            tabValue(m_tab), [this](const QString &value) {
                                changeTab(value == QLatin1String("1") ? PublishTab::Published : PublishTab::Pending);
                            });
    m_tabs->setObjectName(QStringLiteral("publishTabs"));
    tabRow->addWidget(m_tabs);
    m_count = UiHelpers::smallWrapText(QString(), {}, 1);
    m_count->setObjectName(QStringLiteral("publishCount"));
    // The hidden count keeps its space, so the tab row does not move when placeCount() hides or
    // shows it during scrolling.
    QSizePolicy countPolicy = m_count->sizePolicy();
    countPolicy.setRetainSizeWhenHidden(true);
    m_count->setSizePolicy(countPolicy);
    tabRow->addWidget(m_count, 0, Qt::AlignVCenter);
    tabRow->addStretch(1);
    column->addLayout(tabRow);

    m_empty = new EmptyStateView(QStringLiteral("暂无发布任务"));
    m_empty->setObjectName(QStringLiteral("publishEmpty"));
    column->addWidget(m_empty, 1);

    // The grid drives the page through three callbacks: fetch a page, make a blank card, bind a
    // card to a row. The cast in bind holds because makeCard() creates nothing but
    // PublishTaskCard.
    m_grid = new PagedTileGrid({
        .maxTileWidth = kCardMaxWidth,
        .tileHeight = kCardHeight,
        .listKey = QStringLiteral("publish_list"),
        .fetchPage = [this](int page) { return fetchPage(page); },
        .makeCard = [this] { return makeCard(); },
        .bind = [this](QWidget *card, int row) { bindCard(static_cast<PublishTaskCard *>(card), row); },
    });
    m_grid->setObjectName(QStringLiteral("publishGrid"));
    m_scroll = m_grid->placeInScroll(QStringLiteral("publishCards"), QStringLiteral("publishScroll"), 10);
    column->addWidget(m_scroll, 1);
    // A scroll move updates only the count's visibility. A full redraw() here would run the
    // message pass at every step of the scroll bar.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int offset) {
        m_scrollOffset = offset;
        placeCount();
    });
    connect(m_grid, &PagedTileGrid::pageSettled, this, &PublishTasksPage::redraw);
    ListRows *store = m_grid->store();
    // Keys are kept rather than row numbers, because rows may shift before the next pass reads
    // this list. The range includes last.
    connect(store, &QAbstractItemModel::rowsInserted, this, [this, store](const QModelIndex &, int first, int last) {
        for (int row = first; row <= last; ++row)
            m_added.append(store->keyAt(row));
    });
    connect(store, &QAbstractItemModel::dataChanged, this,
            [this, store](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                // The pass writes messages through the same store, and without m_storing each
                // write would queue its own row again. A change of the tick alone cannot alter a
                // message, so it is skipped too.
                if (m_storing || roles == QList<int>{ListRows::TickedRole})
                    return;
                for (int row = from.row(); row <= to.row() && row < store->size(); ++row)
                    m_changedRows.insert(store->keyAt(row));
            });
    // After a reset the cached facts and the log-key index may describe tasks that are gone. The
    // flag makes the next pass visit all rows and rebuild the waiting lists as well.
    connect(store, &QAbstractItemModel::modelReset, this, [this] {
        m_everyRow = true;
        m_facts.clear();
        m_tasksOfLogKey.clear();
    });

    const QString title = JsonRead::text(arguments.value(QStringLiteral("title")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // makeBottomBar() runs while these options are built and sets m_selectAll, m_deleteText and
    // m_retryAll, which the redraw() below needs. The default title applies only when the argument
    // is absent, not when it is present but empty.
    layout->addWidget(new PageFrame(
        body, PageFrameOptions{
                  .title = arguments.contains(QStringLiteral("title")) ? title : QStringLiteral("发布任务"),
                  .actions = {m_searchBox},
                  .bottomBar = makeBottomBar(),
                  .hideBackButton = JsonRead::boolean(arguments.value(QStringLiteral("hide_back_button")), false),
                  .bodyPadding = QMargins(15, 10, 15, kBottomBarHeight),
              }));

    // The timer is only prepared here; start() sets it going once the first loads are over.
    m_logTimer.setInterval(logIntervalMs);
    connect(&m_logTimer, &QTimer::timeout, this, &PublishTasksPage::pollLog);
    redraw();
    start();
}

PublishTasksPage::~PublishTasksPage()
{
    m_logTimer.stop();
}

// The bar's buttons share the page's selection: the first two differ only in the draft flag given
// to deleteSelected(), while the third ignores the selection.
QWidget *PublishTasksPage::makeBottomBar()
{
    auto *bar = new SelectionBar(QStringLiteral("publishBottomBar"), [this](bool on) {
        m_selection.selectAll(on);
        redraw();
    });
    m_selectAll = bar->selectAllBox();
    bar->addAction(QStringLiteral("放回草稿"), Style::indigoAccent, [this] { deleteSelected(true); },
                   QStringLiteral("draftButton"), writingIcon(QStringLiteral("draft"), Style::indigoAccent));
    m_deleteLink = bar->addAction(QStringLiteral("删除任务"), Style::redAccent, [this] { deleteSelected(false); },
                                  QStringLiteral("deleteButton"), commonIcon(QStringLiteral("delete"), Style::redAccent));
    // The label inside the delete link is kept because redraw() changes its wording with the tab.
    m_deleteText = m_deleteLink->findChild<TextLabel *>();
    m_deleteText->setObjectName(QStringLiteral("deleteText"));
    m_retryAll = bar->addAction(QStringLiteral("全部重试"), Style::indigoAccent, [this] { retryAll(); },
                                QStringLiteral("retryAllButton"), writingIcon(QStringLiteral("retry"), Style::indigoAccent),
                                QStringLiteral("一键重试所有失败任务"));
    return bar;
}

// Both loads are started before the wait, since a QCoro task runs as soon as it is called, so the
// list and the log are fetched side by side.
QCoro::Task<> PublishTasksPage::start()
{
    QPointer self(this);
    showStatusToastFor(this);
    std::vector<QCoro::Task<BackendReply>> loads;
    loads.push_back(m_grid->reset());
    loads.push_back(firstLogRead());
    co_await awaitFirstLoads(this, std::move(loads));
    if (!self)
        co_return;
    redraw();
    // The outcome of the loads is not looked at, so the poll starts after a failed first read too
    // and can fill the log later.
    m_logTimer.start();
}

// Marks the log as being read, so that a pollLog() call during the first load returns at once. It
// does not redraw: start() does so after both loads.
QCoro::Task<BackendReply> PublishTasksPage::firstLogRead()
{
    QPointer self(this);
    m_logInFlight = true;
    const quint64 generation = m_logGeneration;
    const BackendReply reply = co_await getPublishLog();
    // A failed log read is silent: the join hears success either way.
    const BackendReply success(QJsonObject{{QStringLiteral("code"), 0}});
    if (!self)
        co_return success;
    m_logInFlight = false;
    if (reply.ok() && generation == m_logGeneration)
        m_log = reply.object(QStringLiteral("cron_msg"));
    co_return success;
}

// The generation is noted before sending and compared on arrival. For example, a read sent at
// generation 0 is dropped if a retry has raised it to 1 meanwhile; the next tick reads at 1 and is
// applied.
QCoro::Task<> PublishTasksPage::pollLog()
{
    QPointer self(this);
    if (m_logInFlight)
        co_return;
    m_logInFlight = true;
    const quint64 generation = m_logGeneration;
    const BackendReply reply = co_await getPublishLog();
    if (!self)
        co_return;
    // Cleared before the reply is judged, so a failed or outdated read does not block the
    // following ticks.
    m_logInFlight = false;
    // A read sent before a retry may still hold the retried tasks' old errors.
    if (!reply.ok() || generation != m_logGeneration)
        co_return;
    // The whole log is replaced; storeMessages() compares it with the one it last applied, so an
    // unchanged log costs no pass over the rows.
    m_log = reply.object(QStringLiteral("cron_msg"));
    redraw();
}

// The query is copied into the coroutine before the wait. Nothing of the page is read afterwards,
// which is why no QPointer is needed here.
QCoro::Task<BackendReply> PublishTasksPage::fetchPage(int page)
{
    const qint64 gid = m_gid;
    const PublishTab tab = m_tab;
    const QString search = m_search;
    auto reply = co_await searchPublishTasks(page, gid, tab, search);
    co_return reply;
}

// Loads the list again from its start for the current tab and search text. The selection is
// emptied and drawn before the request, since its ids and its select-all state refer to the list
// being replaced.
QCoro::Task<> PublishTasksPage::reload()
{
    QPointer self(this);
    m_selection = SelectionState();
    redraw();
    showStatusToastFor(this);
    const BackendReply reply = co_await m_grid->reset();
    if (!self)
        co_return;
    if (reply.ok())
        dismissStatusToast();
    else
        showErrorToast(reply.msg());
    redraw();
}

// m_tab must be set before reload(), because fetchPage() reads it when the grid asks for the first
// page.
QCoro::Task<> PublishTasksPage::changeTab(PublishTab tab)
{
    m_tab = tab;
    m_tabs->setCurrent(tabValue(tab));
    co_await reload();
}

QCoro::Task<> PublishTasksPage::search()
{
    m_search = m_typed;
    co_await reload();
}

// The card starts with an empty task and its callbacks receive an id, so nothing here ties it to
// one task and bindCard() can give it another.
QWidget *PublishTasksPage::makeCard()
{
    return new PublishTaskCard(QJsonObject(), {
                                               .onTick = [this](qint64 id, bool ticked) { tick(id, ticked); },
                                               .onOpen = [this](qint64 id) { openArticle(id); },
                                               .onGroup = [this](qint64 id) { openGroup(id); },
                                               .onRetry = [this](qint64 id) { retry(id); },
                                               .onDraft = [this](qint64 id) { removeOne(id, true); },
                                               .onDelete = [this](qint64 id) { removeOne(id, false); },
                                           });
}

// Works out the message from the log itself instead of reading the row's stored msg, so a card
// bound before the next pass already shows the right line. The store is not written here.
void PublishTasksPage::bindCard(PublishTaskCard *card, int row)
{
    const QJsonObject &task = m_grid->store()->at(row);
    const TaskFacts &facts = factsOf(m_grid->store()->keyAt(row), task);
    const QString message = publishTaskMessage(task, m_log, QDateTime::currentDateTime(), facts.logKey, facts.due);
    card->setTask(task, publishTaskStatus(task, message));
    card->setTicked(m_selection.showsTicked(m_grid->store()->keyAt(row), SelectionState::DisplayRule::Servers));
}

PublishTaskCard *PublishTasksPage::cardOf(qint64 id) const
{
    return qobject_cast<PublishTaskCard *>(m_grid->tileOf(id));
}

void PublishTasksPage::tick(qint64 id, bool ticked)
{
    m_selection.setTicked(id, ticked);
    redraw();
}

// The row is looked up at the time of the click; if the task is no longer loaded, nothing opens.
void PublishTasksPage::openArticle(qint64 id)
{
    const QJsonObject task = m_grid->row(id);
    if (task.isEmpty())
        return;
    openRoute(QStringLiteral("/article/edit"),
              QJsonObject{{QStringLiteral("article_id"), JsonRead::integer(task.value(QStringLiteral("article_id")), 0)}});
}

void PublishTasksPage::openGroup(qint64 id)
{
    const QJsonObject task = m_grid->row(id);
    if (task.isEmpty())
        return;
    openRoute(QStringLiteral("/article/publish"),
              QJsonObject{{QStringLiteral("gid"), JsonRead::integer(task.value(QStringLiteral("gid")), 0)},
                          {QStringLiteral("title"), JsonRead::text(task.value(QStringLiteral("title")))}});
}

// Asks first, then hands over to removeConfirmed(). On the published tab the wording speaks of log
// entries instead of tasks.
QCoro::Task<> PublishTasksPage::deleteSelected(bool draft)
{
    QPointer self(this);
    if (m_selection.isEmpty()) {
        showInfoToast(QStringLiteral("请选择任务"));
        co_return;
    }
    const QString what = m_tab == PublishTab::Published ? QStringLiteral("日志") : QStringLiteral("任务");
    // The selection, search text and tab are copied before the question is shown, so the answer
    // applies to what was selected then, even if the page changes while the dialog is open.
    PublishTaskDeletion deletion{
        .selection = m_selection, .gid = m_gid, .search = m_search, .tab = m_tab, .draft = draft};
    const QString title = draft ? QStringLiteral("放回草稿") : QStringLiteral("删除") + what;
    const QString message = draft ? QStringLiteral("删除发布任务并将文章放回草稿")
                                  : QStringLiteral("此操作无法撤销，是否确认删除选中") + what + u'？';
    const bool confirmed = co_await askToConfirm(this, title, message);
    if (!self || !confirmed)
        co_return;
    co_await removeConfirmed(deletion);
}

// Takes the deletion by value because it is needed after the waits. The selection and the rows
// stay untouched when the request fails.
QCoro::Task<> PublishTasksPage::removeConfirmed(PublishTaskDeletion deletion)
{
    QPointer self(this);
    showStatusToastFor(this);
    const BackendReply reply = co_await deletePublishTasks(deletion);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    // With every task selected all but the exceptions went, loaded or not, and nothing stays
    // selected; otherwise the ticked ones.
    if (deletion.selection.check_all)
        m_selection = SelectionState();
    else
        m_selection.forget(QSet<qint64>(deletion.selection.check_ids.cbegin(), deletion.selection.check_ids.cend()));
    // The grid gets the copied selection, since m_selection has just given up these ids. The
    // status toast is dismissed only when the grid returns true.
    const bool shown = co_await m_grid->removeSelected(deletion.selection);
    if (!self)
        co_return;
    redraw();
    if (shown)
        dismissStatusToast();
}

QCoro::Task<> PublishTasksPage::retry(qint64 id)
{
    QPointer self(this);
    showStatusToastFor(this);
    const BackendReply reply = co_await retryPublishTasks(id);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    // Raised even if the row has left the list, because a log read already under way may hold the
    // old error in either case.
    ++m_logGeneration;
    QJsonObject task = m_grid->row(id);
    if (task.isEmpty())
        co_return;
    // The old log entry must go along with the row's msg: if it stayed, the next pass would work
    // out the old message again and write it back. The key is computed from the row before it is
    // changed.
    m_log.remove(publishLogKey(task));
    task.insert(QStringLiteral("status"), 0);
    task.insert(QStringLiteral("msg"), QString());
    m_grid->replace(id, task);
    redraw();
}

// Wraps a single id in a selection of its own, so the card's buttons use the same request as the
// bottom bar without touching what the user has ticked.
QCoro::Task<> PublishTasksPage::removeOne(qint64 id, bool draft)
{
    QPointer self(this);
    showStatusToastFor(this, draft ? QString() : QStringLiteral("删除任务"));
    SelectionState one;
    one.check_ids = {id};
    PublishTaskDeletion deletion;
    deletion.selection = one;
    deletion.tab = m_tab;
    deletion.draft = draft;
    const BackendReply reply = co_await deletePublishTasks(std::move(deletion));
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    m_grid->remove(id);
    // Without this the selection would go on holding the id of a task that is no longer in the
    // list.
    m_selection.forget({id});
    redraw();
    dismissStatusToast();
}

// Sends 0 in place of a task id. As this can affect tasks that are not loaded, the whole log is
// dropped and the list loaded again, where retry() patches one row.
QCoro::Task<> PublishTasksPage::retryAll()
{
    QPointer self(this);
    showStatusToastFor(this);
    const BackendReply reply = co_await retryPublishTasks(0);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    ++m_logGeneration;
    m_log = QJsonObject();
    co_await reload();
}

// Returns the cached facts while title, article id and send time are unchanged, else works them
// out again. The reference points into m_facts and may be invalid after the next insertion, so use
// it before calling this for another task.
const PublishTasksPage::TaskFacts &PublishTasksPage::factsOf(qint64 key, const QJsonObject &task)
{
    const QString title = JsonRead::text(task.value(QStringLiteral("title")));
    const qint64 articleId = JsonRead::integer(task.value(QStringLiteral("article_id")), 0);
    const QString sendTime = JsonRead::text(task.value(QStringLiteral("send_time")));
    auto it = m_facts.find(key);
    if (it != m_facts.end() && it->title == title && it->articleId == articleId && it->sendTime == sendTime)
        return *it;
    // The task is taken off its old log key first; otherwise a change of that entry would still
    // pass a task that no longer uses it.
    if (it != m_facts.end())
        m_tasksOfLogKey.remove(it->logKey, key);
    // A send time that cannot be read leaves dueMs empty, so passRow() does not put such a task
    // among the waiting ones.
    const QDateTime due = readSendTime(sendTime);
    TaskFacts facts{title, articleId, sendTime, publishLogKey(task), due,
                    due.isValid() ? std::optional(due.toMSecsSinceEpoch()) : std::nullopt};
    // The key is indexed before facts is moved into the hash on the next line.
    m_tasksOfLogKey.insert(facts.logKey, key);
    return *m_facts.insert(key, std::move(facts));
}

void PublishTasksPage::passRow(int row, const QDateTime &now, QList<QJsonObject> &changed)
{
    ListRows *store = m_grid->store();
    const QJsonObject &task = store->at(row);
    const qint64 key = store->keyAt(row);
    const TaskFacts &facts = factsOf(key, task);
    const QString message = publishTaskMessage(task, m_log, now, facts.logKey, facts.due);
    // A time equal to now still counts as waiting, matching the strict comparison in
    // storeMessages(). With a due time of 5000 ms the task waits at 5000 and is passed again at
    // 5001.
    if (message.isEmpty() && facts.dueMs && !(facts.due < now)) {
        const auto known = m_waitingDue.constFind(key);
        // The same time is not queued twice. If it moves from 5000 to 9000, a second entry is
        // added and m_waitingDue holds 9000; the entry for 5000 stays until its time comes.
        if (known == m_waitingDue.constEnd() || *known != *facts.dueMs) {
            m_waitingDue.insert(key, *facts.dueMs);
            m_waiting.emplace(*facts.dueMs, key);
        }
    }
    // The changed copy is collected, not stored here, because task refers to the store's own row
    // and the caller is still going through the rows.
    if (task.value(QStringLiteral("msg")) != QJsonValue(message)) {
        QJsonObject shown = task;
        shown.insert(QStringLiteral("msg"), message);
        changed.append(shown);
    }
}

void PublishTasksPage::storeMessages(const QDateTime &now)
{
    ListRows *store = m_grid->store();
    QList<QJsonObject> changed;
    // A full pass starts the waiting lists afresh, as the old entries may name tasks of the
    // previous list; passRow() fills them again.
    if (m_everyRow) {
        m_waiting.clear();
        m_waitingDue.clear();
        for (int row = 0; row < store->size(); ++row)
            passRow(row, now, changed);
    } else {
        // The rows added or changed, the rows whose log entry changed and the rows whose send
        // time has come.
        QSet<qint64> keys(m_added.cbegin(), m_added.cend());
        keys.unite(m_changedRows);
        if (m_log != m_passLog) {
            const auto entryChanged = [&](const QString &logKey) {
                for (auto it = m_tasksOfLogKey.constFind(logKey); it != m_tasksOfLogKey.cend() && it.key() == logKey; ++it)
                    keys.insert(it.value());
            };
            // Two loops are needed to find all differences. From {a:1, b:2} to {a:1, c:3}, this
            // one finds c, which is new, and the next finds b, which has gone; a is left alone.
            for (auto it = m_log.constBegin(); it != m_log.constEnd(); ++it) {
                if (m_passLog.value(it.key()) != it.value())
                    entryChanged(it.key());
            }
            for (auto it = m_passLog.constBegin(); it != m_passLog.constEnd(); ++it) {
                if (!m_log.contains(it.key()))
                    entryChanged(it.key());
            }
        }
        const qint64 nowMs = now.toMSecsSinceEpoch();
        // The map is ordered by time, so the loop can stop at the first task that is not yet due.
        while (!m_waiting.empty() && m_waiting.begin()->first < nowMs) {
            const auto [dueMs, key] = *m_waiting.begin();
            m_waiting.erase(m_waiting.begin());
            // The task's current time is forgotten only if it is the one just reached. An old
            // entry for 5000 must not erase a newer wait for 9000.
            if (const auto known = m_waitingDue.constFind(key); known != m_waitingDue.constEnd() && *known == dueMs)
                m_waitingDue.erase(known);
            keys.insert(key);
        }
        for (const qint64 key : std::as_const(keys)) {
            // A key noted earlier may belong to a row removed since; it then has no row and is
            // skipped.
            const int row = store->rowOf(key);
            if (row >= 0)
                passRow(row, now, changed);
        }
    }
    // The store's change signal arrives during replace(), so the flag has to cover the whole loop.
    m_storing = true;
    for (const QJsonObject &task : std::as_const(changed))
        m_grid->replace(RecordList::idOf(task), task);
    m_storing = false;
    m_everyRow = false;
    m_changedRows.clear();
    m_added.clear();
    // Remembered only after the messages are stored: the next pass takes its differences from this
    // log.
    m_passLog = m_log;
}

void PublishTasksPage::redraw()
{
    // The status lines first: what they find stays in the loaded tasks.
    const QDateTime now = QDateTime::currentDateTime();
    storeMessages(now);
    ListRows *store = m_grid->store();
    for (QWidget *widget : m_grid->cardGrid()->cards()) {
        auto *card = static_cast<PublishTaskCard *>(widget);
        // Cards are matched to rows by task id. A card whose task is not in the store is left as
        // it is.
        const int row = store->rowOf(card->taskId());
        if (row < 0)
            continue;
        const QJsonObject &task = store->at(row);
        const PublishTaskStatus status = publishTaskStatus(task, JsonRead::text(task.value(QStringLiteral("msg"))));
        // A card is filled again only when its status differs, so the poll leaves unchanged cards
        // alone. The tick is set every time, as it comes from the selection and not from the
        // status.
        if (!(card->status() == status))
            card->setTask(task, status);
        card->setTicked(m_selection.showsTicked(card->taskId(), SelectionState::DisplayRule::Servers));
    }
    const bool empty = m_grid->showsNothing();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    // Shows loaded tasks against the total, such as 20/45 after the first 20 of 45 have been
    // loaded.
    m_count->setText(QStringLiteral("共发现 ") + QString::number(store->size()) + u'/' +
                     QString::number(m_grid->total()) + QStringLiteral(" 个任务"));
    placeCount();
    m_selectAll->setValue(m_selection.showsAllTicked());
    const bool published = m_tab == PublishTab::Published;
    m_deleteText->setText(published ? QStringLiteral("删除日志") : QStringLiteral("删除任务"));
    m_retryAll->setVisible(!published);
}

// Called for scroll moves and from redraw(). At offset 9 the count shows, at 10 it is hidden.
void PublishTasksPage::placeCount()
{
    m_count->setVisible(m_scrollOffset < kCountShownBelow);
}
