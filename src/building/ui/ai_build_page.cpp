/*
 * Builds a website with AI for each row of the row map passed in the route, then installs the
 * results. The constructor lays out the screen and calls start, which loads the account and starts
 * the timer. The generate button only fills m_rows; the timer's ticks send the requests, and
 * applyBuilt puts each result into its row. A record's id marks it as built: rows without one are
 * sent by the ticks, and installAiSites goes ahead once no row lacks it. The page may be gone
 * after a co_await, so the QPointer is tested before members are used.
 */
#include "building/ui/ai_build_page.h"

#include "base/app_globals.h"
#include "frame/page_frame.h"
#include "base/json_read.h"
#include "common/navigation/navigation.h"
#include "base/settings_store.h"
#include "building/install_package.h"
#include "building/install_requests.h"
#include "building/ui/ai_site_card.h"
#include "building/ui/install_bar.h"
#include "building/ui/install_confirm_dialog.h"
#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/common_actions.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/overlay/overlay.h"
#include "common/style/tap_area.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/lists/tile_grid.h"
#include "common/style/ui_helpers.h"
#include "writing/api_account_requests.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const QString kScriptKey = QStringLiteral("ai_web_script");

// The account the screen starts from when the back-end lists none of type "web".
QJsonObject defaultAccount()
{
    // Status 0 keeps this account from being usable, so no build is sent with it; it serves to
    // fill the account dialog.
    return QJsonObject{{QStringLiteral("id"), 0},
                       {QStringLiteral("name"), QStringLiteral("豆包")},
                       {QStringLiteral("type"), QStringLiteral("web")},
                       {QStringLiteral("status"), 0},
                       {QStringLiteral("api"), QJsonObject{{QStringLiteral("API_KEY"), QString()},
                                                           {QStringLiteral("MODEL"),
                                                            QStringLiteral("doubao-seed-1-6-251015")}}}};
}

bool usable(const QJsonObject &account)
{
    // A missing status counts as 0, so the account is not usable. This one test decides whether a
    // tick sends anything, whether the generate button opens the account dialog and whether the
    // account link shows.
    return JsonRead::integer(account.value(QStringLiteral("status")), 0) == 1;
}
} // namespace

AiBuildPage::AiBuildPage(const QJsonObject &arguments, QWidget *parent)
    : QWidget(parent), m_cacheKey(JsonRead::text(arguments.value(QStringLiteral("cache_key")))),
      m_rowMap(SiteRowMap::fromRouteValue(arguments.value(QStringLiteral("web_map")))), m_account(defaultAccount())
{
    setObjectName(QStringLiteral("aiBuildPage"));
    if (SettingsStore *store = globals().settings)
        m_script = store->getString(kScriptKey).value_or(QString());

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("aiBuildBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 10, 20);
    column->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(UiHelpers::sectionTitle(QStringLiteral("AI智能生成网站")), 1);
    auto *accountText = UiHelpers::smallWrapText(QStringLiteral("豆包API"), {}, 1, Style::indigo);
    m_accountLink = UiHelpers::labelledTapRow(new QWidget, [this] { configureAccount(); }, accountText,
                                              QMargins(6, 4, 6, 4));
    m_accountLink->setObjectName(QStringLiteral("aiAccountLink"));
    titleRow->addWidget(m_accountLink, 0, Qt::AlignBottom);
    auto *generate = new QPushButton(QStringLiteral("生成"));
    generate->setObjectName(QStringLiteral("generateButton"));
    generate->setCursor(Qt::PointingHandCursor);
    connect(generate, &QPushButton::clicked, this, &AiBuildPage::startAiBuild);
    titleRow->addWidget(generate, 0, Qt::AlignBottom);
    column->addLayout(titleRow);

    // Each edit goes straight into m_script, which the ticks and rebuilds read; the settings get
    // it only when startAiBuild accepts a press.
    m_instruction = new TextInput({
        .hint = QStringLiteral("请输入AI建站指令"),
        .initialText = m_script,
        .maxLines = 5,
        .onChange = [this](const QString &text) { m_script = text; },
    });
    m_instruction->setObjectName(QStringLiteral("instructionInput"));
    column->addWidget(m_instruction);

    m_grid = new TileGrid(240, 96, 12);
    m_grid->setObjectName(QStringLiteral("aiSiteGrid"));
    column->addWidget(m_grid);
    column->addStretch(1);
    QScrollArea *scroll = UiHelpers::verticalScroll(body);
    scroll->setObjectName(QStringLiteral("aiBuildScroll"));

    m_bar = new InstallBar(QStringLiteral("安装"));
    connect(m_bar->button(), &QPushButton::clicked, this, &AiBuildPage::installAiSites);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(scroll, PageFrameOptions{
                                                .bottomBar = m_bar,
                                                .bodyPadding = QMargins(20, PageFrame::backButtonClearance + 5, 10, 55),
                                            }));
    // The timer is set up here but started in start, after the account reply, so no tick runs
    // while the account is still loading.
    m_timer.setInterval(tickIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &AiBuildPage::runAiBuildTick);
    redraw();
    start();
}

