// Interim navigation: records the route on top, until the window shell's navigator lands.
#include "app/navigation.h"

namespace {
QString g_name = QStringLiteral("/");
QJsonObject g_arguments;
} // namespace

QCoro::Task<QJsonValue> openRoute(const QString &name, RouteArguments arguments)
{
    // One slot holds the route, so a second call overwrites the first. The coroutine has nothing
    // to await and completes at once with undefined.
    g_name = name;
    // A caller that passes no arguments is recorded with an empty object, just like one passing an
    // empty map.
    g_arguments = arguments.value_or(QJsonObject());
    co_return QJsonValue(QJsonValue::Undefined);
}

void resetToRoute(const QString &name, RouteArguments arguments)
{
    g_name = name;
    g_arguments = arguments.value_or(QJsonObject());
}

void replaceRoute(const QString &name, RouteArguments arguments)
{
    resetToRoute(name, std::move(arguments));
}

void closeRoute(const QJsonValue &)
{
}

QString currentRouteName()
{
    return g_name;
}

QJsonObject currentRouteArguments()
{
    return g_arguments;
}
