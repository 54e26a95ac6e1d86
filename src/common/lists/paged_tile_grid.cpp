#include "common/lists/paged_tile_grid.h"

#include "base/list_rows.h"
#include "common/lists/recycled_card_grid.h"
#include "common/lists/tile_grid.h"
#include "common/overlay/overlay.h"
#include "common/style/ui_helpers.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QJsonValue failureValue()
{
    return BackendReply::failure(BackendReply::localFailureCode, QString()).json();
}
} // namespace

PagedTileGrid::PagedTileGrid(PagedTileGridOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("pagedTileGrid"));
    m_store = new ListRows(SelectionState::DisplayRule::Servers, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    const TileGridMetrics metrics{.maxTileWidth = m_options.maxTileWidth,
                                  .tileHeight = m_options.tileHeight,
                                  .aspectRatio = m_options.aspectRatio,
                                  .spacing = m_options.spacing};
    Q_ASSERT(m_options.makeCard && m_options.bind);
    m_cards = new RecycledCardGrid(m_store, {
                                                .metrics = metrics,
                                                .makeCard = m_options.makeCard,
                                                .bind = m_options.bind,
                                                .moreCell = RecycledCardGridOptions::MoreCell::Tile,
                                                .loadingText = m_options.loadingText,
                                            });
    m_cards->setObjectName(QStringLiteral("pagedTiles"));
    layout->addWidget(m_cards);
    m_moreCell = m_cards->moreCell();

    m_check.setSingleShot(true);
    m_check.setInterval(0);
    connect(&m_check, &QTimer::timeout, this, &PagedTileGrid::checkLastCell);
    redraw();
}

PagedTileGrid::~PagedTileGrid()
{
    if (m_resetWaiters)
        m_resetWaiters->complete(failureValue());
}

QCoro::Task<BackendReply> PagedTileGrid::reset()
{
    QPointer self(this);
    ++m_generation;
    m_failed = false;
    if (m_loading) {
        // The page on its way belongs to the old generation: it is dropped when it lands, and
        // page 1 follows.
        if (!m_resetWaiters)
            m_resetWaiters.emplace();
        const PendingResult waiting = *m_resetWaiters;
        const QJsonValue value = co_await waiting;
        co_return BackendReply(value.toObject());
    }
    auto reply = co_await runLoad(1, m_generation, true);
    co_return reply;
}

QCoro::Task<bool> PagedTileGrid::removeSelected(SelectionState selection)
{
    QPointer self(this);
    // The rows it covers go at once, in one redraw.
    QSet<qint64> removed;
    for (int row = 0; row < m_store->rowCount(); ++row) {
        const qint64 key = m_store->keyAt(row);
        if (key > 0 && selection.includes(key))
            removed.insert(key);
    }
    if (!removed.isEmpty()) {
        m_rowsLeft = true;
        m_removed.unite(removed);
        m_store->removeAll(removed);
        forgetSelected(removed);
        m_total = std::max<qint64>(0, m_total - removed.size());
        redraw();
    }
    if (!selection.check_all)
        co_return true;
    // What is left of the list, and how many, only the back-end knows.
    const BackendReply reply = co_await reset();
    if (!self)
        co_return false;
    if (!reply.ok())
        showErrorToast(reply.msg());
    co_return reply.ok();
}

QCoro::Task<BackendReply> PagedTileGrid::loadNextPage()
{
    if (m_loading)
        co_return BackendReply(QJsonObject{{QStringLiteral("code"), 0}});
    // Until page 1 of this generation has come, the page asked for is a new first page.
    auto reply = co_await runLoad(nextPage(), m_generation, m_nextPage < 2);
    co_return reply;
}

