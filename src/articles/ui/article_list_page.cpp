/*
 * Shows the model's articles in recycled rows and keeps the tabs, count, footer and bulk bar in
 * step with it. Requests follow one pattern: the model gives a ticket, the request is awaited, and
 * the model judges the reply by that ticket, so a reply it no longer wants ends as Dropped.
 * redraw() then paints the result, may bring back the task poll and queues checkFooter(), which
 * loads the next page when the footer is in view. Coroutines check a QPointer to the page before
 * using members after a wait.
 */
#include "articles/ui/article_list_page.h"

#include "articles/ui/article_bulk_bar.h"
#include "articles/ui/article_row.h"
#include "base/json_read.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/header_search.h"
#include "common/forms/labelled_checkbox.h"
#include "common/lists/recycled_card_grid.h"
#include "common/navigation/navigation.h"
#include "common/overlay/overlay.h"
#include "common/style/tap_area.h"
#include "common/style/style.h"
#include "common/style/text_label.h"
#include "common/forms/toggle_tabs.h"
#include "common/style/ui_helpers.h"
#include "frame/page_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr int kFooterHeight = 44;
// Wider than any window: the cards stand in one column.
constexpr int kOneColumn = 1 << 20;
} // namespace

// The order of the steps matters: the filter is set before the tabs read the model's tab, the
// select-all box exists before the bulk bar takes it, and the bar before the frame takes its link
// and button. redraw() uses nearly all of them and so comes near the end.
ArticleListPage::ArticleListPage(const QJsonObject &arguments, QWidget *parent)
    : QWidget(parent), m_arguments(arguments)
{
    setObjectName(QStringLiteral("articleListPage"));
    m_model.setFilter(ArticleFilter::fromArguments(m_arguments));

    m_search = new HeaderSearch({
        .hint = QStringLiteral("搜索文章标题..."),
        .width = 270,
        .onChange = [this](const QString &text) { m_typed = text; },
        .onSearch = [this] { search(); },
    });

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("articleListBody"));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(10);
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 0, 0, 0);
    m_tabs = new ToggleTabs({{QStringLiteral("0"), QStringLiteral("草稿")},
                             {QStringLiteral("1"), QStringLiteral("已发布")},
                             {QStringLiteral("2"), QStringLiteral("任务")}},
                            QString::number(m_model.tab()), [this](const QString &value) { onTabTapped(value); });
    m_tabs->setObjectName(QStringLiteral("articleTabs"));
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    m_count = UiHelpers::smallWrapText(QString(), {}, 1);
    m_count->setObjectName(QStringLiteral("articleCount"));
    tabRow->addWidget(m_count, 0, Qt::AlignVCenter);
    bodyLayout->addLayout(tabRow);

    m_empty = new EmptyStateView(ArticleListModel::emptyText());
    m_empty->setObjectName(QStringLiteral("articlesEmpty"));
    m_empty->hide();
    bodyLayout->addWidget(m_empty, 1);

    m_rowsHolder = new QWidget;
    m_rowsHolder->setObjectName(QStringLiteral("articleRows"));
    QPalette holderPalette = m_rowsHolder->palette();
    holderPalette.setColor(QPalette::Window, Style::surface);
    m_rowsHolder->setPalette(holderPalette);
    m_rowsHolder->setAutoFillBackground(true);
    auto *rowsLayout = new QVBoxLayout(m_rowsHolder);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    // The grid asks makeRow() for a card when it needs one and bindRow() to fill it, so a card can
    // show different articles over time. The huge tile width, 1,048,576, is what holds the grid to
    // one column.
    m_grid = new RecycledCardGrid(&m_model, {
                                                .metrics = {.maxTileWidth = kOneColumn,
                                                            .tileHeight = ArticleRow::rowHeight,
                                                            .spacing = 0},
                                                .makeCard = [this] { return makeRow(); },
                                                .bind = [this](QWidget *card, int row) {
                                                    // The cast holds because the grid's cards come only
                                                    // from makeRow(), which returns an ArticleRow.
                                                    bindRow(static_cast<ArticleRow *>(card), row);
                                                },
                                            });
    m_grid->setObjectName(QStringLiteral("articleCards"));
    rowsLayout->addWidget(m_grid);
    m_footer = UiHelpers::smallWrapText(QString(), {}, 1);
    m_footer->setObjectName(QStringLiteral("articleFooter"));
    m_footer->setAlignment(Qt::AlignCenter);
    m_footer->setFixedHeight(kFooterHeight);
    rowsLayout->addWidget(m_footer);
    rowsLayout->addStretch(1);
    m_list = UiHelpers::verticalScroll(m_rowsHolder);
    m_list->setObjectName(QStringLiteral("articleList"));
    m_grid->setScrollArea(m_list);
    // The footer's place in view depends on the height of the viewport and on that of the rows, so
    // eventFilter() watches both for a resize.
    m_list->viewport()->installEventFilter(this);
    m_rowsHolder->installEventFilter(this);
    bodyLayout->addWidget(m_list, 1);

    // Bottom bar: the select-all box and the bulk actions.
    m_selectAll = new LabelledCheckbox({
        .label = UiHelpers::plainText(QStringLiteral("全选"), {}, 1, Style::text87),
        .onChange = [this](bool on) { changeSelectAll(on); },
        .followsEveryUpdate = true,
    });
    m_selectAll->setObjectName(QStringLiteral("selectAllBox"));
    m_bulkBar = new ArticleBulkBar(this, m_selectAll);

    const QString title = JsonRead::text(m_arguments.value(QStringLiteral("title")));
    m_frame = new PageFrame(body, PageFrameOptions{
                                      .title = title.isEmpty() ? QStringLiteral("全部文章") : title,
                                      .actions = {m_search, m_bulkBar->importLink(), m_bulkBar->writeButton()},
                                      .bottomBar = m_bulkBar,
                                      .hideBackButton = JsonRead::boolean(
                                          m_arguments.value(QStringLiteral("hide_back_button")), false),
                                      .bodyPadding = QMargins(15, 10, 15, 55),
                                  });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    // Only the interval is set here; the poll first runs once startTaskPolling() is called.
    m_poll.setInterval(pollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &ArticleListPage::pollArticleTasks);
    // With a zero interval the check waits until control is back in the event loop, and several
    // requests made before that, as during scrolling, end in a single check.
    m_footerCheck.setSingleShot(true);
    m_footerCheck.setInterval(0);
    connect(&m_footerCheck, &QTimer::timeout, this, &ArticleListPage::checkFooter);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_footerCheck.start(); });
    redraw();
    // Runs only up to its first wait, so the constructor returns before the first page has
    // arrived.
    start();
}

