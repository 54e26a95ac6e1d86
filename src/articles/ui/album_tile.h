#pragma once

#include <QJsonObject>
#include <QWidget>

#include <functional>

class PackagePicture;
class TapArea;
class TextLabel;

// What an AlbumTile shows besides its album.
struct AlbumTileOptions
{
    // Width / height of the cover.
    double coverRatio = 1.5;
    // Run by a tap on the tile.
    std::function<void()> onTap{};
    // A view laid over the cover's top right corner (the tile takes it over), or none.
    QWidget *corner = nullptr;
};

// One image album as a tile: its cover (the picture at the back-end's address of thumbnail,
// "(>_<)" without one) over its name in bold.
class AlbumTile final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlbumTile)

public:
    AlbumTile(const QJsonObject &album, AlbumTileOptions options, QWidget *parent = nullptr);

    qint64 albumId() const { return m_albumId; }
    PackagePicture *cover() const { return m_cover; }
    TextLabel *nameLabel() const { return m_name; }
    TapArea *tapArea() const { return m_tap; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeCorner();

    qint64 m_albumId = 0;
    double m_coverRatio;
    TapArea *m_tap = nullptr;
    PackagePicture *m_cover = nullptr;
    TextLabel *m_name = nullptr;
    QWidget *m_corner = nullptr;
};
