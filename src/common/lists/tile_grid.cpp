/*
 * Arranges child widgets in columns of equal width and derives the grid's height from its width.
 * Column count, tile width and tile height are functions of a given width, so heightForWidth can
 * answer for a width the grid does not have yet, and placeTiles applies the same formulas to the
 * real one. Tiles are held by QPointer, so one deleted elsewhere is left out of the next count and
 * placement.
 */
#include "common/lists/tile_grid.h"

#include <QResizeEvent>
#include <QSet>

#include <algorithm>
#include <cmath>

TileGrid::TileGrid(TileGridMetrics metrics, QWidget *parent) : QWidget(parent), m_metrics(metrics)
{
    // With these lower bounds the divisor in columnCount is at least 1.
    m_metrics.maxTileWidth = std::max(1, m_metrics.maxTileWidth);
    m_metrics.spacing = std::max(0, m_metrics.spacing);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

TileGrid::TileGrid(int maxTileWidth, int tileHeight, int spacing, QWidget *parent)
    : TileGrid(TileGridMetrics{.maxTileWidth = maxTileWidth, .tileHeight = tileHeight, .spacing = spacing}, parent)
{
}

void TileGrid::setTiles(const QList<QWidget *> &tiles)
{
    const QSet<QWidget *> kept(tiles.cbegin(), tiles.cend());
    for (const QPointer<QWidget> &old : std::as_const(m_tiles)) {
        if (old && !kept.contains(old.data())) {
            // A tile may be running the handler that asked for the new tiles.
            old->hide();
            old->deleteLater();
        }
    }
    m_tiles.clear();
    m_tiles.reserve(tiles.size());
    for (QWidget *tile : tiles) {
        // Entries must not be null. Changing the parent hides a widget, so the show has to come
        // after it.
        if (tile->parentWidget() != this)
            tile->setParent(this);
        if (tile->isHidden())
            tile->show();
        m_tiles.append(tile);
    }
    updateGeometry();
    // Placed here as well, because no resize event follows when the new tiles leave the grid's
    // size unchanged.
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
    // n columns fit when n * maxTileWidth + (n - 1) * spacing reaches the width.
    const double step = m_metrics.maxTileWidth + m_metrics.spacing;
    // With tiles of at most 300 and spacing 10, width 920 gives 930 / 310 = 3 columns, while width
    // 1000 gives 3.26, rounded up to 4 columns of 242.5 each.
    return std::max(1, int(std::ceil(double(width + m_metrics.spacing) / step)));
}

double TileGrid::tileWidth(int width) const
{
    const int columns = columnCount(width);
    return std::max(1.0, (width - (columns - 1) * m_metrics.spacing) / double(columns));
}

int TileGrid::tileHeight(int width) const
{
    if (m_metrics.aspectRatio > 0)
        return std::max(1, int(std::lround(tileWidth(width) / m_metrics.aspectRatio)));
    return m_metrics.tileHeight;
}

int TileGrid::heightForWidth(int width) const
{
    const int count = int(tiles().size());
    if (count == 0)
        return 0;
    const int columns = columnCount(width);
    // Division rounding up: 7 tiles in 3 columns make (7 + 2) / 3 = 3 rows.
    const int rows = (count + columns - 1) / columns;
    return rows * tileHeight(width) + (rows - 1) * m_metrics.spacing;
}

QSize TileGrid::sizeHint() const
{
    const int width = std::max(this->width(), m_metrics.maxTileWidth);
    return {width, heightForWidth(width)};
}

QSize TileGrid::minimumSizeHint() const
{
    return {0, heightForWidth(width())};
}

void TileGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The size hints depend on the current width, so the layout must ask for them again when it
    // changes.
    if (event->oldSize().width() != event->size().width())
        updateGeometry();
    placeTiles();
}

void TileGrid::placeTiles()
{
    const QList<QWidget *> shown = tiles();
    const int columns = columnCount(width());
    const double tileWidth = this->tileWidth(width());
    const int tileHeight = this->tileHeight(width());
    for (int i = 0; i < shown.size(); ++i) {
        const int column = i % columns;
        const int row = i / columns;
        const int left = int(std::lround(column * (tileWidth + m_metrics.spacing)));
        // Both edges are rounded instead of the width, so fractions do not add up across a row.
        // Four tiles of 242.5 with spacing 10 get widths 243, 242, 243 and 242, and the last ends
        // exactly at 1000.
        const int right = int(std::lround(column * (tileWidth + m_metrics.spacing) + tileWidth));
        shown.at(i)->setGeometry(left, row * (tileHeight + m_metrics.spacing), right - left, tileHeight);
    }
}
