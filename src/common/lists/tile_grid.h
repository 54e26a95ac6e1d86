#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// How a TileGrid sizes its tiles.
struct TileGridMetrics
{
    // No tile is wider than this: the grid takes as many columns as that needs.
    int maxTileWidth = 300;
    // The height of every tile, unless aspectRatio is set.
    int tileHeight = 80;
    // Width / height of every tile; above 0 it decides the height in place of tileHeight.
    double aspectRatio = 0;
    int spacing = 10;
};

// Tiles in rows: as many columns as it takes for no tile to be wider than maxTileWidth (the
// columns share the width equally), each tile tileHeight high or, with an aspect ratio, as high
// as its width divided by that ratio; spacing between them. Its height follows its width.
class TileGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TileGrid)

public:
    explicit TileGrid(TileGridMetrics metrics, QWidget *parent = nullptr);
    TileGrid(int maxTileWidth, int tileHeight, int spacing = 10, QWidget *parent = nullptr);

    // Shows these tiles in order (the grid takes them over); the previous ones that are not
    // among them are deleted.
    void setTiles(const QList<QWidget *> &tiles);
    QList<QWidget *> tiles() const;
    // The columns at a width, and at the grid's own width.
    int columnCount(int width) const;
    int columnCount() const { return columnCount(width()); }
    // The height of a tile at a width of the grid.
    int tileHeight(int width) const;
    const TileGridMetrics &metrics() const { return m_metrics; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    double tileWidth(int width) const;
    void placeTiles();

    TileGridMetrics m_metrics;
    QList<QPointer<QWidget>> m_tiles;
};
