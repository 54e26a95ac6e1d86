/*
 * Shows one filtered list of products and acts on the selection in it. The page's arguments hold
 * title, category and tag; the grid calls fetchPage() with that filter and keeps the loaded
 * records and the selection in its store, which is the one place the cards, the bottom bar and the
 * requests read them from. Ticks go into the store, and its signal brings the bar up to date.
 * Deleting and publishing work on a copy of the selection, because the live one can change while
 * they wait.
 */
#include "products/ui/product_list_page.h"

#include "base/json_read.h"
#include "base/list_rows.h"
#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/common_actions.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/dialogs/dialog_parts.h"
#include "common/lists/empty_state_view.h"
#include "common/pictures/icons.h"
#include "common/forms/labelled_checkbox.h"
#include "common/navigation/navigation.h"
#include "common/overlay/overlay.h"
#include "common/lists/paged_tile_grid.h"
#include "common/lists/selection_bar.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "frame/page_frame.h"
#include "products/product_requests.h"
#include "products/ui/product_card.h"
#include "products/ui/product_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr int kCardMaxWidth = 800;
constexpr int kCardHeight = 130;
// Used as the lower padding of the body, so that the grid ends above the bottom bar.
constexpr int kBottomBarHeight = 55;
// The counter shows only near the top of the grid.
constexpr int kCounterOffset = 10;
} // namespace

// load() comes last: the grid, the empty view, the counter and the bar must exist before a reply
// can call redraw().
ProductListPage::ProductListPage(const QJsonObject &arguments, QWidget *parent)
    : QWidget(parent), m_arguments(arguments)
{
    setObjectName(QStringLiteral("productListPage"));

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("productListBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_counter = UiHelpers::smallWrapText(QString(), {}, 1);
    m_counter->setObjectName(QStringLiteral("productCounter"));
    column->addWidget(m_counter);

    m_grid = new PagedTileGrid({
        .maxTileWidth = kCardMaxWidth,
        .tileHeight = kCardHeight,
        .listKey = QStringLiteral("product_list"),
        .fetchPage = [this](int page) { return fetchPage(page); },
        .makeCard = [this] { return makeCard(); },
        .bind = [this](QWidget *card, int row) { bindCard(static_cast<ProductCard *>(card), row); },
    });
    m_grid->setObjectName(QStringLiteral("productGrid"));
    m_scroll = m_grid->placeInScroll(QStringLiteral("productCards"), QStringLiteral("productScroll"), 50);
    // Each scroll step goes through redraw() because the counter's visibility depends on the
    // offset kept here.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        m_scrollOffset = value;
        redraw();
    });
    column->addWidget(m_scroll, 1);
    m_empty = new EmptyStateView(QStringLiteral("暂无商品，点击右上角按钮导入商品。"));
    m_empty->setObjectName(QStringLiteral("productEmpty"));
    column->addWidget(m_empty, 1);
    connect(m_grid, &PagedTileGrid::pageSettled, this, &ProductListPage::redraw);
    // The cards show their ticks from the selection by themselves; the bar follows it here.
    connect(m_grid->store(), &ListRows::selectionChanged, this, &ProductListPage::showSelection);

    TapArea *import = UiHelpers::labelledTapRow(
        UiHelpers::iconPicture(productIcon(QStringLiteral("import"), Style::indigoAccent)),
        [] { DialogLauncher::openProductImportDialog(); },
        UiHelpers::plainText(QStringLiteral("导入"), {}, 1, Style::indigoAccent), QMargins(6, 4, 6, 4),
        QStringLiteral("导入商品"), 3);
    import->setObjectName(QStringLiteral("importButton"));

    // An absent title is the list of every product; a given one (even empty) shows as it is.
    const QString title = m_arguments.contains(QStringLiteral("title"))
                              ? JsonRead::text(m_arguments.value(QStringLiteral("title")))
                              : QStringLiteral("全部商品");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(
        body, PageFrameOptions{
                  .title = title,
                  .actions = {import},
                  .bottomBar = makeBottomBar(),
                  .hideBackButton = JsonRead::boolean(m_arguments.value(QStringLiteral("hide_back_button")), false),
                  .bodyPadding = QMargins(15, 10, 15, kBottomBarHeight),
              }));
    // redraw() ends in showSelection(), which uses m_selectAll and m_delete. Both are set by
    // makeBottomBar() while the frame above is built, so this call cannot move before it.
    redraw();
    load();
}

