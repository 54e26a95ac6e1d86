#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class AlertDialog;
class HeaderSearch;
class PageFrame;
class PagedListBody;
class PagedTileGrid;
class QScrollArea;

// The images of one album ("/article/image/list" with {"album": ImageAlbum}), or of every album
// found by a keyword ({"keyword": text}; no title, no import), paged as the list scrolls. Each
// tile marks keywords on its image or deletes it; in an album "导入图片" takes pictures dropped
// from the desktop, marks them with keywords and uploads them one after the other, each shown
// first as it arrives. The back button closes the page with the last image imported, or {}.
//
// A search runs with the text typed when its button was pressed (an empty box searches nothing);
// later pages ask with that same text. The count line shows the back-end's total, raised by each
// import and not lowered by a delete, while the list is scrolled to its top.
class AlbumImagesPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlbumImagesPage)

public:
    explicit AlbumImagesPage(const QJsonObject &arguments, QWidget *parent = nullptr);
    ~AlbumImagesPage() override;

    PagedTileGrid *grid() const { return m_grid; }
    QScrollArea *scrollArea() const;
    HeaderSearch *searchField() const { return m_search; }
    const QJsonObject &lastImported() const { return m_lastImported; }
    // The total the count line shows.
    qint64 shownTotal() const;

private:
    QCoro::Task<> load();
    QCoro::Task<> search();
    QCoro::Task<BackendReply> fetchPage(int page);
    QCoro::Task<> markKeywords(qint64 id);
    QCoro::Task<> confirmDelete(qint64 id);
    QCoro::Task<> deleteConfirmed(qint64 id, QPointer<AlertDialog> alert);
    QCoro::Task<> importImages();
    QWidget *makeCard();
    void bindCard(QWidget *tile, int row);
    void redraw();

    QJsonObject m_album;
    qint64 m_albumId = 0;
    // The text in the search box, and the one the list was loaded with.
    QString m_keyword;
    QString m_shownKeyword;
    QString m_info;
    QJsonObject m_lastImported;
    // The images imported here, in order, while they are not deleted.
    QList<QJsonObject> m_imported;
    PageFrame *m_frame = nullptr;
    HeaderSearch *m_search = nullptr;
    PagedListBody *m_body = nullptr;
    PagedTileGrid *m_grid = nullptr;
};