// The timer stays inactive until the account reply is in, which is how an unfinished load is
// recognised here.
AiBuildPage::~AiBuildPage()
{
    // The account load or an install cut short by closing the screen leaves no busy indicator.
    if (m_installing || !m_timer.isActive())
        dismissStatusToast();
}

QList<QJsonObject> AiBuildPage::sites() const
{
    QList<QJsonObject> out;
    for (const BuildRow &row : m_rows)
        out.append(siteOf(row));
    return out;
}

QStringList AiBuildPage::messages() const
{
    QStringList out;
    for (const BuildRow &row : m_rows)
        out.append(row.msg);
    return out;
}

QJsonObject AiBuildPage::siteOf(const BuildRow &row) const
{
    // A row has its record in one of two places. With an entry of 0 or more it points into the row
    // map, so a change to the map shows through it; with a negative entry it carries its own
    // record in site.
    return row.entry >= 0 ? m_rowMap.row(row.entry, row.index) : row.site;
}

QString AiBuildPage::domainOf(const QJsonObject &site)
{
    const QJsonValue domain = site.value(QStringLiteral("domain"));
    // Several domains become one text, ["a.com", "b.com"] giving "a.com;b.com". That joined text
    // is what rows are matched by and what web.add receives.
    if (domain.isArray())
        return JsonRead::textList(domain).join(u';');
    return JsonRead::text(domain);
}

// An index alone does not identify a row across a co_await, since startAiBuild may have replaced
// the list. Callers pass the domain they started with, and a changed or shorter list gives false.
bool AiBuildPage::holds(int index, const QString &domain) const
{
    // Domains are compared without regard to case: the back-end may echo another spelling.
    return index >= 0 && index < m_rows.size() &&
           domainOf(siteOf(m_rows.at(index))).compare(domain, Qt::CaseInsensitive) == 0;
}

bool AiBuildPage::alive() const
{
    return isScreenOpen(this);
}

QCoro::Task<> AiBuildPage::start()
{
    // The QPointer turns null when the page is deleted, so it has to be tested before alive, which
    // uses this.
    QPointer self(this);
    showStatusToast();
    const BackendReply reply = co_await searchApiAccounts(QStringLiteral("web"));
    if (!self || !alive())
        co_return;
    // The first account of the list is taken. A successful reply with an empty list keeps the
    // default account and shows no error.
    const QJsonArray accounts = reply.records(QStringLiteral("account_list"));
    if (reply.ok() && !accounts.isEmpty())
        m_account = accounts.first().toObject();
    else if (!reply.ok())
        showErrorToast(reply.msg());
    // The building tick runs whatever the outcome.
    m_timer.start();
    redraw();
    // After a failure the toast is left alone, because showErrorToast has just put up its message.
    if (reply.ok())
        dismissStatusToast();
}

QCoro::Task<> AiBuildPage::configureAccount()
{
    QPointer self(this);
    const DialogLauncher::ApiAccountOptions options{.allowDelete = false};
    const std::optional<QJsonObject> saved = co_await DialogLauncher::openApiAccountDialog(m_account, options);
    // A closed dialog, an empty map or one marked is_del leaves the present account in use.
    if (!self || !alive() || !saved || saved->isEmpty() || saved->contains(QStringLiteral("is_del")))
        co_return;
    m_account = *saved;
    redraw();
    showSuccessToast(QStringLiteral("豆包API配置成功"));
}

