#include "common/lists/paged_tile_grid.h"

#include "common/overlay.h"
#include "common/record_list.h"
#include "common/text_label.h"
#include "common/lists/tile_grid.h"
#include "common/ui_helpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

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
    m_grid = new TileGrid({.maxTileWidth = m_options.maxTileWidth,
                           .tileHeight = m_options.tileHeight,
                           .aspectRatio = m_options.aspectRatio,
                           .spacing = m_options.spacing});
    m_grid->setObjectName(QStringLiteral("pagedTiles"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_moreCell = new QWidget;
    m_moreCell->setObjectName(QStringLiteral("loadMoreCell"));
    auto *cellLayout = new QVBoxLayout(m_moreCell);
    cellLayout->setContentsMargins(0, 0, 0, 0);
    m_loadingCard = new QWidget;
    m_loadingCard->setObjectName(QStringLiteral("loadingCard"));
    m_loadingCard->setAttribute(Qt::WA_StyledBackground);
    auto *cardLayout = new QHBoxLayout(m_loadingCard);
    cardLayout->setContentsMargins(12, 8, 12, 8);
    auto *text = new TextLabel(m_options.loadingText);
    text->setObjectName(QStringLiteral("loadingCardText"));
    text->setTextRole(QStringLiteral("small"));
    text->setMaxLines(1);
    text->setAlignment(Qt::AlignCenter);
    cardLayout->addWidget(text);
    cellLayout->addStretch(1);
    cellLayout->addWidget(m_loadingCard, 0, Qt::AlignHCenter);
    cellLayout->addStretch(1);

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
    auto reply = co_await runLoad(1, m_generation);
    co_return reply;
}

QCoro::Task<bool> PagedTileGrid::removeSelected(SelectionState selection)
{
    QPointer self(this);
    QList<qint64> removed;
    for (const QJsonValue &row : std::as_const(m_rows)) {
        const qint64 id = RecordList::idOf(row);
        if (selection.includes(id))
            removed.append(id);
    }
    for (const qint64 id : std::as_const(removed))
        remove(id);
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
    auto reply = co_await runLoad(nextPage(), m_generation);
    co_return reply;
}

int PagedTileGrid::nextPage() const
{
    const int pageSize = m_options.pageSize > 0 ? m_options.pageSize : m_longestPage;
    // Until page 1 of this generation has come, the rows held (prepended ones too) are of the
    // one before.
    if (m_nextPage < 2 || !m_prepended || pageSize < 1)
        return m_nextPage;
    return int(m_rows.size() / pageSize) + 1;
}

QCoro::Task<BackendReply> PagedTileGrid::runLoad(int page, quint64 generation)
{
    QPointer self(this);
    m_loading = true;
    auto request = m_options.fetchPage(page);
    BackendReply reply = co_await std::move(request);
    if (!self)
        co_return reply;
    m_loading = false;
    const bool current = generation == m_generation;
    if (current) {
        if (reply.ok()) {
            if (page < 2 && m_scrollArea) {
                // A new first page starts at the top of the list.
                m_scrollingBack = true;
                m_scrollArea->verticalScrollBar()->setValue(0);
                m_scrollingBack = false;
            }
            takeRows(reply.records(m_options.listKey), page < 2);
            m_total = reply.integer(QStringLiteral("total"));
            m_nextPage = page + 1;
            m_failed = false;
        } else {
            m_failed = true;
            // The rows shown are of the generation before: its later pages are not this one's.
            if (page < 2)
                m_nextPage = 1;
        }
        redraw();
    }
    emit pageSettled(page, current && reply.ok());
    if (!self)
        co_return reply;
    if (m_resetWaiters) {
        const PendingResult waiting = *m_resetWaiters;
        m_resetWaiters.reset();
        const BackendReply fresh = co_await runLoad(1, m_generation);
        waiting.complete(fresh.json());
    }
    co_return reply;
}

void PagedTileGrid::takeRows(const QJsonArray &rows, bool firstPage)
{
    if (firstPage) {
        for (QWidget *tile : std::as_const(m_tiles))
            tile->deleteLater();
        m_tiles.clear();
        m_rows = QJsonArray();
        m_removed.clear();
        m_exhausted = false;
        m_prepended = false;
        m_longestPage = 0;
    }
    m_longestPage = std::max<int>(m_longestPage, rows.size());
    int added = 0;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const qint64 id = RecordList::idOf(row);
        if (id != 0 && (m_removed.contains(id) || indexOf(id) >= 0))
            continue;
        m_rows.append(row);
        m_tiles.append(m_options.makeTile(row));
        ++added;
    }
    if (!firstPage && added == 0)
        m_exhausted = true;
}

