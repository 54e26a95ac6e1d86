/*
 * Lets the user choose package groups to draw a random package from, and manage those groups. The
 * page keeps three pieces of state: the groups, the local packages and the choice made from them.
 * Every change follows one path: update the lists or the choice, then call redraw, which builds
 * the tiles and the count text anew. After the lists change, m_choice.refresh must run before
 * redraw, so that the ticks and the count match the new lists. Tiles hold no state of their own;
 * their handlers carry an id or a copy of the group back to the page.
 */
#include "building/ui/package_groups_page.h"

#include "frame/page_frame.h"
#include "base/json_read.h"
#include "common/navigation/navigation.h"
#include "building/package_requests.h"
#include "building/package_rules.h"
#include "building/ui/building_icons.h"
#include "building/ui/package_group_dialog.h"
#include "common/dialogs/dialog_layer.h"
#include "common/overlay/first_loads.h"
#include "common/forms/labelled_checkbox.h"
#include "common/overlay/overlay.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/lists/tile_grid.h"
#include "common/style/ui_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kTileWidth = 300;
constexpr int kTileHeight = 100;

// A group without a readable id counts as 0, the same id the form of a new group starts with.
qint64 idOf(const QJsonObject &group)
{
    return JsonRead::integer(group.value(QStringLiteral("id")), 0);
}

// A group tile's frame: the check box with its bold label at the top, the count at the bottom
// right.
QWidget *tileFrame(const QString &objectName, LabelledCheckbox *box, const QString &countText, QWidget *corner)
{
    // Needs WA_StyledBackground as a plain QWidget, or its style sheet background is not painted.
    auto *tile = new QWidget;
    tile->setObjectName(objectName);
    tile->setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(15, 12, 12, 10);
    column->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->addWidget(box, 1, Qt::AlignLeft | Qt::AlignTop);
    // The all-packages tile passes null here, having nothing to edit.
    if (corner)
        top->addWidget(corner, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addStretch(1);
    TextLabel *count = UiHelpers::smallWrapText(countText, {}, 1);
    count->setObjectName(QStringLiteral("groupCount"));
    count->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    column->addWidget(count);
    return tile;
}
} // namespace

PackageGroupsPage::PackageGroupsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("packageGroupsPage"));

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("groupsBody"));
    auto *column = new QVBoxLayout(content);
    // Room above the title for the back button.
    column->setContentsMargins(30, 45, 30, 20);
    column->setSpacing(10);
    TextLabel *title = UiHelpers::sectionTitle(QStringLiteral("站包分组"));
    title->setObjectName(QStringLiteral("groupsTitle"));
    column->addWidget(title);
    m_grid = new TileGrid(kTileWidth, kTileHeight, 12);
    m_grid->setObjectName(QStringLiteral("groupGrid"));
    column->addWidget(m_grid);
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("groupsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);

    auto *footer = new QWidget;
    footer->setObjectName(QStringLiteral("groupsFooter"));
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(15, 8, 15, 8);
    footerRow->setSpacing(10);
    auto *next = new QPushButton(QStringLiteral("下一步"));
    next->setObjectName(QStringLiteral("nextButton"));
    next->setCursor(Qt::PointingHandCursor);
    connect(next, &QPushButton::clicked, this, &PackageGroupsPage::startRandomInstall);
    footerRow->addWidget(next);
    m_countText = UiHelpers::plainText(QString(), {}, 1, Style::grey);
    m_countText->setObjectName(QStringLiteral("chosenCountText"));
    footerRow->addWidget(m_countText, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(scroll, PageFrameOptions{.bottomBar = footer,
                                                             .bodyPadding = QMargins(0, 0, 0, 55)}));
    // Draws the all-packages and add tiles with zero counts at once, so the page is not blank
    // while load waits. load starts here and continues after the constructor has returned.
    redraw();
    load();
}

