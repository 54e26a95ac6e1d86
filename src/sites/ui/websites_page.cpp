/*
 * Runs the list of websites: the model holds records, ticks and filter, the grid shows its rows on
 * reused cards, and the page carries requests and replies between back-end, dialogs and model.
 * start() loads the first page and the groups and then starts a timer that refreshes the list
 * every second, while onCardsPlaced() loads further pages. Tabs and search write to m_arguments,
 * from which applyFilter() makes the filter. Card requests arrive in onCardAction(), and their
 * results go into the model by website id, not by row, because rows can move while a request or
 * dialog is open.
 */
#include "sites/ui/websites_page.h"

#include "base/app_globals.h"
#include "common/forms/header_search.h"
#include "common/pictures/icons.h"
#include "frame/page_frame.h"
#include "base/json_read.h"
#include "common/navigation/navigation.h"
#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/common_actions.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/labelled_checkbox.h"
#include "common/lists/recycled_card_grid.h"
#include "common/overlay/overlay.h"
#include "common/style/style.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "servers/host_requests.h"
#include "common/forms/toggle_tabs.h"
#include "sites/site_group_requests.h"
#include "sites/site_requests.h"
#include "sites/ui/https_choice_dialog.h"
#include "sites/ui/sites_icons.h"
#include "sites/ui/website_batch_bar.h"
#include "sites/ui/website_group_dialog.h"
#include "sites/website_list_model.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kCardGap = 10;
constexpr int kColumnMaxWidth = 1000;
constexpr int kMoreCellHeight = 44;
// Rows of cards kept beyond each edge of the visible part.
constexpr int kRowsAround = 4;

// kTap and kKeyword are keys of the screen's arguments; the three names after them are the values
// of kTap, one for each tab.
const QString kTap = QStringLiteral("tap");
const QString kKeyword = QStringLiteral("keyword");
const QString kInstalled = QStringLiteral("installed");
const QString kTip = QStringLiteral("tip");
const QString kTask = QStringLiteral("task");

// A field that is missing gives 0, and so does each field of the empty record that stands for a
// website no longer listed.
qint64 integerOf(const QJsonObject &record, const QString &key)
{
    return JsonRead::integer(record.value(key), 0);
}

QLabel *iconLabel(const QString &name, const QColor &colour, int size)
{
    auto *label = new QLabel;
    label->setPixmap(sitesIcon(name, colour).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}
} // namespace

