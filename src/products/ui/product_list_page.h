#pragma once

#include "base/backend_reply.h"
#include "base/selection_state.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QWidget>

class EmptyStateView;
class LabelledCheckbox;
class PagedTileGrid;
class ProductCard;
class QScrollArea;
class TapArea;
class TextLabel;

// The products screen "/product": the products the back-end keeps, ten a page, filtered by one
// category or tag (0 = any), as a grid of cards with a selection. From it the user deletes the
// selected products, publishes them onto websites with a price rule per website, and opens the
// product import. The chips of a card open further instances, each with its own filter, list
// and selection.
class ProductListPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductListPage)

public:
    explicit ProductListPage(const QJsonObject &arguments, QWidget *parent = nullptr);

    const SelectionState &selection() const;
    // The total of the last page reply, lowered by each product deleted since.
    qint64 total() const;
    PagedTileGrid *grid() const { return m_grid; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The card showing that product while it is in or near view, or none.
    ProductCard *cardOf(qint64 id) const;

private:
    QCoro::Task<> load();
    QCoro::Task<BackendReply> fetchPage(int page);
    QCoro::Task<> deleteSelected();
    QCoro::Task<> publishSelected();
    QWidget *makeCard();
    void bindCard(ProductCard *card, int row);
    QWidget *makeBottomBar();
    void tick(qint64 id, bool ticked);
    void selectAll(bool on);
    void openFiltered(const QString &title, const char *key, const QJsonObject &entry);
    void redraw();
    void showSelection();
    qint64 cateId() const;
    qint64 tagId() const;

    QJsonObject m_arguments;
    int m_scrollOffset = 0;
    PagedTileGrid *m_grid = nullptr;
    QScrollArea *m_scroll = nullptr;
    EmptyStateView *m_empty = nullptr;
    TextLabel *m_counter = nullptr;
    LabelledCheckbox *m_selectAll = nullptr;
    TapArea *m_delete = nullptr;
};
