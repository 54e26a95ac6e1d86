/*
 * Lists the websites about to be installed, lets the user pick how HTTPS is set up, and hands the
 * confirmed options back as a JSON object. The whole HTTPS choice is one number, m_choice: above 0
 * a CDN account, a negative constant for a certificate, 0 for none. Clicks change that number and
 * redraw() derives the boxes from it. m_busy keeps the account search and the confirmation from
 * overlapping. The two coroutines at the end open the dialog and wait for its result.
 */
#include "building/ui/install_confirm_dialog.h"

#include "base/app_globals.h"
#include "base/json_read.h"
#include "base/settings_store.h"
#include "building/ui/site_admin_account.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/dialogs/dialog_parts.h"
#include "common/overlay/overlay.h"
#include "common/style/text_label.h"
#include "common/lists/tile_grid.h"
#include "common/style/ui_helpers.h"
#include "servers/cdn_account_requests.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {
// Read when the dialog is built and written only on confirmation.
const QString kSslKey = QStringLiteral("web_install_ssl");
// The certificate values are negative so that they cannot collide with account numbers, which
// count only above 0.
constexpr qint64 kZeroSsl = -2;
constexpr qint64 kLetsEncrypt = -3;
constexpr qint64 kAutomatic = -1;

QWidget *siteTile(const QJsonObject &row)
{
    auto *tile = new QWidget;
    tile->setObjectName(QStringLiteral("confirmSiteTile"));
    tile->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(2);
    QString title = JsonRead::text(row.value(QStringLiteral("title")));
    if (title.isEmpty())
        title = QStringLiteral("默认标题");
    TextLabel *titleText = UiHelpers::boldText(title);
    titleText->setObjectName(QStringLiteral("confirmSiteTitle"));
    layout->addWidget(titleText);
    TextLabel *domain = UiHelpers::smallWrapText(JsonRead::text(row.value(QStringLiteral("domain"))), {}, 2);
    domain->setObjectName(QStringLiteral("confirmSiteDomain"));
    layout->addWidget(domain);
    layout->addStretch(1);
    return tile;
}

QWidget *serverHeader(const QString &hostName)
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("confirmServerHeader"));
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 8, 0, 4);
    layout->setSpacing(8);
    auto *dot = new QWidget;
    dot->setObjectName(QStringLiteral("confirmServerDot"));
    dot->setAttribute(Qt::WA_StyledBackground);
    dot->setFixedSize(8, 8);
    layout->addWidget(dot, 0, Qt::AlignVCenter);
    auto *name = new TextLabel(hostName);
    name->setObjectName(QStringLiteral("confirmServerName"));
    name->setTextRole(QStringLiteral("confirmServer"));
    name->setColor(Style::text87);
    name->setMaxLines(1);
    layout->addWidget(name, 1);
    return header;
}
} // namespace

