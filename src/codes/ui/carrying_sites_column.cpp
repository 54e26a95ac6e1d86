/*
 * Shows the websites carrying a code as a paged grid, with a search above it and a remove button
 * on each tile. Page requests from the grid come back to fetch(), which picks the keyword, and
 * pageSettled then decides whether a pending search becomes the applied one before redraw()
 * updates the texts. Two totals are kept apart: the grid's, which follows the list shown, and
 * m_carried, which follows unsearched replies and removals. The coroutines hold a QPointer to the
 * column, because it can be destroyed while they wait.
 */
#include "codes/ui/carrying_sites_column.h"

#include "base/json_read.h"
#include "base/list_rows.h"
#include "codes/ui/ad_codes_icons.h"
#include "common/dialogs/alert_dialog.h"
#include "common/style/bordered_box.h"
#include "common/dialogs/common_actions.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/header_search.h"
#include "common/overlay/overlay.h"
#include "common/lists/paged_tile_grid.h"
#include "common/lists/recycled_card_grid.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

// The options are moved into m_options first, so the body and its callbacks must read the member;
// the parameter is already moved from.
CarryingSitesColumn::CarryingSitesColumn(CarryingSitesOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("carryingSites"));
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

    // The note and m_content share the layout, and redraw() shows one of them at a time.
    m_empty = new EmptyStateView(m_options.emptyTitle, m_options.emptyHint);
    m_empty->setObjectName(QStringLiteral("carryingSitesEmpty"));
    layout->addWidget(m_empty, 1);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("carryingSitesContent"));
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(8);
    m_total = UiHelpers::plainText(QString(), {}, 1, Style::text87);
    m_total->setObjectName(QStringLiteral("carryingSitesTotal"));
    content->addWidget(m_total);
    m_search = new HeaderSearch({
        .hint = QStringLiteral("搜索已插入网站"),
        .width = 0,
        .onChange = [this](const QString &text) { m_typed = text; },
        .onSearch = [this] { search(); },
    });
    m_search->setObjectName(QStringLiteral("carryingSitesSearch"));
    content->addWidget(m_search);
    m_grid = new PagedTileGrid({
        .maxTileWidth = 200,
        .tileHeight = 70,
        .spacing = 8,
        .listKey = QStringLiteral("web_list"),
        .fetchPage = [this](int page) { return fetch(page); },
        .makeCard = [this] { return makeCard(); },
        .bind = [this](QWidget *tile, int row) { bindCard(tile, row); },
        .failureToast = FailureToast::Info,
    });
    // Example: with "" applied and "shop" pending, a good page 1 makes "shop" the applied text and
    // clears the pending one, so page 2 also asks for "shop". A failed page skips the switch but
    // still redraws.
    connect(m_grid, &PagedTileGrid::pageSettled, this, [this](int page, bool ok) {
        // Page 1 of the search has come (by the search or by a later load): the list is its.
        if (page < 2 && ok && m_searching) {
            m_applied = *m_searching;
            m_searching.reset();
        }
        redraw();
    });
    m_scroll = m_grid->placeInScroll(QStringLiteral("carryingSitesTiles"), QStringLiteral("carryingSitesList"));
    content->addWidget(m_scroll, 1);
    layout->addWidget(m_content, 1);
    redraw();
}

// The request goes through the grid, which calls back into fetch() for the page; the reply is
// returned so that the owner can judge it.
QCoro::Task<BackendReply> CarryingSitesColumn::loadFirstPage()
{
    return m_grid->reset();
}

qint64 CarryingSitesColumn::shownTotal() const
{
    return m_grid->total();
}

// The keyword is copied before the wait, so the check after it concerns the text this request was
// sent with, even if another search has begun since.
QCoro::Task<BackendReply> CarryingSitesColumn::fetch(int page)
{
    QPointer self(this);
    // Page 1 asks with the text of a search on its way; every later page with the text of the
    // list shown.
    const QString keyword = page < 2 && m_searching ? *m_searching : m_applied;
    QCoro::Task<BackendReply> request = m_options.fetchPage(keyword, page);
    BackendReply reply = co_await std::move(request);
    if (!self)
        co_return reply;
    // A searched total counts matches and must not replace the carried number. With 12 sites
    // carrying the code, a search that finds 3 leaves m_carried at 12.
    if (reply.ok() && keyword.isEmpty())
        m_carried = reply.integer(QStringLiteral("total"));
    co_return reply;
}