qint64 ProductListPage::total() const
{
    return m_grid->total();
}

// Besides building the bar it fills m_selectAll and m_delete, which showSelection() relies on.
QWidget *ProductListPage::makeBottomBar()
{
    auto *bar = new SelectionBar(QStringLiteral("productBottomBar"), [this](bool on) { selectAll(on); });
    m_selectAll = bar->selectAllBox();
    QPushButton *publish = DialogParts::actionButton(QStringLiteral("发布到网站"), QStringLiteral("primary"),
                                                     QStringLiteral("publishButton"));
    connect(publish, &QPushButton::clicked, this, &ProductListPage::publishSelected);
    // Both inserts go in front of the row's last item, and the count is read again because the
    // spacing has raised it. With items a, b, c the spacing goes to index 2 and the button to
    // index 3, giving a, b, spacing, button, c.
    bar->row()->insertSpacing(bar->row()->count() - 1, 10);
    bar->row()->insertWidget(bar->row()->count() - 1, publish);
    m_delete = bar->addAction(QStringLiteral("删除"), Style::redAccent, [this] { deleteSelected(); },
                              QStringLiteral("deleteButton"), commonIcon(QStringLiteral("delete"), Style::redAccent), {},
                              25);
    return bar;
}

// An absent argument gives 0, which means no filter by category. tagId() does the same for the
// tag. Both read the unchanged arguments on each call, so loading, deleting and publishing work
// with the same filter.
qint64 ProductListPage::cateId() const
{
    return JsonRead::integer(m_arguments.value(QStringLiteral("cate_id")), 0);
}

qint64 ProductListPage::tagId() const
{
    return JsonRead::integer(m_arguments.value(QStringLiteral("tag_id")), 0);
}

// Runs without being awaited by the constructor. The page may be closed during the request, hence
// the guard before any member is used. After a failure redraw() still runs, so the view matches
// whatever the grid holds.
QCoro::Task<> ProductListPage::load()
{
    QPointer self(this);
    showStatusToast();
    const BackendReply reply = co_await m_grid->reset();
    if (!self)
        co_return;
    if (reply.ok())
        dismissStatusToast();
    else
        showErrorToast(reply.msg());
    redraw();
}

// The filter is read before the wait and nothing of the page is touched after it, so this
// coroutine needs no guard for a page closed meanwhile.
QCoro::Task<BackendReply> ProductListPage::fetchPage(int page)
{
    const qint64 cate = cateId();
    const qint64 tag = tagId();
    auto reply = co_await searchProducts(cate, page, tag);
    co_return reply;
}

// Cards are reused for other products, so the callbacks take the product, category or tag from the
// card at the moment of the press and capture only the page.
QWidget *ProductListPage::makeCard()
{
    return new ProductCard({
        .onTick = [this](qint64 product, bool ticked) { tick(product, ticked); },
        .onCategory = [this](const QJsonObject &category) { openFiltered(QStringLiteral("分类："), "cate_id", category); },
        .onTag = [this](const QJsonObject &tag) { openFiltered(QStringLiteral("标签："), "tag_id", tag); },
    });
}

// The tick has to be set on every bind, as a reused card would otherwise keep the tick of the
// product it showed before.
void ProductListPage::bindCard(ProductCard *card, int row)
{
    const ListRows *rows = m_grid->store();
    card->setProduct(rows->at(row));
    card->setTicked(rows->isTicked(rows->keyAt(row)));
}

// This is a reference to the live state in the store, which changes with each tick. Code that
// needs it across a co_await has to copy it, as deleteSelected() does.
const SelectionState &ProductListPage::selection() const
{
    return m_grid->store()->selection();
}

ProductCard *ProductListPage::cardOf(qint64 id) const
{
    return qobject_cast<ProductCard *>(m_grid->tileOf(id));
}