int PagedTileGrid::nextPage() const
{
    const int pageSize = m_options.pageSize > 0 ? m_options.pageSize : m_longestPage;
    // Until page 1 of this generation has come, the rows held (prepended ones too) are of the
    // one before.
    if (m_nextPage < 2 || !(m_prepended || m_rowsLeft) || pageSize < 1)
        return m_nextPage;
    // The page holding the first row not held yet (rows held already are dropped from it), or
    // the one after it once that page brought nothing new.
    return int(rowCount() / pageSize) + 1 + m_emptySteps;
}

QCoro::Task<BackendReply> PagedTileGrid::runLoad(int page, quint64 generation, bool firstPage)
{
    QPointer self(this);
    m_loading = true;
    // Rows removed while a later page is on its way: the back-end may have answered with its
    // rows before or after they went, so the page is dropped and asked for again.
    const qsizetype removedBefore = m_removed.size();
    auto request = m_options.fetchPage(page);
    BackendReply reply = co_await std::move(request);
    if (!self)
        co_return reply;
    m_loading = false;
    const bool ofThisGeneration = generation == m_generation;
    const bool current = ofThisGeneration && (firstPage || m_removed.size() == removedBefore);
    if (current) {
        if (reply.ok()) {
            if (firstPage && m_scrollArea) {
                // A new first page starts at the top of the list.
                m_scrollingBack = true;
                m_scrollArea->verticalScrollBar()->setValue(0);
                m_scrollingBack = false;
            }
            m_total = reply.integer(QStringLiteral("total"));
            takeRows(reply.records(m_options.listKey), firstPage);
            m_nextPage = page + 1;
            m_failed = false;
        } else {
            m_failed = true;
            // The rows shown are of the generation before: its later pages are not this one's.
            if (firstPage)
                m_nextPage = 1;
        }
        redraw();
    } else if (ofThisGeneration) {
        // Dropped for the rows removed meanwhile: the load cell asks again.
        redraw();
    }
    emit pageSettled(page, current && reply.ok());
    if (!self)
        co_return reply;
    if (m_resetWaiters) {
        const PendingResult waiting = *m_resetWaiters;
        m_resetWaiters.reset();
        const BackendReply fresh = co_await runLoad(1, m_generation, true);
        waiting.complete(fresh.json());
    }
    co_return reply;
}

QJsonArray PagedTileGrid::rows() const
{
    QJsonArray out;
    for (const QJsonObject &record : m_store->records())
        out.append(record);
    return out;
}

qsizetype PagedTileGrid::rowCount() const
{
    return m_store->size();
}

void PagedTileGrid::takeRows(const QJsonArray &rows, bool firstPage)
{
    if (firstPage) {
        // A new first page: nothing of the rows before stays, drafts neither.
        m_store->resetTo({});
        m_removed.clear();
        m_exhausted = false;
        m_prepended = false;
        m_rowsLeft = false;
        m_emptySteps = 0;
        m_longestPage = 0;
    }
    m_longestPage = std::max<int>(m_longestPage, rows.size());
    QList<QJsonObject> fresh;
    fresh.reserve(rows.size());
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const std::optional<qint64> id = ListRows::idOf(row);
        if (id && m_removed.contains(*id))
            continue;
        fresh.append(row);
    }
    const int added = m_store->append(fresh);
    if (firstPage || added > 0) {
        m_emptySteps = 0;
    } else if ((m_prepended || m_rowsLeft) && m_emptySteps == 0 && rowCount() < m_total) {
        // The back-end changed beside this list: the following page is asked for once.
        m_emptySteps = 1;
    } else {
        m_exhausted = true;
    }
}

void PagedTileGrid::prepend(const QJsonArray &rows)
{
    // A row shown already moves to its place among the new ones, counted once.
    QList<QJsonObject> records;
    QSet<qint64> held;
    QSet<qint64> seen;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const std::optional<qint64> id = ListRows::idOf(row);
        if (id && m_store->contains(*id)) {
            held.insert(*id);
        } else if (!id || !seen.contains(*id)) {
            ++m_total;
            m_prepended = true;
        }
        if (id) {
            seen.insert(*id);
            m_removed.remove(*id);
        }
        records.append(row);
    }
    m_store->removeAll(held);
    m_store->prepend(records);
    redraw();
}

