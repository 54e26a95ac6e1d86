/*
 * Builds the home screen and drives its authorisation with the back-end. The constructor starts
 * startApp(), which awaits the reply, has it turned into an outcome and acts on its step; a retry
 * arms m_retry, whose timeout runs startApp() again. m_attempt carries the state from one attempt
 * to the next. Each coroutine holds a QPointer to the screen and tests it after a wait, because
 * the screen can be closed meanwhile and its members are then gone.
 */
#include "building/home_page.h"

#include "app/account/account_requests.h"
#include "app/account/sign_in.h"
#include "app/account/startup_checks.h"
#include "app/app_globals.h"
#include "app/frame/frame_icons.h"
#include "app/frame/page_frame.h"
#include "app/json_read.h"
#include "app/navigation.h"
#include "building/home_startup.h"
#include "common/overlay.h"
#include "common/style.h"
#include "common/text_label.h"
#include "common/ui_helpers.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The icon the busy overlay shows in place of its spinner when the start-up stops.
QLabel *stopIcon()
{
    const int size = overlayStyle().indicatorSize;
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("startupStopIcon"));
    icon->setPixmap(framePixmap(QStringLiteral("warning"), Qt::white, size));
    icon->setFixedSize(size, size);
    return icon;
}
} // namespace

HomePage::HomePage(const QJsonObject &arguments, QWidget *parent) : QWidget(parent), m_arguments(arguments)
{
    setObjectName(QStringLiteral("homePage"));

    // The package sections come with the home screen's own work; until then a plain notice.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("homeBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(30, 25, 30, 30);
    column->setSpacing(8);
    TextLabel *title = UiHelpers::sectionTitle(QStringLiteral("开始建站"));
    title->setObjectName(QStringLiteral("homeTitle"));
    column->addWidget(title);
    TextLabel *notice = UiHelpers::plainText(QStringLiteral("站包列表尚未完成"));
    notice->setObjectName(QStringLiteral("homePackagesNotice"));
    column->addWidget(notice);
    column->addStretch(1);

    m_frame = new PageFrame(body, {});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    // One timeout for each start(): a repeating timer would launch a further attempt while the
    // previous one still waits for its reply.
    m_retry.setSingleShot(true);
    m_retry.setInterval(authRetryDelayMs);
    connect(&m_retry, &QTimer::timeout, this, &HomePage::startApp);

    // Read before startApp(), which already passes m_attempt to the overlay text and later hands
    // startedBefore to the update check.
    m_attempt.startedBefore =
        JsonRead::boolean(globals().homeStartState.value(QStringLiteral("status")), false);
    startApp();
}

QCoro::Task<> HomePage::startApp()
{
    QPointer self(this);
    if (const auto text = attemptOverlayText(m_attempt))
        showStatusToastFor(this, *text);
    const BackendReply reply = co_await authAdmin();
    // m_attempt belongs to the screen, so this test has to come before the next line uses it.
    if (!self)
        co_return;
    const AuthOutcome outcome = co_await handleAuthReply(reply, m_attempt);
    if (!self)
        co_return;

    switch (outcome.step) {
    case AuthStep::OpenLogin:
        dismissStatusToast();
        replaceRoute(QStringLiteral("/login"));
        break;
    case AuthStep::Proceed:
        // Not awaited: the task runs on by itself while the start sequence goes ahead, and it may
        // sign out later, once the role is known.
        dismissStatusToast();
        checkRole();
        runHomeStartSequence();
        break;
    case AuthStep::SessionKeyFailed:
        showErrorToast(outcome.text);
        break;
    case AuthStep::SignOut:
        logout();
        break;
    case AuthStep::SignOutToLogin:
        signOutToLogin();
        break;
    case AuthStep::ForcedUpdate:
        dismissStatusToast();
        showUpdateDialog(this, outcome.text, true);
        break;
    // The timer is not started here, so no further attempt follows by itself.
    case AuthStep::Stop:
        showStatusToastFor(this, outcome.text, stopIcon());
        break;
    case AuthStep::Retry:
        for (const QString &text : outcome.statusTexts)
            showStatusToastFor(this, text);
        // Counted before the wait, so the next startApp() already sees the raised number.
        ++m_attempt.attemptCount;
        m_retry.start();
        break;
    }
}

QCoro::Task<> HomePage::signOutToLogin()
{
    QPointer self(this);
    // The sign-in state is reset before the login screen opens, so that screen does not start on
    // the old state.
    co_await resetSignInState();
    if (!self)
        co_return;
    dismissStatusToast();
    replaceRoute(QStringLiteral("/login"));
}

QCoro::Task<> HomePage::checkRole()
{
    QPointer self(this);
    const BackendReply role = co_await getAdminRole();
    // Besides having been destroyed, the screen may still exist but no longer be open; in that
    // case a late reply must not sign the user out.
    if (!self || !isScreenOpen(self))
        co_return;
    if (roleSignsOut(role))
        logout();
}

void HomePage::runHomeStartSequence()
{
    const bool offerUpdate = checkForUpdate(m_attempt.startedBefore);
    // The attempts that led to this authorisation are done with, so the count starts from 0 again.
    m_attempt.attemptCount = 0;
    if (offerUpdate)
        showUpdateDialog(this);
    // Above the update notice, without waiting for it.
    checkUsageAgreement(this);
}