QCoro::Task<> AiBuildPage::startAiBuild()
{
    if (m_script.trimmed().isEmpty()) {
        showInfoToast(QStringLiteral("请输入AI建站指令"));
        co_return;
    }
    if (!usable(m_account)) {
        // The build starts with the next press, once an account is usable.
        co_await configureAccount();
        co_return;
    }
    if (SettingsStore *store = globals().settings)
        store->setString(kScriptKey, m_script);
    QList<BuildRow> rows;
    // Rows of the map are numbered server by server: two servers with 2 and 1 rows give (0,0),
    // (0,1), (1,0). No request is sent here; the next ticks find these rows without an id and send
    // them.
    for (int entry = 0; entry < m_rowMap.size(); ++entry) {
        for (int index = 0; index < m_rowMap.entries().at(entry).rows.size(); ++index)
            rows.append(BuildRow{entry, index, {}, QStringLiteral("准备生成网站")});
    }
    // The whole list is replaced, results of earlier builds included, since those records live in
    // the rows and the map receives just their titles. Requests still running are matched against
    // the new list when they return.
    m_rows = rows;
    redraw();
}

// One pass sends its requests one after another, waiting for each reply. The timer goes on firing
// meanwhile, so further passes start and overlap, and that is how several builds run at once.
// m_inFlight is shared by all passes to limit their number and to keep them from sending the same
// domain twice.
QCoro::Task<> AiBuildPage::runAiBuildTick()
{
    QPointer self(this);
    if (!alive()) {
        // Only start sets the timer going, so a stop here ends building on this page.
        m_timer.stop();
        co_return;
    }
    if (!usable(m_account))
        co_return;
    // The instruction and the account id are read once per pass; an edit made during a pass takes
    // effect with the next tick.
    const QString script = m_script;
    const qint64 accountId = JsonRead::integer(m_account.value(QStringLiteral("id")), 0);
    // The list may be replaced while a request runs: every step reads the current one.
    for (int i = 0; i < m_rows.size(); ++i) {
        const QJsonObject site = siteOf(m_rows.at(i));
        if (site.contains(QStringLiteral("id")))
            continue;
        const QString domain = domainOf(site);
        // The check is by domain alone, so the same domain on two servers is built one after the
        // other. A row passed over here is looked at again by a later tick.
        if (m_inFlight.size() >= maxInFlight || m_inFlight.contains(domain, Qt::CaseInsensitive))
            continue;
        m_rows[i].msg = QStringLiteral("正在生成网站");
        // The domain must be listed before the co_await, or a tick that fires during the wait
        // would send the same row again.
        m_inFlight.append(domain);
        redraw();
        const BackendReply reply = co_await buildAiSite(site, script, accountId, false);
        if (!self)
            co_return;
        // The place is freed for any reply, refusals included; otherwise each failure would use up
        // one of the maxInFlight places for good. removeOne compares exactly, so it needs the same
        // spelling that was appended.
        m_inFlight.removeOne(domain);
        if (!alive())
            co_return;
        // A reply without the built site's id built nothing this screen can show or install: the
        // row stays as it was and is tried again, as after a refusal (taking the empty record in
        // its place would send it again with no domain).
        const QJsonObject web = reply.object(QStringLiteral("web"));
        if (reply.ok() && JsonRead::integer(web.value(QStringLiteral("id")), 0) > 0) {
            applyBuilt(i, domain, web);
        } else if (holds(i, domain) && !siteOf(m_rows.at(i)).contains(QStringLiteral("id"))) {
            // The row still has no id, so a later tick sends it again; nothing here limits the
            // number of attempts.
            m_rows[i].msg = QStringLiteral("准备重试 ") + reply.msg();
        }
        redraw();
    }
}

