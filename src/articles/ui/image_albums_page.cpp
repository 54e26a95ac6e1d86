/*
 * Keeps the list of image albums and shows it as a grid of tiles. The records in m_albums are the
 * single source: loading, adding, editing and a returned cover all change them first and then call
 * redraw(), which builds every tile anew. Tiles carry only the album's id into their actions, so
 * each action reads the record as it is at that moment. The actions that wait for a page, a dialog
 * or a reply check that the screen still exists before they touch it again.
 */
#include "articles/ui/image_albums_page.h"

#include "articles/image_requests.h"
#include "articles/ui/album_dialog.h"
#include "articles/ui/album_tile.h"
#include "base/json_read.h"
#include "common/lists/card_list_body.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/header_search.h"
#include "common/pictures/icons.h"
#include "common/navigation/navigation.h"
#include "common/style/ui_helpers.h"
#include "frame/page_frame.h"

#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

ImageAlbumsPage::ImageAlbumsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("imageAlbumsPage"));
    m_search = new HeaderSearch({
        .hint = QStringLiteral("关键词搜索图片..."),
        .width = 270,
        .onChange = [this](const QString &text) { m_keyword = text; },
        .onSearch = [this] { searchImages(); },
    });
    auto *gap = headerGap(40);
    auto *add = headerAddButton(QStringLiteral("创建"), QStringLiteral("创建相册"), QStringLiteral("addAlbumButton"));
    connect(add, &QPushButton::clicked, this, &ImageAlbumsPage::addAlbum);

    m_body = new CardListBody(new EmptyStateView(QStringLiteral("暂无图片，点击右上角创建相册。")),
                              {.maxTileWidth = 200, .aspectRatio = 1.0, .spacing = 15},
                              {.body = QStringLiteral("albumsBody"),
                               .empty = QStringLiteral("albumsEmpty"),
                               .list = QStringLiteral("albumList"),
                               .cards = QStringLiteral("albumCards"),
                               .grid = QStringLiteral("albumGrid")});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(m_body, PageFrameOptions{
                                              .title = QStringLiteral("图库"),
                                              .actions = {m_search, gap, add},
                                              .bodyPadding = QMargins(15, 10, 15, 15),
                                          }));
    // Draws the still empty list first, so that the body has its content before the reply arrives.
    redraw();
    load();
}

ImageAlbumsPage::~ImageAlbumsPage() = default;

TileGrid *ImageAlbumsPage::grid() const
{
    return m_body->grid();
}

QCoro::Task<> ImageAlbumsPage::load()
{
    QPointer self(this);
    QCoro::Task<BackendReply> search = searchImageAlbums();
    const QString listKey = QStringLiteral("album_list");
    const std::optional<QJsonArray> albums = co_await CardListBody::loadRecords(this, std::move(search), listKey);
    // Without records nothing is redrawn and the list stays as it was.
    if (!self || !albums)
        co_return;
    m_albums.set(*albums);
    redraw();
}

void ImageAlbumsPage::searchImages()
{
    // The page's result is not awaited, so images imported from a search change no cover here.
    openRoute(QStringLiteral("/article/image/list"), QJsonObject{{QStringLiteral("keyword"), m_keyword}});
}

QCoro::Task<> ImageAlbumsPage::openAlbum(qint64 id)
{
    QPointer self(this);
    const QJsonObject album = m_albums.row(id);
    // An empty row is taken as an id that is not listed, and no page is opened for it.
    if (album.isEmpty())
        co_return;
    const QString route = QStringLiteral("/article/image/list");
    const QJsonObject arguments{{QStringLiteral("album"), album}};
    const QJsonValue result = co_await openRoute(route, arguments);
    // Coming back without a result, or with an empty object, leaves the cover alone.
    if (!self || !result.isObject() || result.toObject().isEmpty())
        co_return;
    // The last image imported there is the album's cover now.
    QJsonObject row = m_albums.row(id);
    // The row was read again after the wait because the copy sent to the page may be outdated by
    // now; an album that has left the list meanwhile is not put back.
    if (row.isEmpty())
        co_return;
    // A result {"path": "/p/a.png"} makes "/p/a.png" the thumbnail; the row's other fields stay.
    row.insert(QStringLiteral("thumbnail"), JsonRead::text(result.toObject().value(QStringLiteral("path"))));
    m_albums.replace(id, row);
    redraw();
}

QCoro::Task<> ImageAlbumsPage::addAlbum()
{
    QPointer self(this);
    const QJsonValue result = co_await showDialog(new AlbumDialog);
    if (!self || !result.isObject())
        co_return;
    const QJsonObject saved = result.toObject();
    // Tiles find their album by id, so a record without a positive one is not added.
    if (RecordList::idOf(saved) <= 0)
        co_return;
    m_albums.prepend(saved);
    redraw();
}

QCoro::Task<> ImageAlbumsPage::editAlbum(qint64 id)
{
    QPointer self(this);
    const QJsonObject album = m_albums.row(id);
    if (album.isEmpty())
        co_return;
    const QJsonValue result = co_await showDialog(new AlbumDialog(album));
    if (!self || !result.isObject())
        co_return;
    const QJsonObject saved = result.toObject();
    // The presence of the key decides, whatever its value: such a reply removes the tile instead
    // of updating it.
    if (saved.contains(QStringLiteral("is_del"))) {
        m_albums.remove(id);
    } else {
        // The reply's album, under the id the tile stands for.
        QJsonObject row = m_albums.row(id);
        // Lays the reply over the row, so fields it leaves out survive: {id 7, name A, thumbnail
        // x} with the reply {name B} becomes {id 7, name B, thumbnail x}.
        for (auto it = saved.begin(); it != saved.end(); ++it)
            row.insert(it.key(), it.value());
        // Set after the merge, so that an id in the reply cannot detach the row from the id used
        // by replace() and by the tile.
        row.insert(QStringLiteral("id"), id);
        m_albums.replace(id, row);
    }
    redraw();
}

QWidget *ImageAlbumsPage::makeTile(const QJsonObject &album)
{
    // The actions capture this number and not the record, which may change while the tile stands.
    const qint64 id = RecordList::idOf(album);
    QToolButton *edit = UiHelpers::smallIconButton(
        commonIcon(QStringLiteral("edit"), Qt::white), [this, id] { editAlbum(id); }, QStringLiteral("修改相册"), 26, 18);
    edit->setObjectName(QStringLiteral("editAlbumButton"));
    return new AlbumTile(album, {.coverRatio = 1.5, .onTap = [this, id] { openAlbum(id); }, .corner = edit});
}

// Makes one tile per record in list order, so a prepended album comes first.
void ImageAlbumsPage::redraw()
{
    QList<QWidget *> tiles;
    for (const QJsonValue &album : m_albums.all())
        tiles.append(makeTile(album.toObject()));
    m_body->setCards(tiles);
}
