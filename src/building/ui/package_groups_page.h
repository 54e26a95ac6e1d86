#pragma once

#include "base/backend_reply.h"
#include "building/package_group_choice.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include <optional>

class TextLabel;
class TileGrid;

// The package groups "/app_group": the all-packages tile, one tile per group (ticked to draw
// from it, with an edit button) and the add tile; groups are created, edited and deleted in
// PackageGroupDialog. "下一步" opens the install screen with the random package carrying the
// chosen count (total) and group ids (gids; [0] for all local packages).
class PackageGroupsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PackageGroupsPage)

public:
    explicit PackageGroupsPage(QWidget *parent = nullptr);

    const QJsonArray &groups() const { return m_groups; }
    const QJsonArray &localPackages() const { return m_local; }
    const PackageGroupChoice &choice() const { return m_choice; }
    TileGrid *grid() const { return m_grid; }

private:
    QCoro::Task<> load();
    QCoro::Task<BackendReply> loadGroups();
    QCoro::Task<BackendReply> loadLocal();
    QCoro::Task<> openPackageGroupDialog(std::optional<QJsonObject> group = std::nullopt);
    void toggleAllPackagesChoice(bool on);
    void toggleGroupChoice(qint64 id, bool on);
    void startRandomInstall();
    void redraw();
    QWidget *allTile();
    QWidget *groupTile(const QJsonObject &group);
    QWidget *addTile();

    QJsonArray m_groups;
    QJsonArray m_local;
    PackageGroupChoice m_choice;
    TileGrid *m_grid = nullptr;
    TextLabel *m_countText = nullptr;
};
