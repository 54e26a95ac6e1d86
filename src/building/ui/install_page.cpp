/*
 * Builds the screen that puts one package onto websites, and runs its loads and its installation
 * as coroutines. The constructor draws the page and starts the loads; after them the stored choice
 * is restored, trimmed to the listed servers and drawn. From then on ticking, the add-sites dialog
 * and the installation share m_ticked and m_rows, and redraw() brings the tiles and the count in
 * line with them. The install button either hands the chosen rows to the AI building route or
 * creates the websites one after another. The page can be closed during a wait, so the coroutines
 * check a QPointer to it before they touch its members again.
 */
#include "building/ui/install_page.h"

#include "base/app_globals.h"
#include "frame/page_frame.h"
#include "base/json_read.h"
#include "common/navigation/navigation.h"
#include "base/settings_store.h"
#include "building/install_package.h"
#include "building/install_requests.h"
#include "building/ui/install_bar.h"
#include "building/ui/install_confirm_dialog.h"
#include "common/pictures/package_picture.h"
#include "building/ui/server_tile.h"
#include "common/dialogs/common_actions.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/overlay/overlay.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/lists/tile_grid.h"
#include "common/style/ui_helpers.h"
#include "servers/host_requests.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QString text(const QJsonObject &record, const char *key)
{
    return JsonRead::text(record.value(QLatin1String(key)));
}

qint64 idOf(const QJsonValue &record)
{
    return JsonRead::integer(JsonRead::object(record).value(QStringLiteral("id")), 0);
}

// The public home page of the CMS a package installs; none for any other name.
QString cmsHomePage(const QString &base)
{
    if (base == u"WordPress")
        return QStringLiteral("https://wordpress.org/");
    if (base == u"ZBlog")
        return QStringLiteral("https://www.zblogcn.com/");
    if (base == u"EYouCms")
        return QStringLiteral("https://www.eyoucms.com/");
    return {};
}

TextLabel *link(const QString &label, std::function<void()> onTap, const QString &name)
{
    TextLabel *out = UiHelpers::plainText(label, std::move(onTap), 1, Style::indigo);
    out->setObjectName(name);
    return out;
}

// Picture on the left; name, facts and description on the right. An empty preview, version,
// developer or description adds no widget. The panel has no parent yet, so the caller has to put
// it into a layout that takes it over.
QWidget *packagePanel(const QJsonObject &package)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("installPackagePanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(15, 15, 15, 15);
    row->setSpacing(18);

    auto *picture = new PackagePicture(text(package, "image"));
    picture->setObjectName(QStringLiteral("installPackagePicture"));
    picture->setFixedSize(200, 150);
    const QString preview = text(package, "preview");
    if (!preview.isEmpty()) {
        // The tag is a child of the picture and in no layout, so it has to be sized and placed by
        // hand below.
        auto *tag = new TextLabel(QStringLiteral("预览"), picture);
        tag->setObjectName(QStringLiteral("previewTag"));
        tag->setTextRole(QStringLiteral("small"));
        tag->setColor(Qt::white);
        tag->setAttribute(Qt::WA_StyledBackground);
        // The address is captured by value because the tap comes long after this function has
        // returned.
        tag->setTapAction([preview] { openInBrowser(preview); });
        tag->adjustSize();
        // Puts the tag in the top right corner of the 200 wide picture, 6 in from both edges: a
        // tag 40 wide lands at x = 200 - 40 - 6 = 154.
        tag->move(200 - tag->sizeHint().width() - 6, 6);
    }
    row->addWidget(picture, 0, Qt::AlignTop);

    auto *info = new QVBoxLayout;
    info->setSpacing(8);
    auto *name = new TextLabel(text(package, "name"));
    name->setObjectName(QStringLiteral("installPackageName"));
    name->setTextRole(QStringLiteral("installPackageName"));
    name->setColor(Style::text87);
    name->setMaxLines(2);
    info->addWidget(name);

    auto *facts = new QHBoxLayout;
    facts->setSpacing(4);
    const QString version = text(package, "version");
    if (!version.isEmpty()) {
        TextLabel *versionText = UiHelpers::plainText(QStringLiteral("版本：v") + version, {}, 1);
        versionText->setObjectName(QStringLiteral("installPackageVersion"));
        facts->addWidget(versionText);
        facts->addSpacing(14);
    }
    const QString developer = text(package, "dep_name");
    if (!developer.isEmpty()) {
        const QString site = text(package, "dep_site");
        facts->addWidget(UiHelpers::plainText(QStringLiteral("技术支持："), {}, 1));
        facts->addWidget(link(developer, [site] { openInBrowser(site); }, QStringLiteral("developerLink")));
        facts->addSpacing(14);
    }
    if (package.contains(QStringLiteral("base"))) {
        const QString base = text(package, "base");
        // Empty for a CMS that cmsHomePage() does not list; its name is still shown, but a tap on
        // it does nothing.
        const QString home = cmsHomePage(base);
        facts->addWidget(UiHelpers::plainText(QStringLiteral("建站系统："), {}, 1));
        facts->addWidget(link(base, [home] {
            if (!home.isEmpty())
                openInBrowser(home);
        }, QStringLiteral("cmsLink")));
    }
    facts->addStretch(1);
    info->addLayout(facts);
    const QString desc = text(package, "desc");
    if (!desc.isEmpty()) {
        TextLabel *descText = UiHelpers::plainText(QStringLiteral("简介：") + desc, {}, 8);
        descText->setObjectName(QStringLiteral("installPackageDesc"));
        info->addWidget(descText);
    }
    info->addStretch(1);
    row->addLayout(info, 1);
    return panel;
}
} // namespace

