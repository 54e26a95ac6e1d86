#pragma once

#include "base/pending_result.h"
#include "common/navigation/route_registry.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStackedWidget>

// The stack of screens of the main window. Screens stay alive while covered; a closed screen
// is removed at once and deleted later, and whoever opened it gets the value it closed with.
class Navigator final : public QStackedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Navigator)

public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // The navigator the navigation operations act on: the newest one alive.
    static Navigator *current();

    // Pushes the resolved route; the result completes when that screen closes.
    PendingResult push(const QString &name, const RouteArguments &arguments);
    // Pushes the route and closes every screen beneath it.
    void reset(const QString &name, const RouteArguments &arguments);
    // Replaces the top screen (the closed one completes with no value).
    void replaceTop(const QString &name, const RouteArguments &arguments);
    // Closes the top screen with result; the only screen is never closed.
    bool pop(const QJsonValue &result);

    bool canPop() const { return m_entries.size() > 1; }
    int depth() const { return int(m_entries.size()); }
    QString topName() const;
    QJsonObject topArguments() const;
    QWidget *topScreen() const;
    // Whether screen is one of the open screens (covered or on top).
    bool holds(const QWidget *screen) const;

signals:
    // The screen on top changed (a push, a close, a replace or a reset).
    void topChanged();

private:
    struct Entry
    {
        QString name;
        QJsonObject arguments;
        QPointer<QWidget> screen;
        PendingResult result;
        // The screen raised the busy indicator while it was built (its first load).
        bool raisedBusy = false;
    };

    Entry build(const QString &name, const RouteArguments &arguments);
    void add(Entry entry);
    void close(Entry entry, const QJsonValue &result);
    void onScreenDestroyed(QObject *screen);

    QList<Entry> m_entries;
};
