/*
 * Signs the administrator in, loads three package lists and shows them as tiles that lead to
 * installation. The constructor draws the page with empty lists and calls startApp, whose outcome
 * either goes on to runHomeStartSequence, schedules another attempt through m_retry, or ends in a
 * message, an update dialog or the login screen. The load methods fill m_basic, m_online and
 * m_local, and redraw rebuilds the tiles from them, so a change to a list becomes visible only
 * after a redraw. Requests are coroutines started without waiting, hence the QPointer that is
 * tested after each wait before the page is touched.
 */
#include "building/ui/home_page.h"

#include "account/account_requests.h"
#include "account/sign_in.h"
#include "account/startup_checks.h"
#include "base/app_globals.h"
#include "frame/frame_icons.h"
#include "frame/page_frame.h"
#include "base/json_read.h"
#include "common/navigation/navigation.h"
#include "building/ui/home_startup.h"
#include "building/package_requests.h"
#include "building/package_rules.h"
#include "building/ui/package_drop_tile.h"
#include "common/pictures/package_picture.h"
#include "building/ui/package_tile.h"
#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/common_actions.h"
#include "common/overlay/first_loads.h"
#include "common/overlay/overlay.h"
#include "common/style/style.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/lists/tile_grid.h"
#include "common/style/ui_helpers.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kScrollWaitMs = 1000;
constexpr int kScrollDurationMs = 1000;
constexpr int kStartTileWidth = 160;
constexpr int kStartTileHeight = 130;

// The icon the busy overlay shows in place of its spinner when the start-up stops.
QLabel *stopIcon()
{
    // Taking the overlay's own indicator size lets the icon fill exactly the place of the spinner.
    const int size = overlayStyle().indicatorSize;
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("startupStopIcon"));
    icon->setPixmap(framePixmap(QStringLiteral("warning"), Qt::white, size));
    icon->setFixedSize(size, size);
    return icon;
}

// A tile of the start section: a picture above "安装" + name (or the tile's own text).
TapArea *startTile(const QString &objectName, const QString &image, const QString &text, std::function<void()> onTap)
{
    auto *tile = new TapArea(std::move(onTap));
    tile->setObjectName(objectName);
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    // The picture takes all the height that the single line of text below it leaves.
    column->addWidget(new PackagePicture(image), 1);
    auto *label = new TextLabel(text);
    label->setObjectName(QStringLiteral("startTileText"));
    label->setTextRole(QStringLiteral("plain"));
    label->setColor(Style::text87);
    label->setMaxLines(1);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(label);
    return tile;
}

// Stacks a heading over its grid in one box, so hiding the box removes both together.
QWidget *section(const QString &objectName, QWidget *head, QWidget *grid)
{
    auto *box = new QWidget;
    box->setObjectName(objectName);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(head);
    column->addWidget(grid);
    return box;
}
} // namespace