// The cache key is taken once from the package as it was passed in, so the path that
// resolvePackagePath() writes into m_package later cannot move the stored choice to another key.
InstallPage::InstallPage(const QJsonObject &package, QWidget *parent)
    : QWidget(parent), m_package(package), m_cacheKey(InstallPackage::cacheKey(package)),
      m_ai(InstallPackage::isAi(package))
{
    setObjectName(QStringLiteral("installPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_package.isEmpty()) {
        // Nothing to install: an empty body and no bottom bar.
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("installEmptyBody"));
        layout->addWidget(new PageFrame(empty));
        // No load runs for an empty package. Counting it as loaded keeps the destructor from
        // dismissing a toast that this page never showed.
        m_loaded = true;
        return;
    }

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("installBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 10, 20);
    column->setSpacing(10);
    column->addWidget(UiHelpers::sectionTitle(m_ai ? QStringLiteral("开始建站") : QStringLiteral("开始安装")));
    column->addWidget(packagePanel(m_package));
    column->addWidget(UiHelpers::sectionTitle(QStringLiteral("选择服务器")));
    m_serverGrid = new TileGrid(260, 96, 12);
    m_serverGrid->setObjectName(QStringLiteral("serverGrid"));
    column->addWidget(m_serverGrid);
    m_adsSection = new QWidget;
    auto *adsLayout = new QVBoxLayout(m_adsSection);
    adsLayout->setContentsMargins(0, 0, 0, 0);
    adsLayout->addWidget(UiHelpers::sectionTitle(QStringLiteral("服务器推荐")));
    m_adGrid = new TileGrid(380, 120, 12);
    m_adGrid->setObjectName(QStringLiteral("adGrid"));
    adsLayout->addWidget(m_adGrid);
    // Stays hidden, title included, until rebuildAds() has something to show in it.
    m_adsSection->hide();
    column->addWidget(m_adsSection);
    column->addStretch(1);
    QScrollArea *scroll = UiHelpers::verticalScroll(body);
    scroll->setObjectName(QStringLiteral("installScroll"));

    auto *bar = new InstallBar(m_ai ? QStringLiteral("AI生成") : QStringLiteral("安装"));
    m_installButton = bar->button();
    m_count = bar->count();
    connect(m_installButton, &QPushButton::clicked, this, &InstallPage::installPackage);

    layout->addWidget(new PageFrame(scroll, PageFrameOptions{
                                                .bottomBar = bar,
                                                .bodyPadding = QMargins(20, PageFrame::backButtonClearance + 5, 10, 55),
                                            }));
    rebuildServers();
    redraw();
    // Comes last because the coroutine runs at once up to its first wait, and what it does
    // afterwards needs the grids and the count label made above.
    start();
}

InstallPage::~InstallPage()
{
    // A load or an install cut short by closing the screen leaves no busy indicator behind.
    if (m_installing || !m_loaded)
        dismissStatusToast();
}

// Counts the rows of ticked servers only. Rows can stay in m_rows for a server that is not ticked,
// and those must not show up in the number.
QString InstallPage::countText() const
{
    const QString count = QString::number(m_rows.rowCount(m_ticked));
    return (m_ai ? QStringLiteral("(即将生成 ") : QStringLiteral("(即将安装 ")) + count + QStringLiteral(" 个网站)");
}

QCoro::Task<> InstallPage::start()
{
    QPointer self(this);
    showStatusToast();
    // The three loads run at the same time; the remembered choice is read after all of them.
    QCoro::Task<bool> servers = loadServers();
    QCoro::Task<bool> path = resolvePackagePath();
    QCoro::Task<bool> ads = loadAds();
    // All three results are awaited even when an earlier one is false, so a failed load still
    // leads to a restored choice and a page that accepts the install button.
    const bool serversOk = co_await servers;
    const bool pathOk = co_await path;
    const bool adsOk = co_await ads;
    if (!self)
        co_return;
    // Has to run before the trimming below, which works on the restored ticks and rows, and before
    // the redraw that shows them.
    restoreChoice();
    // Servers deleted since the choice was stored would be installed to, unseen; a list that
    // did not load says nothing about them.
    if (serversOk)
        forgetMissingServers();
    m_loaded = true;
    rebuildServers();
    rebuildAds();
    redraw();
    // A load that failed has put up its own error toast, so the toast is dismissed only when all
    // three went well.
    if (serversOk && pathOk && adsOk)
        dismissStatusToast();
}

// Reports its own failure and then leaves m_servers as it was. False also comes back when the page
// is gone, which start() checks for itself.
QCoro::Task<bool> InstallPage::loadServers()
{
    QPointer self(this);
    const BackendReply reply = co_await searchHosts();
    if (!self)
        co_return false;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return false;
    }
    m_servers = reply.records(QStringLiteral("host_list"));
    co_return true;
}