// The grid is deleted by hand because m_model, a member, is destroyed before the QWidget base
// deletes its children. Left to the base, the grid would outlive the model it points to.
ArticleListPage::~ArticleListPage()
{
    m_poll.stop();
    m_footerCheck.stop();
    // The cards go before the model they show.
    delete m_grid;
}

// Callers have to allow for null, as onTickRequested() does.
ArticleRow *ArticleListPage::row(qint64 id) const
{
    return static_cast<ArticleRow *>(m_grid->card(id));
}

QList<ArticleRow *> ArticleListPage::rows() const
{
    QList<ArticleRow *> out;
    for (QWidget *card : m_grid->cards())
        out.append(static_cast<ArticleRow *>(card));
    return out;
}

// Signals are connected here, once for each card, and not in bindRow(): a card is bound again and
// again, and every further connection would handle the same click once more. The signals carry the
// article's id, so they stay right when the card is reused.
QWidget *ArticleListPage::makeRow()
{
    auto *card = new ArticleRow;
    connect(card, &ArticleRow::tickRequested, this, &ArticleListPage::onTickRequested);
    connect(card, &ArticleRow::openRequested, this, [this](qint64 articleId) { openArticle(articleId); });
    return card;
}

void ArticleListPage::bindRow(ArticleRow *card, int row)
{
    const QJsonObject &article = m_model.at(row);
    card->setArticle(article);
    // Ticked by the id the card acts on.
    card->setTicked(m_model.isTicked(JsonRead::integer(article.value(QStringLiteral("id")), 0)));
}