HomePage::HomePage(const QJsonObject &arguments, QWidget *parent) : QWidget(parent), m_arguments(arguments)
{
    setObjectName(QStringLiteral("homePage"));

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("homeBody"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(30, 0, 30, 30);
    column->setSpacing(10);

    m_startGrid = new TileGrid(kStartTileWidth, kStartTileHeight, 12);
    m_startGrid->setObjectName(QStringLiteral("startGrid"));
    TextLabel *startTitle = UiHelpers::sectionTitle(QStringLiteral("开始建站"));
    startTitle->setObjectName(QStringLiteral("startTitle"));
    m_startSection = section(QStringLiteral("startSection"), startTitle, m_startGrid);
    column->addWidget(m_startSection);

    auto *onlineHead = new QWidget;
    auto *onlineRow = new QHBoxLayout(onlineHead);
    onlineRow->setContentsMargins(0, 0, 0, 0);
    TextLabel *onlineTitle = UiHelpers::sectionTitle(QStringLiteral("在线站包"));
    onlineTitle->setObjectName(QStringLiteral("onlineTitle"));
    onlineRow->addWidget(onlineTitle, 1);
    TextLabel *more = UiHelpers::plainText(
        QStringLiteral("更多 >>"),
        [] { openRoute(QStringLiteral("/app_list"), QJsonObject{{QStringLiteral("type"), QStringLiteral("app_agent_list")}}); },
        1, Style::indigoAccent);
    more->setObjectName(QStringLiteral("moreOnlineLink"));
    onlineRow->addWidget(more, 0, Qt::AlignBottom);
    m_onlineGrid = new TileGrid(PackageTile::maxWidth, PackageTile::height, 12);
    m_onlineGrid->setObjectName(QStringLiteral("onlineGrid"));
    m_onlineSection = section(QStringLiteral("onlineSection"), onlineHead, m_onlineGrid);
    column->addWidget(m_onlineSection);

    TextLabel *localTitle = UiHelpers::sectionTitle(QStringLiteral("本地站包"));
    localTitle->setObjectName(QStringLiteral("localTitle"));
    // This is the title and not the box around the section, because it serves as the target that
    // animateToLocalPackages scrolls to.
    m_localSection = localTitle;
    m_localGrid = new TileGrid(PackageTile::maxWidth, PackageTile::height, 12);
    m_localGrid->setObjectName(QStringLiteral("localGrid"));
    column->addWidget(section(QStringLiteral("localSectionBox"), localTitle, m_localGrid));
    column->addStretch(1);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("homeScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(content);
    m_scrollAnimation = new QPropertyAnimation(m_scroll->verticalScrollBar(), "value", this);
    m_scrollAnimation->setDuration(kScrollDurationMs);
    QEasingCurve ease(QEasingCurve::BezierSpline);
    // One Bézier segment from (0, 0) to (1, 1), the same curve as "ease" in CSS: a quick start and
    // a long, soft stop.
    ease.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    m_scrollAnimation->setEasingCurve(ease);

    // The frame adds no padding because the column inside the scroll area has its own margins; the
    // scroll bar can thus sit at the page's edge.
    m_frame = new PageFrame(m_scroll, PageFrameOptions{.bodyPadding = QMargins(0, 0, 0, 0)});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    // Single shot: each failed attempt starts the timer anew, so a second attempt is scheduled
    // only after the first one has been answered.
    m_retry.setSingleShot(true);
    m_retry.setInterval(authRetryDelayMs);
    connect(&m_retry, &QTimer::timeout, this, &HomePage::startApp);
    m_scrollWait.setSingleShot(true);
    m_scrollWait.setInterval(kScrollWaitMs);
    connect(&m_scrollWait, &QTimer::timeout, this, &HomePage::animateToLocalPackages);
    // The drop tile depends on the administrator, its help button on the configuration.
    connect(&globals(), &AppGlobals::adminInfoChanged, this, &HomePage::redraw);
    connect(&globals(), &AppGlobals::backendConfigChanged, this, &HomePage::redraw);
    // Draws the page before any reply has arrived; with empty lists only the local section is
    // visible.
    redraw();

    // Has to be set before startApp, which passes m_attempt on for its overlay text and for
    // judging the reply.
    m_attempt.startedBefore =
        JsonRead::boolean(globals().homeStartState.value(QStringLiteral("status")), false);
    startApp();
}

HomePage::~HomePage() = default;

PackageDropTile *HomePage::dropTile() const
{
    return m_dropTile.data();
}

// Makes one sign-in attempt and acts on its outcome. It runs from the constructor and again from
// m_retry; m_attempt carries the count from one attempt to the next.
QCoro::Task<> HomePage::startApp()
{
    QPointer self(this);
    if (const auto text = attemptOverlayText(m_attempt))
        showStatusToastFor(this, *text);
    const BackendReply reply = co_await authAdmin();
    if (!self)
        co_return;
    const AuthOutcome outcome = co_await handleAuthReply(reply, m_attempt);
    if (!self)
        co_return;

    switch (outcome.step) {
    case AuthStep::OpenLogin:
        // No session any more (it expired, the back-end started again): nothing of the
        // previous sign-in stays for the login screen's side menu.
        signOutToLogin();
        break;
    case AuthStep::Proceed:
        dismissStatusToast();
        // Not awaited, so the role request and the loading of the lists run side by side; a role
        // that signs out can interrupt the loading.
        checkRole();
        runHomeStartSequence();
        break;
    case AuthStep::SessionKeyFailed:
        // Leaves the error on screen and starts no timer, so no further attempt follows from here.
        showErrorToast(outcome.text);
        break;
    case AuthStep::SignOut:
        logout();
        break;
    case AuthStep::SignOutToLogin:
        signOutToLogin();
        break;
    case AuthStep::ForcedUpdate:
        dismissStatusToast();
        showUpdateDialog(this, outcome.text, true);
        break;
    case AuthStep::Stop:
        // The overlay stays up with the warning icon in place of its spinner, and the start-up
        // ends here.
        showStatusToastFor(this, outcome.text, stopIcon());
        break;
    case AuthStep::Retry:
        for (const QString &text : outcome.statusTexts)
            showStatusToastFor(this, text);
        // Counted before the timer starts, so the next startApp already chooses its overlay text
        // with the new number.
        ++m_attempt.attemptCount;
        m_retry.start();
        break;
    }
}

// Waits for the sign-in state to be reset before it opens the login screen, which therefore does
// not start with the old state.
QCoro::Task<> HomePage::signOutToLogin()
{
    QPointer self(this);
    co_await resetSignInState();
    if (!self)
        co_return;
    dismissStatusToast();
    replaceRoute(QStringLiteral("/login"));
}

// Asks for the administrator's role separately from the sign-in and signs out if the reply calls
// for it.
QCoro::Task<> HomePage::checkRole()
{
    QPointer self(this);
    const BackendReply role = co_await getAdminRole();
    // The reply may come when the user has already moved to another screen; a late one is then
    // dropped, even though the page object still exists.
    if (!self || !isScreenOpen(self))
        co_return;
    if (roleSignsOut(role))
        logout();
}

// Loads the lists, draws them and only then offers an update and the usage agreement. A failed
// load does not end the sequence: the lists that did arrive are drawn, and only the scrolling is
// left out.
QCoro::Task<> HomePage::runHomeStartSequence()
{
    QPointer self(this);
    showStatusToast();
    // A QCoro task starts running when it is called, so the three requests are under way together
    // before the first one is awaited.
    std::vector<QCoro::Task<BackendReply>> loads;
    loads.push_back(loadBasic());
    loads.push_back(loadOnline());
    loads.push_back(loadLocal());
    const bool allLoaded = co_await awaitFirstLoads(this, std::move(loads));
    if (!self)
        co_return;
    // loadBasic and loadOnline only store their lists, so their tiles first appear with this call.
    redraw();
    if (allLoaded)
        scrollToLocalPackages();

    const bool offerUpdate = checkForUpdate(m_attempt.startedBefore);
    // The start-up has got through, so a later series of attempts would count from zero again.
    m_attempt.attemptCount = 0;
    if (offerUpdate)
        showUpdateDialog(this);
    // Above the update notice, without waiting for it.
    checkUsageAgreement(this);
}

// The reply is returned even when the page is gone or the load failed, because the caller judges
// it. On failure m_basic keeps its former content.
QCoro::Task<BackendReply> HomePage::loadBasic()
{
    QPointer self(this);
    BackendReply reply = co_await searchBasicPackages();
    if (self && reply.ok())
        m_basic = reply.records(QStringLiteral("app_list"));
    co_return reply;
}

QCoro::Task<BackendReply> HomePage::loadOnline()
{
    QPointer self(this);
    // No category chosen: the whole catalogue, indexed anew.
    const QJsonArray allCategories;
    BackendReply reply = co_await searchAgentPackages(1, allCategories, true);
    if (self && reply.ok())
        m_online = reply.records(QStringLiteral("app_list"));
    co_return reply;
}

// Unlike the other two loads it redraws by itself, since it also runs alone after a package has
// been added or deleted. A failure leaves the tiles as they are.
QCoro::Task<BackendReply> HomePage::loadLocal()
{
    QPointer self(this);
    BackendReply reply = co_await searchLocalPackages();
    if (self && reply.ok()) {
        m_local = reply.records(QStringLiteral("app_pack_list"));
        redraw();
    }
    co_return reply;
}

// Checks the drop, adds the package and reloads the local list, in that order, with one busy
// overlay over both requests. The URLs are taken by value because the coroutine can outlive the
// drop that supplied them.
QCoro::Task<> HomePage::importDroppedPackage(QList<QUrl> urls)
{
    QPointer self(this);
    const SitePackages::DropCheck dropped = SitePackages::checkDroppedPackage(urls);
    // An empty refusal means the drop was accepted; only then is the path used.
    if (!dropped.refusal.isEmpty()) {
        showErrorToast(dropped.refusal);
        co_return;
    }
    showStatusToast();
    const BackendReply added = co_await addPackage(dropped.path);
    if (!self)
        co_return;
    if (!added.ok()) {
        showErrorToast(added.msg());
        co_return;
    }
    // The new tile comes from the reloaded list and not from the reply to the addition. If
    // reloading fails, the package has still been added, but the old tiles remain.
    const BackendReply reloaded = co_await loadLocal();
    if (!self)
        co_return;
    if (!reloaded.ok()) {
        showErrorToast(reloaded.msg());
        co_return;
    }
    // The back-end's message is shown as the success text if there is one; otherwise the overlay
    // just closes.
    if (added.msg().isEmpty())
        dismissStatusToast();
    else
        showSuccessToast(added.msg());
}

// The dialog's callback keeps its own copy of the package, so a redraw that replaces the tiles
// meanwhile does not affect what is deleted.
QCoro::Task<> HomePage::confirmDeletePackage(QJsonObject package)
{
    const QString name = JsonRead::text(package.value(QStringLiteral("name")));
    ConfirmDialogOptions options{
        .title = QStringLiteral("确认删除站包？"),
        .message = QStringLiteral("即将删除 [") + name + QStringLiteral("]，是否继续？"),
        .confirmText = QStringLiteral("删除"),
        .onConfirm = [this, package](AlertDialog *alert) { deleteConfirmed(QPointer<AlertDialog>(alert), package); },
    };
    co_await showConfirmDialog(this, options);
}

// Deletes the package by its md5 while the confirmation is still open, then reloads the list. The
// dialog is held through a QPointer because it may be closed during either request.
QCoro::Task<> HomePage::deleteConfirmed(QPointer<AlertDialog> alert, QJsonObject package)
{
    QPointer self(this);
    showStatusToast();
    const QString md5 = JsonRead::text(package.value(QStringLiteral("md5")));
    const BackendReply deleted = co_await deletePackage(md5);
    if (!self)
        co_return;
    if (!deleted.ok()) {
        // The confirmation stays, so the user can try again or cancel.
        showErrorToast(deleted.msg());
        co_return;
    }
    const BackendReply reloaded = co_await loadLocal();
    if (!self)
        co_return;
    // The package is already deleted at this point, so a failed reload is reported but the
    // confirmation closes all the same.
    if (reloaded.ok())
        dismissStatusToast();
    else
        showErrorToast(reloaded.msg());
    if (alert)
        alert->finish(true);
}

// Reached only from a drop tile that was built while site_url was not empty, so the address has
// its first part.
void HomePage::openPackageHelp()
{
    const QString site = globals().configText(QStringLiteral("site_url"));
    openInBrowser(site + QStringLiteral("/help/site_package.html"));
}

// Acts only when the page was opened with the "local_app" argument, and starts a wait of one
// second so that the new tiles can be laid out before positions are measured.
void HomePage::scrollToLocalPackages()
{
    if (JsonRead::text(m_arguments.value(QStringLiteral("scroll_to"))) == u"local_app")
        m_scrollWait.start();
}

void HomePage::animateToLocalPackages()
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // Measured now and not when the wait began, because the tiles above the title decide how far
    // down it lies.
    const int target = m_localSection->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
    // Stopped first, so the new start and end values are not applied to a movement still in
    // progress.
    m_scrollAnimation->stop();
    m_scrollAnimation->setStartValue(bar->value());
    // A title near the end of the page can lie beyond the last scroll position: with a target of
    // 900 and a range of 0 to 700, the movement ends at 700.
    m_scrollAnimation->setEndValue(std::clamp(target, bar->minimum(), bar->maximum()));
    m_scrollAnimation->start();
}

void HomePage::openInstall(const QJsonObject &package)
{
    openRoute(QStringLiteral("/install"), package);
}

// Lists the basic packages first, then the two fixed tiles for a random and an AI package. The
// random one opens a screen of its own, while the others go straight to the installation.
QList<QWidget *> HomePage::startTiles()
{
    QList<QWidget *> tiles;
    for (const QJsonValue &value : std::as_const(m_basic)) {
        const QJsonObject package = value.toObject();
        tiles.append(startTile(QStringLiteral("basicTile"), JsonRead::text(package.value(QStringLiteral("image"))),
                               QStringLiteral("安装") + JsonRead::text(package.value(QStringLiteral("name"))),
                               [this, package] { openInstall(package); }));
    }
    tiles.append(startTile(QStringLiteral("randomTile"), SitePackages::randomLogoAddress(),
                           QStringLiteral("安装随机站包"), [] { openRoute(QStringLiteral("/app_group")); }));
    tiles.append(startTile(QStringLiteral("aiTile"), SitePackages::aiLogoAddress(),
                           QString::fromUtf16(SitePackages::aiPackageName),
                           [this] { openInstall(SitePackages::aiPackage()); }));
    return tiles;
}

// Rebuilds the tiles of all three grids from the stored lists. It makes no request, so it can run
// at any time, also when the administrator or the configuration changes.
void HomePage::redraw()
{
    // The basic packages decide about the whole section: while there are none, the random and AI
    // tiles are not built either.
    m_startSection->setVisible(!m_basic.isEmpty());
    m_startGrid->setTiles(m_basic.isEmpty() ? QList<QWidget *>() : startTiles());

    m_onlineSection->setVisible(!m_online.isEmpty());
    QList<QWidget *> online;
    for (const QJsonValue &value : std::as_const(m_online)) {
        const QJsonObject package = value.toObject();
        online.append(new PackageTile(package, [this, package] { openInstall(package); }));
    }
    m_onlineGrid->setTiles(online);

    QList<QWidget *> local;
    // An id of 0 or 1 shows the drop tile and 2 or more hides it. A missing id falls back to 0, so
    // the tile is also there before the administrator is known.
    const bool dropShown = JsonRead::integer(globals().adminInfo().value(QStringLiteral("id")), 0) <= 1;
    if (dropShown) {
        std::function<void()> help;
        // Without a site address the function stays empty, as the help page could not be opened.
        if (!globals().configText(QStringLiteral("site_url")).isEmpty())
            help = [this] { openPackageHelp(); };
        auto *drop = new PackageDropTile([this](const QList<QUrl> &urls) { importDroppedPackage(urls); }, help);
        m_dropTile = drop;
        local.append(drop);
    } else {
        // Cleared so that dropTile() does not hand out the tile of an earlier drawing.
        m_dropTile = nullptr;
    }
    for (const QJsonValue &value : std::as_const(m_local)) {
        const QJsonObject package = value.toObject();
        // Each tile keeps a copy of its package, so its actions do not depend on m_local, which a
        // reload replaces.
        local.append(new PackageTile(package, [this, package] { openInstall(package); },
                                     [this, package] { confirmDeletePackage(package); }));
    }
    m_localGrid->setTiles(local);
}
