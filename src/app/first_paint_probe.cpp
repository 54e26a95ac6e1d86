/*
 * Reports when a named widget first paints, by filtering the events of the whole application. The
 * filter spots the paint and posts an event to the probe itself; handling that event writes the
 * time, so the report follows the paint instead of interrupting it.
 */
#include "app/first_paint_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <chrono>
#include <cstdio>

void FirstPaintProbe::installFromEnvironment(const QString &objectName)
{
    const QByteArray mode = qgetenv("BRIVELLO_FIRST_PAINT");
    if (mode.isEmpty() || !QCoreApplication::instance())
        return;
    // The application owns the probe. Any non-empty value turns it on, and only "quit" also ends
    // the program.
    QCoreApplication::instance()->installEventFilter(
        new FirstPaintProbe(objectName, mode == "quit", QCoreApplication::instance()));
}

FirstPaintProbe::FirstPaintProbe(const QString &objectName, bool quitAfter, QObject *parent)
    : QObject(parent), m_objectName(objectName), m_quitAfter(quitAfter)
{
}

bool FirstPaintProbe::eventFilter(QObject *watched, QEvent *event)
{
    // m_seen lets only the first matching paint post an event; repaints before the report are
    // ignored.
    if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType() &&
        watched->objectName() == m_objectName) {
        m_seen = true;
        // The frame is complete once the paint in progress has been flushed: the first event
        // handled after it, ahead of whatever else is queued by then.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
    }
    return false;
}

void FirstPaintProbe::customEvent(QEvent *event)
{
    if (event->type() == QEvent::User)
        report();
}

void FirstPaintProbe::report()
{
    // One report is enough, so later events no longer pass through the filter.
    QCoreApplication::instance()->removeEventFilter(this);
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("first-paint-ns %lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    // Standard output may be buffered when piped; flushing delivers the line at once, before any
    // quit.
    std::fflush(stdout);
    if (m_quitAfter)
        QCoreApplication::quit();
}
