/*
 * Shows a paged grid of packages next to a panel of category checkboxes and opens the install
 * route for a tapped package. The grid gets its pages through fetchPage(), which sends the
 * categories held in m_chosen, so filtering means changing that list and resetting the grid.
 * Categories and the first page are requested together when the page is made. After each settled
 * page redraw() switches between the grid and the empty view.
 */
#include "building/ui/package_catalog_page.h"

#include "frame/page_frame.h"
#include "base/json_read.h"
#include "base/list_rows.h"
#include "common/navigation/navigation.h"
#include "building/package_requests.h"
#include "building/ui/package_tile.h"
#include "common/lists/empty_state_view.h"
#include "common/overlay/first_loads.h"
#include "common/forms/labelled_checkbox.h"
#include "common/overlay/overlay.h"
#include "common/lists/paged_tile_grid.h"
#include "common/lists/recycled_card_grid.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Height of the free band above the first tiles, split in two: the back button's clearance lies
// above the scroll area and the rest is the content's top margin. With a clearance of 50, for
// example, 40 would be left for the margin. The clearance must not exceed this value, or the
// margin turns negative.
constexpr int kTopBand = 90;
constexpr int kPanelWidth = 180;
} // namespace

PackageCatalogPage::PackageCatalogPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("packageCatalogPage"));

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("catalogBody"));
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("catalogContent"));
    auto *column = new QVBoxLayout(content);
    // The band's top part lies outside the scroll area, so that no tile scrolls under the
    // floating back button.
    column->setContentsMargins(20, kTopBand - PageFrame::backButtonClearance, 20, 20);
    column->setSpacing(0);
    // The callbacks read m_grid when they run, so they must not run before this assignment is
    // done. The cast in bind relies on makeCard() making nothing but PackageTile.
    m_grid = new PagedTileGrid({
        .maxTileWidth = PackageTile::maxWidth,
        .tileHeight = PackageTile::height,
        .spacing = 12,
        .listKey = QStringLiteral("app_list"),
        .fetchPage = [this](int page) { return fetchPage(page); },
        .makeCard = [this] { return makeCard(); },
        .bind = [this](QWidget *card, int row) { static_cast<PackageTile *>(card)->setPackage(m_grid->store()->at(row)); },
    });
    m_grid->setObjectName(QStringLiteral("catalogGrid"));
    column->addWidget(m_grid);
    m_empty = new EmptyStateView(QStringLiteral("没有找到站包"));
    m_empty->setObjectName(QStringLiteral("catalogEmpty"));
    column->addWidget(m_empty);
    column->addStretch(1);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("catalogScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(content);
    m_grid->setScrollArea(m_scroll);
    auto *scrollHolder = new QWidget;
    // The band above the scroll area is drawn as the area's own ground.
    scrollHolder->setBackgroundRole(m_scroll->viewport()->backgroundRole());
    // Without this a plain widget does not paint its background role, and the band would not match
    // the scroll area.
    scrollHolder->setAutoFillBackground(true);
    auto *scrollColumn = new QVBoxLayout(scrollHolder);
    scrollColumn->setContentsMargins(0, PageFrame::backButtonClearance, 0, 0);
    scrollColumn->addWidget(m_scroll);
    row->addWidget(scrollHolder, 1);

    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("categoryPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setFixedWidth(kPanelWidth);
    auto *panelColumn = new QVBoxLayout(m_panel);
    panelColumn->setContentsMargins(15, 10, 10, 15);
    panelColumn->setSpacing(8);
    TextLabel *panelTitle = UiHelpers::sectionTitle(QStringLiteral("站包分类"));
    panelTitle->setObjectName(QStringLiteral("categoryTitle"));
    panelColumn->addWidget(panelTitle);
    auto *rowsHolder = new QWidget;
    rowsHolder->setObjectName(QStringLiteral("categoryRows"));
    m_panelRows = new QVBoxLayout(rowsHolder);
    m_panelRows->setContentsMargins(0, 0, 0, 0);
    m_panelRows->setSpacing(10);
    auto *panelScroll = new QScrollArea;
    panelScroll->setObjectName(QStringLiteral("categoryScroll"));
    panelScroll->setWidgetResizable(true);
    panelScroll->setFrameShape(QFrame::NoFrame);
    panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panelScroll->setWidget(rowsHolder);
    panelColumn->addWidget(panelScroll, 1);
    row->addWidget(m_panel);

    connect(m_grid, &PagedTileGrid::pageSettled, this, &PackageCatalogPage::redraw);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(body, PageFrameOptions{.bodyPadding = QMargins(0, 0, 0, 0)}));
    // Nothing has been loaded yet, so the calls here settle the starting state; the category panel
    // stays hidden until there are categories.
    redraw();
    redrawCategories();
    load();
}