WebsitesPage::WebsitesPage(const QJsonObject &arguments, QWidget *parent)
    : QWidget(parent), m_arguments(arguments), m_model(new WebsiteListModel(this))
{
    setObjectName(QStringLiteral("websitesPage"));
    // The default tab is written into the arguments rather than kept aside, because the filter,
    // the tabs and the batch bar all take the tab from there.
    if (!m_arguments.contains(kTap))
        m_arguments.insert(kTap, kInstalled);
    m_model->setFilter(WebsiteFilter::fromArguments(m_arguments));

    // Header: search field with its button, "导入", "建站".
    m_search = new HeaderSearch({
        .hint = QStringLiteral("搜索网站域名、标题..."),
        .width = 270,
        .onChange = [this](const QString &text) { m_typed = text; },
        .onSearch = [this] { search(); },
    });

    TextLabel *importText = UiHelpers::plainText(QStringLiteral("导入"), {}, 1, Style::indigo);
    TapArea *importLink = UiHelpers::labelledTapRow(
        iconLabel(QStringLiteral("import"), Style::indigo, 18), [this] { importSites(); }, importText,
        QMargins(6, 4, 6, 4), QStringLiteral("导入网站"), 4);
    importLink->setObjectName(QStringLiteral("importLink"));
    auto *build = new QPushButton(sitesIcon(QStringLiteral("build"), Qt::white), QStringLiteral("建站"));
    build->setObjectName(QStringLiteral("buildButton"));
    build->setToolTip(QStringLiteral("开始建站"));
    build->setCursor(Qt::PointingHandCursor);
    connect(build, &QPushButton::clicked, this, &WebsitesPage::startBuilding);

    // Body: tabs and count, then the list or the empty state.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("websitesBody"));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(10);
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 0, 0, 0);
    m_tabs = new ToggleTabs({{kInstalled, QStringLiteral("已安装")}, {kTip, QStringLiteral("消息")},
                             {kTask, QStringLiteral("任务")}},
                            JsonRead::text(m_arguments.value(kTap)),
                            [this](const QString &tap) { changeTab(tap); });
    m_tabs->setObjectName(QStringLiteral("websiteTabs"));
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    m_count = UiHelpers::smallWrapText(QString(), {}, 1);
    m_count->setObjectName(QStringLiteral("websiteCount"));
    tabRow->addWidget(m_count, 0, Qt::AlignVCenter);
    bodyLayout->addLayout(tabRow);

    m_empty = new EmptyStateView(m_model->emptyText());
    m_empty->setObjectName(QStringLiteral("websitesEmpty"));
    m_empty->hide();
    bodyLayout->addWidget(m_empty, 1);

    m_list = new QScrollArea;
    m_list->setObjectName(QStringLiteral("websiteList"));
    m_list->setWidgetResizable(false);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid gets its cards from makeCard() and has bindCard() fill them for a row, so one card
    // shows different websites over time. The static_cast holds because makeCard() creates nothing
    // but WebsiteCard objects.
    m_grid = new RecycledCardGrid(
        m_model, {
                     .metrics = {.maxTileWidth = kColumnMaxWidth,
                                 .tileHeight = WebsiteCard::cardHeight,
                                 .spacing = kCardGap},
                     .rowsAround = kRowsAround,
                     .makeCard = [this] { return makeCard(); },
                     .bind = [this](QWidget *card, int row) { bindCard(static_cast<WebsiteCard *>(card), row); },
                     .moreCell = RecycledCardGridOptions::MoreCell::Row,
                     .moreCellHeight = kMoreCellHeight,
                     .keepViewOnPrepend = true,
                 });
    m_grid->setObjectName(QStringLiteral("websiteCards"));
    // Opaque, in the window area's own white: a scroll step then moves what is painted and
    // paints only the strip it uncovers, and nothing beneath the cards is painted again.
    QPalette holderPalette = m_grid->palette();
    holderPalette.setColor(QPalette::Window, Style::surface);
    m_grid->setPalette(holderPalette);
    m_grid->setAutoFillBackground(true);
    m_list->setWidget(m_grid);
    m_grid->setScrollArea(m_list);
    m_grid->setEmptyView(m_empty, m_list);
    // start() releases the grid once the first page and the groups have both been answered.
    m_grid->setReady(false);
    bodyLayout->addWidget(m_list, 1);

    // Bottom bar: the select-all box and the batch actions.
    TextLabel *allText = UiHelpers::plainText(QStringLiteral("全选"), {}, 1, Style::text87);
    m_selectAll = new LabelledCheckbox({
        .label = allText,
        .onChangeAsync = [this](bool on) { return changeSelectAll(on); },
    });
    m_selectAll->setObjectName(QStringLiteral("selectAllBox"));
    // The batch bar's callbacks may run when the page is already gone, so they reach it through a
    // guarded pointer. Without a page they answer with no arguments, an empty selection and an
    // empty list.
    QPointer<WebsitesPage> guard(this);
    WebsiteBatchContext context{
        .screen = this,
        .arguments = [guard] { return guard ? guard->m_arguments : QJsonObject(); },
        .selection = [guard] { return guard ? guard->m_model->selection() : SelectionState(); },
        .isListEmpty = [guard] { return !guard || guard->m_model->rowCount() == 0; },
        .clearList =
            [guard] {
                if (guard)
                    guard->m_model->clearWebsites();
            },
    };
    m_batchBar = new WebsiteBatchBar(std::move(context), m_selectAll);
    m_batchBar->setTab(JsonRead::text(m_arguments.value(kTap)));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The fallback here covers a missing title; the isEmpty() test below covers a title that is
    // present but empty.
    const QString title = JsonRead::text(m_arguments.value(QStringLiteral("title")), QStringLiteral("全部网站"));
    layout->addWidget(new PageFrame(body, PageFrameOptions{
                                              .title = title.isEmpty() ? QStringLiteral("全部网站") : title,
                                              .actions = {m_search, importLink, build},
                                              .bottomBar = m_batchBar,
                                              .hideBackButton = JsonRead::boolean(
                                                  m_arguments.value(QStringLiteral("hide_back_button")), false),
                                              .bodyPadding = QMargins(15, 10, 15, 55),
                                          }));

    // The grid follows the model; rows arrive one by one while the model replaces its list, and
    // paging is decided once the list has settled.
    connect(m_grid, &RecycledCardGrid::laidOut, this, &WebsitesPage::onCardsPlaced);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_model->isReplacing())
            m_grid->scheduleLayout();
    });
    connect(m_model, &WebsiteListModel::totalChanged, this, &WebsitesPage::updateCounts);
    // The select-all box takes its value from the model after each change of the selection, so
    // ticks set on single cards reach it too.
    connect(m_model, &WebsiteListModel::selectionChanged, this,
            [this] { m_selectAll->setValue(m_model->isAllTicked()); });

    // Only the interval is set here. The timer starts at the end of start(), so no refresh runs
    // into the first load.
    m_refresh.setInterval(1000);
    connect(&m_refresh, &QTimer::timeout, this, &WebsitesPage::refreshWebsiteList);
    start();
}

