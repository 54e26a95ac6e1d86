#pragma once

#include "common/lists/tile_grid.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include <functional>

class ListRows;

// What the owner gives a RecycledCardGrid.
struct RecycledCardGridOptions
{
    // Columns, tile size and spacing, as a TileGrid has them: the pitch of a row is the tile
    // height plus the spacing.
    TileGridMetrics metrics;
    // Rows of cards kept beyond each edge of the visible part.
    int rowsAround = 4;
    // A new card, not yet bound (its signals connected by the owner); the grid takes it over.
    std::function<QWidget *()> makeCard;
    // Shows a row of the store on a card. Called whenever a card is placed for another row and
    // whenever its row changes; a card keeps nothing of a row it is no longer bound to.
    std::function<void(QWidget *card, int row)> bind;
    // The cell after the last card ("loadMoreCell"): none; a row of its own across the width,
    // moreCellHeight high, with the loading text; or a cell in the place of the next tile
    // holding a small loading card.
    enum class MoreCell { None, Row, Tile };
    MoreCell moreCell = MoreCell::None;
    int moreCellHeight = 44;
    QString loadingText = QStringLiteral("正在努力加载中...");
    // Rows put above the visible part move the scroll position by their height, so what the
    // person looks at stays in its place.
    bool keepViewOnPrepend = false;
};

// The cards of a ListRows in rows at a fixed pitch, with cards alive only for the rows in or
// near the visible part of the scroll area the grid sits in: as the person scrolls, cards of
// rows that leave go to a pool and are bound to the rows that come, so thousands of rows cost no
// more widgets than a screenful. The grid's height is that of all the rows (a heightForWidth
// widget in a layout, or, as the scroll area's own widget, sized to its viewport's width).
//
// A card acts on the row it is bound to at the moment of the action: cards signal with the
// row's id, the owner runs what follows. A card whose row leaves while a button is held on it
// (mouse or key) stays hidden, bound to no row and out of the pool until that button is let go,
// so its release acts on nothing. What a card shows of its row comes from the store
// (its record, its tick, its drafts), so nothing is lost when the card is rebound.
class RecycledCardGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecycledCardGrid)

public:
    RecycledCardGrid(ListRows *rows, RecycledCardGridOptions options, QWidget *parent = nullptr);

    ListRows *rows() const { return m_rows; }
    // The scroll area whose viewport decides which cards exist (found among the ancestors when
    // it is shown and none is set).
    void setScrollArea(QScrollArea *area);
    QScrollArea *scrollArea() const { return m_scrollArea.data(); }
    // The empty state: shown in place of list while the store has no row (once ready).
    void setEmptyView(QWidget *empty, QWidget *list);
    void setReady(bool ready);

    // The card bound to the row with that id (or key) while it exists, or none.
    QWidget *card(qint64 id) const { return m_cards.value(id, nullptr); }
    // The cards that exist, in list order.
    QList<QWidget *> cards() const;
    // The key of the row a card is bound to (0 for a card in the pool).
    qint64 keyOf(const QWidget *card) const;

    QWidget *moreCell() const { return m_moreCell; }
    // Whether the cell after the cards shows its loading text (or card).
    void setMoreShown(bool shown);
    // Whether the cell after the cards is inside the visible part of the scroll area.
    bool moreCellInView() const;

    int columnCount(int width) const;
    int columnCount() const { return columnCount(width()); }
    int tileHeight(int width) const;
    // The height all the rows and the last cell take at a width.
    int contentHeight(int width) const;

    // Places the cards of the rows in or near view now (the grid does so by itself after every
    // change of the store, scroll and resize).
    void layoutCards();
    void scheduleLayout();
    // Binds every card again (something bind reads beside the store changed).
    void rebindAll();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // After every placing of the cards.
    void laidOut();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool sizesItself() const;
    int layoutWidth() const;
    double tileWidth(int width) const;
    void onReset();
    void onRowsInserted(int first, int last);
    void onRowsRemoved();
    void onDataChanged(int first, int last);
    // A card whose row left: to the pool, or held out of it while a button is down on it.
    void release(QWidget *card);
    // A mouse button is down over the card, or one of its buttons is down (a key held too).
    static bool isHeld(const QWidget *card);
    // After a release (mouse or key) with no mouse button down: the held cards return to the pool.
    void returnLetGo();
    void unbind(QWidget *card);
    void rowCountChanged();

    ListRows *m_rows = nullptr;
    RecycledCardGridOptions m_options;
    QPointer<QScrollArea> m_scrollArea;
    QPointer<QObject> m_viewport; // the scroll area's viewport, whose resizes the grid follows
    QPointer<QWidget> m_empty;
    QPointer<QWidget> m_list;
    bool m_ready = true;
    QWidget *m_moreCell = nullptr;
    QWidget *m_moreContent = nullptr; // the loading text or card inside the cell
    bool m_moreShown = false;
    QHash<qint64, QWidget *> m_cards;       // the cards placed, by row key
    QHash<const QWidget *, qint64> m_keyOf; // the row key of each placed card
    QList<QWidget *> m_pool;                // hidden, ready for another row
    QList<QWidget *> m_held;                // hidden, row gone, a button still down on them
    int m_heightFor = -1;                   // the row count the size was last given for
    int m_keptValue = -1; // the scroll position rows put above a hidden grid keep, until it shows
    QTimer m_layoutTimer;
};