// The rows are read only while the dialog is built; the tiles keep their own texts.
InstallConfirmDialog::InstallConfirmDialog(Variant variant, const SiteRowMap &rows, bool headers, QWidget *parent)
    : DialogLayer(parent), m_variant(variant)
{
    setObjectName(QStringLiteral("installConfirmDialog"));
    setClosesOnOutsideClick(true);
    // Without a store or a saved value the choice starts at ZeroSSL. A saved 0 is kept, since
    // value_or() replaces only a missing value, so a user who last chose nothing sees no box
    // ticked.
    if (SettingsStore *store = globals().settings)
        m_choice = store->getInt(kSslKey).value_or(kZeroSsl);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(DialogParts::titleRow(this, QStringLiteral("确认是否安装以下网站")));

    auto *content = new QWidget;
    // The list keeps 600 pixels of width once the column's side margins are taken off. The height
    // is fixed, so many sites scroll instead of making the dialog taller.
    content->setFixedSize(600 + UiHelpers::dialogContentPadding.left() + UiHelpers::dialogContentPadding.right(),
                          300);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(UiHelpers::dialogContentPadding.left(), 0, UiHelpers::dialogContentPadding.right(), 0);
    column->setSpacing(10);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("confirmSiteList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("confirmSites"));
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 6, 0);
    listLayout->setSpacing(6);
    for (const SiteRowMap::Entry &entry : rows.entries()) {
        // Must come before the header, which reads the host name from the first row; an empty
        // array has none. The rows of one entry are expected to share a server.
        if (entry.rows.isEmpty())
            continue;
        if (headers)
            listLayout->addWidget(
                serverHeader(JsonRead::text(entry.rows.first().toObject().value(QStringLiteral("host_name")))));
        auto *grid = new TileGrid(200, 52, 8);
        QList<QWidget *> tiles;
        for (const QJsonValue &row : entry.rows)
            tiles.append(siteTile(row.toObject()));
        grid->setTiles(tiles);
        listLayout->addWidget(grid);
    }
    listLayout->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    auto *sslRow = new QWidget;
    auto *sslLayout = new QHBoxLayout(sslRow);
    sslLayout->setContentsMargins(0, 0, 0, 0);
    sslLayout->setSpacing(16);
    sslLayout->addWidget(UiHelpers::boldText(QStringLiteral("开启HTTPS：")));
    // Boxes appear in the order of the calls, Cloudflare first. They form no exclusive button
    // group; redraw() keeps at most one ticked.
    auto makeBox = [this, sslLayout](const QString &text, const QString &name, const QString &tip) {
        auto *box = new QCheckBox(text);
        box->setObjectName(name);
        box->setProperty("sslBox", true);
        box->setToolTip(tip);
        box->setCursor(Qt::PointingHandCursor);
        sslLayout->addWidget(box);
        return box;
    };
    m_cloudflare = makeBox(QStringLiteral("Cloudflare"), QStringLiteral("sslCloudflareBox"),
                           QStringLiteral("使用Cloudflare加速"));
    // clicked comes from the user's action and not from setChecked(), so redrawing cannot open the
    // account list.
    connect(m_cloudflare, &QCheckBox::clicked, this, [this] { chooseCdnAccount(); });
    const struct
    {
        QString text, name, tip;
        qint64 value;
    } certificates[] = {
        {QStringLiteral("ZeroSSL"), QStringLiteral("sslZeroSslBox"), QStringLiteral("申请ZeroSSL证书"), kZeroSsl},
        {QStringLiteral("Let's Encrypt"), QStringLiteral("sslLetsEncryptBox"),
         QStringLiteral("申请Let's Encrypt证书"), kLetsEncrypt},
        {QStringLiteral("自动"), QStringLiteral("sslAutomaticBox"),
         QStringLiteral("先申请ZeroSSL证书，若失败则申请Let's Encrypt证书"), kAutomatic},
    };
    for (const auto &certificate : certificates) {
        QCheckBox *box = makeBox(certificate.text, certificate.name, certificate.tip);
        // The handler keeps its own copy, as the table is local to the constructor.
        const qint64 value = certificate.value;
        connect(box, &QCheckBox::clicked, this, [this, value](bool checked) { onBoxClicked(value, checked); });
        m_certificateBoxes.append({value, box});
    }
    sslLayout->addStretch(1);
    column->addWidget(sslRow);
    outer->addWidget(content);

    auto *buttons = new QWidget;
    auto *buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(25, 15, 25, 20);
    buttonLayout->addStretch(1);
    auto *cancelButton = new QPushButton(QStringLiteral("取消"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setProperty("buttonRole", QStringLiteral("grey"));
    connect(cancelButton, &QPushButton::clicked, this, &InstallConfirmDialog::cancel);
    buttonLayout->addWidget(cancelButton);
    auto *confirmButton = new QPushButton(QStringLiteral("确认安装"));
    confirmButton->setObjectName(QStringLiteral("confirmInstallButton"));
    confirmButton->setProperty("buttonRole", QStringLiteral("primary"));
    confirmButton->setDefault(true);
    connect(confirmButton, &QPushButton::clicked, this, &InstallConfirmDialog::confirm);
    buttonLayout->addWidget(confirmButton);
    outer->addWidget(buttons);
    // Has to stay after all boxes exist, because it goes through m_cloudflare and
    // m_certificateBoxes.
    redraw();
}

// Undefined stands for no confirmed options. A confirmed result holds at least ssl_auto, so it is
// not empty even when the choice is 0.
QJsonValue InstallConfirmDialog::resultWithoutSave() const
{
    return m_result.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(m_result);
}

// Draws the boxes from m_choice alone: 17 ticks Cloudflare, -3 ticks Let's Encrypt, 0 ticks
// nothing.
void InstallConfirmDialog::redraw()
{
    const QSignalBlocker blockCloudflare(m_cloudflare);
    m_cloudflare->setChecked(m_choice > 0);
    m_cloudflare->setProperty("ticked", m_choice > 0);
    for (const auto &[value, box] : std::as_const(m_certificateBoxes)) {
        const QSignalBlocker block(box);
        box->setChecked(m_choice == value);
        box->setProperty("ticked", m_choice == value);
    }
    // The ticked label's colour follows the property.
    for (QCheckBox *box : findChildren<QCheckBox *>()) {
        // Qt matches style sheet rules on properties when a widget is polished, so a changed
        // property shows only after this pair of calls.
        box->style()->unpolish(box);
        box->style()->polish(box);
    }
}

// Clicking the ticked box again arrives with checked false and leaves 0, no HTTPS option. With -2
// chosen, a click on the automatic box gives -1, and the redraw unticks ZeroSSL.
void InstallConfirmDialog::onBoxClicked(qint64 value, bool checked)
{
    m_choice = 0;
    if (checked)
        m_choice = value;
    redraw();
}

QCoro::Task<> InstallConfirmDialog::chooseCdnAccount()
{
    // The dialog can be destroyed while the account list is open; after the wait no member may be
    // touched before this pointer is tested.
    QPointer self(this);
    // The box shows the choice, not the click, until an account is chosen.
    redraw();
    // The redraw above comes first so that a click during a running operation also loses its tick.
    if (m_busy)
        co_return;
    m_busy = true;
    // Tells a failed search from a list closed without a pick, as the returned account alone does
    // not. It is shared so that it outlives whichever side ends first.
    auto listOpened = std::make_shared<bool>(false);
    const QJsonValue preselected = m_choice > 0 ? QJsonValue(m_choice) : QJsonValue(QJsonValue::Undefined);
    const std::optional<qint64> account = co_await DialogLauncher::pickCloudflareAccount(QPointer<QWidget>(this), preselected, listOpened);
    if (!self)
        co_return;
    m_busy = false;
    // A failed search leaves the choice as it was.
    if (!*listOpened)
        co_return;
    // Once the list was open its answer replaces the choice: account 17 gives 17, no account gives
    // 0, even if a certificate was ticked before.
    m_choice = 0;
    if (account && *account > 0)
        m_choice = *account;
    redraw();
}

// Checks the chosen account, asks for the site administrator in the Install variant, then saves
// the choice and finishes. Each early return with the dialog still alive releases m_busy so the
// user can try again; after success it stays set, which makes a second click do nothing.
QCoro::Task<> InstallConfirmDialog::confirm()
{
    QPointer self(this);
    if (m_busy || isFinished())
        co_return;
    m_busy = true;
    // Only a positive choice names an account to look up; certificates and 0 skip the request.
    if (m_choice > 0) {
        showStatusToast();
        const BackendReply reply = co_await getCdnAccount(m_choice);
        if (!self)
            co_return;
        if (!reply.ok()) {
            m_busy = false;
            showInfoToast(QStringLiteral("所选的cloudflare账号不存在或已被删除，请重新选择。"));
            co_return;
        }
        dismissStatusToast();
    }
    if (m_variant == Variant::Install) {
        const QJsonObject account = co_await askSiteAdminAccount(this);
        if (!self)
            co_return;
        m_result = account;
        // An empty object means the question was left unanswered: this dialog stays open and
        // nothing is saved.
        if (m_result.isEmpty()) {
            m_busy = false;
            co_return;
        }
    }
    // Added only after the empty test above, which this key would otherwise defeat.
    m_result.insert(QStringLiteral("ssl_auto"), m_choice);
    if (SettingsStore *store = globals().settings)
        store->setInt(kSslKey, m_choice);
    // From here a tap outside must not lose the confirmed result.
    setClosesOnOutsideClick(false);
    // The dialog is the timer's context, so the call is dropped if the dialog is destroyed first.
    // The test inside covers a cancel during the 200 milliseconds.
    QTimer::singleShot(200, this, [this] {
        if (!isFinished())
            finish(QJsonValue(m_result));
    });
}

void InstallConfirmDialog::cancel()
{
    if (isFinished())
        return;
    // Cleared before finishing, so a cancel during the wait after confirming leaves no options
    // behind. The HTTPS choice saved by then stays in the settings.
    m_result = {};
    finish();
}

// Narrows the rows to the ticked entries. Server headers appear only when there is something to
// tell apart: one ticked entry shows none, two show both names.
QCoro::Task<QJsonObject> askInstallOptions(QList<qint64> ticked, SiteRowMap rows)
{
    auto *dialog = new InstallConfirmDialog(InstallConfirmDialog::Variant::Install, rows.only(ticked), ticked.size() > 1);
    const QJsonValue result = co_await showDialog(dialog);
    co_return JsonRead::object(result);
}

// Takes all rows as they are and shows the server header even for a single server. No
// administrator is asked for in this variant.
QCoro::Task<QJsonObject> askAiInstallOptions(SiteRowMap rows)
{
    auto *dialog = new InstallConfirmDialog(InstallConfirmDialog::Variant::Ai, rows, true);
    const QJsonValue result = co_await showDialog(dialog);
    co_return JsonRead::object(result);
}
