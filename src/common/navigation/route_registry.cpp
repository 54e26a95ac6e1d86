/*
 * Keeps one process-wide table of routes by name and turns a name with optional arguments into
 * what is needed to build a screen. generateRoute finds the definition, applies its argument rule,
 * and falls back to the home route for an unknown name.
 */
#include "common/navigation/route_registry.h"

#include <QHash>
#include <QWidget>

namespace {

QHash<QString, RouteDefinition> &table()
{
    static QHash<QString, RouteDefinition> routes;
    return routes;
}

} // namespace

namespace RouteRegistry {

void add(RouteDefinition definition)
{
    const QString name = definition.name;
    table().insert(name, std::move(definition));
}

void clear()
{
    table().clear();
}

bool contains(const QString &name)
{
    return table().contains(name);
}

QStringList names()
{
    QStringList result = table().keys();
    // QHash keys come in no defined order; sorting makes the list stable.
    result.sort();
    return result;
}

std::optional<RouteDefinition> find(const QString &name)
{
    const auto it = table().constFind(name);
    if (it == table().constEnd())
        return std::nullopt;
    // Returns a copy, which stays valid when the table changes later.
    return *it;
}

QJsonObject resolveArguments(const RouteDefinition &route, const RouteArguments &given)
{
    switch (route.rule) {
    case RouteArgumentRule::None:
        return {};
    case RouteArgumentRule::DefaultMap:
        // An empty map still counts as given and gets no defaults.
        return given ? *given : route.defaults;
    case RouteArgumentRule::KeyDefaults: {
        QJsonObject result = given.value_or(QJsonObject());
        for (auto it = route.defaults.constBegin(); it != route.defaults.constEnd(); ++it) {
            // Given {a: 1} and defaults {a: 0, b: 2}, the result is {a: 1, b: 2}; a key present
            // with a null value is also kept.
            if (!result.contains(it.key()))
                result.insert(it.key(), it.value());
        }
        return result;
    }
    case RouteArgumentRule::Required:
        return given.value_or(QJsonObject());
    }
    return {};
}

} // namespace RouteRegistry

ResolvedRoute generateRoute(const QString &name, const RouteArguments &arguments)
{
    if (const auto route = RouteRegistry::find(name))
        return {route->name, RouteRegistry::resolveArguments(*route, arguments), route->factory};
    // Not in the table: the home screen, without an argument map.
    const auto home = RouteRegistry::find(RouteRegistry::homeRoute);
    // The factory is empty when home is not registered either, so test it before calling.
    return {RouteRegistry::homeRoute, {}, home ? home->factory : ScreenFactory()};
}
