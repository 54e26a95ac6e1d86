#pragma once

#include "app/account/authorisation.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QTimer>
#include <QWidget>

class PageFrame;

// The home screen "/": the start section of the side menu. When it is created it authorises
// with the back-end (admin.auth), retrying every 3 seconds while the back-end is starting; the
// reply leads to the login screen, a stored session, a sign-out, the forced update or a
// start-up stop. After a good authorisation the start sequence runs the update check and the
// usage agreement. Nothing of it runs on once the screen is gone.
class HomePage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomePage)

public:
    explicit HomePage(const QJsonObject &arguments, QWidget *parent = nullptr);

    const QJsonObject &arguments() const { return m_arguments; }
    // startedBefore and the attempt count of this screen.
    const AuthAttempt &attempt() const { return m_attempt; }
    PageFrame *frame() const { return m_frame; }
    // Whether another attempt waits for its 3 seconds.
    bool isRetryScheduled() const { return m_retry.isActive(); }

private:
    // One authorisation attempt.
    QCoro::Task<> startApp();
    // The role check beside the start sequence: a role that is not opened signs out while the
    // screen is still open.
    QCoro::Task<> checkRole();
    // A -2 while no token is stored: the state of a sign-out, then the login screen in this
    // screen's place (another authorisation would only get the same answer).
    QCoro::Task<> signOutToLogin();
    // After a good authorisation: the update check, then the usage agreement.
    void runHomeStartSequence();

    QJsonObject m_arguments;
    AuthAttempt m_attempt;
    // The wait before the next attempt; it belongs to the screen and ends with it.
    QTimer m_retry;
    PageFrame *m_frame = nullptr;
};