QCoro::Task<> ArticleListPage::start()
{
    QPointer self(this);
    showStatusToastFor(this);
    const ArticleListModel::Outcome outcome = co_await loadArticlePage(1);
    if (!self)
        co_return;
    // Set after a failed load too. Until then redraw() keeps the list in view and checkFooter()
    // does nothing.
    m_started = true;
    redraw();
    // A dropped load leaves the status toast alone, as it may by now belong to the request that
    // took its place. The other loads on this page follow the same rule.
    if (outcome != ArticleListModel::Outcome::Dropped)
        dismissStatusToast();
    // The task tab may have been opened during the wait and have started the poll already.
    if (!m_holdsTimer)
        startTaskPolling();
}

// With no page given, as from checkFooter(), the model picks the next one; with no tab given, it
// stays with its own choice.
QCoro::Task<ArticleListModel::Outcome> ArticleListPage::loadArticlePage(std::optional<qint64> page,
                                                                        std::optional<int> tab)
{
    QPointer self(this);
    // The typed text enters the filter only with a first page, so that later pages continue the
    // same search. If the list was loaded for "a" and "b" has been typed since, scrolling still
    // fetches page 2 of "a".
    if (page && *page <= 1) {
        ArticleFilter filter = m_model.filter();
        filter.keywords = m_typed;
        m_model.setFilter(filter);
    }
    const std::optional<ArticleListModel::Ticket> ticket = m_model.beginPageLoad(page, tab);
    if (!ticket)
        co_return ArticleListModel::Outcome::Dropped;
    // A new first page lifts an earlier refusal, and the redraw shows at once what beginPageLoad()
    // changed, without waiting for the reply.
    if (ticket->page <= 1) {
        m_nextPageRefused = false;
        redraw();
    }
    const ArticleSearch request = m_model.pageSearch(*ticket);
    const BackendReply reply = co_await searchArticles(ArticleListModel::pageSize, request);
    if (!self)
        co_return ArticleListModel::Outcome::Dropped;
    const ArticleListModel::Outcome outcome = m_model.applyPage(*ticket, reply);
    // The redraw below queues checkFooter(), which reads m_nextPageRefused before it asks for
    // another page.
    if (outcome == ArticleListModel::Outcome::Failed) {
        // A failed next page waits for the person to scroll to the end again; asked for at
        // once it would fail at once, each time with a toast that blocks the window.
        if (ticket->page > 1)
            m_nextPageRefused = true;
        showErrorToast(reply.msg());
    }
    if (outcome != ArticleListModel::Outcome::Dropped)
        redraw();
    co_return outcome;
}

QCoro::Task<> ArticleListPage::reloadFirstPage()
{
    co_await loadArticlePage(1);
}

void ArticleListPage::startTaskPolling()
{
    m_holdsTimer = true;
    m_poll.start();
}

// Leaves m_holdsTimer set. redraw() reads a set flag with a stopped timer as a poll to bring back,
// once the list has rows and nothing is selected.
void ArticleListPage::stopTaskPolling()
{
    m_poll.stop();
}

