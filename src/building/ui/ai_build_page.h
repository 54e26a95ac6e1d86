#pragma once

#include "building/site_row_map.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class AiSiteCard;
class AlertDialog;
class InstallBar;
class QPushButton;
class TapArea;
class TextInput;
class TextLabel;
class TileGrid;

// The AI building screen ("/ai_build"): the back-end builds one website per site row from the
// user's instruction, at most five at a time, retrying failed ones; single sites are previewed
// and rebuilt; then the built sites are installed onto their servers.
class AiBuildPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AiBuildPage)

public:
    static constexpr int maxInFlight = 5;
    static constexpr int tickIntervalMs = 2000;

    // arguments: cache_key and web_map (the rows per server, as SiteRowMap's route value).
    explicit AiBuildPage(const QJsonObject &arguments, QWidget *parent = nullptr);
    ~AiBuildPage() override;

    const SiteRowMap &rowMap() const { return m_rowMap; }
    const QJsonObject &account() const { return m_account; }
    // The sites in building order: a built one is the back-end's site (it has an id).
    QList<QJsonObject> sites() const;
    QStringList messages() const;
    const QStringList &inFlight() const { return m_inFlight; }
    bool isTicking() const { return m_timer.isActive(); }

private:
    // A row of the building list: a row of the row map (entry and index, shared with it)
    // until it is built; then the built site.
    struct BuildRow
    {
        int entry = -1;
        int index = -1;
        QJsonObject site;
        QString msg;
    };

    QCoro::Task<> start();
    QCoro::Task<> startAiBuild();
    QCoro::Task<> configureAccount();
    QCoro::Task<> runAiBuildTick();
    QCoro::Task<> rebuildAiSite(int index);
    QCoro::Task<> sendRebuild(QPointer<AlertDialog> alert, int index, QString domain);
    QCoro::Task<> installAiSites();
    QJsonObject siteOf(const BuildRow &row) const;
    bool holds(int index, const QString &domain) const;
    bool alive() const;
    void applyBuilt(int index, const QString &domain, const QJsonObject &site);
    void redraw();
    static QString domainOf(const QJsonObject &site);
    static QString createdKey(qint64 hostId, const QString &domain);

    QString m_cacheKey;
    SiteRowMap m_rowMap;
    QString m_script;
    QJsonObject m_account;
    QList<BuildRow> m_rows;
    QStringList m_inFlight;
    QSet<QString> m_created;
    bool m_rebuilding = false;
    bool m_installing = false;
    QTimer m_timer;

    TextInput *m_instruction = nullptr;
    TapArea *m_accountLink = nullptr;
    TileGrid *m_grid = nullptr;
    QList<QPointer<AiSiteCard>> m_cards;
    InstallBar *m_bar = nullptr;
};
