#pragma once

#include "base/backend_reply.h"
#include "base/selection_state.h"
#include "writing/keyword_requests.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class AlertDialog;
class EmptyStateView;
class HeaderSearch;
class LabelledCheckbox;
class PageFrame;
class PagedTileGrid;
class QScrollArea;
class TextLabel;

// The keywords of one library, or of every library found by a search text
// ("/article/keyword/list" with {"group": KeywordGroup, "keyword": text}), 100 a page with the
// next page loaded when the grid's last cell comes into view. The user adds keywords in bulk,
// ticks keywords and has articles written from them, counts their articles or deletes them;
// a tapped keyword shows in the side panel with its own actions. Leaving through the back
// button answers whether the library holds no keyword any more.
//
// A search or reload while a page loads takes effect when that page has ended, which is then
// dropped.
class KeywordListPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeywordListPage)

public:
    explicit KeywordListPage(const QJsonObject &arguments, QWidget *parent = nullptr);
    ~KeywordListPage() override;

    PagedTileGrid *grid() const { return m_grid; }
    QScrollArea *scrollArea() const { return m_scroll; }
    const SelectionState &selection() const { return m_selection; }
    qint64 chosenId() const { return m_chosen; }
    // What the back button answers: the library holds no keyword.
    bool isEmptyFlag() const { return m_emptyFlag; }
    // The cell of a loaded keyword while it is in or near view, or none.
    QWidget *cellOf(qint64 id) const;

private:
    QCoro::Task<> open();
    // Page 1 again (with the busy overlay when asked); answers its reply.
    QCoro::Task<BackendReply> reloadFirst(bool busy);
    QCoro::Task<> search();
    QCoro::Task<BackendReply> fetchPage(int page);
    QCoro::Task<> addKeywords();
    QCoro::Task<> writeSelected();
    QCoro::Task<> countSelected();
    QCoro::Task<> deleteSelected();
    QCoro::Task<> deleteSelectedConfirmed(SelectionState selection);
    QCoro::Task<> countChosen();
    QCoro::Task<> deleteChosen();
    QCoro::Task<> deleteChosenConfirmed(qint64 id);
    void writeChosen();
    void openArticles(qint64 id);
    void choose(qint64 id);
    void tick(qint64 id, bool ticked);
    void setEmptyFlag(bool empty);
    KeywordScope scope() const;
    // The chosen keyword alone: its id ticked, the library, no search.
    KeywordScope chosenScope(qint64 id) const;
    QWidget *makeCell();
    void bindCell(QWidget *cell, int row);
    // The keyword a cell shows at the moment.
    qint64 idOfCell(const QWidget *cell) const;
    QWidget *makeSidePanel();
    QWidget *makeBottomBar();
    void redraw();

    QJsonObject m_group;
    qint64 m_gid = 0;
    QString m_typed;
    // The text the list was loaded with.
    QString m_search;
    SelectionState m_selection;
    qint64 m_chosen = 0;
    bool m_emptyFlag = false;

    PageFrame *m_frame = nullptr;
    HeaderSearch *m_searchBox = nullptr;
    TextLabel *m_count = nullptr;
    EmptyStateView *m_empty = nullptr;
    QWidget *m_listArea = nullptr;
    QScrollArea *m_scroll = nullptr;
    PagedTileGrid *m_grid = nullptr;
    QWidget *m_side = nullptr;
    TextLabel *m_sideName = nullptr;
    LabelledCheckbox *m_selectAll = nullptr;
};
