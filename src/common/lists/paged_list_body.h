#pragma once

#include "common/lists/paged_tile_grid.h"

#include <QString>
#include <QWidget>

#include <functional>

class EmptyStateView;
class QScrollArea;
class TextLabel;

// What a screen gives its PagedListBody.
struct PagedListBodyOptions
{
    // The object names of the parts, for the screen's style and tests.
    struct Names
    {
        QString body;
        QString count;
        QString empty;
        QString list;  // the scroll area
        QString tiles; // the holder of the grid inside it
        QString grid;
    };
    Names names;
    QString emptyText;
    // The count line's text, asked at every redraw (also while the body is being built).
    std::function<QString(const PagedTileGrid &grid)> countText;
    // The count line stands on a light band across the body (object name names.count + "Band").
    bool countBand = false;
    PagedTileGridOptions grid;
};

// The body of a screen that lists records page by page as tiles (the codes of a group, the
// images of an album): a count line over the scrolled PagedTileGrid, or the empty state while
// nothing is listed. The count line shows while the list is scrolled to its top (less than 10
// from it), over the top of the list, which starts below it; the rows scrolled under it show
// once it hides, so nothing moves under the user's scroll and no empty band stays. It redraws
// after every page and every scroll.
class PagedListBody final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PagedListBody)

public:
    static constexpr int countShownBelow = 10;

    explicit PagedListBody(PagedListBodyOptions options, QWidget *parent = nullptr);
    ~PagedListBody() override;

    PagedTileGrid *grid() const { return m_grid; }
    QScrollArea *scrollArea() const { return m_scroll; }
    TextLabel *countLabel() const { return m_count; }
    EmptyStateView *emptyView() const { return m_empty; }
    // Shows the empty state or the list, and the count line as it now reads.
    void redraw();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Lays the count line across the top of the list and starts the list below it.
    void placeCountLine();

    PagedListBodyOptions m_options;
    int m_scrollOffset = 0;
    QWidget *m_countLine = nullptr;
    TextLabel *m_count = nullptr;
    EmptyStateView *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    PagedTileGrid *m_grid = nullptr;
};