WebsitesPage::~WebsitesPage()
{
    m_refresh.stop();
}

WebsiteCard *WebsitesPage::card(qint64 websiteId) const
{
    return static_cast<WebsiteCard *>(m_grid->card(websiteId));
}

QList<WebsiteCard *> WebsitesPage::cards() const
{
    QList<WebsiteCard *> out;
    for (QWidget *card : m_grid->cards())
        out.append(static_cast<WebsiteCard *>(card));
    return out;
}

// Brings the screen up: loads the first page and the groups, releases the grid and starts the
// refresh timer. The last two steps happen even if a load failed, so that later refreshes can
// still run.
QCoro::Task<> WebsitesPage::start()
{
    QPointer self(this);
    showStatusToast();
    // Both tasks begin running when they are called, so the two requests are under way together,
    // and waiting for them in turn takes only as long as the slower one.
    QCoro::Task<bool> pageLoad = loadWebsitePage();
    QCoro::Task<bool> groupLoad = loadGroups();
    const bool pageOk = co_await std::move(pageLoad);
    if (!self)
        co_return;
    const bool groupsOk = co_await std::move(groupLoad);
    if (!self)
        co_return;
    // This has to be set before the layout: placing the cards leads to onCardsPlaced(), which
    // loads a further page only once the screen has started.
    m_started = true;
    m_grid->setReady(true);
    m_grid->layoutCards();
    // After a failure the toast is left alone, since it is the failed load that put its error
    // message there.
    if (pageOk && groupsOk)
        dismissStatusToast();
    m_refresh.start();
}

// Fetches the groups in two forms: m_groups for the group dialog, and m_groupNames to look up a
// name by id, so that a record with id 4 and name A is found as 4 -> A.
QCoro::Task<bool> WebsitesPage::loadGroups()
{
    QPointer self(this);
    const BackendReply reply = co_await searchSiteGroups();
    if (!self)
        co_return false;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return false;
    }
    m_groups = reply.array(QStringLiteral("group_list"));
    m_groupNames.clear();
    for (const QJsonValue &value : std::as_const(m_groups)) {
        const QJsonObject group = JsonRead::object(value);
        m_groupNames.insert(integerOf(group, QStringLiteral("id")),
                            JsonRead::text(group.value(QStringLiteral("name"))));
    }
    // The cards take their group names from m_groupNames while they are bound, so those bound
    // before this reply have to be bound again.
    m_grid->rebindAll();
    co_return true;
}

