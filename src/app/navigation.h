#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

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
