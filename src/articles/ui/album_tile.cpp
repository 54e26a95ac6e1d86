/*
 * Builds a tile from an album's JSON: a tap area fills the widget and holds the cover above the
 * bold name, while an optional corner widget floats over them outside the layouts. The constructor
 * creates the children once; after that each resize works out the cover's height from the tile's
 * new size and then puts the corner back in its place.
 */
#include "articles/ui/album_tile.h"

#include "base/json_read.h"
#include "common/pictures/package_picture.h"
#include "common/lists/record_list.h"
#include "common/pictures/remote_pictures.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
constexpr int kPadding = 6;
constexpr int kCornerInset = 6;
constexpr int kNameSpacing = 6;
} // namespace

// A ratio of zero or less falls back to 1.5, so resizeEvent has a positive number to divide by.
AlbumTile::AlbumTile(const QJsonObject &album, AlbumTileOptions options, QWidget *parent)
    : QWidget(parent), m_albumId(RecordList::idOf(album)), m_coverRatio(options.coverRatio > 0 ? options.coverRatio : 1.5)
{
    setObjectName(QStringLiteral("albumTile"));
    setAttribute(Qt::WA_StyledBackground);
    setProperty("albumId", m_albumId);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_tap = new TapArea(std::move(options.onTap));
    m_tap->setObjectName(QStringLiteral("albumTileTap"));
    m_tap->setCursor(Qt::PointingHandCursor);
    outer->addWidget(m_tap);
    auto *column = new QVBoxLayout(m_tap);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kNameSpacing);
    m_cover = new PackagePicture(RemotePictures::backendAddress(JsonRead::text(album.value(QStringLiteral("thumbnail")))));
    m_cover->setObjectName(QStringLiteral("albumCover"));
    // Cover and name let mouse events through, so a press on them reaches the tap area.
    m_cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_cover);
    m_name = UiHelpers::boldText(JsonRead::text(album.value(QStringLiteral("name"))));
    m_name->setObjectName(QStringLiteral("albumName"));
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_name);
    column->addStretch(1);
    if (options.corner) {
        m_corner = options.corner;
        m_corner->setParent(this);
        m_corner->raise();
    }
}

void AlbumTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The cover at its ratio, but never so high that the name has no room below it.
    const int coverWidth = std::max(1, event->size().width() - 2 * kPadding);
    // A 162 by 200 tile with a name 20 high: the cover is 150 wide and wants 100, room is 162, so
    // it gets 100. At a height of 120 room is 82 and wins.
    const int room = event->size().height() - 2 * kPadding - kNameSpacing - m_name->sizeHint().height();
    m_cover->setFixedHeight(std::max(1, std::min(int(coverWidth / m_coverRatio), room)));
    placeCorner();
}

void AlbumTile::placeCorner()
{
    if (!m_corner)
        return;
    // No layout sizes the corner, so it takes its own size hint first; the x below depends on that
    // width.
    m_corner->adjustSize();
    m_corner->move(width() - kPadding - kCornerInset - m_corner->width(), kPadding + kCornerInset);
    m_corner->raise();
}
