/*
 * Arranges tiles of a fixed height in equal columns, whose number follows from the width.
 * columnCount feeds both heightForWidth, which tells the parent layout the height needed, and
 * placeTiles, which sets the geometry after a resize or new tiles, so the two agree on the rows.
 */
#include "common/tile_grid.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

TileGrid::TileGrid(int maxTileWidth, int tileHeight, int spacing, QWidget *parent)
    : QWidget(parent), m_maxTileWidth(std::max(1, maxTileWidth)), m_tileHeight(tileHeight), m_spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // QWidget takes this flag from its size policy; without it layouts would not ask
    // heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TileGrid::setTiles(const QList<QWidget *> &tiles)
{
    for (const QPointer<QWidget> &old : std::as_const(m_tiles)) {
        if (old && !tiles.contains(old.data())) {
            // A tile may be running the handler that asked for the new tiles.
            old->hide();
            old->deleteLater();
        }
    }
    m_tiles.clear();
    for (QWidget *tile : tiles) {
        tile->setParent(this);
        tile->show();
        m_tiles.append(tile);
    }
    updateGeometry();
    placeTiles();
}

QList<QWidget *> TileGrid::tiles() const
{
    QList<QWidget *> list;
    for (const QPointer<QWidget> &tile : m_tiles) {
        if (tile)
            list.append(tile);
    }
    return list;
}

int TileGrid::columnCount(int width) const
{
    if (width <= 0)
        return 1;
    // Rounded up, which favours more and narrower tiles: with tiles of 300 and spacing 10, a width
    // of 1000 gives 1000 / 310 = 3.2, so 4 columns.
    return std::max(1, int(std::ceil(double(width) / double(m_maxTileWidth + m_spacing))));
}

int TileGrid::heightForWidth(int width) const
{
    const int count = int(tiles().size());
    if (count == 0)
        return 0;
    const int columns = columnCount(width);
    // Seven tiles in 3 columns: (7 + 2) / 3 = 3 rows, with spacing only between them.
    const int rows = (count + columns - 1) / columns;
    return rows * m_tileHeight + (rows - 1) * m_spacing;
}

QSize TileGrid::sizeHint() const
{
    const int width = std::max(this->width(), m_maxTileWidth);
    return {width, heightForWidth(width)};
}

QSize TileGrid::minimumSizeHint() const
{
    return {0, heightForWidth(width())};
}

void TileGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != event->size().width())
        updateGeometry();
    placeTiles();
}

void TileGrid::placeTiles()
{
    const QList<QWidget *> shown = tiles();
    const int columns = columnCount(width());
    const double tileWidth = (width() - (columns - 1) * m_spacing) / double(columns);
    for (int i = 0; i < shown.size(); ++i) {
        const int column = i % columns;
        const int row = i / columns;
        // Both edges are rounded, not the width, so rounding does not add up: at width 1000 with
        // spacing 10, four tiles of 242.5 become 243, 242, 243 and 242 wide, and the last ends at
        // exactly 1000.
        const int left = int(std::lround(column * (tileWidth + m_spacing)));
        const int right = int(std::lround(column * (tileWidth + m_spacing) + tileWidth));
        shown.at(i)->setGeometry(left, row * (m_tileHeight + m_spacing), right - left, m_tileHeight);
    }
}
