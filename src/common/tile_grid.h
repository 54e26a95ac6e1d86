#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// Tiles in rows: as many columns as it takes for no tile to be wider than maxTileWidth (the
// columns share the width equally), every tile tileHeight high, spacing between them. Its
// height follows its width.
class TileGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TileGrid)

public:
    TileGrid(int maxTileWidth, int tileHeight, int spacing = 10, QWidget *parent = nullptr);

    // Shows these tiles in order (the grid takes them over); the previous ones go.
    void setTiles(const QList<QWidget *> &tiles);
    QList<QWidget *> tiles() const;
    // The columns at a width.
    int columnCount(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeTiles();

    int m_maxTileWidth;
    int m_tileHeight;
    int m_spacing;
    QList<QPointer<QWidget>> m_tiles;
};
