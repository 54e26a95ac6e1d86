#include "base/open_replies.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace {

constexpr int kMostWaitMs = 1000;
// After the last reply went: what Qt's network thread needs to handle the cancellations.
constexpr int kSettleMs = 20;

QList<QPointer<QNetworkAccessManager>> &managers()
{
    static QList<QPointer<QNetworkAccessManager>> registered;
    return registered;
}

void runEventsFor(int ms, const QList<QPointer<QNetworkReply>> &until)
{
    QElapsedTimer waited;
    waited.start();
    auto open = [&until] {
        return std::any_of(until.begin(), until.end(), [](const QPointer<QNetworkReply> &r) { return !r.isNull(); });
    };
    while (waited.elapsed() < ms && (until.isEmpty() || open())) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        QThread::msleep(1);
    }
}

void cancelOpenReplies()
{
    QList<QPointer<QNetworkReply>> cancelled;
    for (const QPointer<QNetworkAccessManager> &manager : std::as_const(managers())) {
        if (!manager)
            continue;
        const QList<QNetworkReply *> replies = manager->findChildren<QNetworkReply *>();
        for (QNetworkReply *reply : replies)
            cancelled.append(reply);
    }
    managers().clear();
    if (cancelled.isEmpty())
        return;
    for (const QPointer<QNetworkReply> &reply : std::as_const(cancelled)) {
        if (reply && reply->isRunning())
            reply->abort();
    }
    runEventsFor(kMostWaitMs, cancelled);
    runEventsFor(kSettleMs, {});
}

} // namespace

void cancelOpenRepliesAtExit(QNetworkAccessManager *manager)
{
    if (managers().isEmpty())
        qAddPostRoutine(cancelOpenReplies);
    managers().append(manager);
}
