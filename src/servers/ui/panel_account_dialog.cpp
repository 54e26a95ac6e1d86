/*
 * Shows a server's panel login or a temporary link, depending on the tab, and lets the user open,
 * copy or reset it. load() fetches the account for a tab and, on success, replaces m_type,
 * m_account and m_notice together before redraw() brings the widgets in line. The open, copy and
 * reset actions then work from that state. While m_notice holds a message, opening the panel and
 * resetting the login show that message instead of going ahead.
 */
#include "servers/ui/panel_account_dialog.h"

#include "base/json_read.h"
#include "common/dialogs/common_actions.h"
#include "common/forms/form_validator.h"
#include "common/overlay/overlay.h"
#include "common/style/tap_area.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "servers/panel_account_form.h"
#include "servers/panel_requests.h"
#include "common/dialogs/dialog_parts.h"
#include "servers/ui/servers_icons.h"
#include "common/forms/toggle_tabs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 457;
constexpr int kContentHeight = 220;
constexpr int kLabelWidth = 70;
const QString kPanelUrl = QStringLiteral("panel_url");
const QString kUsername = QStringLiteral("username");
const QString kPassword = QStringLiteral("password");

// The row is a plain QWidget with a QHBoxLayout. The constructor relies on that layout type when
// it adds the reset button to the password row.
QWidget *labelled(const QString &label, QWidget *field)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(DialogParts::fieldLabel(label, kLabelWidth), 0, Qt::AlignVCenter);
    layout->addWidget(field, 1);
    return row;
}

QWidget *note(const QString &text)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *icon = new QLabel;
    icon->setPixmap(serversIcon(QStringLiteral("info")).pixmap(14, 14));
    icon->setFixedSize(14, 14);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(UiHelpers::smallWrapText(text), 1);
    return row;
}

// The form check takes both texts at once and can refuse either field. This picks the first
// refusal for the field asked about, so that each input shows its own message and not the other's.
std::optional<QString> refusalFor(const QString &field, const QString &username, const QString &password)
{
    for (const FieldRefusal &refusal : PanelAccountForm::check(username, password)) {
        if (refusal.field == field)
            return refusal.message;
    }
    return std::nullopt;
}
} // namespace

