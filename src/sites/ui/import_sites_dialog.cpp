/*
 * Lists the servers on the left and the chosen server's sites on the right, and imports sites one
 * at a time or all together. Choosing a server or searching restarts the list at page 1; further
 * pages load when the loader row below the entries scrolls into view. m_loading lets one page
 * request run at a time, and redraw() brings the widgets in line with m_servers, m_server and
 * m_sites. Importing everything is a free coroutine that pages through the server by itself and
 * can outlive the dialog, so its running flag is a global.
 */
#include "sites/ui/import_sites_dialog.h"

#include "base/json_read.h"
#include "common/dialogs/alert_dialog.h"
#include "common/style/bordered_box.h"
#include "common/dialogs/common_actions.h"
#include "common/lists/empty_state_view.h"
#include "common/pictures/icons.h"
#include "common/overlay/overlay.h"
#include "common/style/tap_area.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "servers/host_requests.h"
#include "sites/server_site_requests.h"
#include "sites/ui/site_tool_icons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 630;
constexpr int kContentHeight = 370;
constexpr int kPaneGap = 20;
constexpr int kServerEntryHeight = 82;
constexpr int kSiteEntryHeight = 90;
constexpr int kSearchWidth = 295;
constexpr qreal kChosenBorder = 1.8;
constexpr qreal kPlainBorder = 0.5;

// Shared by all instances of the dialog: a run goes on after its dialog closes, and a dialog
// opened later must not start a second one beside it.
bool g_importingAll = false;

qint64 idOf(const QJsonValue &record)
{
    // Gives 0 when the record has no usable id; importOne() takes a host id of 0 as no server.
    return JsonRead::integer(JsonRead::object(record).value(QStringLiteral("id")), 0);
}

QString nameOf(const QJsonObject &site)
{
    return JsonRead::text(site.value(QStringLiteral("name")));
}

// The sites of a page that import-all has not met yet. Sites without a usable id cannot be told
// apart and are always taken; only sites with a new id count as news.
QJsonArray unseenSites(const QJsonArray &page, QSet<qint64> &seen, bool &anyNew)
{
    QJsonArray out;
    anyNew = false;
    for (const QJsonValue &value : page) {
        const std::optional<qint64> id = JsonRead::integer(value.toObject().value(QStringLiteral("id")));
        // With nothing seen yet, a page with the ids 5, 5 and one site without an id yields the
        // first 5 and the site without an id, and anyNew is true. The same page again leaves
        // anyNew false, which ends the caller's loop.
        if (id) {
            if (seen.contains(*id))
                continue;
            seen.insert(*id);
            anyNew = true;
        }
        out.append(value);
    }
    return out;
}

// Imports every site of the server that the back-end matches for keyword, page after page. It
// keeps what it works on by value: it runs to its end even when the dialog is closed meanwhile.
QCoro::Task<> importAllServerSites(qint64 hostId, QString keyword, QPointer<QWidget> dialog)
{
    // Set before the first co_await, so no other start can slip in between importAll()'s last test
    // and this line. Every way out has to clear it, or import-all stays blocked until the program
    // ends.
    g_importingAll = true;
    showStatusToast(QStringLiteral("准备导入所有站点"));
    QSet<qint64> seen;
    for (qint64 page = 1;; ++page) {
        const BackendReply reply = co_await searchServerSites(hostId, page, keyword);
        // A page that cannot be read ends the whole run, since there is no telling what follows
        // it. Sites imported up to then stay imported.
        if (!reply.ok()) {
            showErrorToast(reply.msg());
            g_importingAll = false;
            co_return;
        }
        const QJsonArray sites = reply.records(QStringLiteral("web_list"));
        bool anyNew = false;
        const QJsonArray fresh = unseenSites(sites, seen, anyNew);
        for (const QJsonValue &value : fresh) {
            const QJsonObject site = value.toObject();
            // Sites are sent one after another, each waiting for the last reply. A refused site is
            // only reported, and the run goes on with the next.
            const BackendReply imported = co_await importServerSite(hostId, site);
            if (imported.ok())
                showSuccessToast(nameOf(site) + QStringLiteral("导入成功"), 2000);
            else
                showInfoToast(imported.msg());
        }
        // A page of fewer than 100 ends the list; a back-end that repeats its last page ends it too.
        if (ServerSites::isLastPage(sites) || !anyNew)
            break;
    }
    g_importingAll = false;
    showSuccessToast(QStringLiteral("已成功导入所有站点"));
    // The QPointer is null when the dialog was deleted during the run; nothing else in this
    // coroutine touches the dialog.
    if (dialog)
        dialog->update();
}