// Loads the given page, or leaves the choice to the model when none is given. The ticket from
// beginPageLoad() goes back with the reply, which tells the model which load is being answered.
// The result is false if the load failed or the page was destroyed meanwhile.
QCoro::Task<bool> WebsitesPage::loadWebsitePage(std::optional<qint64> page)
{
    QPointer self(this);
    const std::optional<WebsiteListModel::Ticket> ticket = m_model->beginPageLoad(page);
    // Without a ticket the model starts no load now. That is not a failure, so the caller gets
    // true and treats it like a finished load.
    if (!ticket)
        co_return true;
    const WebsiteSearch request = m_model->pageSearch(*ticket);
    const BackendReply reply = co_await searchWebsites(WebsiteListModel::pageSize, request);
    if (!self)
        co_return false;
    const WebsiteListModel::Outcome outcome = m_model->applyPage(*ticket, reply);
    if (outcome == WebsiteListModel::Outcome::Failed) {
        showErrorToast(reply.msg());
        co_return false;
    }
    updateCounts();
    // The layout is requested even if the reply brought no rows, because onCardsPlaced() decides
    // from it whether the cell for more is shown.
    m_grid->scheduleLayout();
    co_return true;
}

// Runs at each tick of the timer, in up to two requests: the first compares the list with the
// back-end, and the second fetches the records that applyRefresh() names. If it names 5 and 9,
// those two are searched for again; if it names none, the second request is skipped. Failures
// raise no toast here, as it would come back every second.
QCoro::Task<> WebsitesPage::refreshWebsiteList()
{
    QPointer self(this);
    const std::optional<WebsiteListModel::Ticket> ticket = m_model->beginRefresh();
    if (!ticket)
        co_return;
    const WebsiteSearch request = m_model->refreshSearch();
    const BackendReply reply = co_await searchWebsites(WebsiteListModel::pageSize, request);
    if (!self)
        co_return;
    const QList<qint64> refetch = m_model->applyRefresh(*ticket, reply);
    if (!refetch.isEmpty()) {
        const WebsiteSearch again = WebsiteListModel::refetchSearch(refetch);
        const BackendReply fresh = co_await searchWebsites(WebsiteListModel::refetchLimit, again);
        if (!self)
            co_return;
        m_model->applyRefetch(*ticket, fresh);
    }
    // Reached with and without a second request, so a refresh that got a ticket is also ended
    // while the page exists.
    m_model->endRefresh(*ticket);
    updateCounts();
}

// Puts the current arguments into effect. The filter is set first because both the text of the
// empty view and the search for page 1 come from the model.
QCoro::Task<> WebsitesPage::applyFilter()
{
    QPointer self(this);
    m_model->setFilter(WebsiteFilter::fromArguments(m_arguments));
    m_empty->setTitle(m_model->emptyText());
    showStatusToast();
    const bool loaded = co_await loadWebsitePage(1);
    if (!self)
        co_return;
    if (loaded)
        dismissStatusToast();
}

// The tab is stored before applyFilter(), which reads it from the arguments. The keyword stays
// there as well: after a search for shop, choosing the task tab filters by both.
void WebsitesPage::changeTab(const QString &tap)
{
    m_arguments.insert(kTap, tap);
    m_tabs->setCurrent(tap);
    m_batchBar->setTab(tap);
    applyFilter();
}

// Typing only fills m_typed; the list changes when the search is started. An empty field is
// refused with a hint, and the last keyword stays in force.
void WebsitesPage::search()
{
    if (m_typed.isEmpty()) {
        showInfoToast(QStringLiteral("请输入网站域名或标题"));
        return;
    }
    m_arguments.insert(kKeyword, m_typed);
    applyFilter();
}

// Answers the select-all box whether the change was accepted. If the model refuses, the reason is
// shown and the answer is false. Nothing is waited for here; it is a coroutine because the box
// expects a task.
QCoro::Task<bool> WebsitesPage::changeSelectAll(bool on)
{
    const WebsiteListModel::SelectAll result = m_model->setAllTicked(on);
    if (result != WebsiteListModel::SelectAll::Changed) {
        showInfoToast(WebsiteListModel::refusalText(result));
        co_return false;
    }
    co_return true;
}

QCoro::Task<> WebsitesPage::importSites()
{
    co_await DialogLauncher::openImportSitesDialog();
}

