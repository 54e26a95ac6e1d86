#pragma once

#include "base/backend_reply.h"
#include "base/selection_state.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class EmptyStateView;
class LabelledCheckbox;
class QScrollArea;
class QVBoxLayout;
class ServerCard;
class HeaderSearch;
class TextLabel;

// The servers screen ("/site/host"): the user's servers as cards, searched by address or
// alias, added, edited and deleted one by one or as a selection (with their websites), with
// each card's panel account, protection settings and live load.
class ServersPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServersPage)

public:
    explicit ServersPage(QWidget *parent = nullptr);
    ~ServersPage() override;

    const QJsonArray &servers() const { return m_servers; }
    const SelectionState &selection() const { return m_selection; }
    // False while the pointer is over a card's log: the list does not scroll then.
    bool isListScrolling() const { return m_listScrolling; }
    // The card of a server shown, or none.
    ServerCard *card(qint64 hostId) const;
    // The cards in the order shown.
    QList<ServerCard *> cards() const;
    QScrollArea *list() const { return m_list; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> load();
    QCoro::Task<> search();
    // Shows the servers a search answers with.
    QCoro::Task<> showSearch(QCoro::Task<BackendReply> request);
    QCoro::Task<> addServer();
    QCoro::Task<> editServer(qint64 hostId);
    QCoro::Task<> deleteServer(qint64 hostId);
    QCoro::Task<> deleteSelected();
    QCoro::Task<> openPanel(qint64 hostId);
    QCoro::Task<> protect(qint64 hostId);
    // The panel readiness check: the record to go on with, or none (a toast says why).
    QCoro::Task<std::optional<QJsonObject>> readyRecord(qint64 hostId);
    QCoro::Task<bool> changeSelectAll(bool on);
    void tick(qint64 hostId, bool ticked);
    void openWebsites(qint64 hostId);
    void setListScrolling(bool scrolling);
    void redraw();
    int indexOf(qint64 hostId) const;
    QJsonObject row(qint64 hostId) const;
    void replaceRow(qint64 hostId, const QJsonObject &host);
    void removeRow(qint64 hostId);
    ServerCard *makeCard(const QJsonObject &host);
    // Cards near the visible part of the list keep their live load; the others drop it.
    void updateLiveCards();

    QJsonArray m_servers;
    QString m_keyword;
    SelectionState m_selection;
    bool m_listScrolling = true;
    bool m_bulkDeleting = false;

    HeaderSearch *m_search = nullptr;
    EmptyStateView *m_empty = nullptr;
    QWidget *m_listArea = nullptr;
    TextLabel *m_count = nullptr;
    QScrollArea *m_list = nullptr;
    QVBoxLayout *m_cardsLayout = nullptr;
    LabelledCheckbox *m_selectAll = nullptr;
    QHash<qint64, QPointer<ServerCard>> m_cards;
    QTimer m_liveCheck;
};