void AiBuildPage::applyBuilt(int index, const QString &domain, const QJsonObject &site)
{
    // The reply belongs to the row it was sent for (domain is the spelling sent), whatever
    // spelling the back-end echoes. The row map's rows of that domain take the built title
    // (the install confirmation shows it).
    const QString title = JsonRead::text(site.value(QStringLiteral("title")));
    for (int entry = 0; entry < m_rowMap.size(); ++entry) {
        for (int row = 0; row < m_rowMap.entries().at(entry).rows.size(); ++row) {
            QJsonObject source = m_rowMap.row(entry, row);
            if (domainOf(source).compare(domain, Qt::CaseInsensitive) == 0) {
                source.insert(QStringLiteral("title"), title);
                // row returned a copy, so the new title reaches the map only through setRow.
                m_rowMap.setRow(entry, row, source);
            }
        }
    }
    // Only into the row that still stands for this domain at that place.
    if (!holds(index, domain))
        return;
    // A fresh row takes the place of the old one, so siteOf now returns the built record and no
    // longer the row map's. Its id keeps later ticks from building it again.
    BuildRow built;
    built.site = site;
    built.site.insert(QStringLiteral("msg"), QString());
    m_rows[index] = built;
}

QCoro::Task<> AiBuildPage::rebuildAiSite(int index)
{
    QPointer self(this);
    if (index < 0 || index >= m_rows.size())
        co_return;
    // The domain is noted before the dialog opens, so that the confirmation applies to the site
    // the user was shown even if the list changes meanwhile.
    const QString domain = domainOf(siteOf(m_rows.at(index)));
    QPointer<AiBuildPage> page(this);
    ConfirmDialogOptions options{
        .title = QStringLiteral("重构网站"),
        .message = QStringLiteral("即将重新生成 ") + domain,
        .onConfirm =
            [page, index, domain](AlertDialog *alert) {
                // The dialog may outlive the page, so the callback holds a weak pointer and does
                // nothing once the page is gone.
                if (page)
                    page->sendRebuild(QPointer<AlertDialog>(alert), index, domain);
            },
    };
    co_await showConfirmDialog(this, std::move(options));
}

QCoro::Task<> AiBuildPage::sendRebuild(QPointer<AlertDialog> alert, int index, QString domain)
{
    QPointer self(this);
    // A second press of confirm during the request is ignored, and so is a row that no longer
    // stands for the confirmed domain.
    if (m_rebuilding || !holds(index, domain))
        co_return;
    m_rebuilding = true;
    showStatusToast();
    const QJsonObject site = siteOf(m_rows.at(index));
    const qint64 accountId = JsonRead::integer(m_account.value(QStringLiteral("id")), 0);
    const BackendReply reply = co_await buildAiSite(site, m_script, accountId, true);
    if (!self)
        co_return;
    // Cleared before the reply is looked at, so a refusal does not block the next rebuild.
    m_rebuilding = false;
    if (!reply.ok()) {
        // The dialog is not finished on a refusal, so the user can confirm again from there.
        showInfoToast(reply.msg());
        co_return;
    }
    if (holds(index, domain)) {
        BuildRow &row = m_rows[index];
        // Taking the id away makes the row count as unbuilt, and the ticks then ask for it again,
        // this time without rebuild. The rest of the record stays, since its domain and server are
        // needed for that request. Until the new result arrives installAiSites refuses to start.
        if (row.entry < 0)
            row.site.remove(QStringLiteral("id"));
        row.msg = QStringLiteral("准备重构网站");
    }
    dismissStatusToast();
    if (alert && alive())
        alert->finish(true);
    redraw();
}

QString AiBuildPage::createdKey(qint64 hostId, const QString &domain)
{
    // The line break keeps number and domain apart: server 1 with "2a.com" and server 12 with
    // "a.com" would otherwise give the same key. Lower case makes two spellings of a domain one
    // site, in line with holds.
    return QString::number(hostId) + u'\n' + domain.toLower();
}