void WebsitesPage::startBuilding()
{
    // The menu position is global state and is set before the route is reset, so the screen opened
    // there already finds it at 0.
    globals().menuIndex = 0;
    globals().menuSubIndex = 0;
    resetToRoute(QStringLiteral("/"));
}

// The list.

WebsiteCard *WebsitesPage::makeCard()
{
    auto *card = new WebsiteCard;
    // Only a card bound to that website's row acts (one whose row left while pressed is bound
    // to none).
    connect(card, &WebsiteCard::actionRequested, this, [this, card](qint64 websiteId, WebsiteCard::Action action) {
        if (m_grid->keyOf(card) == websiteId)
            onCardAction(websiteId, action);
    });
    connect(card, &WebsiteCard::tickChanged, this, [this, card](qint64 websiteId, bool ticked) {
        if (m_grid->keyOf(card) == websiteId)
            m_model->setTicked(websiteId, ticked);
    });
    return card;
}

void WebsitesPage::bindCard(WebsiteCard *card, int row)
{
    // A card shows, and acts on, the listed record of the website it is placed for.
    card->setWebsite(m_model->websites().at(row), m_groupNames);
    // The tick has to be set at each binding, as a reused card would otherwise keep the one of the
    // website it showed before.
    card->setTicked(m_model->isTicked(m_model->keyAt(row)));
}

void WebsitesPage::updateCounts()
{
    m_count->setText(m_model->countText());
}

// Runs after each layout of the grid and drives the paging. A loaded page schedules another
// layout, which leads back here, so pages keep coming until the cell for more is out of view or
// the model has nothing further to load.
void WebsitesPage::onCardsPlaced()
{
    updateCounts();
    // With 20 rows of a total of 45 the cell for more is shown; at 45 of 45 it goes away.
    m_grid->setMoreShown(m_model->rowCount() < m_model->total());
    // The cell after the last card loads the next page once it shows.
    if (m_started && m_grid->moreCellInView() && m_model->canLoadMore())
        loadWebsitePage();
}

// The cards' actions.

void WebsitesPage::onCardAction(qint64 websiteId, WebsiteCard::Action action)
{
    // Each action has its own case and there is no default, so a compiler that warns about
    // unhandled enum values points out an action added later.
    switch (action) {
    case WebsiteCard::Action::FileBrowser:
        openFileBrowser(websiteId);
        break;
    case WebsiteCard::Action::ChangeGroup:
        changeGroup(websiteId);
        break;
    case WebsiteCard::Action::FrontPage:
        openInBrowser(websiteUrls(m_model->website(websiteId)).front);
        break;
    case WebsiteCard::Action::BackOffice:
        openBackOffice(websiteId);
        break;
    case WebsiteCard::Action::Https:
        changeHttps(websiteId);
        break;
    case WebsiteCard::Action::ExportPackage:
        exportPackage(websiteId);
        break;
    case WebsiteCard::Action::Panel:
        openPanel(websiteId);
        break;
    case WebsiteCard::Action::Edit:
        editSite(websiteId);
        break;
    case WebsiteCard::Action::StopTask:
        stopTask(websiteId);
        break;
    case WebsiteCard::Action::ClearTip:
        clearTip(websiteId);
        break;
    case WebsiteCard::Action::PanelCheck:
        checkPanel(websiteId);
        break;
    }
}

QCoro::Task<> WebsitesPage::openFileBrowser(qint64 websiteId)
{
    const QJsonObject website = m_model->website(websiteId);
    if (website.isEmpty())
        co_return;
    const QString route = QStringLiteral("/site/web_detail");
    // The whole record travels with the route, because the file page reads the id, host_id and
    // path from it.
    co_await openRoute(route, website);
}

