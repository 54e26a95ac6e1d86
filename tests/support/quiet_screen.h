#pragma once

#include "common/navigation/route_registry.h"

#include <QJsonObject>
#include <QString>
#include <QWidget>

class PageFrame;

// A screen that sends nothing and starts nothing: the page frame around an empty body. Tests
// and benchmarks rest on it between the screens they drive, on routes of their own, so that a
// screen built later never runs beneath them.
class QuietScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuietScreen)

public:
    // The quiet routes: three of them, for tests that move between screens. Each keeps the
    // argument map it is opened with (without one, the empty map).
    static inline const QString route = QStringLiteral("/test/quiet");
    static inline const QString otherRoute = QStringLiteral("/test/quiet/other");
    static inline const QString thirdRoute = QStringLiteral("/test/quiet/third");

    QuietScreen(const QString &routeName, const QJsonObject &arguments, QWidget *parent = nullptr);

    QString routeName() const { return m_routeName; }
    QJsonObject arguments() const { return m_arguments; }
    PageFrame *frame() const { return m_frame; }

    // The route definition of a quiet screen on name (never in the client's route table, so no
    // suite takes it for a screen of the client).
    static RouteDefinition definition(const QString &name, RouteArgumentRule rule = RouteArgumentRule::DefaultMap,
                                      const QJsonObject &defaults = {});
    // Adds the three quiet routes to the route registry (after the route table is installed).
    static void install();
    // Puts a quiet screen on the home route "/", for tests of everything but the home screen.
    static void installAsHome();

private:
    QString m_routeName;
    QJsonObject m_arguments;
    PageFrame *m_frame = nullptr;
};
