#include "common/lists/paged_list_body.h"

#include "common/lists/empty_state_view.h"
#include "common/style/text_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// Between the count line and the first row of the list.
constexpr int kCountGap = 8;
} // namespace

PagedListBody::PagedListBody(PagedListBodyOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    const PagedListBodyOptions::Names &names = m_options.names;
    setObjectName(names.body);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_empty = new EmptyStateView(m_options.emptyText);
    m_empty->setObjectName(names.empty);
    column->addWidget(m_empty, 1);

    m_grid = new PagedTileGrid(m_options.grid);
    m_grid->setObjectName(names.grid);
    m_scroll = m_grid->placeInScroll(names.tiles, names.list);
    column->addWidget(m_scroll, 1);

    // The count line lies over the top of the list, which starts below it: once it hides, the
    // rows scrolled under it show in its place, and nothing moves as it comes and goes.
    QWidget *viewport = m_scroll->viewport();
    m_count = new TextLabel;
    m_count->setObjectName(names.count);
    m_count->setTextRole(QStringLiteral("small"));
    m_count->setMaxLines(1);
    m_countLine = m_count;
    if (m_options.countBand) {
        m_countLine = new QWidget;
        m_countLine->setObjectName(names.count + QStringLiteral("Band"));
        m_countLine->setAttribute(Qt::WA_StyledBackground);
        auto *bandRow = new QHBoxLayout(m_countLine);
        bandRow->setContentsMargins(10, 5, 10, 5);
        bandRow->addWidget(m_count);
    }
    m_countLine->setParent(viewport);
    m_countLine->raise();
    placeCountLine();
    viewport->installEventFilter(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int offset) {
        m_scrollOffset = offset;
        redraw();
    });
    connect(m_grid, &PagedTileGrid::pageSettled, this, &PagedListBody::redraw);
}

PagedListBody::~PagedListBody()
{
    // The grid and the scroll bar go after the options (and the owner's texts the count line
    // reads): nothing they signal on the way out reaches this body any more.
    disconnect(m_grid, nullptr, this, nullptr);
    disconnect(m_scroll->verticalScrollBar(), nullptr, this, nullptr);
}

bool PagedListBody::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        placeCountLine();
    return QWidget::eventFilter(watched, event);
}

void PagedListBody::placeCountLine()
{
    const int height = m_countLine->sizeHint().height();
    m_countLine->setGeometry(0, 0, m_scroll->viewport()->width(), height);
    QLayout *holder = m_scroll->widget()->layout();
    QMargins margins = holder->contentsMargins();
    if (margins.top() == height + kCountGap)
        return;
    margins.setTop(height + kCountGap);
    holder->setContentsMargins(margins);
}

void PagedListBody::redraw()
{
    if (!m_grid)
        return;
    const bool empty = m_grid->showsNothing();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    if (m_options.countText)
        m_count->setText(m_options.countText(*m_grid));
    m_countLine->setVisible(!empty && m_scrollOffset < countShownBelow);
}
