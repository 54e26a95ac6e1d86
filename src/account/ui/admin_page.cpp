/*
 * Shows the administrators as a grid of tiles and reloads them from the back-end around each use
 * of the user dialog. The constructor builds the widgets and starts the first load; loadAdminList
 * then replaces m_users and redraw turns it into tiles. Editing and adding both await the dialog
 * and then go through reloadAfterDialog. Every coroutine that touches members after a wait first
 * checks through a QPointer that the page still exists.
 */
#include "account/ui/admin_page.h"

#include "account/account_requests.h"
#include "account/ui/admin_user_dialog.h"
#include "account/admin_users.h"
#include "frame/frame_icons.h"
#include "frame/page_frame.h"
#include "frame/side_menu_actions.h"
#include "base/json_read.h"
#include "common/style/bordered_box.h"
#include "common/overlay/overlay.h"
#include "common/style/style.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/lists/tile_grid.h"
#include "common/style/ui_helpers.h"

#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kTileMaxWidth = 200;
constexpr int kTileHeight = 60;
constexpr int kHeaderIconSize = 18;
} // namespace

AdminPage::AdminPage(QWidget *parent) : QWidget(parent), m_addForm(AdminUsers::newUserForm())
{
    setObjectName(QStringLiteral("adminPage"));

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("adminScroll"));
    scroll->setProperty("pageBody", true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The holder follows the viewport's width, so the grid is laid out within it while the
    // horizontal scroll bar stays off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("adminList"));
    auto *column = new QVBoxLayout(holder);
    // 5 above the grid, 10 at its right, 50 below.
    column->setContentsMargins(20, 5, 10, 50);
    column->setSpacing(0);
    m_grid = new TileGrid(kTileMaxWidth, kTileHeight, 10);
    m_grid->setObjectName(QStringLiteral("userGrid"));
    column->addWidget(m_grid);
    // Takes up the spare height, so a short list stays at the top instead of being spread over the
    // page.
    column->addStretch(1);
    scroll->setWidget(holder);

    QToolButton *add =
        UiHelpers::smallIconButton(frameIcon(QStringLiteral("person_add"), Style::text87, kHeaderIconSize),
                                   {}, QStringLiteral("添加用户"), 0, kHeaderIconSize);
    add->setObjectName(QStringLiteral("addUserButton"));
    connect(add, &QToolButton::clicked, this, &AdminPage::addUser);
    QToolButton *leave =
        UiHelpers::smallIconButton(frameIcon(QStringLiteral("logout"), Style::text87, kHeaderIconSize), {},
                                   QStringLiteral("退出登陆"), 0, kHeaderIconSize);
    leave->setObjectName(QStringLiteral("signOutButton"));
    connect(leave, &QToolButton::clicked, this, &AdminPage::signOut);

    m_frame = new PageFrame(
        scroll, {.title = QStringLiteral("用户管理"), .actions = {add, leave}, .hideBackButton = true});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    // Must come last: the coroutine runs at once up to its first suspension, and its later redraw
    // needs m_grid. The task is not kept, because it carries on without its handle.
    openScreen();
}

QCoro::Task<> AdminPage::openScreen()
{
    QPointer self(this);
    showStatusToastFor(this);
    const bool loaded = co_await loadAdminList();
    if (!self)
        co_return;
    // The loading toast goes before any error toast is shown, so that dismissing it cannot take
    // the error away.
    dismissStatusToast();
    redraw();
    if (!loaded)
        showErrorToast(m_loadMessage);
}

QCoro::Task<bool> AdminPage::loadAdminList()
{
    QPointer self(this);
    const BackendReply reply = co_await searchAdmins();
    // False here means only that the page is gone. Callers test their own pointer before the
    // result, so they never read m_loadMessage in that case.
    if (!self)
        co_return false;
    if (!reply.ok()) {
        // Written only on failure, and therefore meaningful only directly after a false answer.
        // m_users is untouched, so the tiles shown before remain valid.
        m_loadMessage = reply.msg();
        co_return false;
    }
    m_users = AdminUsers::userList(reply);
    co_return true;
}

QCoro::Task<> AdminPage::reloadAfterDialog()
{
    QPointer self(this);
    const bool loaded = co_await loadAdminList();
    if (!self)
        co_return;
    if (!loaded)
        showErrorToast(m_loadMessage);
    redraw();
}

QCoro::Task<> AdminPage::editUser(int index)
{
    QPointer self(this);
    // The index comes from a tile or an outside caller, so it is checked against the present list
    // before use. With three users, 0 to 2 pass.
    if (index < 0 || index >= m_users.size())
        co_return;
    // The dialog works on a copy with the password in plain text; the list keeps what the
    // back-end sent until the reload replaces it.
    QJsonObject record = m_users.at(index).toObject();
    AdminUsers::openPasswordForEdit(record);
    const std::optional<QJsonObject> closed = co_await openAdminUserDialog(this, record);
    if (!self)
        co_return;
    // The list is reloaded however the dialog closed: cancelling hands back an object just as
    // submitting does, so the result does not tell whether anything was saved.
    Q_UNUSED(closed);
    co_await reloadAfterDialog();
}

QCoro::Task<> AdminPage::addUser()
{
    QPointer self(this);
    // The dialog receives a copy of the form, so m_addForm changes only through the object handed
    // back below.
    const std::optional<QJsonObject> closed = co_await openAdminUserDialog(this, m_addForm);
    if (!self)
        co_return;
    // What the dialog stored stays for the next add.
    if (closed)
        m_addForm = *closed;
    co_await reloadAfterDialog();
}

QCoro::Task<> AdminPage::signOut()
{
    co_await SideMenuActions::confirmSignOut(this, QStringLiteral("退出登录"), QStringLiteral("退出"));
}

void AdminPage::redraw()
{
    QList<QWidget *> tiles;
    for (int i = 0; i < m_users.size(); ++i) {
        const QString name = JsonRead::text(m_users.at(i).toObject().value(QStringLiteral("username")));
        TextLabel *label = UiHelpers::boldText(name);
        label->setAlignment(Qt::AlignCenter);
        auto *box = new BorderedBox(label, 0.5, false, QMargins(10, 0, 10, 0));
        // The tile holds a position, not a record, so it is right only for the list it was drawn
        // from. Any replacement of m_users must be followed by redraw, or a press could open
        // another user.
        auto *tile = new TapArea([this, i] { editUser(i); });
        tile->setObjectName(QStringLiteral("userTile"));
        tile->setProperty("username", name);
        auto *layout = new QVBoxLayout(tile);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(box);
        tiles.append(tile);
    }
    m_grid->setTiles(tiles);
}
