/*
 * Builds the dialog for a website's back-office account and runs its three actions: open the
 * address, copy the account, reset the account. m_form is the shared state: it starts from the
 * website record, the field checks write accepted texts into it, and the actions read it instead
 * of the inputs. A successful reset puts the reply's web into m_result. The cancel button passes
 * m_result to finish() itself, while the cross relies on resultWithoutSave() for the same value.
 */
#include "sites/ui/site_admin_dialog.h"

#include "base/json_read.h"
#include "common/dialogs/common_actions.h"
#include "common/dialogs/dialog_parts.h"
#include "common/forms/form_validator.h"
#include "common/overlay/overlay.h"
#include "common/style/tap_area.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "sites/site_admin_form.h"
#include "sites/site_requests.h"
#include "sites/ui/site_tool_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Pixels inside the padding. The layout margins count towards the content widget's size, so the
// constructor adds them on top of these two values.
constexpr int kContentWidth = 457;
constexpr int kContentHeight = 170;
constexpr int kFieldWidth = 150;
const QString kUrl = QStringLiteral("url");
const QString kUsername = QStringLiteral("username");
const QString kPassword = QStringLiteral("password");

TextLabel *fieldLabel(const QString &text)
{
    auto *label = new TextLabel(text);
    label->setTextRole(QStringLiteral("fieldLabel"));
    label->setColor(Style::text87);
    label->setMaxLines(1);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A fixed horizontal policy holds the label at its hinted width, so the spare width of the row
    // goes to the stretched item or spacer.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return label;
}

QPushButton *bottomButton(const QString &text, const QString &role, const QString &objectName)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    // The role is a dynamic property that a style sheet can select on; it is set before the button
    // is shown, so no later repolish is needed.
    button->setProperty("buttonRole", role);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