QWidget *entryBox(QWidget *content, qreal border, bool selected, int height)
{
    auto *box = new BorderedBox(content, border, selected);
    box->setFixedHeight(height);
    return box;
}
} // namespace

ImportSitesDialog::ImportSitesDialog(QWidget *parent) : DialogLayer(parent)
{
    setObjectName(QStringLiteral("importSitesDialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Title row: title, gap, search (with a server chosen), "全部导入", close.
    auto *titleRow = new QWidget;
    titleRow->setObjectName(QStringLiteral("dialogTitleRow"));
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(UiHelpers::dialogTitlePadding);
    titleLayout->setSpacing(10);
    auto *title = new TextLabel(QStringLiteral("从服务器导入网站"));
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setTextRole(QStringLiteral("dialogTitle"));
    title->setColor(Style::text87);
    title->setMaxLines(1);
    titleLayout->addWidget(title, 0, Qt::AlignVCenter);
    titleLayout->addStretch(1);
    // Typing only records the keyword; no request goes out until the search action is triggered.
    m_search = new TextInput({
        .hint = QStringLiteral("搜索网站域名、标题..."),
        .onChange = [this](const QString &text) { m_keyword = text; },
        .keepText = false,
        .fontSize = 13,
        .padding = QMargins(12, 7, 6, 7),
    });
    m_search->setObjectName(QStringLiteral("siteSearchInput"));
    m_search->setFixedWidth(kSearchWidth);
    QAction *searchAction =
        m_search->lineEdit()->addAction(commonIcon(QStringLiteral("search"), Style::grey), QLineEdit::TrailingPosition);
    searchAction->setObjectName(QStringLiteral("searchAction"));
    connect(searchAction, &QAction::triggered, this, &ImportSitesDialog::search);
    titleLayout->addWidget(m_search, 0, Qt::AlignVCenter);
    auto *importAllIcon = new QLabel;
    importAllIcon->setPixmap(siteToolIcon(QStringLiteral("import_all"), Style::indigoAccent).pixmap(18, 18));
    m_importAll = UiHelpers::labelledTapRow(
        importAllIcon, [this] { importAll(); },
        UiHelpers::plainText(QStringLiteral("全部导入"), {}, 1, Style::indigoAccent), QMargins(6, 4, 6, 4), {}, 4);
    m_importAll->setObjectName(QStringLiteral("importAllButton"));
    titleLayout->addWidget(m_importAll, 0, Qt::AlignVCenter);
    titleLayout->addWidget(UiHelpers::dialogCloseButton([this] { finish(); }), 0, Qt::AlignVCenter);
    outer->addWidget(titleRow);

    // Content: servers on the left, their sites on the right.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("importSitesContent"));
    const QMargins padding = UiHelpers::dialogContentPadding;
    content->setFixedSize(kContentWidth + padding.left() + padding.right(),
                          kContentHeight + padding.top() + padding.bottom());
    auto *panes = new QHBoxLayout(content);
    panes->setContentsMargins(padding);
    panes->setSpacing(kPaneGap);

    auto *leftPane = new QWidget;
    leftPane->setObjectName(QStringLiteral("serverPane"));
    leftPane->setAttribute(Qt::WA_StyledBackground);
    auto *leftLayout = new QVBoxLayout(leftPane);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_noServers = new EmptyStateView(QStringLiteral("请先添加服务器"));
    m_noServers->setObjectName(QStringLiteral("noServersView"));
    leftLayout->addWidget(m_noServers);
    m_serverScroll = new QScrollArea;
    m_serverScroll->setObjectName(QStringLiteral("serverScroll"));
    m_serverScroll->setWidgetResizable(true);
    m_serverScroll->setFrameShape(QFrame::NoFrame);
    m_serverScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *servers = new QWidget;
    servers->setObjectName(QStringLiteral("serverEntries"));
    m_serverList = new QVBoxLayout(servers);
    m_serverList->setContentsMargins(8, 8, 8, 8);
    m_serverList->setSpacing(8);
    // This stretch stays the last item for good. redrawServers() counts on it: it removes items
    // until one is left and inserts the entries in front of it.
    m_serverList->addStretch(1);
    m_serverScroll->setWidget(servers);
    leftLayout->addWidget(m_serverScroll);
    panes->addWidget(leftPane, 1);

    m_rightPane = new QWidget;
    m_rightPane->setObjectName(QStringLiteral("sitePane"));
    auto *rightLayout = new QVBoxLayout(m_rightPane);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_noSites = new EmptyStateView(QStringLiteral("请先选择左侧的服务器"));
    m_noSites->setObjectName(QStringLiteral("noSitesView"));
    rightLayout->addWidget(m_noSites);
    m_siteScroll = new QScrollArea;
    m_siteScroll->setObjectName(QStringLiteral("siteScroll"));
    m_siteScroll->setWidgetResizable(true);
    m_siteScroll->setFrameShape(QFrame::NoFrame);
    m_siteScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *sites = new QWidget;
    sites->setObjectName(QStringLiteral("siteEntries"));
    m_siteList = new QVBoxLayout(sites);
    m_siteList->setContentsMargins(0, 0, 6, 0);
    m_siteList->setSpacing(8);
    auto *loaderText = UiHelpers::smallWrapText(QStringLiteral("正在努力加载中..."), {}, 1);
    loaderText->setAlignment(Qt::AlignCenter);
    auto *loaderContent = new QWidget;
    auto *loaderLayout = new QVBoxLayout(loaderContent);
    loaderLayout->setContentsMargins(10, 10, 10, 10);
    loaderLayout->addWidget(loaderText);
    m_loader = entryBox(loaderContent, kPlainBorder, false, 44);
    m_loader->setObjectName(QStringLiteral("loadMoreEntry"));
    // The loader comes after all site entries and before the stretch. redrawSites() inserts each
    // entry at its own index, which keeps the loader below them.
    m_siteList->addWidget(m_loader);
    m_siteList->addStretch(1);
    m_siteScroll->setWidget(sites);
    connect(m_siteScroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ImportSitesDialog::checkLoaderInView);
    rightLayout->addWidget(m_siteScroll);
    panes->addWidget(m_rightPane, 2);

    outer->addWidget(content);
    // Drawn once before any data is there, so the empty views and the hidden search box are right
    // while the servers load.
    redraw();
    loadServers();
}

ImportSitesDialog::~ImportSitesDialog() = default;

bool ImportSitesDialog::isImportingAll()
{
    return g_importingAll;
}

QCoro::Task<> ImportSitesDialog::loadServers()
{
    QPointer self(this);
    showStatusToast();
    const BackendReply reply = co_await searchHosts();
    // The toast is settled before the check for self, so closing the dialog during the request
    // does not leave the waiting toast up.
    if (reply.ok())
        dismissStatusToast();
    else
        showErrorToast(reply.msg());
    if (!self)
        co_return;
    if (reply.ok())
        m_servers = reply.records(QStringLiteral("host_list"));
    redraw();
}

QCoro::Task<> ImportSitesDialog::chooseServer(qint64 hostId)
{
    // A tap while a page loads is dropped, as the load itself would be: the list never mixes
    // the sites of two servers.
    if (m_loading)
        co_return;
    for (const QJsonValue &server : std::as_const(m_servers)) {
        if (idOf(server) == hostId)
            m_server = server.toObject();
    }
    // A search belongs to the server it was typed for. The redraw at the start of
    // loadServerSites() also empties the search box.
    m_keyword.clear();
    m_noMorePages = false;
    co_await loadServerSites(1);
}

QCoro::Task<> ImportSitesDialog::search()
{
    if (m_server.isEmpty() || m_loading)
        co_return;
    // A new search may reach pages the last one did not.
    m_noMorePages = false;
    co_await loadServerSites(1);
}

// Loads one page: 1 starts the list again, no value continues at m_nextPage. Callers need not
// check for a running load, because the call does nothing then, or when no server is chosen.
QCoro::Task<> ImportSitesDialog::loadServerSites(std::optional<qint64> page)
{
    QPointer self(this);
    if (m_loading || m_server.isEmpty())
        co_return;
    showStatusToast();
    // Set before the request is sent. Scrolling can call this again while the reply is awaited,
    // and the same page would be appended twice.
    m_loading = true;
    const qint64 asked = page.value_or(m_nextPage);
    // Moves on only after a full page has arrived. If page 3 fails, m_nextPage is still 3 and the
    // next attempt asks for it again.
    m_nextPage = asked;
    if (asked == 1) {
        m_sites = QJsonArray();
        // The empty list has to be drawn before the new sites arrive. redrawSites() drops old
        // entries only when it finds fewer sites than entries, so going from 100 old sites
        // straight to 100 new ones would keep the old rows on screen.
        redraw();
    }
    // The following pages continue the search that page 1 made, whatever was typed since.
    if (asked == 1)
        m_listKeyword = m_keyword;
    const qint64 hostId = idOf(m_server);
    const QString keyword = m_listKeyword;
    const BackendReply reply = co_await searchServerSites(hostId, asked, keyword);
    if (!reply.ok())
        showErrorToast(reply.msg());
    // With the dialog gone only the toast is left to settle: success takes the waiting toast down,
    // while a failure's message stays.
    if (!self) {
        if (reply.ok())
            dismissStatusToast();
        co_return;
    }
    // Cleared for failed replies too, otherwise no server could be chosen and no page loaded any
    // more.
    m_loading = false;
    if (!reply.ok())
        co_return;
    const QJsonArray sites = reply.records(QStringLiteral("web_list"));
    for (const QJsonValue &site : sites)
        m_sites.append(site);
    if (ServerSites::isLastPage(sites))
        m_noMorePages = true;
    else
        ++m_nextPage;
    redraw();
    dismissStatusToast();
}

// The site is taken by value: its entry, and the click handler holding the original, may be
// deleted while the confirm dialog or the request is pending.
QCoro::Task<> ImportSitesDialog::importOne(QJsonObject site)
{
    QPointer self(this);
    const qint64 hostId = idOf(m_server);
    if (hostId == 0)
        co_return;
    const QString name = nameOf(site);
    ConfirmDialogOptions options{
        .title = QStringLiteral("导入网站"),
        .message = QStringLiteral("即将从服务器导入网站：") + name + QStringLiteral("。"),
        .onConfirm = [](AlertDialog *alert) { alert->finish(true); },
    };
    const QJsonValue confirmed = co_await showConfirmDialog(this, std::move(options));
    // Only the confirm button finishes with true; any other way of closing the question gives a
    // different value and imports nothing.
    if (!self || confirmed != QJsonValue(true))
        co_return;
    showStatusToast();
    const BackendReply reply = co_await importServerSite(hostId, site);
    // Told even when the dialog was closed meanwhile: the site was imported or not.
    if (reply.ok())
        showSuccessToast(name + QStringLiteral("导入成功"));
    else
        showInfoToast(reply.msg());
}

QCoro::Task<> ImportSitesDialog::importAll()
{
    QPointer self(this);
    if (m_server.isEmpty()) {
        showInfoToast(QStringLiteral("请先选择左侧的服务器"));
        co_return;
    }
    if (g_importingAll)
        co_return;
    // Taken now: what the user confirms is what gets imported.
    const qint64 hostId = idOf(m_server);
    const QString keyword = m_keyword;
    ConfirmDialogOptions options{
        .title = QStringLiteral("导入所有网站"),
        .message = QStringLiteral("将自动扫描并导入服务器所有可导入的站点。"),
        .onConfirm = [](AlertDialog *alert) { alert->finish(true); },
    };
    const QJsonValue confirmed = co_await showConfirmDialog(this, std::move(options));
    // The flag is tested again because a run may have started while the question was open, for
    // example from another instance of this dialog.
    if (!self || confirmed != QJsonValue(true) || g_importingAll)
        co_return;
    co_await importAllServerSites(hostId, keyword, QPointer<QWidget>(this));
}

void ImportSitesDialog::redraw()
{
    m_search->setVisible(!m_server.isEmpty());
    // Set only when it differs. This also runs when a page arrives, and setting the same text
    // again could move the cursor of a user who is typing.
    if (m_search->text() != m_keyword)
        m_search->setText(m_keyword);
    redrawServers();
    redrawSites();
}

QWidget *ImportSitesDialog::makeServerEntry(const QJsonObject &server)
{
    const qint64 id = idOf(server);
    // The test for an empty m_server matters: idOf() gives 0 for it, so a server without an id
    // would otherwise look chosen.
    const bool chosen = !m_server.isEmpty() && idOf(m_server) == id;
    auto *tap = new TapArea([this, id] { chooseServer(id); });
    tap->setObjectName(QStringLiteral("serverEntryTap"));
    auto *column = new QVBoxLayout(tap);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    TextLabel *name = UiHelpers::boldText(ServerSites::serverTitle(server));
    name->setObjectName(QStringLiteral("serverTitle"));
    column->addWidget(name);
    TextLabel *address = UiHelpers::smallWrapText(ServerSites::serverAddress(server), {}, 1);
    address->setObjectName(QStringLiteral("serverAddress"));
    column->addWidget(address);
    column->addStretch(1);
    QWidget *box = entryBox(tap, chosen ? kChosenBorder : kPlainBorder, chosen, kServerEntryHeight);
    box->setObjectName(QStringLiteral("serverEntry"));
    box->setProperty("hostId", id);
    return box;
}

void ImportSitesDialog::redrawServers()
{
    const bool none = m_servers.isEmpty();
    m_noServers->setVisible(none);
    m_serverScroll->setVisible(!none);
    m_rightPane->setVisible(!none);
    // The list is short and the choice changes every border: built anew.
    while (m_serverList->count() > 1) {
        QLayoutItem *item = m_serverList->takeAt(0);
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // Deleted later, not at once: choosing a server gets here from the tap handler of one
            // of these very entries, which is still running.
            widget->deleteLater();
        }
        // takeAt() hands the layout item over to the caller, and deleting it does not delete the
        // widget, hence the two separate steps.
        delete item;
    }
    int row = 0;
    for (const QJsonValue &server : std::as_const(m_servers)) {
        QWidget *entry = makeServerEntry(server.toObject());
        m_serverList->insertWidget(row++, entry);
        entry->show();
    }
}

QWidget *ImportSitesDialog::makeSiteEntry(const QJsonObject &site)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    TextLabel *name = UiHelpers::boldText(nameOf(site));
    name->setObjectName(QStringLiteral("siteName"));
    texts->addWidget(name);
    TextLabel *path =
        UiHelpers::smallWrapText(QStringLiteral("根目录:") + JsonRead::text(site.value(QStringLiteral("path"))), {}, 2);
    path->setObjectName(QStringLiteral("sitePath"));
    texts->addWidget(path);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    auto *icon = new QLabel;
    icon->setPixmap(siteToolIcon(QStringLiteral("import"), Style::indigoAccent).pixmap(18, 18));
    // The handler keeps its own copy of the site, so it does not depend on m_sites, which a
    // restart empties.
    TapArea *import = UiHelpers::labelledTapRow(
        icon, [this, site] { importOne(site); }, UiHelpers::plainText(QStringLiteral("导入"), {}, 1, Style::indigoAccent),
        QMargins(6, 4, 6, 4), QStringLiteral("导入当前网站"), 4);
    import->setObjectName(QStringLiteral("importSiteButton"));
    row->addWidget(import, 0, Qt::AlignVCenter);
    QWidget *box = entryBox(content, kPlainBorder, false, kSiteEntryHeight);
    box->setObjectName(QStringLiteral("siteEntry"));
    box->setProperty("siteId", idOf(site));
    return box;
}

