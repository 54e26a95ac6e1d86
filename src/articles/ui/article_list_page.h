#pragma once

#include "articles/article_list_model.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class ArticleBulkBar;
class ArticleRow;
class EmptyStateView;
class HeaderSearch;
class LabelledCheckbox;
class PageFrame;
class QScrollArea;
class RecycledCardGrid;
class TextLabel;
class ToggleTabs;

// The article list ("/article"): the articles of a category or keyword library by tab
// (drafts, published, tasks), 20 per page with the next page loaded as the list is scrolled to
// its end, the search from the header's magnifier, the selection for the bulk actions of the
// bottom bar, and a poll every 2 seconds of the rows on which a back-end task runs. A row opens
// the editor and takes what it returns.
//
// The rows are the model's, shown on recycled cards (a RecycledCardGrid of one column): only
// the rows in or near the visible part of the list have a card, rebound as the person scrolls.
// A card acts on the article it is bound to at the moment of the action; its tick lives in the
// model's selection.
class ArticleListPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArticleListPage)

public:
    static constexpr int pollIntervalMs = 2000;

    explicit ArticleListPage(const QJsonObject &arguments = {}, QWidget *parent = nullptr);
    ~ArticleListPage() override;

    const QJsonObject &arguments() const { return m_arguments; }
    const ArticleListModel &model() const { return m_model; }
    // The card of the article with that id while its row is in or near view, or none.
    ArticleRow *row(qint64 id) const;
    // The cards that exist, top first.
    QList<ArticleRow *> rows() const;
    QScrollArea *list() const { return m_list; }
    bool isPollRunning() const { return m_poll.isActive(); }

    // One page: page 1 (optionally of another tab) starts the list anew; without a page the
    // next one, unless one loads already or none is due.
    QCoro::Task<ArticleListModel::Outcome> loadArticlePage(std::optional<qint64> page = std::nullopt,
                                                           std::optional<int> tab = std::nullopt);
    // Page 1 of the current tab again, without the busy overlay (after an import).
    QCoro::Task<> reloadFirstPage();
    // A new 2-second poll timer in place of the one kept.
    void startTaskPolling();
    void stopTaskPolling();
    // One poll tick.
    QCoro::Task<> pollArticleTasks();
    // A task was queued on the listed rows of ids: they show "准备" + task and are followed.
    void markQueued(const QList<qint64> &ids, const QString &task);
    // Applies an action's result to the list, then redraws.
    void changeModel(const std::function<void(ArticleListModel &)> &change);
    ArticleBulkBar *bulkBar() const { return m_bulkBar; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> start();
    QCoro::Task<> changeTab(int tab);
    QCoro::Task<> openTaskTab();
    QCoro::Task<> search();
    QCoro::Task<> openArticle(qint64 id);
    QCoro::Task<bool> changeSelectAll(bool on);
    void onTickRequested(qint64 id, bool ticked, bool viaBox);
    QWidget *makeRow();
    void bindRow(ArticleRow *card, int row);
    void onTabTapped(const QString &value);

    // Draws the model's state: tabs, counter, empty state, footer and the select-all box (the
    // cards follow the model by themselves). Drawing the first row restarts a stopped poll
    // while nothing is selected.
    void redraw();
    // Loads the next page once the footer shows, unless the last one failed and the footer has
    // not been scrolled out of view since.
    void checkFooter();

    QJsonObject m_arguments;
    ArticleListModel m_model;
    QString m_typed;
    bool m_started = false;
    bool m_holdsTimer = false;
    // The last next page failed; cleared once the footer is seen out of view (or page 1 loads),
    // so that only scrolling to the end again asks for it once more.
    bool m_nextPageRefused = false;

    PageFrame *m_frame = nullptr;
    HeaderSearch *m_search = nullptr;
    ToggleTabs *m_tabs = nullptr;
    TextLabel *m_count = nullptr;
    EmptyStateView *m_empty = nullptr;
    QScrollArea *m_list = nullptr;
    QWidget *m_rowsHolder = nullptr;
    RecycledCardGrid *m_grid = nullptr;
    TextLabel *m_footer = nullptr;
    LabelledCheckbox *m_selectAll = nullptr;
    ArticleBulkBar *m_bulkBar = nullptr;
    QTimer m_poll;
    QTimer m_footerCheck;
};