// Opens another product page with one filter. A category with id 5 and name "A" gives the title
// "分类：A" and cate_id 5; the new page has no tag_id, so its tag filter is 0. This page's own filter
// is not carried over.
void ProductListPage::openFiltered(const QString &title, const char *key, const QJsonObject &entry)
{
    openRoute(QStringLiteral("/product"),
              QJsonObject{{QStringLiteral("title"), QString(title + JsonRead::text(entry.value(QStringLiteral("name"))))},
                          {QLatin1String(key), JsonRead::integer(entry.value(QStringLiteral("id")), 0)}});
}

// Only the store is written; the bar follows through its selectionChanged signal.
void ProductListPage::tick(qint64 id, bool ticked)
{
    m_grid->store()->setTicked(id, ticked);
}

void ProductListPage::selectAll(bool on)
{
    m_grid->store()->selectAll(on);
}

// Asks, sends the request, and only after a good reply takes the cards out, so a refused deletion
// leaves list and selection as they were.
QCoro::Task<> ProductListPage::deleteSelected()
{
    QPointer self(this);
    ConfirmDialogOptions options{
        .title = QStringLiteral("删除商品"),
        .message = QStringLiteral("此操作无法撤销，是否确认删除选中商品？"),
        .onConfirm = [](AlertDialog *alert) { alert->finish(true); },
    };
    const QJsonValue confirmed = co_await showConfirmDialog(this, std::move(options));
    if (!self || confirmed != QJsonValue(true))
        co_return;
    // Checked after the question, not before, because what counts is the selection at the moment
    // of confirmation.
    if (selection().isEmpty()) {
        showErrorToast(QStringLiteral("请选择商品"));
        co_return;
    }
    // The selection as it was confirmed.
    const SelectionState confirmedSelection = selection();
    showLoading();
    const BackendReply reply =
        co_await deleteProducts(cateId(), confirmedSelection.check_ids, tagId(), confirmedSelection.uncheck_ids);
    // The page was closed during the request, but the loading display was started here and does
    // not belong to the page, so it still has to be ended or replaced by the error.
    if (!self) {
        if (reply.ok())
            hideLoading();
        else
            showErrorToast(reply.msg());
        co_return;
    }
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    // With every product selected all but the exceptions went, loaded or not, and nothing stays
    // selected; otherwise the ticked ones.
    if (confirmedSelection.check_all)
        m_grid->store()->setSelection(SelectionState());
    // The copy is passed because the store's own selection may just have been cleared above or
    // changed during the request; the cards removed must be those the back-end deleted.
    const bool shown = co_await m_grid->removeSelected(confirmedSelection);
    if (!self)
        co_return;
    redraw();
    if (shown)
        hideLoading();
}

// The ids are copied into JSON arrays before the dialog opens, so ticks changed later do not alter
// what is published. The filter goes along with them. No member is used after the wait.
QCoro::Task<> ProductListPage::publishSelected()
{
    if (selection().isEmpty()) {
        showErrorToast(QStringLiteral("请选择商品"));
        co_return;
    }
    const SelectionState chosen = selection();
    QJsonArray check;
    for (qint64 id : chosen.check_ids)
        check.append(id);
    QJsonArray uncheck;
    for (qint64 id : chosen.uncheck_ids)
        uncheck.append(id);
    co_await DialogLauncher::openPriceRuleDialog(check, uncheck, cateId(), tagId());
}

void ProductListPage::redraw()
{
    const ListRows *rows = m_grid->store();
    const bool empty = m_grid->showsNothing();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    // At offset 9 the counter still shows, at 10 it is gone.
    m_counter->setVisible(!empty && m_scrollOffset < kCounterOffset);
    // Loaded products over the total: with 20 of 57 loaded it reads "共发现 20/57 个商品".
    m_counter->setText(QStringLiteral("共发现 ") + QString::number(rows->size()) + u'/' + QString::number(m_grid->total()) +
                       QStringLiteral(" 个商品"));
    showSelection();
}

// Kept apart from redraw() so that a tick updates just the bar. The delete action is there only
// while something is selected.
void ProductListPage::showSelection()
{
    m_selectAll->setValue(selection().showsAllTicked());
    m_delete->setVisible(!selection().isEmpty());
}