void ImportSitesDialog::redrawSites()
{
    // A restarted list drops its entries; a longer one gets the new sites appended.
    if (m_siteEntries.size() > m_sites.size()) {
        // Entries are removed all together, never singly. This works because m_sites otherwise
        // only grows, so entry i always shows site i.
        for (const QPointer<QWidget> &entry : std::as_const(m_siteEntries)) {
            if (entry) {
                m_siteList->removeWidget(entry);
                entry->hide();
                entry->deleteLater();
            }
        }
        m_siteEntries.clear();
    }
    // Builds only what is missing: with 100 entries and 150 sites it adds the entries 100 to 149
    // and leaves the rest, so the scroll position is kept.
    for (qsizetype i = m_siteEntries.size(); i < m_sites.size(); ++i) {
        QWidget *entry = makeSiteEntry(m_sites.at(i).toObject());
        m_siteList->insertWidget(int(i), entry);
        entry->show();
        m_siteEntries.append(entry);
    }
    const bool empty = m_sites.isEmpty();
    m_noSites->setTitle(m_server.isEmpty() ? QStringLiteral("请先选择左侧的服务器")
                                           : QStringLiteral("当前服务器没有网站"));
    m_noSites->setVisible(empty);
    m_siteScroll->setVisible(!empty);
    m_loader->setVisible(!m_noMorePages);
    // A page too short to fill the view causes no scroll signal, so the loader has to be checked
    // once here as well. The zero timer puts this off until control is back in the event loop,
    // when the new entries can have their places.
    if (!empty && !m_noMorePages)
        QTimer::singleShot(0, this, &ImportSitesDialog::checkLoaderInView);
}

void ImportSitesDialog::checkLoaderInView()
{
    // An empty list never loads by itself: its first page comes from chooseServer() or search(),
    // so a failed first page is not repeated in a loop.
    if (m_loading || m_noMorePages || m_sites.isEmpty() || !m_loader->isVisible() || !m_siteScroll->isVisible())
        return;
    QWidget *viewport = m_siteScroll->viewport();
    // The loader's place is measured in the viewport's coordinates, which include the scrolling.
    // After 100 entries of 90 with gaps of 8 it lies at 9800, far below a view 370 high; scrolled
    // down by 9500 it lies at 300, intersects the view and the next page is loaded.
    const QRect loaderArea(m_loader->mapTo(viewport, QPoint(0, 0)), m_loader->size());
    if (loaderArea.intersects(viewport->rect()))
        loadServerSites();
}
