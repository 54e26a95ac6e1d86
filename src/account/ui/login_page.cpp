/*
 * Builds the login form and drives sign-in and the way into password recovery. The field checks
 * receive m_form along with the text, and submitLogin() reads the name and password back from
 * m_form once validation has passed. Network steps are coroutines: the handler returns to the
 * event loop while a request runs, and a QPointer tells afterwards whether the page still exists.
 * m_busy keeps a second sign-in from starting beside the first.
 */
#include "account/ui/login_page.h"

#include "account/account_requests.h"
#include "account/account_validators.h"
#include "account/ui/forgot_password_dialog.h"
#include "account/sign_in.h"
#include "frame/page_frame.h"
#include "base/json_read.h"
#include "common/navigation/navigation.h"
#include "common/dialogs/common_actions.h"
#include "common/overlay/overlay.h"
#include "common/style/style.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kColumnWidth = 300;
} // namespace

// Both keys exist from the start with empty text, so reading the form before any check has run
// yields empty strings.
LoginPage::LoginPage(QWidget *parent)
    : QWidget(parent), m_form{{QStringLiteral("username"), QString()},
                              {QStringLiteral("password"), QString()}}
{
    setObjectName(QStringLiteral("loginPage"));

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("loginBody"));
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(70, 0, 0, 0);
    outer->setSpacing(0);
    outer->addSpacing(200);
    TextLabel *title = UiHelpers::sectionTitle(QStringLiteral("登 录"));
    title->setObjectName(QStringLiteral("loginTitle"));
    outer->addWidget(title);

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("loginForm"));
    column->setFixedWidth(kColumnWidth);
    auto *fields = new QVBoxLayout(column);
    fields->setContentsMargins(0, 10, 0, 0);
    fields->setSpacing(12);

    m_username = new TextInput({
        .hint = QStringLiteral("用户名"),
        .initialText = JsonRead::text(m_form.value(QStringLiteral("username"))),
        .valueCheck =
            [this](const QString &text) { return AccountValidators::validateUsername(text, m_form); },
    });
    m_username->setObjectName(QStringLiteral("usernameInput"));
    fields->addWidget(m_username);
    m_password = new TextInput({
        .hint = QStringLiteral("密码"),
        .initialText = JsonRead::text(m_form.value(QStringLiteral("password"))),
        .hiddenText = true,
        .valueCheck =
            [this](const QString &text) { return AccountValidators::validatePassword(text, m_form); },
    });
    m_password->setObjectName(QStringLiteral("passwordInput"));
    fields->addWidget(m_password);
    m_validator = FormValidator{m_username, m_password};
    // Enter in either field signs in, as the button does.
    connect(m_username->lineEdit(), &QLineEdit::returnPressed, this, &LoginPage::submitLogin);
    connect(m_password->lineEdit(), &QLineEdit::returnPressed, this, &LoginPage::submitLogin);

    // Read once while the page is built; a later change of the setting shows only on a new page.
    // None leaves the link out and m_forgotLink null, WebPage opens the browser, and the remaining
    // case opens the dialog.
    const ForgotPasswordLink link = forgotPasswordLink();
    if (link != ForgotPasswordLink::None) {
        m_forgotLink = UiHelpers::plainText(QStringLiteral("忘记密码?"), {}, 1, Style::indigoAccent);
        m_forgotLink->setObjectName(QStringLiteral("forgotPasswordLink"));
        if (link == ForgotPasswordLink::WebPage)
            m_forgotLink->setTapAction([this] { openForgotPasswordPage(); });
        else
            m_forgotLink->setTapAction([this] { openForgotPassword(); });
        m_forgotLink->setCursor(Qt::PointingHandCursor);
        fields->addWidget(m_forgotLink, 0, Qt::AlignRight);
    }

    m_submit = new QPushButton(QStringLiteral("登 录"));
    m_submit->setObjectName(QStringLiteral("loginButton"));
    m_submit->setProperty("buttonRole", QStringLiteral("primary"));
    m_submit->setCursor(Qt::PointingHandCursor);
    connect(m_submit, &QPushButton::clicked, this, &LoginPage::submitLogin);
    fields->addWidget(m_submit);

    outer->addWidget(column);
    outer->addStretch(1);

    // Empty options mean no title and no actions, and the frame builds no header without at least
    // one of them.
    m_frame = new PageFrame(body, {});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
}

QCoro::Task<> LoginPage::submitLogin()
{
    QPointer self(this);
    // Enter and the button both arrive here, so pressing Enter twice quickly would otherwise send
    // two sign-ins. Validation must come before the form is read below, because the checks write
    // to it.
    if (m_busy || !m_validator.validate())
        co_return;
    m_busy = true;
    showStatusToastFor(this, QStringLiteral("登录"));
    // Local copies live in the coroutine's frame, so they last through the wait and later edits in
    // the fields do not change them.
    const QString username = JsonRead::text(m_form.value(QStringLiteral("username")));
    const QString password = JsonRead::text(m_form.value(QStringLiteral("password")));
    const SignInResult result = co_await signIn(username, password);
    if (!self)
        co_return;
    // Reset before the result is handled, so the user can try again after a refusal or a failed
    // session key. It also has to precede resetToRoute(), which leaves this page.
    m_busy = false;
    switch (result.step) {
    case SignInStep::Refused:
        showInfoToast(result.message);
        break;
    case SignInStep::SessionKeyFailed:
        dismissStatusToast();
        showErrorToast(result.message);
        break;
    case SignInStep::SignedIn:
        dismissStatusToast();
        resetToRoute(QStringLiteral("/"));
        break;
    }
}

QCoro::Task<> LoginPage::openForgotPassword()
{
    QPointer self(this);
    showStatusToastFor(this);
    // The administrator is fetched anew on each click; if that fails, the backend's message is
    // shown and no dialog opens.
    const BackendReply reply = co_await getAdmin();
    if (!self)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    // The QPointer check only proves that the page was not destroyed. The user may have moved to
    // another screen during the request, and the dialog should not appear over that one.
    if (!isScreenOpen(this))
        co_return;
    const QJsonObject admin = reply.object(QStringLiteral("admin"));
    // No member is used after this wait, so the page may go while the dialog is open without
    // another check.
    const bool shown = co_await showForgotPasswordDialog(this, admin);
    Q_UNUSED(shown);
}

void LoginPage::openForgotPasswordPage()
{
    openInBrowser(forgotPasswordPageUrl());
}

// admin is taken by value because a coroutine keeps its parameters across suspension, while a
// reference could outlive the caller's object. context may be null; the dialog is then not tied to
// any object's life.
QCoro::Task<bool> showForgotPasswordDialog(QObject *context, QJsonObject admin)
{
    auto *dialog = new ForgotPasswordDialog(admin);
    // The dialog is the receiver, so Qt drops the connection if the dialog goes first and the
    // lambda cannot reach a deleted one.
    if (context)
        QObject::connect(context, &QObject::destroyed, dialog, [dialog] { dialog->finish(); });
    // The wait ends on any close. Whether it was cancelled (false), reset (true) or ended by
    // context, the value is ignored and the answer is true.
    const QJsonValue closed = co_await showDialog(dialog);
    Q_UNUSED(closed);
    co_return true;
}