// The account starts with its three keys set to empty texts, so the first redraw() and the copy
// actions have something to read before a reply arrives.
PanelAccountDialog::PanelAccountDialog(qint64 hostId, QWidget *parent)
    : DialogLayer(parent), m_hostId(hostId),
      m_type(PanelAccountType::account), m_account{{kPanelUrl, QString()},
                                                   {kUsername, QString()},
                                                   {kPassword, QString()}}
{
    setObjectName(QStringLiteral("panelAccountDialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(DialogParts::titleRow(this, QStringLiteral("宝塔面板")));

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("panelAccountContent"));
    // The paddings are added to the width, which leaves the column inside exactly kContentWidth
    // wide.
    content->setFixedWidth(kContentWidth + UiHelpers::dialogContentPadding.left() +
                           UiHelpers::dialogContentPadding.right());
    content->setMinimumHeight(kContentHeight);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(UiHelpers::dialogContentPadding);
    column->setSpacing(10);
    outer->addWidget(content);

    // Choosing a tab only starts a load. m_type follows when the reply succeeds, so until then the
    // copy actions still go by the account last loaded.
    m_tabs = new ToggleTabs({{PanelAccountType::account, QStringLiteral("账号密码")},
                             {PanelAccountType::temp, QStringLiteral("临时授权")}},
                            m_type, [this](const QString &type) { load(type); });
    m_tabs->setObjectName(QStringLiteral("panelTabs"));
    column->addWidget(m_tabs);

    // "账号密码".
    m_accountPage = new QWidget(content);
    auto *accountColumn = new QVBoxLayout(m_accountPage);
    accountColumn->setContentsMargins(0, 0, 0, 0);
    accountColumn->setSpacing(8);
    m_address = UiHelpers::plainText(
        QString(), [this] { openPanel(); }, 2, Style::indigoAccent);
    m_address->setObjectName(QStringLiteral("panelAddress"));
    m_address->setWrap(TextLabel::Wrap::Anywhere);
    accountColumn->addWidget(labelled(QStringLiteral("地址:"), m_address));
    // The check reads m_password, which is created further down. That works because the pointer is
    // read when the check runs, so no validation may happen before both inputs exist.
    m_username = new TextInput({
        .hint = QStringLiteral("请输入账号"),
        .valueCheck = [this](const QString &text) { return refusalFor(kUsername, text, m_password->text()); },
        .keepText = false,
        .padding = QMargins(12, 9, 12, 9),
    });
    m_username->setObjectName(QStringLiteral("usernameInput"));
    accountColumn->addWidget(labelled(QStringLiteral("账号:"), m_username));
    m_password = new TextInput({
        .hint = QStringLiteral("请输入密码"),
        .hiddenText = true,
        .valueCheck = [this](const QString &text) { return refusalFor(kPassword, m_username->text(), text); },
        .keepText = false,
        .padding = QMargins(12, 9, 12, 9),
    });
    m_password->setObjectName(QStringLiteral("passwordInput"));
    auto *resetIcon = new QLabel;
    resetIcon->setPixmap(serversIcon(QStringLiteral("reset"), Style::indigoAccent).pixmap(18, 18));
    TapArea *resetRow = UiHelpers::labelledTapRow(
        resetIcon, [this] { reset(); },
        UiHelpers::boldText(QStringLiteral("重置"), {}, 1, Style::indigoAccent), QMargins(6, 4, 6, 4),
        QStringLiteral("重置账号密码"), 4);
    resetRow->setObjectName(QStringLiteral("resetButton"));
    auto *passwordRow = labelled(QStringLiteral("密码:"), m_password);
    // The cast holds because labelled() gives its row a QHBoxLayout; it is unchecked, so the two
    // must change together.
    static_cast<QHBoxLayout *>(passwordRow->layout())->addWidget(resetRow, 0, Qt::AlignVCenter);
    accountColumn->addWidget(passwordRow);
    column->addWidget(m_accountPage);

    // "临时授权".
    m_tempPage = new QWidget(content);
    auto *tempColumn = new QVBoxLayout(m_tempPage);
    tempColumn->setContentsMargins(0, 0, 0, 0);
    tempColumn->setSpacing(8);
    m_tempLink = UiHelpers::plainText(
        QString(), [this] { openPanel(); }, 2, Style::indigoAccent);
    m_tempLink->setObjectName(QStringLiteral("tempLink"));
    m_tempLink->setWrap(TextLabel::Wrap::Anywhere);
    tempColumn->addWidget(labelled(QStringLiteral("临时授权:"), m_tempLink));
    tempColumn->addWidget(
        note(QStringLiteral("临时授权生成后1小时内使用有效，为一次性授权，使用后立即失效")));
    tempColumn->addWidget(note(
        QStringLiteral("使用临时授权登录面板后1小时内拥有面板所有权限，请勿在公共场合发布临时授权连接")));
    tempColumn->addWidget(note(QStringLiteral("授权连接信息仅在此处显示一次，若在使用前忘记，请重新生成")));
    column->addWidget(m_tempPage);

    // A tap on the notice copies the port of the panel's address.
    m_noticeText = UiHelpers::smallWrapText(
        QString(), [this] { copyPort(); }, 0, Style::redAccent);
    m_noticeText->setObjectName(QStringLiteral("noticeText"));
    column->addWidget(m_noticeText);
    column->addStretch(1);

    QPushButton *copyAddressButton = DialogParts::actionButton(
        QStringLiteral("仅复制地址"), QStringLiteral("plain"), QStringLiteral("copyAddressButton"));
    connect(copyAddressButton, &QPushButton::clicked, this, &PanelAccountDialog::copyAddress);
    QPushButton *copyInfoButton = DialogParts::actionButton(
        QStringLiteral("复制面板信息"), QStringLiteral("primary"), QStringLiteral("copyInfoButton"));
    connect(copyInfoButton, &QPushButton::clicked, this, &PanelAccountDialog::copyPanelInfo);
    column->addWidget(DialogParts::buttonRow({copyAddressButton, copyInfoButton}));

    // The first draw comes before the load, since otherwise both pages would be visible until the
    // reply. It needs all the widgets above.
    redraw();
    load(m_type);
}

// Both tabs keep their link under the same key, so the address and the temporary link share the
// code that opens and copies them.
QString PanelAccountDialog::panelUrl() const
{
    return JsonRead::text(m_account.value(kPanelUrl));
}

// The type is taken by value because the coroutine still needs it after the request, when the tab
// callback that passed a reference has returned.
QCoro::Task<> PanelAccountDialog::load(QString type)
{
    QPointer self(this);
    showStatusToastFor(this);
    const BackendReply reply = co_await getPanelAccount(m_hostId, type);
    // The dialog may have been closed during the request; members are out of reach then.
    if (!self)
        co_return;
    if (!reply.ok()) {
        // The dialog keeps what it showed, its tab included.
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    // State changes from here on, after the failure exit, so type, account and notice come from
    // the same reply.
    m_type = type;
    const QJsonObject account = reply.object(QStringLiteral("bt_default"));
    // Copies just the three known fields, each turned into text, so other data in the reply does
    // not end up in m_account.
    m_account = QJsonObject{{kPanelUrl, JsonRead::text(account.value(kPanelUrl))},
                            {kUsername, JsonRead::text(account.value(kUsername))},
                            {kPassword, JsonRead::text(account.value(kPassword))}};
    // A successful reply can still carry a message. A non-empty one becomes the notice and blocks
    // openPanel() and reset(); an empty one lifts that block.
    m_notice = reply.msg();
    redraw();
}

// Derives the whole display from m_type, m_account and m_notice. Call it after changing them; the
// setters here are what make a change visible.
void PanelAccountDialog::redraw()
{
    m_tabs->setCurrent(m_type);
    const bool loginTab = m_type == PanelAccountType::account;
    m_accountPage->setVisible(loginTab);
    m_tempPage->setVisible(!loginTab);
    m_address->setText(panelUrl());
    m_tempLink->setText(panelUrl());
    // Typed but unsaved texts give way to the shown account.
    m_username->setInitialText(JsonRead::text(m_account.value(kUsername)));
    m_password->setInitialText(JsonRead::text(m_account.value(kPassword)));
    // The label shows a text made from the notice, while m_notice keeps the message as received
    // for the toasts.
    m_noticeText->setVisible(!m_notice.isEmpty());
    m_noticeText->setText(m_notice.isEmpty() ? QString() : PanelAccountForm::noticeText(m_notice));
}

// Serves both links. With a notice present, a tap shows the message and the browser is not opened.
void PanelAccountDialog::openPanel()
{
    if (!m_notice.isEmpty()) {
        showInfoToast(m_notice);
        return;
    }
    openInBrowser(panelUrl());
}

// Sends the typed user name and password as the panel's new login, together with the address last
// loaded, which cannot be edited here.
QCoro::Task<> PanelAccountDialog::reset()
{
    QPointer self(this);
    if (!m_notice.isEmpty()) {
        showInfoToast(m_notice);
        co_return;
    }
    // Runs the checks of both inputs, each of which looks at the pair through refusalFor(). If
    // either is refused, no request goes out.
    if (!FormValidator{m_username, m_password}.validate())
        co_return;
    m_account.insert(kUsername, m_username->text());
    m_account.insert(kPassword, m_password->text());
    showStatusToastFor(this, QStringLiteral("重置账号密码"));
    // Taken before the request, so the values sent are the ones just validated, even if the user
    // types on while waiting.
    const QString url = panelUrl();
    const QString username = m_username->text();
    const QString password = m_password->text();
    const BackendReply reply = co_await setPanelAccount(m_hostId, url, username, password);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    // No new load follows, because m_account already holds the pair that was sent.
    showSuccessToast(QStringLiteral("重置成功"));
}

// Works on both tabs and, unlike openPanel(), also while a notice is shown.
void PanelAccountDialog::copyAddress()
{
    DialogParts::copyText(panelUrl(), QStringLiteral("已成功复制到粘贴板"));
}

void PanelAccountDialog::copyPanelInfo()
{
    // The type goes along with the account, so that the copied text can differ between a login and
    // a temporary link.
    DialogParts::copyText(PanelAccountForm::panelInfoText(m_type, m_account),
                          QStringLiteral("已成功复制到粘贴板"));
}

void PanelAccountDialog::copyPort()
{
    // The port is worked out from the current address at each tap and not stored, so it follows
    // the last load.
    DialogParts::copyText(QString::number(PanelAccountForm::panelUrlPort(panelUrl())),
                          QStringLiteral("已成功复制到粘贴板"));
}