// Fills in the package's "path" from its md5. A package that needs no lookup counts as a success
// without a request.
QCoro::Task<bool> InstallPage::resolvePackagePath()
{
    QPointer self(this);
    if (!InstallPackage::needsPathLookup(m_package))
        co_return true;
    const QString md5 = text(m_package, "md5");
    const bool agent = JsonRead::boolean(m_package.value(QStringLiteral("is_agent")), false);
    const BackendReply reply = co_await getPackagePath(md5, false, agent);
    if (!self)
        co_return false;
    if (!reply.ok()) {
        // Clears any path the package came with, so that installPackage() stops at its check for a
        // missing file instead of sending a path that was not confirmed.
        m_package.insert(QStringLiteral("path"), QString());
        showErrorToast(reply.msg());
        co_return false;
    }
    m_package.insert(QStringLiteral("path"), reply.text(QStringLiteral("pack_path")));
    co_return true;
}

QCoro::Task<bool> InstallPage::loadAds()
{
    QPointer self(this);
    const BackendReply reply = co_await searchAds();
    if (!self)
        co_return false;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return false;
    }
    m_ads = reply.records(QStringLiteral("ad_list"));
    co_return true;
}

// Reads back what storeTicked() and storeRows() wrote under this package's key. Without a settings
// store the current state is left alone.
void InstallPage::restoreChoice()
{
    SettingsStore *store = globals().settings;
    if (!store)
        return;
    m_ticked.clear();
    const QString ticked = store->getString(InstallPackage::selectHostKey(m_cacheKey)).value_or(QStringLiteral("[]"));
    // Text that is not a JSON array gives an empty array and so no ticks. Entries that cannot be
    // read as an integer are skipped and repeats are dropped: [3,5,3] restores 3 and 5.
    for (const QJsonValue &value : QJsonDocument::fromJson(ticked.toUtf8()).array()) {
        const std::optional<qint64> id = JsonRead::integer(value);
        if (id && !m_ticked.contains(*id))
            m_ticked.append(*id);
    }
    const std::optional<QString> rows = store->getString(InstallPackage::webListKey(m_cacheKey));
    if (rows) {
        // Stored text that cannot be parsed leaves m_rows unchanged. Otherwise the rows are set
        // server by server, also for servers that are not ticked.
        if (const std::optional<SiteRowMap> stored = SiteRowMap::fromJsonText(*rows)) {
            for (const SiteRowMap::Entry &entry : stored->entries())
                m_rows.setRows(entry.key, entry.rows);
        }
    }
}