// Fetches both lists and updates the choice once, after the two are in, because refresh needs the
// groups and the number of local packages together.
QCoro::Task<> PackageGroupsPage::load()
{
    QPointer self(this);
    showStatusToast();
    std::vector<QCoro::Task<BackendReply>> loads;
    loads.push_back(loadGroups());
    loads.push_back(loadLocal());
    co_await awaitFirstLoads(this, std::move(loads));
    if (!self)
        co_return;
    m_choice.refresh(m_groups, m_local.size());
    redraw();
}

// A failed reply leaves m_groups as it was. The reply is returned in either case, so the awaiting
// helper gets the outcome, and is returned even when the page is gone.
QCoro::Task<BackendReply> PackageGroupsPage::loadGroups()
{
    QPointer self(this);
    BackendReply reply = co_await searchPackageGroups();
    if (self && reply.ok())
        m_groups = reply.records(QStringLiteral("group_list"));
    co_return reply;
}

// Works like loadGroups, for the local packages that supply the total on the all-packages tile and
// the rows of the group dialog.
QCoro::Task<BackendReply> PackageGroupsPage::loadLocal()
{
    QPointer self(this);
    BackendReply reply = co_await searchLocalPackages();
    if (self && reply.ok())
        m_local = reply.records(QStringLiteral("app_pack_list"));
    co_return reply;
}

// The choice rules live in m_choice, which gets the current groups and package count with each
// change. Redrawing everything, not just the ticked box, lets other boxes and the total follow.
void PackageGroupsPage::toggleAllPackagesChoice(bool on)
{
    m_choice.chooseAll(on, m_groups, m_local.size());
    redraw();
}

void PackageGroupsPage::toggleGroupChoice(qint64 id, bool on)
{
    m_choice.chooseGroup(id, on, m_groups, m_local.size());
    redraw();
}

void PackageGroupsPage::startRandomInstall()
{
    // Refuses a total of zero before a random package is made from it, so the install screen is
    // not opened with nothing to draw from.
    if (m_choice.count() < 1) {
        showInfoToast(QStringLiteral("请先勾选站包分组"));
        return;
    }
    openRoute(QStringLiteral("/install"), SitePackages::randomPackage(m_choice.count(), m_choice.idArray()));
}

// Opens the dialog for a new group, or for an existing one when a group is given, and merges the
// result into m_groups. The group is taken by value because the coroutine outlives the click that
// started it, and a redraw in the meantime may replace the tile it came from.
QCoro::Task<> PackageGroupsPage::openPackageGroupDialog(std::optional<QJsonObject> group)
{
    QPointer self(this);
    // The form of a new group; for an existing one it is replaced by the back-end's record.
    QJsonObject form{{QStringLiteral("id"), 0}, {QStringLiteral("name"), QString()}, {QStringLiteral("md5s"), QJsonArray()}};
    if (group) {
        showStatusToast();
        const qint64 id = idOf(*group);
        // The full record is fetched instead of using the tile's copy, so the dialog starts from
        // the stored name and md5s.
        const BackendReply reply = co_await getPackageGroup(id);
        if (!self)
            co_return;
        if (!reply.ok()) {
            showInfoToast(reply.msg());
            co_return;
        }
        form = reply.object(QStringLiteral("group"));
        dismissStatusToast();
    }
    // The fetch takes time, and the user may have moved to another screen; the dialog must not
    // open over that one.
    if (!isScreenOpen(this))
        co_return;
    auto *dialog = new PackageGroupDialog(form, m_local);
    const QJsonValue result = co_await showDialog(dialog);
    if (!self)
        co_return;
    // A cancelled dialog gives no object, and the lists stay untouched.
    if (!result.isObject())
        co_return;
    const QJsonObject saved = result.toObject();
    if (saved.contains(QStringLiteral("is_del"))) {
        // The delete result has no id, so the one of the group that was opened is used. Testing
        // group first keeps the loop from running, and from dereferencing an empty optional, when
        // there is none.
        for (qsizetype i = 0; group && i < m_groups.size(); ++i) {
            if (idOf(m_groups.at(i).toObject()) == idOf(*group)) {
                m_groups.removeAt(i);
                break;
            }
        }
    } else if (!group) {
        // A new group goes to the end, which puts its tile just before the add tile.
        m_groups.append(saved);
    } else {
        // Replaces in place, so an edited group keeps its position in the grid. If no id matches,
        // for instance because the list was reloaded without it, nothing is added.
        for (qsizetype i = 0; i < m_groups.size(); ++i) {
            if (idOf(m_groups.at(i).toObject()) == idOf(saved)) {
                m_groups.replace(i, saved);
                break;
            }
        }
    }
    // Needed after each kind of change: the edited group may have a different number of packages,
    // and a deleted one may have been ticked.
    m_choice.refresh(m_groups, m_local.size());
    redraw();
}

