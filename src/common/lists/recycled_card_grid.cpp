#include "common/lists/recycled_card_grid.h"

#include "base/list_rows.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

RecycledCardGrid::RecycledCardGrid(ListRows *rows, RecycledCardGridOptions options, QWidget *parent)
    : QWidget(parent), m_rows(rows), m_options(std::move(options))
{
    m_options.metrics.maxTileWidth = std::max(1, m_options.metrics.maxTileWidth);
    m_options.metrics.spacing = std::max(0, m_options.metrics.spacing);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    if (m_options.moreCell == RecycledCardGridOptions::MoreCell::Row) {
        // The loading text itself, across the width.
        TextLabel *text = UiHelpers::smallWrapText(QString(), {}, 1);
        text->setAlignment(Qt::AlignCenter);
        text->setParent(this);
        m_moreCell = text;
        m_moreContent = text;
    } else {
        m_moreCell = new QWidget(this);
    }
    m_moreCell->setObjectName(QStringLiteral("loadMoreCell"));
    if (m_options.moreCell == RecycledCardGridOptions::MoreCell::None)
        m_moreCell->hide();
    if (m_options.moreCell == RecycledCardGridOptions::MoreCell::Tile) {
        auto *cellLayout = new QVBoxLayout(m_moreCell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("loadingCard"));
        card->setAttribute(Qt::WA_StyledBackground);
        auto *cardLayout = new QHBoxLayout(card);
        cardLayout->setContentsMargins(12, 8, 12, 8);
        auto *text = new TextLabel(m_options.loadingText);
        text->setObjectName(QStringLiteral("loadingCardText"));
        text->setTextRole(QStringLiteral("small"));
        text->setMaxLines(1);
        text->setAlignment(Qt::AlignCenter);
        cardLayout->addWidget(text);
        cellLayout->addStretch(1);
        cellLayout->addWidget(card, 0, Qt::AlignHCenter);
        cellLayout->addStretch(1);
        card->hide();
        m_moreContent = card;
    }

    m_layoutTimer.setSingleShot(true);
    m_layoutTimer.setInterval(0);
    connect(&m_layoutTimer, &QTimer::timeout, this, &RecycledCardGrid::layoutCards);
    connect(m_rows, &QAbstractItemModel::modelReset, this, &RecycledCardGrid::onReset);
    connect(m_rows, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { onRowsInserted(first, last); });
    connect(m_rows, &QAbstractItemModel::rowsRemoved, this, &RecycledCardGrid::onRowsRemoved);
    connect(m_rows, &QAbstractItemModel::rowsMoved, this, &RecycledCardGrid::scheduleLayout);
    connect(m_rows, &QAbstractItemModel::layoutChanged, this, &RecycledCardGrid::scheduleLayout);
    connect(m_rows, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) { onDataChanged(from.row(), to.row()); });
}

void RecycledCardGrid::setScrollArea(QScrollArea *area)
{
    if (m_scrollArea == area)
        return;
    if (m_scrollArea) {
        m_scrollArea->viewport()->removeEventFilter(this);
        disconnect(m_scrollArea->verticalScrollBar(), nullptr, this, nullptr);
    }
    m_scrollArea = area;
    m_viewport = area ? area->viewport() : nullptr;
    if (!area)
        return;
    area->viewport()->installEventFilter(this);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &RecycledCardGrid::layoutCards);
    scheduleLayout();
}

void RecycledCardGrid::setEmptyView(QWidget *empty, QWidget *list)
{
    m_empty = empty;
    m_list = list;
    scheduleLayout();
}

void RecycledCardGrid::setReady(bool ready)
{
    m_ready = ready;
    scheduleLayout();
}