// Runs at each tick of the timer. Without a ticket from the model the tick is skipped; with one,
// pollsTasks() decides between the task request and a search of the articles. A poll that brings
// nothing to apply ends silently, without a toast or a redraw.
QCoro::Task<> ArticleListPage::pollArticleTasks()
{
    QPointer self(this);
    const std::optional<ArticleListModel::Ticket> ticket = m_model.beginPoll();
    if (!ticket)
        co_return;
    BackendReply reply;
    if (m_model.pollsTasks(*ticket)) {
        const BackendReply tasks = co_await searchArticleTasks();
        if (!self)
            co_return;
        reply = tasks;
    } else {
        const ArticleSearch request = m_model.pollSearch();
        const BackendReply running = co_await searchArticles(ArticleListModel::pollLimit, request);
        if (!self)
            co_return;
        reply = running;
    }
    // Both branches arrive here, with a failed reply too. A new early return above would have to
    // call this as well, unless the page is gone, or the model would still count the poll as
    // running.
    m_model.endPoll(*ticket);
    if (m_model.applyPoll(*ticket, reply) == ArticleListModel::Outcome::Applied)
        redraw();
}

void ArticleListPage::markQueued(const QList<qint64> &ids, const QString &task)
{
    m_model.markQueued(ids, task);
    redraw();
}

// Lets a caller alter the model without forgetting the redraw. The function is run at once and not
// kept, so it may capture the caller's locals by reference.
void ArticleListPage::changeModel(const std::function<void(ArticleListModel &)> &change)
{
    change(m_model);
    redraw();
}

// The task tab is kept apart because its rows come from another request and a success there
// restarts the poll.
void ArticleListPage::onTabTapped(const QString &value)
{
    const int tab = value.toInt();
    if (tab == ArticleListModel::Tasks)
        openTaskTab();
    else
        changeTab(tab);
}

// The tab is not set here but passed on to beginPageLoad(), and the tab buttons follow in
// redraw(), which reads the tab back from the model.
QCoro::Task<> ArticleListPage::changeTab(int tab)
{
    QPointer self(this);
    showStatusToastFor(this);
    const ArticleListModel::Outcome outcome = co_await loadArticlePage(1, tab);
    if (!self)
        co_return;
    if (outcome != ArticleListModel::Outcome::Dropped)
        dismissStatusToast();
}

// The poll is stopped before the request and started again after a good reply. After a failure it
// is left to redraw() to bring it back under its own conditions.
QCoro::Task<> ArticleListPage::openTaskTab()
{
    QPointer self(this);
    stopTaskPolling();
    showStatusToastFor(this);
    const ArticleListModel::Ticket ticket = m_model.beginTaskTab();
    redraw();
    const BackendReply reply = co_await searchArticleTasks();
    if (!self)
        co_return;
    const ArticleListModel::Outcome outcome = m_model.applyTaskTab(ticket, reply);
    if (outcome == ArticleListModel::Outcome::Dropped)
        co_return;
    if (outcome == ArticleListModel::Outcome::Failed) {
        showInfoToast(reply.msg());
        redraw();
        co_return;
    }
    dismissStatusToast();
    redraw();
    startTaskPolling();
}

// Takes no text: loadArticlePage() picks up m_typed itself because it is asked for page 1.
QCoro::Task<> ArticleListPage::search()
{
    QPointer self(this);
    showStatusToastFor(this);
    const ArticleListModel::Outcome outcome = co_await loadArticlePage(1);
    if (!self)
        co_return;
    if (outcome != ArticleListModel::Outcome::Dropped)
        dismissStatusToast();
}

// The wait lasts as long as the editor is open, and the list may change in that time. The result
// is therefore applied by the article's id, not by a row number, and the model says whether a
// redraw is enough or the drafts have to be loaded again.
QCoro::Task<> ArticleListPage::openArticle(qint64 id)
{
    QPointer self(this);
    const QJsonObject arguments{{QStringLiteral("article_id"), id}};
    const QJsonValue result = co_await openRoute(QStringLiteral("/article/edit"), arguments);
    if (!self)
        co_return;
    const ArticleListModel::EditorResult applied = m_model.applyEditorResult(id, JsonRead::object(result));
    if (applied == ArticleListModel::EditorResult::ReloadDrafts) {
        co_await loadArticlePage(1, ArticleListModel::Drafts);
        co_return;
    }
    if (applied == ArticleListModel::EditorResult::Applied)
        redraw();
}

