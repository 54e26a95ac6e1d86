#pragma once

#include "sites/ui/website_card.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <optional>

class EmptyStateView;
class LabelledCheckbox;
class QScrollArea;
class HeaderSearch;
class RecycledCardGrid;
class TextLabel;
class ToggleTabs;
class WebsiteBatchBar;
class WebsiteListModel;

// The websites screen ("/site/web"): the websites of every server by tab, group, server and
// search text, 20 per page with the next page loaded as the user scrolls to the end, refreshed
// every second, with the selection for the batch bar and each card's own actions.
//
// The list is the WebsiteListModel shown by a RecycledCardGrid: cards exist only for the rows in
// or near the visible part of the list and are kept per website while they stay there, so a
// refresh updates them in place (selection, scroll position and hover survive) and thousands of
// listed websites cost no more widgets than a screenful.
class WebsitesPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebsitesPage)

public:
    explicit WebsitesPage(const QJsonObject &arguments = {}, QWidget *parent = nullptr);
    ~WebsitesPage() override;

    // The screen's argument map (tap and keyword change in it).
    const QJsonObject &arguments() const { return m_arguments; }
    WebsiteListModel *model() const { return m_model; }
    const QHash<qint64, QString> &groupNames() const { return m_groupNames; }
    // The card of a listed website while it exists (in or near view), or none.
    WebsiteCard *card(qint64 websiteId) const;
    // The cards that exist, in list order.
    QList<WebsiteCard *> cards() const;
    QScrollArea *list() const { return m_list; }
    bool isRefreshRunning() const { return m_refresh.isActive(); }

    // One page of the list (the next one without a page): true, or false when the back-end
    // refused.
    QCoro::Task<bool> loadWebsitePage(std::optional<qint64> page = std::nullopt);
    // One tick of the one-second refresh.
    QCoro::Task<> refreshWebsiteList();

private:
    QCoro::Task<> start();
    QCoro::Task<bool> loadGroups();
    void changeTab(const QString &tap);
    void search();
    QCoro::Task<bool> changeSelectAll(bool on);
    QCoro::Task<> importSites();
    void startBuilding();

    void onCardAction(qint64 websiteId, WebsiteCard::Action action);
    QCoro::Task<> openFileBrowser(qint64 websiteId);
    QCoro::Task<> changeGroup(qint64 websiteId);
    QCoro::Task<> openBackOffice(qint64 websiteId);
    QCoro::Task<> changeHttps(qint64 websiteId);
    QCoro::Task<> exportPackage(qint64 websiteId);
    QCoro::Task<> openPanel(qint64 websiteId);
    QCoro::Task<> editSite(qint64 websiteId);
    QCoro::Task<> stopTask(qint64 websiteId);
    QCoro::Task<> clearTip(qint64 websiteId);
    QCoro::Task<> checkPanel(qint64 websiteId);

    // Filters the list by the argument map and loads its first page under the status toast.
    QCoro::Task<> applyFilter();
    WebsiteCard *makeCard();
    void bindCard(WebsiteCard *card, int row);
    // After the cards are placed: the count, the loading cell, and the next page when the end
    // of the list shows.
    void onCardsPlaced();
    void updateCounts();

    QJsonObject m_arguments;
    WebsiteListModel *m_model = nullptr;
    QJsonArray m_groups;
    QHash<qint64, QString> m_groupNames;
    QString m_typed;

    HeaderSearch *m_search = nullptr;
    ToggleTabs *m_tabs = nullptr;
    TextLabel *m_count = nullptr;
    EmptyStateView *m_empty = nullptr;
    QScrollArea *m_list = nullptr;
    RecycledCardGrid *m_grid = nullptr;
    LabelledCheckbox *m_selectAll = nullptr;
    WebsiteBatchBar *m_batchBar = nullptr;

    QTimer m_refresh;
    bool m_started = false;
};
