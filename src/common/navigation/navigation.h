#pragma once

#include "common/navigation/route_registry.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

// Route arguments: a map, or none (then the route table's default applies).
using RouteArguments = std::optional<QJsonObject>;

// Pushes the named screen; completes with the value it is closed with (undefined when none).
QCoro::Task<QJsonValue> openRoute(const QString &name, RouteArguments arguments = std::nullopt);
// Pushes the named screen and removes every other one; also closes every dialog and alert.
void resetToRoute(const QString &name, RouteArguments arguments = std::nullopt);
// Replaces the top screen by the named one.
void replaceRoute(const QString &name, RouteArguments arguments = std::nullopt);
// Closes the top dialog when one is open, else the top screen, handing back result.
void closeRoute(const QJsonValue &result = QJsonValue(QJsonValue::Undefined));

// The route name and arguments of the screen on top (for tests and the page frame).
QString currentRouteName();
QJsonObject currentRouteArguments();

// Whether closeRoute would close a screen (more than one screen is open); the page frame shows
// its back button only then.
bool canCloseRoute();
// The screen on top, or none before the first route.
QWidget *currentScreen();
// Whether screen is still open in the navigator (on top or covered).
bool isScreenOpen(const QWidget *screen);

namespace Navigation {
// The dialog layers sit above the screens; the window installs how to reach them.
struct LayerHooks
{
    // Closes the top dialog with result; false when no dialog is open.
    std::function<bool(const QJsonValue &result)> closeTopLayer;
    // Closes every open dialog and alert, each with no result.
    std::function<void()> closeAllLayers;
};
void setLayerHooks(LayerHooks hooks);
} // namespace Navigation