// Redraws after a refusal as well, which sets the box back to what isAllTicked() says. Nothing is
// awaited, so the work is done by the time the call returns.
QCoro::Task<bool> ArticleListPage::changeSelectAll(bool on)
{
    if (m_model.setAllTicked(on) == ArticleListModel::SelectAll::RefusedRunning)
        showInfoToast(ArticleListModel::selectAllRefusalText());
    redraw();
    co_return true;
}

// A tick through the box stops the poll while a selection is being made; one made in another way
// does not. Ticking one row and unticking it empties the selection, and the redraw below then
// starts the poll again.
void ArticleListPage::onTickRequested(qint64 id, bool ticked, bool viaBox)
{
    if (viaBox)
        stopTaskPolling();
    if (m_model.setTicked(id, ticked) == ArticleListModel::Tick::RefusedRunning) {
        // The box the person clicked goes back to what the selection holds.
        if (ArticleRow *card = row(id))
            card->setTicked(m_model.isTicked(id));
        showInfoToast(ArticleListModel::tickRefusalText());
    }
    redraw();
}

void ArticleListPage::redraw()
{
    // Setting the tab restyles its buttons: only when it changed.
    const QString tab = QString::number(m_model.tab());
    if (m_tabs->current() != tab)
        m_tabs->setCurrent(tab);
    m_bulkBar->setTab(m_model.tab());
    m_count->setText(m_model.countText());
    // While the back-end holds rows beyond those that left, the list stays and its footer asks
    // for them.
    const bool empty = m_model.isEmpty() && !m_model.refillsEmptied();
    // This condition and the next are exact opposites, so one of the two views is shown at any
    // time. Before the first reply it is the list, even though it has no rows yet.
    m_empty->setVisible(empty && m_started);
    m_list->setVisible(!empty || !m_started);
    m_footer->setText(m_model.footerText());
    m_footer->setVisible(!empty);
    m_selectAll->setValue(m_model.isAllTicked());

    // Drawing the first row brings back a poll that a tick stopped, once nothing is selected.
    if (!m_model.isEmpty() && m_holdsTimer && !m_poll.isActive() && m_model.selection().isEmpty())
        startTaskPolling();
    // New rows can move the footer into view or out of it without any scrolling, so each redraw
    // asks for a check.
    m_footerCheck.start();
}

// Only observes: the event goes on to the watched widget as usual.
bool ArticleListPage::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_list->viewport() || watched == m_rowsHolder) && event->type() == QEvent::Resize)
        m_footerCheck.start();
    return QWidget::eventFilter(watched, event);
}

// A page too short to push the footer out of view leads to another check through redraw(), so
// pages keep coming until the view is filled, the model has no more or a page is refused.
void ArticleListPage::checkFooter()
{
    if (!m_started || !m_model.canLoadMore() || !m_footer->isVisible())
        return;
    // Rows just drawn are placed, and the list resized around them, by layout requests still
    // queued (each may queue the next). The footer's place counts only once they have run: read
    // before, it stands where the old rows ended, and a tab tap or a search would ask for a page
    // nobody scrolled to.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The top of the footer measured from the top of the viewport. In a viewport 600 high a footer
    // at 900 is not reached yet, while one at 580, or exactly at 600, asks for the next page.
    const int top = m_footer->mapTo(m_list->viewport(), QPoint(0, 0)).y();
    if (top > m_list->viewport()->height()) {
        // Scrolled away from the end: reaching it again asks for a refused page once more.
        m_nextPageRefused = false;
        return;
    }
    if (!m_nextPageRefused)
        loadArticlePage();
}
