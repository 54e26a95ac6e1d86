#pragma once
// What the benchmarks that drive the client's window share: the wait until a step's repaint has
// been painted, what the window shows, the check against a fresh paint, and its pictures.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QWidget>

namespace BenchWindow {

inline double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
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