QList<QWidget *> RecycledCardGrid::cards() const
{
    QList<QPair<int, QWidget *>> placed;
    placed.reserve(m_cards.size());
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        placed.append({m_rows->rowOf(it.key()), it.value()});
    std::sort(placed.begin(), placed.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QWidget *> out;
    out.reserve(placed.size());
    for (const auto &entry : std::as_const(placed))
        out.append(entry.second);
    return out;
}

qint64 RecycledCardGrid::keyOf(const QWidget *card) const
{
    return m_keyOf.value(card, 0);
}

void RecycledCardGrid::setMoreShown(bool shown)
{
    m_moreShown = shown;
    if (!m_moreContent)
        return;
    if (m_options.moreCell == RecycledCardGridOptions::MoreCell::Row) {
        auto *text = static_cast<TextLabel *>(m_moreContent);
        text->setText(shown ? m_options.loadingText : QString());
    } else if (m_moreContent->isHidden() == shown) {
        m_moreContent->setVisible(shown);
    }
}

int RecycledCardGrid::columnCount(int width) const
{
    if (width <= 0)
        return 1;
    // n columns fit when n * maxTileWidth + (n - 1) * spacing reaches the width.
    const double step = m_options.metrics.maxTileWidth + m_options.metrics.spacing;
    return std::max(1, int(std::ceil(double(width + m_options.metrics.spacing) / step)));
}

double RecycledCardGrid::tileWidth(int width) const
{
    const int columns = columnCount(width);
    return std::max(1.0, (width - (columns - 1) * m_options.metrics.spacing) / double(columns));
}

int RecycledCardGrid::tileHeight(int width) const
{
    if (m_options.metrics.aspectRatio > 0)
        return std::max(1, int(std::lround(tileWidth(width) / m_options.metrics.aspectRatio)));
    return m_options.metrics.tileHeight;
}

int RecycledCardGrid::contentHeight(int width) const
{
    const int count = m_rows->rowCount();
    const int columns = columnCount(width);
    const int tile = tileHeight(width);
    const int spacing = m_options.metrics.spacing;
    switch (m_options.moreCell) {
    case RecycledCardGridOptions::MoreCell::Row: {
        const int rows = (count + columns - 1) / columns;
        return rows * (tile + spacing) + m_options.moreCellHeight;
    }
    case RecycledCardGridOptions::MoreCell::Tile: {
        const int rows = (count + 1 + columns - 1) / columns;
        return rows * tile + (rows - 1) * spacing;
    }
    case RecycledCardGridOptions::MoreCell::None:
        break;
    }
    if (count == 0)
        return 0;
    const int rows = (count + columns - 1) / columns;
    return rows * tile + (rows - 1) * spacing;
}

bool RecycledCardGrid::sizesItself() const
{
    return m_scrollArea && m_scrollArea->widget() == this && !m_scrollArea->widgetResizable();
}

int RecycledCardGrid::layoutWidth() const
{
    return sizesItself() ? m_scrollArea->viewport()->width() : width();
}

int RecycledCardGrid::heightForWidth(int width) const
{
    return contentHeight(width);
}

QSize RecycledCardGrid::sizeHint() const
{
    const int width = std::max(this->width(), m_options.metrics.maxTileWidth);
    return {width, heightForWidth(width)};
}

QSize RecycledCardGrid::minimumSizeHint() const
{
    // The height comes from heightForWidth at the width the layout gives; a minimum read at the
    // width the grid had before (its first width, before the scroll bar showed) would keep the
    // holder around it taller than its rows, blank below the last one.
    return {0, 0};
}

void RecycledCardGrid::scheduleLayout()
{
    if (!m_layoutTimer.isActive())
        m_layoutTimer.start();
}

void RecycledCardGrid::rebindAll()
{
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it) {
        const int row = m_rows->rowOf(it.key());
        if (row >= 0)
            m_options.bind(it.value(), row);
    }
}

void RecycledCardGrid::release(QWidget *card)
{
    const bool held = isHeld(card);
    unbind(card);
    card->hide();
    if (!held) {
        m_pool.append(card);
        return;
    }
    // The release of the button held on it still comes to this card: bound to another row by
    // then it would act on that one. It waits out of the pool, bound to nothing, until let go.
    m_held.append(card);
    if (m_held.size() == 1)
        qApp->installEventFilter(this);
}

bool RecycledCardGrid::isHeld(const QWidget *card)
{
    if (QGuiApplication::mouseButtons() != Qt::NoButton && card->underMouse())
        return true;
    if (const auto *button = qobject_cast<const QAbstractButton *>(card); button && button->isDown())
        return true;
    const QList<QAbstractButton *> buttons = card->findChildren<QAbstractButton *>();
    return std::any_of(buttons.cbegin(), buttons.cend(), [](const QAbstractButton *button) { return button->isDown(); });
}