int PagedTileGrid::indexOf(qint64 id) const
{
    if (id == 0)
        return -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (RecordList::idOf(m_rows.at(i)) == id)
            return i;
    }
    return -1;
}

void PagedTileGrid::prepend(const QJsonArray &rows)
{
    int at = 0;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const qint64 id = RecordList::idOf(row);
        const int held = indexOf(id);
        if (held >= 0) {
            // Already shown: it moves to its place among the new ones, counted once.
            m_rows.removeAt(held);
            m_tiles.at(held)->deleteLater();
            m_tiles.removeAt(held);
            if (held < at)
                --at;
        } else {
            ++m_total;
            m_prepended = true;
        }
        m_removed.remove(id);
        m_rows.insert(at, row);
        m_tiles.insert(at, m_options.makeTile(row));
        ++at;
    }
    redraw();
}

bool PagedTileGrid::remove(qint64 id)
{
    const int at = indexOf(id);
    if (at < 0)
        return false;
    m_rows.removeAt(at);
    QWidget *tile = m_tiles.takeAt(at);
    // The tile may be running the handler that removes it.
    tile->hide();
    tile->deleteLater();
    m_removed.insert(id);
    m_total = std::max<qint64>(0, m_total - 1);
    redraw();
    return true;
}

bool PagedTileGrid::replace(qint64 id, const QJsonObject &row)
{
    const int at = indexOf(id);
    if (at < 0)
        return false;
    m_rows.replace(at, row);
    if (m_options.updateTile) {
        m_options.updateTile(m_tiles.at(at), row);
    } else {
        QWidget *old = m_tiles.at(at);
        old->hide();
        old->deleteLater();
        m_tiles.replace(at, m_options.makeTile(row));
    }
    redraw();
    return true;
}

QJsonObject PagedTileGrid::row(qint64 id) const
{
    const int at = indexOf(id);
    return at < 0 ? QJsonObject() : m_rows.at(at).toObject();
}

QWidget *PagedTileGrid::tileOf(qint64 id) const
{
    const int at = indexOf(id);
    return at < 0 ? nullptr : m_tiles.at(at);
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
    if (m_scrollArea && watched == m_scrollArea->viewport()) {
        if (event->type() == QEvent::Wheel)
            onUserScroll();
        else if (event->type() == QEvent::Resize)
            scheduleCheck();
    }
    return QWidget::eventFilter(watched, event);
}

void PagedTileGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_scrollArea) {
        for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(ancestor)) {
                setScrollArea(area);
                break;
            }
        }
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
    m_loadingCard->setVisible(hasMore());
    QList<QWidget *> tiles = m_tiles;
    tiles.append(m_moreCell);
    m_grid->setTiles(tiles);
    updateGeometry();
    scheduleCheck();
}

void PagedTileGrid::scheduleCheck()
{
    m_check.start();
}

bool PagedTileGrid::lastCellInView() const
{
    if (!m_moreCell->isVisible())
        return false;
    if (!m_scrollArea)
        return true;
    QWidget *viewport = m_scrollArea->viewport();
    const QRect cell(m_moreCell->mapTo(viewport, QPoint(0, 0)), m_moreCell->size());
    return cell.intersects(viewport->rect());
}

void PagedTileGrid::checkLastCell()
{
    if (!hasMore() || m_loading || m_failed)
        return;
    if (lastCellInView())
        loadFromCell();
}