// Its count is the number of local packages, not the sum over the groups.
QWidget *PackageGroupsPage::allTile()
{
    TextLabel *label = UiHelpers::boldText(QStringLiteral("全部站包"));
    auto *box = new LabelledCheckbox({
        .value = m_choice.isAllChosen(),
        .label = label,
        .onChange = [this](bool on) { toggleAllPackagesChoice(on); },
    });
    box->setObjectName(QStringLiteral("allPackagesBox"));
    return tileFrame(QStringLiteral("allPackagesTile"), box,
                     QString::number(m_local.size()) + QStringLiteral("个站包"), nullptr);
}

// The same id goes into the tick handler and, as the "groupId" property, onto the box and the
// tile, so each can be matched to its group.
QWidget *PackageGroupsPage::groupTile(const QJsonObject &group)
{
    const qint64 id = idOf(group);
    TextLabel *label = UiHelpers::boldText(JsonRead::text(group.value(QStringLiteral("name"))));
    label->setObjectName(QStringLiteral("groupName"));
    auto *box = new LabelledCheckbox({
        .value = m_choice.isChosen(id),
        .label = label,
        .onChange = [this, id](bool on) { toggleGroupChoice(id, on); },
    });
    box->setObjectName(QStringLiteral("groupBox"));
    box->setProperty("groupId", id);
    auto *edit = new QToolButton;
    edit->setObjectName(QStringLiteral("editGroupButton"));
    edit->setIcon(buildingIcon(QStringLiteral("edit"), Qt::white));
    edit->setIconSize(QSize(14, 14));
    edit->setFixedSize(24, 24);
    edit->setToolTip(QStringLiteral("修改分组"));
    edit->setCursor(Qt::PointingHandCursor);
    // Captures the whole group, not an index, since positions in m_groups shift when a group is
    // deleted.
    connect(edit, &QToolButton::clicked, this, [this, group] { openPackageGroupDialog(group); });
    QWidget *tile = tileFrame(QStringLiteral("groupTile"), box,
                              QString::number(PackageGroupChoice::groupTotal(group)) + QStringLiteral("个站包"), edit);
    tile->setProperty("groupId", id);
    return tile;
}

// The tap passes no group, which makes the dialog create one.
QWidget *PackageGroupsPage::addTile()
{
    auto *tile = new TapArea([this] { openPackageGroupDialog(); });
    tile->setObjectName(QStringLiteral("addGroupTile"));
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(tile);
    row->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(buildingIcon(QStringLiteral("add"), Style::indigoAccent).pixmap(24, 24));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    TextLabel *text = UiHelpers::boldText(QStringLiteral("添加分组"), {}, 1, Style::indigoAccent);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(text, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return tile;
}

// Builds the complete tile list from the current state, in fixed order: all packages, the groups
// as listed, the add tile. Two groups thus give four tiles.
void PackageGroupsPage::redraw()
{
    QList<QWidget *> tiles{allTile()};
    for (const QJsonValue &value : std::as_const(m_groups))
        tiles.append(groupTile(value.toObject()));
    tiles.append(addTile());
    m_grid->setTiles(tiles);
    m_countText->setText(QStringLiteral("(已选中 ") + QString::number(m_choice.count()) + QStringLiteral(" 个站包)"));
}
