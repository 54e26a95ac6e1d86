#pragma once

#include "common/lists/record_list.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

class CardListBody;
class HeaderSearch;
class TileGrid;

// The image albums "/image" ("图库"): the albums as tiles with their covers. A tile opens the
// album's images ("/article/image/list" with {"album": entry}) and, when that page comes back
// with the last image imported there, shows that image as the album's cover; its edit button
// opens the album dialog. The header's search opens the images of every album found by the typed
// keyword (an empty one too), and "创建" adds an album (shown first). The albums load once, when
// the screen opens; afterwards only the dialog's and the images page's results change them.
class ImageAlbumsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageAlbumsPage)

public:
    explicit ImageAlbumsPage(QWidget *parent = nullptr);
    ~ImageAlbumsPage() override;

    const QJsonArray &albums() const { return m_albums.all(); }
    TileGrid *grid() const;
    HeaderSearch *search() const { return m_search; }

private:
    QCoro::Task<> load();
    QCoro::Task<> addAlbum();
    QCoro::Task<> editAlbum(qint64 id);
    QCoro::Task<> openAlbum(qint64 id);
    void searchImages();
    QWidget *makeTile(const QJsonObject &album);
    void redraw();

    RecordList m_albums;
    QString m_keyword;
    HeaderSearch *m_search = nullptr;
    CardListBody *m_body = nullptr;
};