bool PagedTileGrid::remove(qint64 id)
{
    if (!m_store->contains(id))
        return false;
    m_store->remove(id);
    forgetSelected({id});
    m_rowsLeft = true;
    m_removed.insert(id);
    m_total = std::max<qint64>(0, m_total - 1);
    redraw();
    return true;
}

void PagedTileGrid::forgetSelected(const QSet<qint64> &ids)
{
    SelectionState kept = m_store->selection();
    if (kept.forget(ids))
        m_store->setSelection(kept);
}

bool PagedTileGrid::replace(qint64 id, const QJsonObject &row)
{
    if (id <= 0 || !m_store->replace(id, row))
        return false;
    redraw();
    return true;
}

QJsonObject PagedTileGrid::row(qint64 id) const
{
    return id > 0 ? m_store->record(id) : QJsonObject();
}

QWidget *PagedTileGrid::tileOf(qint64 id) const
{
    return id > 0 ? m_cards->card(id) : nullptr;
}

QCoro::Task<> PagedTileGrid::loadFromCell()
{
    QPointer self(this);
    const BackendReply reply = co_await loadNextPage();
    if (!self)
        co_return;
    if (!reply.ok())
        showFailureToast(m_options.failureToast, reply.msg());
}

QScrollArea *PagedTileGrid::placeInScroll(const QString &holderName, const QString &scrollName, int bottomMargin)
{
    auto *holder = new QWidget;
    holder->setObjectName(holderName);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, bottomMargin);
    column->addWidget(this);
    column->addStretch(1);
    QScrollArea *scroll = UiHelpers::verticalScroll(holder);
    scroll->setObjectName(scrollName);
    setScrollArea(scroll);
    return scroll;
}

void PagedTileGrid::setScrollArea(QScrollArea *area)
{
    if (m_scrollArea == area)
        return;
    if (m_scrollArea) {
        m_scrollArea->viewport()->removeEventFilter(this);
        disconnect(m_scrollArea->verticalScrollBar(), nullptr, this, nullptr);
    }
    m_scrollArea = area;
    m_viewport = area ? area->viewport() : nullptr;
    m_cards->setScrollArea(area);
    if (!area)
        return;
    area->viewport()->installEventFilter(this);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &PagedTileGrid::onUserScroll);
    scheduleCheck();
}

QScrollArea *PagedTileGrid::scrollArea() const
{
    return m_scrollArea.data();
}

bool PagedTileGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport is compared as an object: the scroll area may be on its way out.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Wheel || type == QEvent::Resize) && m_viewport && watched == m_viewport.data()) {
        if (type == QEvent::Wheel)
            onUserScroll();
        else
            scheduleCheck();
    }
    return QWidget::eventFilter(watched, event);
}

void PagedTileGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_scrollArea) {
        if (QScrollArea *area = UiHelpers::enclosingScrollArea(this))
            setScrollArea(area);
    }
    scheduleCheck();
}

void PagedTileGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    scheduleCheck();
}

void PagedTileGrid::onUserScroll()
{
    if (m_scrollingBack)
        return;
    // The user's own scroll is the one thing that tries a failed page again.
    m_failed = false;
    scheduleCheck();
}

void PagedTileGrid::redraw()
{
    m_cards->setMoreShown(hasMore());
    updateGeometry();
    scheduleCheck();
}

void PagedTileGrid::scheduleCheck()
{
    m_check.start();
}

bool PagedTileGrid::lastCellInView() const
{
    return isVisible() && m_cards->moreCellInView();
}

void PagedTileGrid::checkLastCell()
{
    if (!hasMore() || m_loading || m_failed)
        return;
    if (lastCellInView())
        loadFromCell();
}