void RecycledCardGrid::returnLetGo()
{
    // A hidden button may never see its release: once no mouse button is down, it is let go
    // without a click, and the card waits in the pool unpressed.
    if (m_held.isEmpty() || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    for (QWidget *card : std::as_const(m_held)) {
        if (auto *button = qobject_cast<QAbstractButton *>(card))
            button->setDown(false);
        for (QAbstractButton *button : card->findChildren<QAbstractButton *>())
            button->setDown(false);
        m_pool.append(card);
    }
    m_held.clear();
    qApp->removeEventFilter(this);
}

void RecycledCardGrid::unbind(QWidget *card)
{
    // Hiding the widget with the keyboard focus would hand the focus to the next card, and the
    // scroll area would scroll back to show it: the focus goes with no widget instead.
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == card || card->isAncestorOf(focus)))
        focus->clearFocus();
    m_keyOf.remove(card);
}

void RecycledCardGrid::onReset()
{
    m_keptValue = -1;
    for (QWidget *card : std::as_const(m_cards))
        release(card);
    m_cards.clear();
    rowCountChanged();
    scheduleLayout();
}

void RecycledCardGrid::onRowsInserted(int first, int last)
{
    rowCountChanged();
    QScrollBar *bar = m_scrollArea ? m_scrollArea->verticalScrollBar() : nullptr;
    const int value = m_keptValue >= 0 ? m_keptValue : (bar ? bar->value() : 0);
    if (m_options.keepViewOnPrepend && sizesItself() && value > 0) {
        const int width = layoutWidth();
        const int columns = columnCount(width);
        const int pitch = tileHeight(width) + m_options.metrics.spacing;
        if (first / columns <= value / pitch) {
            const int count = m_rows->rowCount();
            const int added = last - first + 1;
            const int rowsNow = (count + columns - 1) / columns;
            const int rowsBefore = (count - added + columns - 1) / columns;
            resize(width, contentHeight(width));
            const int kept = value + (rowsNow - rowsBefore) * pitch;
            bar->setValue(kept);
            // A hidden grid's resize reaches the scroll area only when it shows: until then the
            // scroll range is the old one, and the place is taken again when it shows.
            m_keptValue = isVisible() ? -1 : kept;
        }
    }
    layoutCards();
}

void RecycledCardGrid::onRowsRemoved()
{
    rowCountChanged();
    // A card whose row went acts on nothing any more: it leaves at once.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (!m_rows->contains(it.key())) {
            release(it.value());
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    scheduleLayout();
}

void RecycledCardGrid::onDataChanged(int first, int last)
{
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it) {
        const int row = m_rows->rowOf(it.key());
        if (row >= first && row <= last)
            m_options.bind(it.value(), row);
    }
}

void RecycledCardGrid::rowCountChanged()
{
    // A grid in a layout asks for the height of its new number of rows.
    if (!sizesItself())
        updateGeometry();
}

