#include "common/navigation/navigator.h"

#include "base/memory_release.h"
#include "common/pictures/remote_pictures.h"
#include "common/overlay/overlay_controller.h"

#include <optional>
#include <utility>

namespace {
QList<QPointer<Navigator>> &navigators()
{
    static QList<QPointer<Navigator>> list;
    return list;
}
} // namespace

Navigator::Navigator(QWidget *parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("navigator"));
    navigators().append(this);
}

Navigator::~Navigator()
{
    navigators().removeAll(this);
    // Everyone waiting on a screen hears that it closed without a value. The screens go with
    // the widget; their destruction no longer concerns the navigator.
    const QList<Entry> entries = std::exchange(m_entries, {});
    for (const Entry &entry : entries) {
        if (entry.screen)
            disconnect(entry.screen, &QObject::destroyed, this, &Navigator::onScreenDestroyed);
        entry.result.complete();
    }
}

Navigator *Navigator::current()
{
    auto &list = navigators();
    list.removeAll(nullptr);
    return list.isEmpty() ? nullptr : list.last().data();
}

Navigator::Entry Navigator::build(const QString &name, const RouteArguments &arguments)
{
    const ResolvedRoute route = generateRoute(name, arguments);
    Entry entry;
    entry.name = route.name;
    entry.arguments = route.arguments;
    // A screen that starts its first load while it is built raises the busy indicator before it
    // is on top, so the indicator takes the screen below as its owner. It is handed to the new
    // screen once that is added: closing the screen mid-load then takes the indicator with it,
    // rather than leaving the window blocked over the screen below.
    const quint64 raised = OverlayController::instance().busyRaisedCount();
    QWidget *screen = route.factory ? route.factory(route.arguments) : nullptr;
    entry.raisedBusy = OverlayController::instance().busyRaisedCount() != raised;
    if (!screen)
        screen = new QWidget; // a route without a builder (only before the table is installed)
    entry.screen = screen;
    return entry;
}

void Navigator::add(Entry entry)
{
    QWidget *screen = entry.screen;
    m_entries.append(entry);
    connect(screen, &QObject::destroyed, this, &Navigator::onScreenDestroyed);
    addWidget(screen);
    setCurrentWidget(screen);
    if (entry.raisedBusy)
        OverlayController::instance().handBusyTo(screen);
}

void Navigator::close(Entry entry, const QJsonValue &result)
{
    if (QWidget *screen = entry.screen) {
        disconnect(screen, &QObject::destroyed, this, &Navigator::onScreenDestroyed);
        removeWidget(screen);
        screen->hide();
        // What the screen held goes back to the system once it is deleted, its pictures with it.
        connect(screen, &QObject::destroyed, this, [] {
            RemotePictures::instance().dropUnshown();
            releaseFreedMemoryLater();
        });
        // The screen may be closing itself from one of its own handlers.
        screen->deleteLater();
    }
    entry.result.complete(result);
}

PendingResult Navigator::push(const QString &name, const RouteArguments &arguments)
{
    Entry entry = build(name, arguments);
    PendingResult result = entry.result;
    add(std::move(entry));
    emit topChanged();
    return result;
}

void Navigator::reset(const QString &name, const RouteArguments &arguments)
{
    Entry entry = build(name, arguments);
    const QList<Entry> old = std::exchange(m_entries, {});
    add(std::move(entry));
    for (auto it = old.crbegin(); it != old.crend(); ++it)
        close(*it, QJsonValue(QJsonValue::Undefined));
    emit topChanged();
}

void Navigator::replaceTop(const QString &name, const RouteArguments &arguments)
{
    Entry entry = build(name, arguments);
    std::optional<Entry> old;
    if (!m_entries.isEmpty())
        old = m_entries.takeLast();
    add(std::move(entry));
    if (old)
        close(*old, QJsonValue(QJsonValue::Undefined));
    emit topChanged();
}

bool Navigator::pop(const QJsonValue &result)
{
    if (!canPop())
        return false;
    const Entry entry = m_entries.takeLast();
    if (QWidget *below = m_entries.last().screen)
        setCurrentWidget(below);
    close(entry, result);
    emit topChanged();
    return true;
}

QString Navigator::topName() const
{
    return m_entries.isEmpty() ? QString() : m_entries.last().name;
}

QJsonObject Navigator::topArguments() const
{
    return m_entries.isEmpty() ? QJsonObject() : m_entries.last().arguments;
}

QWidget *Navigator::topScreen() const
{
    return m_entries.isEmpty() ? nullptr : m_entries.last().screen.data();
}

bool Navigator::holds(const QWidget *screen) const
{
    if (!screen)
        return false;
    for (const Entry &entry : m_entries) {
        if (entry.screen == screen)
            return true;
    }
    return false;
}

void Navigator::onScreenDestroyed(QObject *screen)
{
    // A screen deleted by someone else: drop its entry as if it had closed without a value.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].screen.isNull() || m_entries[i].screen == screen) {
            const Entry entry = m_entries.takeAt(i);
            entry.result.complete();
            if (QWidget *top = topScreen())
                setCurrentWidget(top);
            emit topChanged();
            return;
        }
    }
}
