/*
 * Keeps a list of network managers and ends them together while events can still be handled.
 * Registration ties the release to the application's quit signal and to its destruction; the
 * release cancels running replies, runs events until they are gone and then deletes the owners.
 * When both hooks fire, the second finds only what was registered since, because the list is
 * emptied first.
 */
#include "base/open_replies.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <utility>

namespace {

constexpr int kMostWaitMs = 1000;
// After the last reply went: what Qt's network thread needs to handle the cancellations.
constexpr int kSettleMs = 20;

struct Registered
{
    QPointer<QNetworkAccessManager> manager;
    QPointer<QObject> owner;
};

QList<Registered> &registered()
{
    static QList<Registered> all;
    return all;
}

// Returns early once the replies in the list are gone; an empty list means waiting the full time.
void runEventsFor(int ms, const QList<QPointer<QNetworkReply>> &until)
{
    QElapsedTimer waited;
    waited.start();
    auto open = [&until] {
        return std::any_of(until.begin(), until.end(), [](const QPointer<QNetworkReply> &r) { return !r.isNull(); });
    };
    while (waited.elapsed() < ms && (until.isEmpty() || open())) {
        // Sent explicitly, because processEvents() need not handle deferred deletes here and a
        // reply given to deleteLater() would then hold up the wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        QThread::msleep(1);
    }
}

} // namespace

void releaseNetworkManagers()
{
    const QList<Registered> ending = std::exchange(registered(), {});
    QList<QPointer<QNetworkReply>> cancelled;
    for (const Registered &entry : ending) {
        if (!entry.manager)
            continue;
        const QList<QNetworkReply *> replies = entry.manager->findChildren<QNetworkReply *>();
        for (QNetworkReply *reply : replies)
            cancelled.append(reply);
    }
    if (!cancelled.isEmpty()) {
        // abort() emits finished() at once, and a handler may delete replies; the guarded pointers
        // notice that.
        for (const QPointer<QNetworkReply> &reply : std::as_const(cancelled)) {
            if (reply && reply->isRunning())
                reply->abort();
        }
        runEventsFor(kMostWaitMs, cancelled);
        runEventsFor(kSettleMs, {});
    }
    // An owner registered with two managers is deleted once: its second guarded pointer is null by
    // then.
    for (const Registered &entry : ending)
        delete entry.owner.data();
}

void cancelOpenRepliesAtExit(QNetworkAccessManager *manager, QObject *owner)
{
    // Once for each application object.
    static QPointer<QCoreApplication> hooked;
    if (QCoreApplication *app = QCoreApplication::instance(); app && hooked != app) {
        hooked = app;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, releaseNetworkManagers);
        qAddPostRoutine(releaseNetworkManagers);
    }
    registered().append({manager, owner ? owner : manager});
}