void RecycledCardGrid::layoutCards()
{
    m_layoutTimer.stop();
    const int count = m_rows->rowCount();
    if (m_empty && m_list) {
        m_empty->setVisible(count == 0 && m_ready);
        m_list->setVisible(count > 0 || !m_ready);
    }

    const int width = layoutWidth();
    const int height = contentHeight(width);
    if (sizesItself() && size() != QSize(width, height))
        resize(width, height);

    const int columns = columnCount(width);
    const double columnWidth = tileWidth(width);
    const int tile = tileHeight(width);
    const int spacing = m_options.metrics.spacing;
    const int pitch = tile + spacing;

    // The part of the grid the viewport shows.
    int top = 0;
    int bottom = height;
    if (m_scrollArea) {
        QWidget *viewport = m_scrollArea->viewport();
        if (viewport->isAncestorOf(this)) {
            top = -mapTo(viewport, QPoint(0, 0)).y();
            bottom = top + viewport->height();
        }
    }
    const int firstRow = std::max(0, top / pitch - m_options.rowsAround);
    const int lastRow = bottom < 0 ? -1 : bottom / pitch + m_options.rowsAround;
    const int firstIndex = std::min(count, firstRow * columns);
    const int endIndex = std::clamp((lastRow + 1) * columns, firstIndex, count);

    QSet<qint64> wanted;
    wanted.reserve(endIndex - firstIndex);
    for (int i = firstIndex; i < endIndex; ++i)
        wanted.insert(m_rows->keyAt(i));
    // Cards that leave the view take the rows that come into it while still shown: showing a
    // hidden card again lays out and polishes all of it, the larger part of a scroll step.
    // A card held under a pressed button (the wheel turned during a press) stays with its row
    // until the button is let go: the release goes to the widget that took the press, and a
    // card rebound meanwhile would act on the row it shows by then.
    const bool pressed = QGuiApplication::mouseButtons() != Qt::NoButton;
    const auto place = [&](QWidget *card, int index) {
        const double left = (index % columns) * (columnWidth + spacing);
        const int x = int(std::lround(left));
        const QRect at(x, (index / columns) * pitch, int(std::lround(left + columnWidth)) - x, tile);
        if (card->geometry() != at)
            card->setGeometry(at);
    };
    QList<QWidget *> freed;
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (wanted.contains(it.key())) {
            ++it;
        } else if (const int row = pressed && it.value()->underMouse() ? m_rows->rowOf(it.key()) : -1; row >= 0) {
            place(it.value(), row);
            ++it;
        } else {
            unbind(it.value());
            freed.append(it.value());
            it = m_cards.erase(it);
        }
    }
    for (int i = firstIndex; i < endIndex; ++i) {
        const qint64 key = m_rows->keyAt(i);
        QWidget *card = m_cards.value(key, nullptr);
        if (!card) {
            if (!freed.isEmpty()) {
                card = freed.takeLast();
            } else if (!m_pool.isEmpty()) {
                card = m_pool.takeLast();
            } else {
                card = m_options.makeCard();
                card->setParent(this);
            }
            m_cards.insert(key, card);
            m_keyOf.insert(card, key);
            m_options.bind(card, i);
        }
        place(card, i);
        if (card->isHidden())
            card->show();
    }
    for (QWidget *card : std::as_const(freed)) {
        card->hide();
        m_pool.append(card);
    }

    // The cell after the last card.
    switch (m_options.moreCell) {
    case RecycledCardGridOptions::MoreCell::Row: {
        const QRect place(0, height - m_options.moreCellHeight, width, m_options.moreCellHeight);
        if (m_moreCell->geometry() != place)
            m_moreCell->setGeometry(place);
        break;
    }
    case RecycledCardGridOptions::MoreCell::Tile: {
        const double left = (count % columns) * (columnWidth + spacing);
        const int x = int(std::lround(left));
        const QRect place(x, (count / columns) * pitch, int(std::lround(left + columnWidth)) - x, tile);
        if (m_moreCell->geometry() != place)
            m_moreCell->setGeometry(place);
        break;
    }
    case RecycledCardGridOptions::MoreCell::None:
        break;
    }
    emit laidOut();
}

bool RecycledCardGrid::moreCellInView() const
{
    if (m_options.moreCell == RecycledCardGridOptions::MoreCell::None || m_moreCell->isHidden())
        return false;
    const int width = layoutWidth();
    const int height = contentHeight(width);
    int top = 0;
    int bottom = height;
    if (m_scrollArea) {
        QWidget *viewport = m_scrollArea->viewport();
        if (!viewport->isAncestorOf(this))
            return false;
        top = -mapTo(viewport, QPoint(0, 0)).y();
        bottom = top + viewport->height();
    }
    if (m_options.moreCell == RecycledCardGridOptions::MoreCell::Row)
        return height - m_options.moreCellHeight <= bottom;
    const QRect cell = m_moreCell->geometry();
    return cell.top() < bottom && cell.bottom() >= top && cell.height() > 0;
}

bool RecycledCardGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_held.isEmpty() && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease)) {
        // Once the release has been delivered.
        QMetaObject::invokeMethod(this, &RecycledCardGrid::returnLetGo, Qt::QueuedConnection);
    }
    // The viewport is compared as an object: the scroll area may be on its way out.
    if (event->type() == QEvent::Resize && m_viewport && watched == m_viewport.data())
        layoutCards();
    return QWidget::eventFilter(watched, event);
}

void RecycledCardGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_keptValue >= 0 && m_scrollArea) {
        m_scrollArea->verticalScrollBar()->setValue(m_keptValue);
        m_keptValue = -1;
    }
    if (!m_scrollArea) {
        if (QScrollArea *area = UiHelpers::enclosingScrollArea(this))
            setScrollArea(area);
    }
    scheduleLayout();
}

void RecycledCardGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (sizesItself())
        return;
    if (event->oldSize().width() != event->size().width())
        updateGeometry();
    layoutCards();
}