QCoro::Task<> AiBuildPage::installAiSites()
{
    QPointer self(this);
    if (m_installing)
        co_return;
    for (const BuildRow &row : std::as_const(m_rows)) {
        // A single row without an id stops the install before the options are asked for.
        if (!siteOf(row).contains(QStringLiteral("id"))) {
            showInfoToast(QStringLiteral("请等待所有网站生成完成后再安装！"));
            co_return;
        }
    }
    // Set before the options dialog opens, so a second press cannot start another install while it
    // is up. Each later exit on a living page has to clear it.
    m_installing = true;
    const QJsonObject options = co_await askAiInstallOptions(m_rowMap);
    if (!self)
        co_return;
    // An empty result means no options were given, so nothing is created.
    if (options.isEmpty() || !alive()) {
        m_installing = false;
        co_return;
    }
    const qint64 sslAuto = JsonRead::integer(options.value(QStringLiteral("ssl_auto")), 0);
    // The records are copied before the first request, so a change to m_rows during the waits does
    // not disturb the loop.
    const QList<QJsonObject> built = sites();
    showStatusToast();
    for (const QJsonObject &site : built) {
        const qint64 hostId = JsonRead::integer(site.value(QStringLiteral("host_id")), 0);
        const QString domain = domainOf(site);
        // Sites created by an earlier attempt are skipped. If the second of three is refused, the
        // next press leaves out the first and goes on with the second.
        if (m_created.contains(createdKey(hostId, domain)))
            continue;
        NewWebsite website{
            .appBase = QStringLiteral("AiBuild"),
            .appPack = QString::number(JsonRead::integer(site.value(QStringLiteral("id")), 0)),
            .domain = domain,
            .gid = JsonRead::integer(site.value(QStringLiteral("gid")), 0),
            .hostId = hostId,
            .sslAuto = sslAuto,
        };
        const BackendReply reply = co_await addWebsite(website);
        if (!self)
            co_return;
        // The first refusal ends the run; the sites created so far stay in m_created.
        if (!reply.ok()) {
            m_installing = false;
            showInfoToast(reply.msg());
            co_return;
        }
        m_created.insert(createdKey(hostId, domain));
    }
    m_installing = false;
    dismissStatusToast();
    // The remembered choice is dropped only when all sites exist, so it survives a refused
    // install. This comes before the alive test because it holds even if the user has left the
    // screen.
    InstallPackage::forgetChoice(m_cacheKey);
    if (!alive())
        co_return;
    globals().menuIndex = 1;
    globals().menuSubIndex = 0;
    resetToRoute(QStringLiteral("/site/web"), QJsonObject{{QStringLiteral("title"), QStringLiteral("全部网站")},
                                                          {QStringLiteral("hide_back_button"), true},
                                                          {QStringLiteral("tap"), QStringLiteral("task")}});
}

void AiBuildPage::redraw()
{
    // The link appears only with a usable account; until then the generate button leads to the
    // same dialog.
    m_accountLink->setVisible(usable(m_account));
    // Cards are kept while their number matches the rows and none of them has been deleted, so a
    // change of text does not rebuild the grid.
    if (m_cards.size() != m_rows.size() || m_cards.contains(nullptr)) {
        m_cards.clear();
        QList<QWidget *> tiles;
        for (int i = 0; i < m_rows.size(); ++i) {
            auto *card = new AiSiteCard(
                [this, i] {
                    // The card knows its position, not its row, so it acts on whatever row is
                    // there when it is pressed. The list may have become shorter by then, hence
                    // the test.
                    if (i < m_rows.size()) {
                        const QString preview = JsonRead::text(siteOf(m_rows.at(i)).value(QStringLiteral("preview")));
                        if (!preview.isEmpty())
                            openInBrowser(preview);
                    }
                },
                [this, i] { rebuildAiSite(i); });
            m_cards.append(card);
            tiles.append(card);
        }
        m_grid->setTiles(tiles);
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        // Kept and new cards alike get their texts here, so each change to a row's message or
        // record needs a redraw to show.
        const QJsonObject site = siteOf(m_rows.at(i));
        m_cards.at(i)->setSite(JsonRead::text(site.value(QStringLiteral("title"))), domainOf(site), m_rows.at(i).msg);
    }
    // The install bar stays hidden until the generate button has filled the list; its number
    // counts all rows, built or not.
    m_bar->setVisible(!m_rows.isEmpty());
    m_bar->count()->setText(QStringLiteral("(即将安装 ") + QString::number(m_rows.size()) +
                            QStringLiteral(" 个网站)"));
}