// m_form has to be filled before the body runs, because the address label and both inputs take
// their first texts from it.
SiteAdminDialog::SiteAdminDialog(const QJsonObject &website, QWidget *parent)
    : DialogLayer(parent), m_website(website), m_form(SiteAdminForm::fromWebsite(website))
{
    setObjectName(QStringLiteral("siteAdminDialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The cross closes with what the last reset stored (resultWithoutSave).
    outer->addWidget(DialogParts::titleRow(this, QStringLiteral("管理后台")));

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("siteAdminContent"));
    const QMargins padding = UiHelpers::dialogContentPadding;
    // At least the form's size; wider when its labels need it, so nothing is cut.
    content->setMinimumSize(kContentWidth + padding.left() + padding.right(),
                            kContentHeight + padding.top() + padding.bottom());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(padding);
    column->setSpacing(16);

    // 1. The back-office address.
    auto *addressRow = new QHBoxLayout;
    addressRow->setSpacing(8);
    addressRow->addWidget(fieldLabel(QStringLiteral("地址:")));
    // The tap handler looks the address up in m_form when it runs; the text given here is only
    // what is displayed.
    m_address = UiHelpers::plainText(
        JsonRead::text(m_form.value(kUrl)), [this] { openBackOffice(); }, 1, Style::indigoAccent);
    m_address->setObjectName(QStringLiteral("backOfficeAddress"));
    addressRow->addWidget(m_address, 1);
    column->addLayout(addressRow);

    // 2. The account, its password and the reset.
    auto *accountRow = new QHBoxLayout;
    accountRow->setSpacing(8);
    accountRow->addWidget(fieldLabel(QStringLiteral("账号:")));
    // The check does two jobs: it returns the refusal for the field and, through checkUsername(),
    // stores an accepted text in m_form.
    m_username = new TextInput({
        .hint = QStringLiteral("请输入账号"),
        .initialText = JsonRead::text(m_form.value(kUsername)),
        .valueCheck = [this](const QString &text) { return checkUsername(text); },
        .padding = QMargins(10, 9, 10, 9),
    });
    m_username->setObjectName(QStringLiteral("usernameInput"));
    m_username->setFixedWidth(kFieldWidth);
    accountRow->addWidget(m_username);
    accountRow->addSpacing(4);
    accountRow->addWidget(fieldLabel(QStringLiteral("密码:")));
    m_password = new TextInput({
        .hint = QStringLiteral("请输入密码"),
        .initialText = JsonRead::text(m_form.value(kPassword)),
        .hiddenText = true,
        .valueCheck = [this](const QString &text) { return checkPassword(text); },
        .padding = QMargins(10, 9, 10, 9),
    });
    m_password->setObjectName(QStringLiteral("passwordInput"));
    m_password->setFixedWidth(kFieldWidth);
    accountRow->addWidget(m_password);
    auto *resetIcon = new QLabel;
    resetIcon->setPixmap(siteToolIcon(QStringLiteral("reset"), Style::indigoAccent).pixmap(18, 18));
    // The task returned by reset() is dropped on purpose: a QCoro task starts at once and keeps
    // running without its handle.
    TapArea *resetRow = UiHelpers::labelledTapRow(
        resetIcon, [this] { reset(); }, UiHelpers::boldText(QStringLiteral("重置密码"), {}, 1, Style::indigoAccent),
        QMargins(6, 4, 6, 4), QStringLiteral("重置账号密码"), 4);
    resetRow->setObjectName(QStringLiteral("resetButton"));
    accountRow->addWidget(resetRow);
    accountRow->addStretch(1);
    column->addLayout(accountRow);
    column->addStretch(1);

    // 3. Cancel and copy at the bottom right.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    QPushButton *cancel = bottomButton(QStringLiteral("取消"), QStringLiteral("grey"), QStringLiteral("cancelButton"));
    // m_result is read at the click, so a reset that succeeded while the dialog was open is handed
    // over even on cancel.
    connect(cancel, &QPushButton::clicked, this, [this] { finish(m_result); });
    buttons->addWidget(cancel);
    QPushButton *copyButton =
        bottomButton(QStringLiteral("复制到粘贴板"), QStringLiteral("primary"), QStringLiteral("copyButton"));
    connect(copyButton, &QPushButton::clicked, this, &SiteAdminDialog::copy);
    buttons->addWidget(copyButton);
    column->addLayout(buttons);

    outer->addWidget(content);
}

// Returns the refusal, or nothing when the text is accepted. A refused text leaves m_form alone:
// after "admin" was accepted, a refused edit still leaves "admin" there for copy().
std::optional<QString> SiteAdminDialog::checkUsername(const QString &text)
{
    std::optional<QString> refusal = SiteAdminForm::usernameRefusal(text);
    if (!refusal)
        m_form.insert(kUsername, text);
    return refusal;
}

// Follows the same rule as checkUsername(): only an accepted password replaces the one in m_form.
std::optional<QString> SiteAdminDialog::checkPassword(const QString &text)
{
    std::optional<QString> refusal = SiteAdminForm::passwordRefusal(text);
    if (!refusal)
        m_form.insert(kPassword, text);
    return refusal;
}

void SiteAdminDialog::openBackOffice()
{
    // The checks write only the username and password, so this is still the address that was
    // loaded.
    openInBrowser(JsonRead::text(m_form.value(kUrl)));
}

void SiteAdminDialog::copy()
{
    // What was loaded or last accepted by a check: the account as the website has it.
    DialogParts::copyText(SiteAdminForm::copyText(m_website, m_form), QStringLiteral("已成功复制到粘贴板"));
}

QCoro::Task<> SiteAdminDialog::reset()
{
    // Taken before the first suspension, because the dialog can be destroyed while the request is
    // under way.
    QPointer self(this);
    // A refused field ends the reset here, before the busy overlay appears or a request is sent.
    if (!FormValidator{m_username, m_password}.validate())
        co_return;
    showStatusToast(QStringLiteral("重置账号密码"));
    // These locals live in the coroutine frame, so the request does not depend on the dialog
    // staying alive, and edits made while waiting do not alter what was sent.
    const qint64 webId = JsonRead::integer(m_website.value(QStringLiteral("id")), 0);
    const QString username = JsonRead::text(m_form.value(kUsername));
    const QString password = JsonRead::text(m_form.value(kPassword));
    const BackendReply reply = co_await resetSiteAdmin(webId, username, password);
    // The outcome replaces the busy overlay even when the dialog was closed meanwhile.
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    showSuccessToast(QStringLiteral("重置成功"));
    if (!self)
        co_return;
    // Touches a member, so it must stay behind the self check. Each success replaces the earlier
    // result whole; a failed reset returns above and leaves the previous one in place.
    m_result = reply.object(QStringLiteral("web"));
}