QCoro::Task<> WebsitesPage::changeGroup(qint64 websiteId)
{
    QPointer self(this);
    const QJsonObject website = m_model->website(websiteId);
    if (website.isEmpty())
        co_return;
    const qint64 currentGid = integerOf(website, QStringLiteral("gid"));
    const std::optional<qint64> gid = co_await changeWebsiteGroup(websiteId, currentGid, m_groups);
    if (!self || !gid)
        co_return;
    // The dialog has already saved the change, so only the listed record is brought into line.
    // Confirming the group it already had writes the same value again.
    m_model->changeWebsite(websiteId, {{QStringLiteral("gid"), *gid}});
}

QCoro::Task<> WebsitesPage::openBackOffice(qint64 websiteId)
{
    QPointer self(this);
    const QJsonObject website = m_model->website(websiteId);
    if (website.isEmpty())
        co_return;
    QJsonObject saved = co_await DialogLauncher::openSiteAdminDialog(website);
    if (!self || saved.isEmpty())
        co_return;
    // The website may have changed or left the list while the dialog was open. Its server name is
    // taken from the current record if there is one, otherwise from the one read before the
    // dialog, and replaces whatever the saved record holds.
    const QJsonObject now = m_model->website(websiteId);
    saved.insert(QStringLiteral("host_name"), (now.isEmpty() ? website : now).value(QStringLiteral("host_name")));
    // replaceWebsite() receives nothing but the record, so the id has to be in it.
    if (!saved.contains(QStringLiteral("id")))
        saved.insert(QStringLiteral("id"), websiteId);
    m_model->replaceWebsite(saved);
}

// Works in three steps: fetch the certificate state, let the user choose, then apply or close
// HTTPS. A failed request or a closed dialog ends it at that point, and what was already written
// to the model stays.
QCoro::Task<> WebsitesPage::changeHttps(qint64 websiteId)
{
    QPointer self(this);
    showStatusToast(QStringLiteral("同步获取最新状态"));
    const BackendReply state = co_await getWebsiteSsl(websiteId);
    if (!self)
        co_return;
    if (!state.ok()) {
        showInfoToast(state.msg());
        co_return;
    }
    dismissStatusToast();
    const SslState ssl = SslState::fromReply(state);
    // The fetched state goes into the list before the dialog opens, so the card is up to date even
    // if the user chooses nothing.
    m_model->changeWebsite(websiteId, ssl.toRecord());
    const std::optional<qint64> choice = co_await openHttpsChoiceDialog(ssl.ssl, ssl.ssl_auto);
    if (!self || !choice)
        co_return;
    showStatusToast();
    if (*choice != SslState::none) {
        SelectionState selection;
        // The request takes a filter and a selection; for one website that is an empty filter and
        // a selection with a single checked id.
        selection.check_ids = {websiteId};
        const WebsiteFilter noFilter;
        const qint64 sslAuto = *choice;
        const BackendReply reply = co_await applyWebsiteSsl(noFilter, selection, sslAuto);
        if (!self)
            co_return;
        if (!reply.ok()) {
            showErrorToast(reply.msg());
            co_return;
        }
        // Switching HTTPS on only starts a task, so the card gets a message and its ssl field is
        // left alone. Switching it off, in the other branch, sets the field to false as soon as
        // the back-end agrees.
        m_model->changeWebsite(websiteId, {{QStringLiteral("msg"), WebsiteCardState::sslStartedMessage()}});
    } else {
        const BackendReply reply = co_await closeWebsiteSsl(websiteId);
        if (!self)
            co_return;
        if (!reply.ok()) {
            showErrorToast(reply.msg());
            co_return;
        }
        m_model->changeWebsite(websiteId, {{QStringLiteral("ssl"), false}});
    }
    m_model->noteTask(websiteId);
    dismissStatusToast();
}

QCoro::Task<> WebsitesPage::exportPackage(qint64 websiteId)
{
    QPointer self(this);
    const std::optional<bool> exported = co_await DialogLauncher::openExportPackageDialog(websiteId);
    // The dialog has three outcomes: closed without an answer, false and true. Only true marks the
    // card as having a task.
    if (!self || !exported || !*exported)
        co_return;
    m_model->noteTask(websiteId);
    m_model->changeWebsite(websiteId, {{QStringLiteral("msg"), WebsiteCardState::exportStartedMessage()}});
}