// With servers 3 and 5 listed and 3 and 7 ticked, only 3 stays ticked and the rows of 7 go. The
// rows of 5 are kept although it is not ticked. Call it only after the server list has loaded,
// because an empty m_servers would wipe the whole choice.
void InstallPage::forgetMissingServers()
{
    QList<qint64> listed;
    for (const QJsonValue &record : std::as_const(m_servers))
        listed.append(idOf(record));
    QList<qint64> ticked;
    for (const qint64 id : std::as_const(m_ticked)) {
        if (listed.contains(id))
            ticked.append(id);
    }
    const SiteRowMap rows = m_rows.only(listed);
    // Ticks and rows are compared separately because a vanished server may have had rows without
    // being ticked. The settings are written only if something was dropped.
    if (ticked == m_ticked && rows == m_rows)
        return;
    m_ticked = ticked;
    m_rows = rows;
    storeTicked();
    storeRows();
}

// Writes a compact JSON array such as [3,5], the form restoreChoice() parses.
void InstallPage::storeTicked()
{
    QJsonArray list;
    for (const qint64 id : std::as_const(m_ticked))
        list.append(id);
    if (SettingsStore *store = globals().settings)
        store->setString(InstallPackage::selectHostKey(m_cacheKey),
                         QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}

// The whole map is written, including the rows of servers that are not ticked, so they are there
// when such a server is ticked again.
void InstallPage::storeRows()
{
    if (SettingsStore *store = globals().settings)
        store->setString(InstallPackage::webListKey(m_cacheKey), m_rows.toJsonText());
}

// Gives an empty object for an id that is not in the list; editServerSites() takes that as nothing
// to edit.
QJsonObject InstallPage::server(qint64 hostId) const
{
    for (const QJsonValue &record : m_servers) {
        if (idOf(record) == hostId)
            return record.toObject();
    }
    return {};
}

// Makes all tiles anew from m_servers. The new tiles are not told here which servers are ticked,
// so a redraw() has to follow.
void InstallPage::rebuildServers()
{
    m_tiles.clear();
    QList<QWidget *> tiles;
    for (const QJsonValue &record : std::as_const(m_servers)) {
        const QJsonObject host = record.toObject();
        const qint64 hostId = idOf(host);
        // The actions capture the id, not the record, so a tap looks up the server as it stands in
        // m_servers at that moment.
        auto *tile = new ServerTile(
            host, [this, hostId](bool checked) { tick(hostId, checked); },
            [this, hostId] { editServerSites(server(hostId)); });
        m_tiles.insert(hostId, tile);
        tiles.append(tile);
    }
    // The add tile is shown for an admin id of 1 or below, with 0 as the fallback when the id
    // cannot be read.
    if (JsonRead::integer(globals().adminInfo().value(QStringLiteral("id")), 0) <= 1) {
        auto *add = new TapArea([this] { addServer(); });
        add->setObjectName(QStringLiteral("addServerTile"));
        add->setCursor(Qt::PointingHandCursor);
        auto *outer = new QVBoxLayout(add);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("addServerBox"));
        box->setAttribute(Qt::WA_StyledBackground);
        // The box covers the whole tap area, so it and its labels must let the mouse through for
        // the click to reach the TapArea.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        outer->addWidget(box);
        auto *addLayout = new QVBoxLayout(box);
        addLayout->addStretch(1);
        auto *plus = new TextLabel(QStringLiteral("+"));
        plus->setTextRole(QStringLiteral("addServerIcon"));
        plus->setColor(Style::grey);
        plus->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        addLayout->addWidget(plus);
        TextLabel *label = UiHelpers::plainText(QStringLiteral("添加服务器"), {}, 1);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        addLayout->addWidget(label);
        addLayout->addStretch(1);
        tiles.append(add);
    } else {
        // A blank widget takes the place of the add tile, so the grid gets at least one tile even
        // without servers.
        tiles.append(new QWidget);
    }
    m_serverGrid->setTiles(tiles);
}

void InstallPage::rebuildAds()
{
    QList<QWidget *> tiles;
    for (const QJsonValue &value : std::as_const(m_ads)) {
        const QJsonObject ad = value.toObject();
        const QString target = text(ad, "click_url");
        auto *tile = new TapArea([target] { openInBrowser(target); });
        tile->setObjectName(QStringLiteral("adTile"));
        tile->setCursor(Qt::PointingHandCursor);
        auto *tileLayout = new QVBoxLayout(tile);
        tileLayout->setContentsMargins(0, 0, 0, 0);
        auto *picture = new PackagePicture(text(ad, "img_url"));
        // The picture fills the tile and would otherwise take the click meant for the TapArea
        // around it.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        tileLayout->addWidget(picture);
        tiles.append(tile);
    }
    m_adGrid->setTiles(tiles);
    m_adsSection->setVisible(!m_ads.isEmpty());
}

