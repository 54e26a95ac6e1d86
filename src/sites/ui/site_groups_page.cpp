/*
 * Loads the site groups into m_groups and shows them as a grid of cards. m_groups is the single
 * source for the screen: load, add, edit and remove change it after their dialog or request
 * succeeds, then call redraw(), which rebuilds the cards. The cards send back only a group id, and
 * the page looks the row up again. Each coroutine holds a weak pointer to the page and checks it
 * after waiting, before it touches members.
 */
#include "sites/ui/site_groups_page.h"

#include "common/pictures/icons.h"
#include "frame/page_frame.h"
#include "base/json_read.h"
#include "common/navigation/navigation.h"
#include "common/dialogs/common_actions.h"
#include "common/overlay/overlay.h"
#include "common/lists/tile_grid.h"
#include "common/style/ui_helpers.h"
#include "sites/site_group_requests.h"
#include "sites/ui/site_group_card.h"
#include "sites/ui/site_group_dialog.h"
#include "sites/ui/site_tool_icons.h"

#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kCardMaxWidth = 300;
constexpr int kCardHeight = 80;
constexpr int kCardSpacing = 15;

// Falls back to 0 when the id cannot be read.
qint64 idOf(const QJsonValue &group)
{
    return JsonRead::integer(JsonRead::object(group).value(QStringLiteral("id")), 0);
}
} // namespace

SiteGroupsPage::SiteGroupsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("siteGroupsPage"));
    QToolButton *add = UiHelpers::smallIconButton(
        commonIcon(QStringLiteral("add"), Style::indigo), [this] { addGroup(); }, QStringLiteral("新增"), 36, 26);
    add->setObjectName(QStringLiteral("addGroupButton"));

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("siteGroupList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("siteGroupCards"));
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_grid = new TileGrid(kCardMaxWidth, kCardHeight, kCardSpacing);
    m_grid->setObjectName(QStringLiteral("siteGroupGrid"));
    holderLayout->addWidget(m_grid);
    holderLayout->addStretch(1);
    scroll->setWidget(holder);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(scroll, PageFrameOptions{
                                                .title = QStringLiteral("网站分组"),
                                                .actions = {add},
                                                .bodyPadding = QMargins(15, 10, 15, 15),
                                            }));
    // Stays last: load() starts running inside this call and its redraw() needs m_grid.
    load();
}

SiteGroupsPage::~SiteGroupsPage() = default;

// Collects the cards from the grid's tiles, skipping any tile of another type.
QList<SiteGroupCard *> SiteGroupsPage::cards() const
{
    QList<SiteGroupCard *> out;
    for (QWidget *tile : m_grid->tiles()) {
        if (auto *card = qobject_cast<SiteGroupCard *>(tile))
            out.append(card);
    }
    return out;
}

QCoro::Task<> SiteGroupsPage::load()
{
    QPointer self(this);
    showStatusToast();
    const BackendReply reply = co_await searchSiteGroups();
    // The overlay is this load's own: it goes even when the screen has closed meanwhile.
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    // Dismissing the overlay needs no page, but the members below do.
    if (!self)
        co_return;
    // Replaces the whole list rather than adding to it.
    m_groups = reply.records(QStringLiteral("group_list"));
    redraw();
}

// Returns the first row with this id, or an empty object when there is none; editGroup() and
// removeGroup() take the empty object as a reason to stop.
QJsonObject SiteGroupsPage::groupOf(qint64 id) const
{
    for (const QJsonValue &group : m_groups) {
        if (idOf(group) == id)
            return group.toObject();
    }
    return {};
}

QCoro::Task<> SiteGroupsPage::addGroup()
{
    QPointer self(this);
    const std::optional<QJsonObject> saved = co_await openSiteGroupDialog(this);
    if (!self || !saved)
        co_return;
    // The new group goes at the end of the list without another search request.
    m_groups.append(*saved);
    redraw();
}

QCoro::Task<> SiteGroupsPage::editGroup(qint64 id)
{
    QPointer self(this);
    const QJsonObject group = groupOf(id);
    if (group.isEmpty())
        co_return;
    // The dialog edits a copy: the card keeps its name unless the rename is saved.
    const std::optional<QJsonObject> saved = co_await openSiteGroupDialog(this, group);
    if (!self || !saved)
        co_return;
    // The row is searched for after the dialog, not remembered by index, since the list may have
    // changed while it was open. The loop goes on after a match, so duplicates of the id are
    // updated too.
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        if (idOf(m_groups.at(i)) != id)
            continue;
        QJsonObject row = m_groups.at(i).toObject();
        // Merges instead of replacing, so fields the saved object lacks survive: {id 5, name "A",
        // total_web 3} with a saved {name "B"} becomes {id 5, name "B", total_web 3}. The keys gid
        // and method are kept out of the row.
        for (auto it = saved->begin(); it != saved->end(); ++it) {
            if (it.key() != u"gid" && it.key() != u"method")
                row.insert(it.key(), it.value());
        }
        // Set last, so the row keeps the id its card was opened with, whatever the saved object
        // carries.
        row.insert(QStringLiteral("id"), id);
        m_groups.replace(i, row);
    }
    redraw();
}

QCoro::Task<> SiteGroupsPage::removeGroup(qint64 id)
{
    QPointer self(this);
    const QJsonObject group = groupOf(id);
    if (group.isEmpty())
        co_return;
    // Built from the row as it was before the confirmation.
    const QString subject =
        QStringLiteral("分组「") + JsonRead::text(group.value(QStringLiteral("name"))) + QStringLiteral("」");
    const bool confirmed = co_await confirmPermanentDelete(this, subject);
    // Nothing is sent unless the user confirmed and the page still exists.
    if (!self || !confirmed)
        co_return;
    showStatusToast();
    const BackendReply reply = co_await deleteSiteGroup(id);
    // On a refusal the row and its card stay as they are.
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    if (!self)
        co_return;
    // Runs from the end because removeAt() shifts the later rows down: going forward, removing
    // index 1 would move row 2 into its place and the next step would skip it.
    for (qsizetype i = m_groups.size() - 1; i >= 0; --i) {
        if (idOf(m_groups.at(i)) == id)
            m_groups.removeAt(i);
    }
    redraw();
}

void SiteGroupsPage::openGroup(qint64 id)
{
    // An id that is not in the list still opens the route, with the title taken from an empty
    // object.
    const QJsonObject group = groupOf(id);
    openRoute(QStringLiteral("/site/web"),
              QJsonObject{{QStringLiteral("gid"), id},
                          {QStringLiteral("title"), JsonRead::text(group.value(QStringLiteral("name")))}});
}

// Builds a new card for each row in list order, so card pointers obtained earlier from cards()
// should not be kept across a redraw.
void SiteGroupsPage::redraw()
{
    QList<QWidget *> tiles;
    // The const view keeps the range loop from detaching the shared JSON array.
    for (const QJsonValue &group : std::as_const(m_groups)) {
        // The handlers capture the page and pass the id on; the coroutines they start copy it into
        // their own frames, so they do not need the card that was clicked.
        tiles.append(new SiteGroupCard(group.toObject(), {
                                                             .onOpen = [this](qint64 id) { openGroup(id); },
                                                             .onEdit = [this](qint64 id) { editGroup(id); },
                                                             .onDelete = [this](qint64 id) { removeGroup(id); },
                                                         }));
    }
    m_grid->setTiles(tiles);
}
