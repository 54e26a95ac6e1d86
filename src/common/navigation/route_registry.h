#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Route arguments: a map, or none (then the route's default applies).
using RouteArguments = std::optional<QJsonObject>;

// How a route treats the argument map it is opened with.
enum class RouteArgumentRule {
    None,        // takes no arguments: a given map is ignored
    DefaultMap,  // no map at all gives the default as a whole; a given map is used unchanged
    KeyDefaults, // each default key is filled when missing, also when no map was given
    Required     // a map is expected; opened without one it gets the empty map
};

// Builds a route's screen from the resolved argument map. The navigator owns the screen.
using ScreenFactory = std::function<QWidget *(const QJsonObject &arguments)>;

struct RouteDefinition
{
    QString name;
    RouteArgumentRule rule = RouteArgumentRule::None;
    QJsonObject defaults;
    ScreenFactory factory;
};

// A route resolved for opening: the name of the screen shown, its arguments and its builder.
struct ResolvedRoute
{
    QString name;
    QJsonObject arguments;
    ScreenFactory factory;
};

namespace RouteRegistry {

inline const QString homeRoute = QStringLiteral("/");

// Adds a route, replacing one of the same name. The shell fills the table at start-up.
void add(RouteDefinition definition);
void clear();
bool contains(const QString &name);
QStringList names();
std::optional<RouteDefinition> find(const QString &name);

// The arguments a route's screen gets for what it was opened with.
QJsonObject resolveArguments(const RouteDefinition &route, const RouteArguments &given);

} // namespace RouteRegistry

// Looks the name up: a known route gets its arguments resolved by its rule; a name missing from
// the table opens the home screen without arguments.
ResolvedRoute generateRoute(const QString &name, const RouteArguments &arguments);
