#pragma once

#include "building/site_row_map.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QPushButton;
class TextLabel;
class TileGrid;
class ServerTile;

// The install screen ("/install"): puts one site package onto websites on the user's servers.
// The user ticks servers, enters each ticked server's websites in the add-sites dialog and
// installs them; the ticked servers and their rows are remembered per package. Opened with the
// AI package it collects the rows for AI building instead.
class InstallPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstallPage)

public:
    explicit InstallPage(const QJsonObject &package, QWidget *parent = nullptr);
    ~InstallPage() override;

    const QJsonObject &package() const { return m_package; }
    QString cacheKey() const { return m_cacheKey; }
    const QJsonArray &servers() const { return m_servers; }
    const QList<qint64> &ticked() const { return m_ticked; }
    const SiteRowMap &rows() const { return m_rows; }
    // Whether the start loads have all finished.
    bool isLoaded() const { return m_loaded; }
    // The text beside the install button ("(即将安装 N 个网站)").
    QString countText() const;

private:
    QCoro::Task<> start();
    QCoro::Task<bool> loadServers();
    QCoro::Task<bool> resolvePackagePath();
    QCoro::Task<bool> loadAds();
    QCoro::Task<bool> editServerSites(QJsonObject host);
    QCoro::Task<> tick(qint64 hostId, bool checked);
    QCoro::Task<> addServer();
    QCoro::Task<> installPackage();
    void restoreChoice();
    // Drops the remembered servers (and their rows) that the server list no longer holds.
    void forgetMissingServers();
    void storeTicked();
    void storeRows();
    void rebuildServers();
    void rebuildAds();
    void redraw();
    QJsonObject server(qint64 hostId) const;
    static QString createdKey(qint64 hostId, const QString &domain);

    QJsonObject m_package;
    QString m_cacheKey;
    bool m_ai = false;
    QJsonArray m_servers;
    QJsonArray m_ads;
    QList<qint64> m_ticked;
    SiteRowMap m_rows;
    // The (server, domain) pairs this screen has created; a retry skips them.
    QSet<QString> m_created;
    bool m_loaded = false;
    bool m_installing = false;

    QWidget *m_adsSection = nullptr;
    TileGrid *m_serverGrid = nullptr;
    TileGrid *m_adGrid = nullptr;
    QHash<qint64, QPointer<ServerTile>> m_tiles;
    QPushButton *m_installButton = nullptr;
    TextLabel *m_count = nullptr;
};
