#pragma once

#include "account/authorisation.h"
#include "base/backend_reply.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

class AlertDialog;
class PackageDropTile;
class PageFrame;
class QPropertyAnimation;
class QScrollArea;
class TileGrid;

// The home screen "/": the start section of the side menu. When it is created it authorises
// with the back-end (admin.auth), retrying every 3 seconds while the back-end is starting; the
// reply leads to the login screen, a stored session, a sign-out, the forced update or a
// start-up stop. After a good authorisation its start sequence loads the three package lists at
// once (basic packages, the first page of the online catalogue, the local packages), scrolls to
// the local packages when asked to ({"scroll_to": "local_app"}), then runs the update check
// and the usage agreement.
//
// It shows "开始建站" (the basic packages with the random and AI tiles) when there are basic
// packages, "在线站包" with "更多 >>" when there are online packages, and always "本地站包": the
// drop tile that imports a dropped ".vsx.gz" archive (for the first administrator or none)
// and a tile with a delete button per local package. Every package tile opens the install
// screen with its package. Nothing of it runs on once the screen is gone.
class HomePage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomePage)

public:
    explicit HomePage(const QJsonObject &arguments, QWidget *parent = nullptr);
    ~HomePage() override;

    const QJsonObject &arguments() const { return m_arguments; }
    // startedBefore and the attempt count of this screen.
    const AuthAttempt &attempt() const { return m_attempt; }
    PageFrame *frame() const { return m_frame; }
    // Whether another attempt waits for its 3 seconds.
    bool isRetryScheduled() const { return m_retry.isActive(); }

    const QJsonArray &basicPackages() const { return m_basic; }
    const QJsonArray &onlinePackages() const { return m_online; }
    const QJsonArray &localPackages() const { return m_local; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The local section's title (the place the scroll goes to).
    QWidget *localSection() const { return m_localSection; }
    TileGrid *startGrid() const { return m_startGrid; }
    TileGrid *onlineGrid() const { return m_onlineGrid; }
    TileGrid *localGrid() const { return m_localGrid; }
    // The drop tile, none while it is not shown.
    PackageDropTile *dropTile() const;

private:
    // One authorisation attempt.
    QCoro::Task<> startApp();
    // The role check beside the start sequence: a role that is not opened signs out while the
    // screen is still open.
    QCoro::Task<> checkRole();
    // A -2 while no token is stored: the state of a sign-out, then the login screen in this
    // screen's place (another authorisation would only get the same answer).
    QCoro::Task<> signOutToLogin();
    // After a good authorisation: the three lists, the scroll, the update check, the agreement.
    QCoro::Task<> runHomeStartSequence();
    QCoro::Task<BackendReply> loadBasic();
    QCoro::Task<BackendReply> loadOnline();
    // The local list; applied and redrawn on success.
    QCoro::Task<BackendReply> loadLocal();
    QCoro::Task<> importDroppedPackage(QList<QUrl> urls);
    QCoro::Task<> confirmDeletePackage(QJsonObject package);
    QCoro::Task<> deleteConfirmed(QPointer<AlertDialog> alert, QJsonObject package);
    void openPackageHelp();
    void scrollToLocalPackages();
    void animateToLocalPackages();
    void openInstall(const QJsonObject &package);
    void redraw();
    QList<QWidget *> startTiles();

    QJsonObject m_arguments;
    AuthAttempt m_attempt;
    // The wait before the next attempt; it belongs to the screen and ends with it.
    QTimer m_retry;
    // The wait before the scroll to the local packages.
    QTimer m_scrollWait;
    PageFrame *m_frame = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_startSection = nullptr;
    QWidget *m_onlineSection = nullptr;
    QWidget *m_localSection = nullptr;
    TileGrid *m_startGrid = nullptr;
    TileGrid *m_onlineGrid = nullptr;
    TileGrid *m_localGrid = nullptr;
    QPointer<PackageDropTile> m_dropTile;
    QPropertyAnimation *m_scrollAnimation = nullptr;
    QJsonArray m_basic;
    QJsonArray m_online;
    QJsonArray m_local;
};