// Started from a callback that drops the task; QCoro runs it at once and lets it go on after that.
QCoro::Task<> CarryingSitesColumn::search()
{
    QPointer self(this);
    // An empty text returns before m_searching is touched, so the list keeps its applied text.
    if (m_typed.isEmpty()) {
        showInfoToast(QStringLiteral("请输入网站域名或标题"));
        co_return;
    }
    // Must be set before reset(), since fetch() reads it to choose the keyword of page 1.
    m_searching = m_typed;
    showStatusToastFor(this);
    // The reply serves just the toast here; taking over the search text is left to the pageSettled
    // handler.
    const BackendReply reply = co_await m_grid->reset();
    if (!self)
        co_return;
    if (reply.ok())
        dismissStatusToast();
    else
        showInfoToast(reply.msg());
}

QCoro::Task<> CarryingSitesColumn::removeSite(qint64 webId)
{
    QPointer self(this);
    ConfirmDialogOptions ask{
        .title = m_options.confirmTitle,
        .message = m_options.confirmMessage,
        .onConfirm = [](AlertDialog *alert) { alert->finish(true); },
    };
    const QJsonValue confirmed = co_await showConfirmDialog(this, std::move(ask));
    // A dialog closed without confirming gives a value that is not true, and toBool() reads that
    // as false.
    if (!self || !confirmed.toBool())
        co_return;
    showStatusToastFor(this);
    QCoro::Task<BackendReply> request = m_options.removeFromSite(webId);
    const BackendReply reply = co_await std::move(request);
    if (!self)
        co_return;
    // The tile and the count change only after the server has agreed, so a refusal needs nothing
    // undone.
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    // Kept at 0 or above: m_carried is still 0 if no unsearched load has succeeded, even though a
    // searched list can hold sites to remove.
    m_carried = std::max<qint64>(0, m_carried - 1);
    m_grid->remove(webId);
    redraw();
}

// Builds an empty tile without a website; bindCard() fills it, and may do so again for another
// row.
QWidget *CarryingSitesColumn::makeCard()
{
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(10, 6, 6, 6);
    row->setSpacing(4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    TextLabel *title = UiHelpers::boldText(QString());
    title->setObjectName(QStringLiteral("siteTitle"));
    texts->addWidget(title);
    TextLabel *domains = UiHelpers::smallWrapText(QString(), {}, 1);
    domains->setObjectName(QStringLiteral("siteDomains"));
    texts->addWidget(domains);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    auto *tile = new BorderedBox(inner, 1);
    tile->setObjectName(QStringLiteral("siteTile"));
    // The button takes the code off the website the tile shows when it is pressed.
    QToolButton *remove = UiHelpers::smallIconButton(
        adCodesIcon(QStringLiteral("remove"), Style::redAccent),
        [this, tile] {
            // The id is looked up at the press rather than captured, because the tile is reused
            // for other sites. An id of 0 or less removes nothing.
            if (const qint64 id = m_grid->cardGrid()->keyOf(tile); id > 0)
                removeSite(id);
        },
        m_options.removeTooltip, 24, 18);
    remove->setObjectName(QStringLiteral("removeSiteButton"));
    row->addWidget(remove, 0, Qt::AlignTop);
    return tile;
}

// The labels are found by the object names given in makeCard() and used without a null check, so
// the names in both methods must stay the same.
void CarryingSitesColumn::bindCard(QWidget *tile, int row)
{
    const QJsonObject &site = m_grid->store()->at(row);
    tile->setProperty("siteId", m_grid->store()->keyAt(row));
    tile->findChild<TextLabel *>(QStringLiteral("siteTitle"))->setText(JsonRead::text(site.value(QStringLiteral("title"))));
    tile->findChild<TextLabel *>(QStringLiteral("siteDomains"))
        ->setText(JsonRead::textList(site.value(QStringLiteral("domain"))).join(u';'));
}

void CarryingSitesColumn::redraw()
{
    const bool empty = m_grid->showsNothing();
    m_empty->setVisible(empty);
    m_content->setVisible(!empty);
    // The number is that of the list shown: the prefix "当前代码已插入" and a total of 3 give
    // "当前代码已插入3个网站".
    m_total->setText(m_options.totalPrefix + QString::number(m_grid->total()) + QStringLiteral("个网站"));
}
