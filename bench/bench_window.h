#pragma once
// What the benchmarks that drive the client's window share: the wait until a step's repaint has
// been painted, what the window shows, the check against a fresh paint, and its pictures.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace BenchWindow {

inline double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs the event loop until done() holds or timeoutMs have passed, and says whether it holds.
// It runs as the client's own loop does: QTest::qWaitFor and QTest::qWait sleep 10 ms between
// their rounds of events, so the work a reply posts (layouts, the repaint, the next step of a
// coroutine) would wait out that sleep and a step's timing would hold it. Here the loop sleeps
// only when nothing is pending; done() is looked at whenever it is about to, and every few
// milliseconds while events keep coming.
template<typename Done>
bool waitFor(Done done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    const auto look = [&] {
        if (done())
            loop.quit();
    };
    QTimer often;
    often.setInterval(5);
    QObject::connect(&often, &QTimer::timeout, &loop, look);
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, look);
    often.start();
    end.start(std::max(0, timeoutMs));
    loop.exec();
    return done();
}

// Runs the event loop for ms milliseconds, as waitFor does.
inline void wait(int ms)
{
    waitFor([] { return false; }, ms);
}

// Lets the posted work run, the window's pending repaint among it: what a step changed is
// painted when this returns.
inline void paintPending()
{
    QCoreApplication::sendPostedEvents();
}

// What the window shows now, as painted into its backing store.
inline QImage shown(QWidget *window)
{
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
}

// The pixels in which what the window shows differs from the window painted afresh.
inline qint64 differingPixels(QWidget *window)
{
    const QImage onScreen = shown(window);
    const QImage fresh = window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (onScreen.size() != fresh.size())
        return qint64(onScreen.width()) * onScreen.height();
    qint64 differing = 0;
    for (int y = 0; y < fresh.height(); ++y) {
        const auto *a = reinterpret_cast<const quint32 *>(onScreen.constScanLine(y));
        const auto *b = reinterpret_cast<const quint32 *>(fresh.constScanLine(y));
        for (int x = 0; x < fresh.width(); ++x)
            differing += a[x] != b[x];
    }
    return differing;
}

// Saves what the window shows as name.png in SCREENSHOT_DIR, when it is set.
inline void savePicture(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    shown(window).save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace BenchWindow
