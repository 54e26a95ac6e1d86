/*
 * Shows the code groups as tiles and keeps their records in m_groups, from which redraw() rebuilds
 * the tiles after a change. Tiles hold a group's id rather than its record, so a tap or an edit
 * looks the current record up again. Adding and editing wait for the dialog's result and apply it
 * to m_groups without loading the list again. Both the search and a tap lead to the snippet list,
 * with a different argument.
 */
#include "codes/ui/code_groups_page.h"

#include "base/json_read.h"
#include "codes/code_library_requests.h"
#include "codes/ui/code_group_dialog.h"
#include "common/style/bordered_box.h"
#include "common/lists/card_list_body.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/header_search.h"
#include "common/pictures/icons.h"
#include "common/navigation/navigation.h"
#include "common/style/style.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "frame/page_frame.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

CodeGroupsPage::CodeGroupsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("codeGroupsPage"));
    // The search box reports each change into m_keyword, and searchCodes() reads it from there.
    m_search = new HeaderSearch({
        .hint = QStringLiteral("关键词搜索代码..."),
        .width = 270,
        .onChange = [this](const QString &text) { m_keyword = text; },
        .onSearch = [this] { searchCodes(); },
    });
    auto *gap = headerGap(40);
    auto *add = headerAddButton(QStringLiteral("创建"), QStringLiteral("创建分组"), QStringLiteral("addGroupButton"));
    connect(add, &QPushButton::clicked, this, &CodeGroupsPage::addGroup);

    m_body = new CardListBody(new EmptyStateView(QStringLiteral("暂无代码，点击右上角创建分组。")),
                              {.maxTileWidth = 300, .aspectRatio = 3.0, .spacing = 15},
                              {.body = QStringLiteral("codeGroupsBody"),
                               .empty = QStringLiteral("codeGroupsEmpty"),
                               .list = QStringLiteral("codeGroupList"),
                               .cards = QStringLiteral("codeGroupCards"),
                               .grid = QStringLiteral("codeGroupGrid")});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(m_body, PageFrameOptions{
                                              .title = QStringLiteral("代码库"),
                                              .actions = {m_search, gap, add},
                                              .bodyPadding = QMargins(15, 10, 15, 15),
                                          }));
    // Draws the page from the still empty m_groups, so it has a defined state while load() waits.
    redraw();
    load();
}

CodeGroupsPage::~CodeGroupsPage() = default;

TileGrid *CodeGroupsPage::grid() const
{
    return m_body->grid();
}

QCoro::Task<> CodeGroupsPage::load()
{
    QPointer self(this);
    QCoro::Task<BackendReply> search = searchCodeGroups();
    const QString listKey = QStringLiteral("group_list");
    const std::optional<QJsonArray> groups = co_await CardListBody::loadRecords(this, std::move(search), listKey);
    // Without a list the page stays as it was drawn; an empty list is still a result and is set.
    if (!self || !groups)
        co_return;
    m_groups.set(*groups);
    redraw();
}

// The keyword goes out as typed, even when empty; the groups shown here are not filtered.
void CodeGroupsPage::searchCodes()
{
    openRoute(QStringLiteral("/article/code/list"), QJsonObject{{QStringLiteral("keyword"), m_keyword}});
}

// The record is read at the tap, so a group renamed since the page opened goes out with its new
// name. An empty record opens nothing.
void CodeGroupsPage::openGroup(qint64 id)
{
    const QJsonObject group = m_groups.row(id);
    if (!group.isEmpty())
        openRoute(QStringLiteral("/article/code/list"), QJsonObject{{QStringLiteral("group"), group}});
}

QCoro::Task<> CodeGroupsPage::addGroup()
{
    QPointer self(this);
    const QJsonValue result = co_await showDialog(new CodeGroupDialog);
    // Closing the dialog without saving gives no object, and the list stays untouched.
    if (!self || !result.isObject())
        co_return;
    const QJsonObject saved = result.toObject();
    // A record without a positive id is not added, since its tile could not be matched to a record
    // by id later.
    if (RecordList::idOf(saved) <= 0)
        co_return;
    m_groups.prepend(saved);
    redraw();
}

// Edits one group in the dialog and applies the outcome to the record with the same id. The copy
// taken before the dialog opens is also the base for merging the reply.
QCoro::Task<> CodeGroupsPage::editGroup(qint64 id)
{
    QPointer self(this);
    const QJsonObject group = m_groups.row(id);
    if (group.isEmpty())
        co_return;
    const QJsonValue result = co_await showDialog(new CodeGroupDialog(group));
    if (!self || !result.isObject())
        co_return;
    const QJsonObject saved = result.toObject();
    // The presence of the key is what counts as deleted; its value is not looked at.
    if (saved.contains(QStringLiteral("is_del"))) {
        m_groups.remove(id);
    } else {
        // The reply's record, under the id the tile stands for.
        QJsonObject row = group;
        // Fields the reply leaves out keep their old values: {"id": 5, "name": "A", "n": 1} merged
        // with {"name": "B"} gives {"id": 5, "name": "B", "n": 1}.
        for (auto it = saved.begin(); it != saved.end(); ++it)
            row.insert(it.key(), it.value());
        // Written last so that it wins over an id in the reply; the tile's callbacks go on looking
        // the group up by this id.
        row.insert(QStringLiteral("id"), id);
        m_groups.replace(id, row);
    }
    redraw();
}

// Both callbacks capture the id by value, so they do not depend on the record passed in, which may
// be a temporary.
QWidget *CodeGroupsPage::makeTile(const QJsonObject &group)
{
    const qint64 id = RecordList::idOf(group);
    auto *area = new TapArea([this, id] { openGroup(id); });
    area->setObjectName(QStringLiteral("codeGroupTap"));
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(15, 12, 6, 10);
    row->setSpacing(6);
    TextLabel *name = UiHelpers::boldText(JsonRead::text(group.value(QStringLiteral("name"))), {}, 2);
    name->setObjectName(QStringLiteral("codeGroupName"));
    // Lets a click on the name through to the tap area beneath it; the edit button takes its own
    // clicks.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(name, 1, Qt::AlignTop);
    QToolButton *edit = UiHelpers::smallIconButton(
        commonIcon(QStringLiteral("edit"), Style::text87), [this, id] { editGroup(id); }, QStringLiteral("修改分组"),
        26, 18);
    edit->setObjectName(QStringLiteral("editGroupButton"));
    row->addWidget(edit, 0, Qt::AlignTop);

    auto *tile = new BorderedBox(area, 1);
    tile->setObjectName(QStringLiteral("codeGroupTile"));
    tile->setProperty("groupId", id);
    return tile;
}

// Makes new tiles for the whole list, in the order of m_groups, so a prepended group comes first.
// Pointers to earlier tiles should not be kept across this call.
void CodeGroupsPage::redraw()
{
    QList<QWidget *> tiles;
    for (const QJsonValue &group : m_groups.all())
        tiles.append(makeTile(group.toObject()));
    m_body->setCards(tiles);
}