// Both requests start when their functions are called, so they run side by side and
// awaitFirstLoads() waits for tasks already under way.
QCoro::Task<> PackageCatalogPage::load()
{
    QPointer self(this);
    showStatusToast();
    std::vector<QCoro::Task<BackendReply>> loads;
    loads.push_back(loadCategories());
    loads.push_back(m_grid->reset());
    co_await awaitFirstLoads(this, std::move(loads));
    if (!self)
        co_return;
    redraw();
}

// Fills the panel as soon as the categories arrive, without waiting for the grid. The reply is
// returned on failure and after the page has closed too, which is why the check does not leave
// early.
QCoro::Task<BackendReply> PackageCatalogPage::loadCategories()
{
    QPointer self(this);
    BackendReply reply = co_await searchAgentCategories();
    if (self && reply.ok()) {
        m_categories = reply.records(QStringLiteral("cate_list"));
        redrawCategories();
    }
    co_return reply;
}

QCoro::Task<BackendReply> PackageCatalogPage::fetchPage(int page)
{
    // The choice as it stands when the page is asked for.
    const QJsonArray chosen = m_chosen;
    auto reply = co_await searchAgentPackages(page, chosen);
    co_return reply;
}

// Updates the choice and loads the list again from the start. The ids are kept in the order they
// were ticked.
QCoro::Task<> PackageCatalogPage::tickCategory(qint64 id, bool ticked)
{
    QPointer self(this);
    // Position of the id in the choice, or -1. With [4,9] chosen, unticking 9 finds position 1 and
    // leaves [4]; ticking 4 again changes nothing, so an id is held only once.
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_chosen.size(); ++i) {
        if (JsonRead::integer(m_chosen.at(i), 0) == id)
            at = i;
    }
    if (ticked && at < 0)
        m_chosen.append(id);
    else if (!ticked && at >= 0)
        m_chosen.removeAt(at);
    showStatusToast();
    // The choice has to be updated before this, because the reset makes the grid ask fetchPage()
    // again and that reads m_chosen.
    const BackendReply reply = co_await m_grid->reset();
    if (!self)
        co_return;
    if (reply.ok())
        dismissStatusToast();
    else
        showErrorToast(reply.msg());
}

// Makes a blank tile; the grid's bind callback puts a package into it. The tap action is set
// afterwards because it needs the pointer to the finished tile.
QWidget *PackageCatalogPage::makeCard()
{
    auto *tile = new PackageTile(QJsonObject(), {});
    // A tap opens the package the tile shows at that moment.
    tile->setTapAction([this, tile] {
        // Cards are reused for other rows, so the row is looked up through the card's current key
        // and not remembered. A negative row means the card stands for no package, and the tap
        // does nothing.
        const int row = m_grid->store()->rowOf(m_grid->cardGrid()->keyOf(tile));
        if (row >= 0)
            openRoute(QStringLiteral("/install"), m_grid->store()->at(row));
    });
    return tile;
}

void PackageCatalogPage::redraw()
{
    const bool empty = (m_grid->rowCount() == 0);
    m_grid->setVisible(!empty);
    m_empty->setVisible(empty);
}

void PackageCatalogPage::redrawCategories()
{
    // takeAt() only removes the item from the layout, so item and widget both have to be deleted
    // here. The stretch at the end has no widget, hence the check.
    while (QLayoutItem *item = m_panelRows->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (const QJsonValue &value : std::as_const(m_categories)) {
        const QJsonObject category = value.toObject();
        const qint64 id = JsonRead::integer(category.value(QStringLiteral("id")), 0);
        bool chosen = false;
        // Takes the tick from m_chosen, so rebuilding the boxes does not lose the choice.
        for (const QJsonValue &picked : std::as_const(m_chosen))
            chosen = chosen || JsonRead::integer(picked, 0) == id;
        TextLabel *label = UiHelpers::plainText(JsonRead::text(category.value(QStringLiteral("name"))), {}, 1,
                                                Style::text87);
        auto *box = new LabelledCheckbox({
            .value = chosen,
            .label = label,
            .onChange = [this, id](bool value) { tickCategory(id, value); },
        });
        box->setObjectName(QStringLiteral("categoryBox"));
        box->setProperty("categoryId", id);
        m_panelRows->addWidget(box);
    }
    // Keeps the boxes at the top. It is taken out with them on the next rebuild, so stretches do
    // not pile up.
    m_panelRows->addStretch(1);
    // Without categories the panel is hidden and the grid gets its width.
    m_panel->setVisible(!m_categories.isEmpty());
}
