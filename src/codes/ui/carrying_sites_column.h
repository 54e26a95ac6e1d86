#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class EmptyStateView;
class HeaderSearch;
class PagedTileGrid;
class QScrollArea;
class TextLabel;

// What a detail page tells its carrying-sites column.
struct CarryingSitesOptions
{
    QString emptyTitle;     // "该代码暂未插入网站"
    QString emptyHint;      // "在全部网站底部菜单栏插入代码"
    QString totalPrefix;    // "当前代码已插入"
    QString removeTooltip;  // "从网站移除当前代码"
    QString confirmTitle;   // "移除代码"
    QString confirmMessage; // "是否从网站移除当前代码？"
    // One page (1, 2, ...) of the websites carrying the code, searched by keyword.
    std::function<QCoro::Task<BackendReply>(QString keyword, int page)> fetchPage;
    // Takes the code off one website.
    std::function<QCoro::Task<BackendReply>(qint64 webId)> removeFromSite;
};

// The websites that carry a code, beside its detail page: while none is held, a note; otherwise
// how many there are, a search and the sites as tiles (at most 200 by 70), paged as the list is
// scrolled; only the tiles in or near view exist, shown again for other sites as the list
// scrolls. A tile's button takes the code off the website it shows after a confirmation.
// Failures show in the info toast and leave the list as it was.
//
// The search applies its text once page 1 of it has come: later pages ask with the applied
// text, a refused page 1 leaves the list and its text as they were (the next load asks page 1
// of the search again), and a search made while a page is loading runs once that page has
// ended (the page is dropped). carriedTotal() is the number of carrying websites as the last
// unsearched load said, lowered by each removal since: what the page's save and delete decide
// by.
class CarryingSitesColumn final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CarryingSitesColumn)

public:
    explicit CarryingSitesColumn(CarryingSitesOptions options, QWidget *parent = nullptr);

    // Page 1 with the applied search (for the page's first loads).
    QCoro::Task<BackendReply> loadFirstPage();
    qint64 carriedTotal() const { return m_carried; }
    qint64 shownTotal() const;
    PagedTileGrid *grid() const { return m_grid; }

private:
    QCoro::Task<BackendReply> fetch(int page);
    QCoro::Task<> search();
    QCoro::Task<> removeSite(qint64 webId);
    QWidget *makeCard();
    void bindCard(QWidget *tile, int row);
    void redraw();

    CarryingSitesOptions m_options;
    // The text in the search box, the one the list was loaded with, and the one of a search
    // whose page 1 has not come yet.
    QString m_typed;
    QString m_applied;
    std::optional<QString> m_searching;
    qint64 m_carried = 0;
    EmptyStateView *m_empty = nullptr;
    QWidget *m_content = nullptr;
    TextLabel *m_total = nullptr;
    HeaderSearch *m_search = nullptr;
    QScrollArea *m_scroll = nullptr;
    PagedTileGrid *m_grid = nullptr;
};