// No guard is needed here: the host id is read before the dialog opens, and nothing of the page is
// touched afterwards.
QCoro::Task<> WebsitesPage::openPanel(qint64 websiteId)
{
    const qint64 hostId = integerOf(m_model->website(websiteId), QStringLiteral("host_id"));
    co_await DialogLauncher::openPanelAccountDialog(hostId);
}

QCoro::Task<> WebsitesPage::editSite(qint64 websiteId)
{
    QPointer self(this);
    // Kept from before the dialog, because the website can leave the list while it is being edited
    // and its server name is still needed afterwards.
    const QJsonObject before = m_model->website(websiteId);
    const std::optional<QJsonObject> saved = co_await DialogLauncher::openEditSiteDialog(websiteId);
    // No value means the dialog was closed without saving, while an empty object means it was
    // saved but no record came back; the second case goes on.
    if (!self || !saved)
        co_return;
    m_model->noteTask(websiteId);
    const QJsonObject now = m_model->website(websiteId);
    // A reply without the record keeps the one the card shows.
    QJsonObject website = saved->isEmpty() ? now : *saved;
    // Neither the reply nor the list has a record, so there is nothing to show. The task has been
    // noted all the same.
    if (website.isEmpty())
        co_return;
    website.insert(QStringLiteral("id"), websiteId);
    website.insert(QStringLiteral("host_name"), (now.isEmpty() ? before : now).value(QStringLiteral("host_name")));
    website.insert(QStringLiteral("msg"), WebsiteCardState::editStartedMessage());
    m_model->replaceWebsite(website);
}

QCoro::Task<> WebsitesPage::stopTask(qint64 websiteId)
{
    QPointer self(this);
    ConfirmDialogOptions options;
    options.title = QStringLiteral("停止任务");
    options.message = QStringLiteral("是否停止执行当前任务？");
    options.confirmText = QStringLiteral("停止任务");
    // Only the confirm button finishes the dialog with true; closing it in another way reads as
    // false below, and no task is stopped.
    options.onConfirm = [](AlertDialog *alert) { alert->finish(true); };
    const QJsonValue confirmed = co_await showConfirmDialog(this, std::move(options));
    if (!self || !JsonRead::boolean(confirmed, false))
        co_return;
    const QList<qint64> ids{websiteId};
    const WebsiteFilter noFilter;
    const BackendReply reply = co_await stopWebsiteTasks(noFilter, ids);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    // A stopped website leaves the list whichever tab is open, unlike in clearTip(), where that
    // depends on the tab.
    m_model->removeWebsite(websiteId);
}

QCoro::Task<> WebsitesPage::clearTip(qint64 websiteId)
{
    QPointer self(this);
    showStatusToast();
    SelectionState selection;
    selection.check_ids = {websiteId};
    const WebsiteFilter noFilter;
    const BackendReply reply = co_await clearWebsiteTips(noFilter, selection);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    m_model->changeWebsite(websiteId, {{QStringLiteral("tip"), QString()}});
    // The tab is read after the reply, since the user may have switched meanwhile. On the message
    // tab a website without a tip no longer belongs in the list; on the others it stays, with its
    // tip emptied.
    if (JsonRead::text(m_arguments.value(kTap)) == kTip)
        m_model->removeWebsite(websiteId, true);
}

// Asks the back-end for the server's present state instead of relying on the listed record. While
// the panel is still being installed the user only gets a notice; otherwise the account dialog
// opens.
QCoro::Task<> WebsitesPage::checkPanel(qint64 websiteId)
{
    QPointer self(this);
    const qint64 hostId = integerOf(m_model->website(websiteId), QStringLiteral("host_id"));
    showStatusToast();
    const BackendReply reply = co_await getHost(hostId);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    if (WebsiteCardState::isPanelInstalling(reply.object(QStringLiteral("host")))) {
        showInfoToast(WebsiteCardState::panelInstallingText());
        co_return;
    }
    // The user may have gone to another screen during the request, and the dialog should not open
    // over that one.
    if (isVisible())
        co_await DialogLauncher::openPanelAccountDialog(hostId);
}