// Sets every box from m_ticked, which also takes back a tick the user has just made but that has
// not been accepted yet.
void InstallPage::redraw()
{
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it) {
        // The map holds QPointers, so a tile that has been destroyed in the meantime reads as null
        // and is skipped.
        if (it.value())
            it.value()->setTicked(m_ticked.contains(it.key()));
    }
    if (m_count)
        m_count->setText(countText());
}

// True means the dialog handed back a list, even an empty one; false means a cancel, an unknown
// server or a closed page. tick() depends on that difference. The host is taken by value because a
// reference could dangle while the dialog is open.
QCoro::Task<bool> InstallPage::editServerSites(QJsonObject host)
{
    QPointer self(this);
    const qint64 hostId = idOf(host);
    if (host.isEmpty())
        co_return false;
    const QString key = QString::number(hostId);
    // The dialog edits this list itself, so what was typed survives a cancel (it is kept for the
    // next opening, not remembered).
    const auto current = std::make_shared<QJsonArray>(m_rows.rows(key));
    const QJsonArray groupIds = JsonRead::array(m_package.value(QStringLiteral("gids")));
    const std::optional<QJsonArray> returned = co_await DialogLauncher::openAddSitesDialog(host, current, groupIds);
    if (!self)
        co_return false;
    if (!returned) {
        if (*current != m_rows.rows(key))
            m_rows.setRows(key, *current);
        co_return false;
    }
    SettingsStore *store = globals().settings;
    // The hint comes after each accepted dialog until installPackage() has set this key.
    if (store && !store->containsKey(InstallPackage::hintShownKey))
        showInfoToast(m_ai ? QStringLiteral("操作成功，点击左下角AI生成按钮！")
                           : QStringLiteral("操作成功，点击左下角安装按钮！"));
    m_rows.setRows(key, *returned);
    if (!returned->isEmpty()) {
        // Rows entered through the tile's edit action tick the server as well. The check keeps
        // m_ticked free of duplicates.
        if (!m_ticked.contains(hostId))
            m_ticked.append(hostId);
        storeTicked();
        storeRows();
    } else if (m_ticked.removeAll(hostId) > 0) {
        // Emptied: nothing left to install there, so it is unticked as the box would be.
        storeTicked();
        storeRows();
    }
    redraw();
    co_return true;
}

// Ticking opens the add-sites dialog first, and editServerSites() does the actual ticking when
// rows come back. Unticking takes effect at once.
QCoro::Task<> InstallPage::tick(qint64 hostId, bool checked)
{
    QPointer self(this);
    if (checked) {
        // The box shows ticked only once rows came back.
        redraw();
        const QJsonObject host = server(hostId);
        const bool rowsCame = co_await editServerSites(host);
        if (!self)
            co_return;
        if (rowsCame && m_ticked.contains(hostId))
            co_return;
        if (rowsCame) {
            // An empty list came back: the server stays unticked.
            redraw();
            co_return;
        }
    }
    // Reached by an unticked box and by a cancelled dialog. The server's rows stay in m_rows, so
    // the next tick opens the dialog with them.
    m_ticked.removeAll(hostId);
    redraw();
    storeTicked();
}

QCoro::Task<> InstallPage::addServer()
{
    QPointer self(this);
    const std::optional<QJsonObject> saved = co_await DialogLauncher::openServerDialog();
    if (!self || !saved || saved->isEmpty())
        co_return;
    // The saved record goes to the front of the list without a new search. The new server is not
    // ticked and has no rows until the user enters some.
    m_servers.prepend(*saved);
    rebuildServers();
    redraw();
}

// Lower case makes "Shop.test" and "shop.test" the same site. The line break keeps id and domain
// apart: without it server 1 with "2a.test" and server 12 with "a.test" would give the same key.
QString InstallPage::createdKey(qint64 hostId, const QString &domain)
{
    return QString::number(hostId) + u'\n' + domain.toLower();
}

