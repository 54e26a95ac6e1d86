#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

class QToolButton;
class SiteGroupCard;
class TileGrid;

// The site groups screen ("/site/web_group"): the groups as cards with their number of
// websites, the header's add button, a menu per group to rename or delete it (not for group 1),
// and a tap on a card opens the websites screen filtered to that group. The list is loaded once;
// afterwards it changes only through the screen's own saves and deletes.
class SiteGroupsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteGroupsPage)

public:
    explicit SiteGroupsPage(QWidget *parent = nullptr);
    ~SiteGroupsPage() override;

    const QJsonArray &groups() const { return m_groups; }
    QList<SiteGroupCard *> cards() const;

private:
    QCoro::Task<> load();
    QCoro::Task<> addGroup();
    QCoro::Task<> editGroup(qint64 id);
    QCoro::Task<> removeGroup(qint64 id);
    void openGroup(qint64 id);
    QJsonObject groupOf(qint64 id) const;
    void redraw();

    QJsonArray m_groups;
    TileGrid *m_grid = nullptr;
};
