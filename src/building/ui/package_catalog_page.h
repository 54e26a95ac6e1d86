#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QWidget>

class EmptyStateView;
class PagedTileGrid;
class QScrollArea;
class QVBoxLayout;

// The online catalogue "/app_list": the packages the back-end offers, 50 a page, in a grid
// whose last cell loads the next page when it comes into view, filtered by the categories
// ticked in the side panel ("站包分类", shown only when there are categories). A tap on a package
// opens the install screen with it. A tick reloads page 1 with the chosen categories; a tick
// while a page is loading takes effect as soon as that page has ended (the page is dropped).
class PackageCatalogPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PackageCatalogPage)

public:
    explicit PackageCatalogPage(QWidget *parent = nullptr);

    const QJsonArray &categories() const { return m_categories; }
    const QJsonArray &chosenCategoryIds() const { return m_chosen; }
    PagedTileGrid *grid() const { return m_grid; }
    QScrollArea *scrollArea() const { return m_scroll; }

private:
    QCoro::Task<> load();
    QCoro::Task<BackendReply> loadCategories();
    QCoro::Task<BackendReply> fetchPage(int page);
    QCoro::Task<> tickCategory(qint64 id, bool ticked);
    QWidget *makeCard();
    void redraw();
    void redrawCategories();

    QJsonArray m_categories;
    QJsonArray m_chosen;
    PagedTileGrid *m_grid = nullptr;
    QScrollArea *m_scroll = nullptr;
    EmptyStateView *m_empty = nullptr;
    QWidget *m_panel = nullptr;
    QVBoxLayout *m_panelRows = nullptr;
};