QCoro::Task<> InstallPage::installPackage()
{
    QPointer self(this);
    // Ignores presses while a confirmation or an installation is running, and presses made before
    // the package path and the stored choice are in place.
    if (m_installing || !m_loaded)
        co_return;
    // A ticked server without rows installs nothing.
    if (m_rows.rowCount(m_ticked) == 0) {
        showInfoToast(QStringLiteral("请选择服务器"));
        co_return;
    }
    if (m_ai) {
        const SiteRowMap chosen = m_rows.only(m_ticked);
        openRoute(QStringLiteral("/ai_build"), QJsonObject{{QStringLiteral("cache_key"), m_cacheKey},
                                                           {QStringLiteral("web_map"), chosen.toRouteValue()}});
        co_return;
    }
    // A random package takes each row's own package; any other needs its file.
    if (!InstallPackage::isRandom(m_package) && text(m_package, "path").isEmpty()) {
        showErrorToast(QStringLiteral("站包文件不存在，请重新上传。"));
        co_return;
    }
    if (SettingsStore *store = globals().settings)
        store->setBool(InstallPackage::hintShownKey, true);
    // Set before the first wait, so that a second press during the confirmation returns at the
    // top. Any way out that leaves the page open has to clear it again, or the button stays dead.
    m_installing = true;
    // Ticks and rows are copied, so the run installs exactly what was confirmed even if the choice
    // changes while requests are under way.
    const QList<qint64> ticked = m_ticked;
    const SiteRowMap rows = m_rows;
    const QJsonObject options = co_await askInstallOptions(ticked, rows);
    if (!self)
        co_return;
    if (options.isEmpty()) {
        m_installing = false;
        co_return;
    }
    showStatusToast();
    QString errors;
    for (const SiteRowMap::Entry &entry : rows.entries()) {
        bool ok = false;
        // The map's keys are server ids as decimal text. A key that is no number would convert to
        // 0, so the flag is checked before the id is used.
        const qint64 entryHost = entry.key.toLongLong(&ok);
        if (!ok || !ticked.contains(entryHost))
            continue;
        for (const QJsonValue &value : entry.rows) {
            const QJsonObject row = value.toObject();
            const qint64 hostId = JsonRead::integer(row.value(QStringLiteral("host_id")), entryHost);
            const QString domain = text(row, "domain");
            // m_created lasts as long as the page. If the second of three sites fails, the next
            // press skips the first and third and sends only the second. A domain entered twice
            // for one server is sent once as well.
            if (m_created.contains(createdKey(hostId, domain)))
                continue;
            // A copy, because a row with its own "app_pack" replaces it and gets a path inserted,
            // which must not reach m_package or the next row.
            QJsonObject rowPackage = m_package;
            if (row.contains(QStringLiteral("app_pack"))) {
                rowPackage = JsonRead::object(row.value(QStringLiteral("app_pack")));
                const BackendReply pathReply = co_await getPackagePath(text(rowPackage, "md5"), false, false);
                if (!self)
                    co_return;
                // A failed lookup costs only this row; its message is collected and the remaining
                // rows are still tried.
                if (!pathReply.ok()) {
                    errors += pathReply.msg() + u'\r';
                    continue;
                }
                rowPackage.insert(QStringLiteral("path"), pathReply.text(QStringLiteral("pack_path")));
            }
            NewWebsite site{
                .appBase = text(rowPackage, "base"),
                .appPack = text(rowPackage, "path"),
                .domain = domain,
                .gid = JsonRead::integer(row.value(QStringLiteral("gid")), 0),
                .hostId = hostId,
                .sslAuto = JsonRead::integer(options.value(QStringLiteral("ssl_auto")), 0),
                .title = text(row, "title"),
                .image = text(rowPackage, "image"),
                .aUser = text(options, "a_user"),
                .aPwd = text(options, "a_pwd"),
                .aEmail = text(options, "a_email"),
            };
            // Sites are created one at a time, the next request going out only after this reply.
            const BackendReply reply = co_await addWebsite(site);
            if (!self)
                co_return;
            if (reply.ok())
                m_created.insert(createdKey(hostId, domain));
            else
                errors += reply.msg() + u'\r';
        }
    }
    m_installing = false;
    dismissStatusToast();
    // After any failure the page stays open and keeps the stored choice, so that pressing the
    // button again retries what is left.
    if (!errors.isEmpty()) {
        showErrorToast(errors);
        co_return;
    }
    // The choice is forgotten once every site has been created, even when the screen is no longer
    // open; in that case only the move to the site list is left out.
    InstallPackage::forgetChoice(m_cacheKey);
    if (!isScreenOpen(this))
        co_return;
    globals().menuIndex = 1;
    globals().menuSubIndex = 0;
    resetToRoute(QStringLiteral("/site/web"), QJsonObject{{QStringLiteral("title"), QStringLiteral("全部网站")},
                                                          {QStringLiteral("hide_back_button"), true},
                                                          {QStringLiteral("tap"), QStringLiteral("task")}});
}
